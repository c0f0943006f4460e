# The plug-in benchmark loads the control bundles from the build's plug-in folder.
if(TARGET plugins_bench AND DEFINED ZEK_CONTROL_PLUGINS)
  add_dependencies(plugins_bench ${ZEK_CONTROL_PLUGINS})
  target_compile_definitions(plugins_bench PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
endif()
# The named-signal benchmark loads the signal bundles and runs the engine offline.
if(TARGET sendsig_bench AND TARGET send_)
  add_dependencies(sendsig_bench send_ receive_)
  target_link_libraries(sendsig_bench PRIVATE zekaudio GTest::gtest)
  target_compile_definitions(sendsig_bench PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
endif()
# The box benchmark paints the user-interface bundles.
if(TARGET uibox_bench AND TARGET toggle)
  add_dependencies(uibox_bench toggle button number comment panel)
  target_compile_definitions(uibox_bench PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
endif()
