# The tool-window and dialog tests that put windows on a real display
# carry the "display" label, which make test runs under xvfb-run.
foreach(t dialogs_dialogs_display_test dialogs_jdialog_display_test)
  if(TARGET ${t})
    set_tests_properties(${t} PROPERTIES LABELS display TIMEOUT 180)
  endif()
endforeach()
