# The pop-up menu benchmark loads the picklist bundle from the build's plug-in folder.
if(TARGET picklist_bench AND TARGET picklist)
  add_dependencies(picklist_bench picklist)
  target_compile_definitions(picklist_bench PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
endif()
