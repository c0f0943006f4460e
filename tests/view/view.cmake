# The view tests that put a view into a real window carry the "display"
# label, which make test runs under xvfb-run.
if(TARGET view_patcherview_display_test)
  set_tests_properties(view_patcherview_display_test PROPERTIES LABELS display TIMEOUT 180)
endif()
if(TARGET view_patcherview_display_test)
  find_package(X11 REQUIRED)
  target_link_libraries(view_patcherview_display_test PRIVATE X11::X11)
endif()
# document windows need an X server too
if(TARGET view_window_jwind_display_test)
  set_tests_properties(view_window_jwind_display_test PROPERTIES LABELS display TIMEOUT 180)
  find_package(X11 REQUIRED)
  target_link_libraries(view_window_jwind_display_test PRIVATE X11::X11)
endif()
# playing boxes with xdotool in a real window, a number box from its bundle too
if(TARGET view_box_BoxComponent_input_display_test)
  set_tests_properties(view_box_BoxComponent_input_display_test PROPERTIES LABELS display TIMEOUT 180)
  find_package(X11 REQUIRED)
  target_link_libraries(view_box_BoxComponent_input_display_test PRIVATE X11::X11)
  add_dependencies(view_box_BoxComponent_input_display_test number)
  target_compile_definitions(view_box_BoxComponent_input_display_test PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
endif()
# the canvas picture in real windows
if(TARGET view_canvas_picture_display_test)
  set_tests_properties(view_canvas_picture_display_test PROPERTIES LABELS display TIMEOUT 180)
endif()
# the drop's menu, shown and read from the screen
if(TARGET view_jdrag_menu_display_test)
  set_tests_properties(view_jdrag_menu_display_test PROPERTIES LABELS display TIMEOUT 120)
endif()
