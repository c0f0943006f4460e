# The boxes' colours painted by the view: the bundles on the search path.
if(TARGET plugins_common_uibox_colours_test)
  add_dependencies(plugins_common_uibox_colours_test toggle button comment panel imgbox number wordkey picklist barfield
                   kyvo_gain_)
  target_compile_definitions(plugins_common_uibox_colours_test PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
endif()
