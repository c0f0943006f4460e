# Fixture plug-in bundle for the loading handshake: counter2.qzo, built like
# every plug-in (against the API shim alone).
if(NOT ZEK_SANITIZE STREQUAL "fuzzer")
  zek_add_plugin(counter2 SOURCES ${CMAKE_CURRENT_LIST_DIR}/plugins/counter2.c)
  target_compile_options(counter2 PRIVATE -Wno-cast-function-type)
  if(TARGET kernel_objects_classic_test)
    add_dependencies(kernel_objects_classic_test counter2)
    target_compile_definitions(kernel_objects_classic_test PRIVATE
      ZEK_TEST_PLUGIN_DIR="${ZEK_PLUGIN_DIR}")
  endif()
endif()
