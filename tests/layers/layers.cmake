# A lower layer never includes a higher one's header.
if(NOT ZEK_SANITIZE STREQUAL "fuzzer")
  add_test(NAME layers_upward_includes COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/layer_includes.py ${CMAKE_SOURCE_DIR})
endif()
