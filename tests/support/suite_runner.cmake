# The test runner's own test: run_suite.sh and xserver.sh on a fixture
# ctest project, with a program of the tests' main that skips its case.
if(TARGET zektestmain AND NOT ZEK_ONLY_TSAN_TESTS)
  add_executable(zektest_skip_probe ${CMAKE_CURRENT_LIST_DIR}/main/skip_probe.cpp)
  target_link_libraries(zektest_skip_probe PRIVATE zektestmain)
  set_target_properties(zektest_skip_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME support_suite_runner
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/suite_runner_test.sh ${CMAKE_SOURCE_DIR} $<TARGET_FILE:zektest_skip_probe>)
  set_tests_properties(support_suite_runner PROPERTIES TIMEOUT 120)
endif()
