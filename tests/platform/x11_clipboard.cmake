# The X clipboard's threads talk to an X server and xclip: "display" label.
if(TARGET platform_x11_clipboard_tsan_test)
  set_tests_properties(platform_x11_clipboard_tsan_test PROPERTIES LABELS display TIMEOUT 180)
endif()
