# The folder-scan test runs a probe program copied into a folder of its own.
if(TARGET files_folderscan_test)
  add_executable(zek_folderscan_probe ${CMAKE_SOURCE_DIR}/tests/files/folderscan_probe.cpp)
  target_link_libraries(zek_folderscan_probe PRIVATE zekhost)
  target_include_directories(zek_folderscan_probe PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(zek_folderscan_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(files_folderscan_test zek_folderscan_probe)
  target_compile_definitions(files_folderscan_test PRIVATE ZEK_FOLDERSCAN_PROBE="$<TARGET_FILE:zek_folderscan_probe>")
endif()
