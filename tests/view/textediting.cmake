# The clipboard's and the in-place editor's window tests need an X server
# (and xclip, xdotool): "display" tests, run under xvfb-run.
foreach(t view_clipboard_display_test view_box_textedit_display_test)
  if(TARGET ${t})
    set_tests_properties(${t} PROPERTIES LABELS display TIMEOUT 180)
  endif()
endforeach()
if(TARGET view_box_textedit_display_test)
  find_package(X11 REQUIRED)
  target_link_libraries(view_box_textedit_display_test PRIVATE X11::X11)
endif()
