# The layout tests ask the font library about glyphs: its configuration,
# read once, stays out of the leak report.
foreach(t view_patcher_PatcherComponent_sizing_test view_cords_SignalProbe_test view_layout_display_test)
  if(TARGET ${t})
    set_tests_properties(${t} PROPERTIES ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/view/fontconfig.supp")
  endif()
endforeach()
if(TARGET view_layout_display_test)
  set_tests_properties(view_layout_display_test PROPERTIES LABELS display TIMEOUT 180)
  find_package(X11 REQUIRED)
  target_link_libraries(view_layout_display_test PRIVATE X11::X11)
endif()
