# The remote-control process tests (and benchmarks) run a second process:
# a zekruntime serving remote requests, built from the host library.
function(zek_remote_probe_for target)
  if(NOT TARGET zek_remote_probe)
    add_executable(zek_remote_probe ${CMAKE_SOURCE_DIR}/tests/app/remote_probe.cpp)
    target_link_libraries(zek_remote_probe PRIVATE zekhost)
    target_include_directories(zek_remote_probe PRIVATE ${CMAKE_SOURCE_DIR})
    set_target_properties(zek_remote_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  endif()
  add_dependencies(${target} zek_remote_probe)
  target_compile_definitions(${target} PRIVATE ZEK_REMOTE_PROBE="$<TARGET_FILE:zek_remote_probe>")
endfunction()

if(NOT ZEK_SANITIZE STREQUAL "fuzzer" AND TARGET app_remote_remote_process_test)
  zek_remote_probe_for(app_remote_remote_process_test)
  set_tests_properties(app_remote_remote_process_test PROPERTIES ENVIRONMENT
    "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config")
endif()
