# The documentation window's test builds its fixture database itself.
if(TARGET dialogs_web_docwindow_test)
  target_link_libraries(dialogs_web_docwindow_test PRIVATE SQLite::SQLite3)
endif()
# The real web engine needs an X server; what GTK and WebKitGTK keep for
# the life of the process is not ours to free.
if(TARGET dialogs_web_jweb_display_test)
  set_tests_properties(dialogs_web_jweb_display_test PROPERTIES LABELS display TIMEOUT 180)
  set_property(TEST dialogs_web_jweb_display_test APPEND PROPERTY ENVIRONMENT
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/dialogs/web/webkit.supp")
  find_package(X11 REQUIRED)
  target_link_libraries(dialogs_web_jweb_display_test PRIVATE X11::X11)
endif()
# Remote pages in the program itself, beside a loopback web server.
if(TARGET dialogs_web_jweb_pages_display_test)
  set_tests_properties(dialogs_web_jweb_pages_display_test PROPERTIES LABELS display TIMEOUT 300)
  add_dependencies(dialogs_web_jweb_pages_display_test zekruntime)
  target_compile_definitions(dialogs_web_jweb_pages_display_test PRIVATE ZEK_RUNTIME="$<TARGET_FILE:zekruntime>"
                             ZEK_PAGES_FIXTURES="${CMAKE_SOURCE_DIR}/tests/dialogs/web/jweb-history-back")
endif()
# The program's documentation window under an X server.
if(TARGET dialogs_web_docwindow_display_test)
  set_tests_properties(dialogs_web_docwindow_display_test PROPERTIES LABELS display TIMEOUT 180)
  add_dependencies(dialogs_web_docwindow_display_test zekruntime)
  target_compile_definitions(dialogs_web_docwindow_display_test PRIVATE ZEK_RUNTIME="$<TARGET_FILE:zekruntime>")
endif()
# The shipped documentation, read where the build puts it.
if(TARGET dialogs_web_helpdocs_test)
  add_dependencies(dialogs_web_helpdocs_test zekdocs)
  target_compile_definitions(dialogs_web_helpdocs_test PRIVATE ZEK_DOCS_DIR="${CMAKE_BINARY_DIR}/bin/docs"
    ZEK_DOCS_DB="${CMAKE_BINARY_DIR}/zekdocs.db" ZEK_DEMOS_DIR="${CMAKE_SOURCE_DIR}/demos"
    ZEK_INTERFACE_FILE="${CMAKE_SOURCE_DIR}/interfaces/zekinterface.json")
endif()
# The Help menu's pages and a search in the program under an X server.
if(TARGET dialogs_web_helpdocs_display_test)
  set_tests_properties(dialogs_web_helpdocs_display_test PROPERTIES LABELS display TIMEOUT 240)
  add_dependencies(dialogs_web_helpdocs_display_test zekruntime)
  target_compile_definitions(dialogs_web_helpdocs_display_test PRIVATE ZEK_RUNTIME="$<TARGET_FILE:zekruntime>")
  find_package(X11 REQUIRED)
  target_link_libraries(dialogs_web_helpdocs_display_test PRIVATE X11::X11)
endif()
# The documentation window at a saved rectangle, under an X server.
if(TARGET dialogs_web_docwindow_rect_display_test)
  set_tests_properties(dialogs_web_docwindow_rect_display_test PROPERTIES LABELS display TIMEOUT 180)
  add_dependencies(dialogs_web_docwindow_rect_display_test zekruntime)
  target_compile_definitions(dialogs_web_docwindow_rect_display_test PRIVATE ZEK_RUNTIME="$<TARGET_FILE:zekruntime>")
  find_package(X11 REQUIRED)
  target_link_libraries(dialogs_web_docwindow_rect_display_test PRIVATE X11::X11)
endif()
