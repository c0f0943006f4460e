# The menu bar test needs an X server: it carries the "display" label.
if(TARGET app_sysmenu_display_test)
  set_tests_properties(app_sysmenu_display_test PROPERTIES LABELS display TIMEOUT 180)
endif()
