if(NOT ZEK_SANITIZE STREQUAL "fuzzer")
  add_test(NAME layers_upward_includes COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/layer_includes.py ${CMAKE_SOURCE_DIR})
  add_test(NAME layers_page_names COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/page_names.py ${CMAKE_SOURCE_DIR})
  # the host's and the audio engine's objects, by layer; the bundles link
  # the published API's shim alone, so they can call nothing else
  set(layer_objects $<TARGET_OBJECTS:zekhost>)
  if(TARGET zekaudio)
    list(APPEND layer_objects $<TARGET_OBJECTS:zekaudio>)
  endif()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layer_objects.txt CONTENT "$<JOIN:${layer_objects},\n>\n")
  add_test(NAME layers_upward_calls COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/layer_calls.py
    ${CMAKE_NM} ${CMAKE_BINARY_DIR}/layer_objects.txt)
endif()
