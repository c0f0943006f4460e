# The Parameters window test shows a window on an X server: "display" label.
if(TARGET params_window_param_window_display_test)
  set_tests_properties(params_window_param_window_display_test PROPERTIES LABELS display TIMEOUT 180)
  find_package(X11 REQUIRED)
  target_link_libraries(params_window_param_window_display_test PRIVATE X11::X11)
endif()
# The Parameters window opened in the program, under an X server.
if(TARGET params_window_param_window_open_display_test)
  set_tests_properties(params_window_param_window_open_display_test PROPERTIES LABELS display TIMEOUT 180)
  add_dependencies(params_window_param_window_open_display_test zekruntime panel kyvo_gain_)
  target_compile_definitions(params_window_param_window_open_display_test PRIVATE
                             ZEK_RUNTIME="$<TARGET_FILE:zekruntime>")
endif()
