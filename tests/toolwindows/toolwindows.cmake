# The console in a real window under an X server carries the "display"
# label, which make test runs under xvfb-run.
if(TARGET toolwindows_console_display_test)
  set_tests_properties(toolwindows_console_display_test PROPERTIES LABELS display TIMEOUT 180)
  find_package(X11 REQUIRED)
  target_link_libraries(toolwindows_console_display_test PRIVATE X11::X11)
endif()
# Cell components played with xdotool under an X server.
if(TARGET toolwindows_cells_cells_display_test)
  set_tests_properties(toolwindows_cells_cells_display_test PROPERTIES LABELS display TIMEOUT 180)
  find_package(X11 REQUIRED)
  target_link_libraries(toolwindows_cells_cells_display_test PRIVATE X11::X11)
endif()
# The Watchpoints and MIDI Setup windows under an X server.
if(TARGET toolwindows_toolwindows_display_test)
  set_tests_properties(toolwindows_toolwindows_display_test PROPERTIES LABELS display TIMEOUT 180)
  find_package(X11 REQUIRED)
  target_link_libraries(toolwindows_toolwindows_display_test PRIVATE X11::X11)
endif()
# The Conflicts window under an X server.
if(TARGET toolwindows_conflicts_resolveconflicts_display_test)
  set_tests_properties(toolwindows_conflicts_resolveconflicts_display_test PROPERTIES LABELS display TIMEOUT 180)
  find_package(X11 REQUIRED)
  target_link_libraries(toolwindows_conflicts_resolveconflicts_display_test PRIVATE X11::X11)
endif()
# A single inspector's window under an X server.
if(TARGET toolwindows_attrpanel_attrpanel_display_test)
  set_tests_properties(toolwindows_attrpanel_attrpanel_display_test PROPERTIES LABELS display TIMEOUT 180)
  find_package(X11 REQUIRED)
  target_link_libraries(toolwindows_attrpanel_attrpanel_display_test PRIVATE X11::X11)
  # the windows' tab bar is the tab bundle, found on the search path
  if(TARGET tab)
    add_dependencies(toolwindows_attrpanel_attrpanel_display_test tab)
    # a toggle is the box clicked in a patcher's window
    if(TARGET toggle)
      add_dependencies(toolwindows_attrpanel_attrpanel_display_test toggle)
    endif()
    target_compile_definitions(toolwindows_attrpanel_attrpanel_display_test PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
  endif()
endif()
# The program's console, played as a user plays it (a window manager,
# xdotool) under an X server.
if(TARGET toolwindows_console_rows_display_test)
  set_tests_properties(toolwindows_console_rows_display_test PROPERTIES LABELS display TIMEOUT 180)
  add_dependencies(toolwindows_console_rows_display_test zekruntime)
  target_compile_definitions(toolwindows_console_rows_display_test PRIVATE ZEK_RUNTIME="$<TARGET_FILE:zekruntime>")
endif()
