# A box method of the wrong prototype does not compile through the typed
# adders; the unchanged source does, so the failures are the prototypes'.
if(NOT ZEK_SANITIZE STREQUAL "fuzzer" AND NOT ZEK_ONLY_TSAN_TESTS)
  set(_src ${CMAKE_CURRENT_LIST_DIR}/jbox_calls_signature.cpp)
  set(_cc ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -I${CMAKE_SOURCE_DIR} -I${CMAKE_SOURCE_DIR}/include ${_src})
  add_test(NAME patcher_records_jbox_calls_right_prototypes COMMAND ${_cc})
  foreach(wrong WRONG_POINT WRONG_RESULT)
    string(TOLOWER ${wrong} _name)
    add_test(NAME patcher_records_jbox_calls_${_name} COMMAND ${_cc} -D${wrong})
    set_tests_properties(patcher_records_jbox_calls_${_name} PROPERTIES WILL_FAIL TRUE)
  endforeach()
endif()
