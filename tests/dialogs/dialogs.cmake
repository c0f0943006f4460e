# The dialog tests that run modal windows need an X server: "display" label.
foreach(t dialogs_jdialog_display_test)
  if(TARGET ${t})
    set_tests_properties(${t} PROPERTIES LABELS display TIMEOUT 180)
  endif()
endforeach()
