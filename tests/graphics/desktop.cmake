# The desktop tests that need an X server: they talk to it directly and
# carry the "display" label, which make test runs under xvfb-run.
if(TARGET graphics_desktop_jdesktop_display_test)
  find_package(X11 REQUIRED)
  target_link_libraries(graphics_desktop_jdesktop_display_test PRIVATE X11::X11)
  set_tests_properties(graphics_desktop_jdesktop_display_test PROPERTIES LABELS display TIMEOUT 180)
endif()
