# The build lines of docs/usage.md, run as written outside the tree.
if(NOT ZEK_SANITIZE STREQUAL "fuzzer" AND NOT ZEK_ONLY_TSAN_TESTS AND TARGET zekaudio)
  add_test(NAME docs_outside_build
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/outside_build.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR} "${ZEK_SANITIZE}")
  set_tests_properties(docs_outside_build PROPERTIES TIMEOUT 300
                       ENVIRONMENT "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config")
endif()
