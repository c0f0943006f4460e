# The plug-in benchmark loads the control bundles from the build's plug-in folder.
if(TARGET plugins_bench AND DEFINED ZEK_CONTROL_PLUGINS)
  add_dependencies(plugins_bench ${ZEK_CONTROL_PLUGINS})
  target_compile_definitions(plugins_bench PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
endif()
