# The quit-request test runs the life-cycle probe program as a child.
if(TARGET app_outside_requests_test AND TARGET zek_app_probe)
  add_dependencies(app_outside_requests_test zek_app_probe)
  target_compile_definitions(app_outside_requests_test PRIVATE ZEK_APP_PROBE="$<TARGET_FILE:zek_app_probe>")
endif()
