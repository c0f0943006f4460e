# The documentation window's test builds its fixture database itself.
if(TARGET dialogs_web_docwindow_test)
  target_link_libraries(dialogs_web_docwindow_test PRIVATE SQLite::SQLite3)
endif()
