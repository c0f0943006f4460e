# The device window test shows windows on an X server: "display" label.
if(TARGET params_kyvowind_display_test)
  set_tests_properties(params_kyvowind_display_test PROPERTIES LABELS display TIMEOUT 180)
endif()
