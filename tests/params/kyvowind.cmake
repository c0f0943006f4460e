# The device window test shows windows on an X server: "display" label.
if(TARGET params_kyvowind_display_test)
  set_tests_properties(params_kyvowind_display_test PROPERTIES LABELS display TIMEOUT 180)
  find_package(X11 REQUIRED)
  target_link_libraries(params_kyvowind_display_test PRIVATE X11::X11)
endif()
