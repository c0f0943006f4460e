# Each public header names the library that defines what it declares.
if(NOT ZEK_SANITIZE STREQUAL "fuzzer" AND NOT ZEK_ONLY_TSAN_TESTS AND TARGET zekaudio)
  find_program(ZEK_CLANGXX clang++)
  if(ZEK_CLANGXX)
    add_test(NAME include_header_libraries
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/header_libraries.py ${ZEK_CLANGXX}
                     ${CMAKE_SOURCE_DIR}/include/zek $<TARGET_FILE:zekhost> $<TARGET_FILE:zekaudio>)
  endif()
endif()
