# The tab box's test loads its bundle and answers the bundle's view call itself.
if(TARGET plugins_tab_tab_test)
  set_target_properties(plugins_tab_tab_test PROPERTIES ENABLE_EXPORTS ON)
  add_dependencies(plugins_tab_tab_test tab)
  target_compile_definitions(plugins_tab_tab_test PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
endif()
