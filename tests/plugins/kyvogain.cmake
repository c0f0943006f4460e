# The gain fader test catches the routines its box adds and answers the
# view's drawing context and pointer calls, so the program exports them.
if(TARGET plugins_kyvogain_test)
  set_target_properties(plugins_kyvogain_test PROPERTIES ENABLE_EXPORTS ON)
  add_dependencies(plugins_kyvogain_test kyvo_gain_)
  target_compile_definitions(plugins_kyvogain_test PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
endif()
if(TARGET plugins_kyvogain_tsan_test)
  set_target_properties(plugins_kyvogain_tsan_test PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(plugins_kyvogain_tsan_test PRIVATE zekaudio)
  add_dependencies(plugins_kyvogain_tsan_test kyvo_gain_ dcval_)
  target_compile_definitions(plugins_kyvogain_tsan_test PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
endif()
