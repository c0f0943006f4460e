# A plug-in bundle that no search folder holds: the test puts a copy of it
# beside a document of its own and opens that with the program.
if(NOT ZEK_SANITIZE STREQUAL "fuzzer" AND TARGET app_bundle_beside_test)
  set(ZEK_BESIDE_PLUGINS ${CMAKE_BINARY_DIR}/tests/beside_plugins)
  zek_add_plugin(besideme SOURCES ${CMAKE_CURRENT_LIST_DIR}/plugins/besideme.c DIRECTORY ${ZEK_BESIDE_PLUGINS})
  target_compile_options(besideme PRIVATE -Wno-cast-function-type)
  add_dependencies(app_bundle_beside_test besideme zekruntime)
  target_compile_definitions(app_bundle_beside_test PRIVATE ZEK_BESIDE_BUNDLE="${ZEK_BESIDE_PLUGINS}/besideme.qzo"
                             ZEK_RUNTIME="$<TARGET_FILE:zekruntime>")
endif()
