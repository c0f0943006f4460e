# The life-cycle tests run a child program built from the host library.
if(TARGET app_startup_test)
  add_executable(zek_app_probe ${CMAKE_SOURCE_DIR}/tests/app/app_probe.cpp)
  target_link_libraries(zek_app_probe PRIVATE zekhost)
  target_include_directories(zek_app_probe PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(zek_app_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(app_startup_test zek_app_probe zekruntime)
  target_compile_definitions(app_startup_test PRIVATE ZEK_APP_PROBE="$<TARGET_FILE:zek_app_probe>"
                             ZEK_RUNTIME="$<TARGET_FILE:zekruntime>")
endif()
