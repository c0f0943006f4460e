# Fixture plug-in bundle for the loading handshake: counter2.qzo/counter2.so.
if(NOT ZEK_SANITIZE STREQUAL "fuzzer")
  add_library(counter2 MODULE ${CMAKE_CURRENT_LIST_DIR}/plugins/counter2.c)
  target_link_libraries(counter2 PRIVATE zekhost)
  target_compile_options(counter2 PRIVATE -Wno-main -Wno-cast-function-type)
  set_target_properties(counter2 PROPERTIES PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugins/counter2.qzo)
  if(TARGET kernel_classic_test)
    add_dependencies(kernel_classic_test counter2)
    target_compile_definitions(kernel_classic_test PRIVATE
      ZEK_TEST_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
  endif()
endif()
