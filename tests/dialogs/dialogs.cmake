# The tool-window and dialog tests that put windows on a real display
# carry the "display" label, which make test runs under xvfb-run.
foreach(t dialogs_dialogs_display_test dialogs_jdialog_display_test)
  if(TARGET ${t})
    set_tests_properties(${t} PROPERTIES LABELS display TIMEOUT 180)
  endif()
endforeach()
# The program's text editor under an X server.
if(TARGET dialogs_jed_display_test)
  set_tests_properties(dialogs_jed_display_test PROPERTIES LABELS display TIMEOUT 180)
  add_dependencies(dialogs_jed_display_test zekruntime)
  target_compile_definitions(dialogs_jed_display_test PRIVATE ZEK_RUNTIME="$<TARGET_FILE:zekruntime>")
endif()
