# The first frame of a document window, read from the screen of an X
# server of the test's own while the program opens it: "display" label.
if(TARGET view_window_window_first_frame_display_test)
  set_tests_properties(view_window_window_first_frame_display_test PROPERTIES LABELS display TIMEOUT 180)
  find_package(X11 REQUIRED)
  target_link_libraries(view_window_window_first_frame_display_test PRIVATE X11::X11)
  add_dependencies(view_window_window_first_frame_display_test zekruntime)
  target_compile_definitions(view_window_window_first_frame_display_test PRIVATE
                             ZEK_RUNTIME="$<TARGET_FILE:zekruntime>")
endif()
