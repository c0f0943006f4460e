# The view tests that put a view into a real window carry the "display"
# label, which make test runs under xvfb-run.
if(TARGET view_patcherview_display_test)
  set_tests_properties(view_patcherview_display_test PROPERTIES LABELS display TIMEOUT 180)
endif()
