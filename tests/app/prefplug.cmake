# Fixture plug-in bundle that defines a preference: prefplug.qzo/prefplug.so.
if(NOT ZEK_SANITIZE STREQUAL "fuzzer")
  add_library(prefplug MODULE ${CMAKE_CURRENT_LIST_DIR}/plugins/prefplug.c)
  target_link_libraries(prefplug PRIVATE zekhost)
  target_compile_options(prefplug PRIVATE -Wno-main -Wno-cast-function-type)
  set_target_properties(prefplug PROPERTIES PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugins/prefplug.qzo)
  if(TARGET app_preferences_test)
    add_dependencies(app_preferences_test prefplug)
    target_compile_definitions(app_preferences_test PRIVATE ZEK_TEST_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
  endif()
endif()
