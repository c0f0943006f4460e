# Every published name the host library defines is declared in a public
# header (the compiler then checks each call against the definition).
if(NOT ZEK_SANITIZE STREQUAL "fuzzer" AND NOT ZEK_ONLY_TSAN_TESTS)
  add_test(NAME published_declarations
           COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/cmake/check_published_decls.py
                   ${ZEKAPI_NAMES} $<TARGET_FILE:zekhost> ${CMAKE_SOURCE_DIR}/include/zek ${CMAKE_CXX_COMPILER})
endif()
