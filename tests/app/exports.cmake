# The host library's exports as programs and plug-ins meet them.
file(GLOB zek_public_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/include/zek/*.h)

# Every published name, its address taken through the public headers.
if(TARGET app_zekapi_published_names_test)
  set(gen ${CMAKE_BINARY_DIR}/zekapi_gen/published)
  add_custom_command(
    OUTPUT ${gen}/published_names.inc
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}
    COMMAND Python3::Interpreter ${ZEKAPI_GEN} addresses ${ZEKAPI_NAMES} ${CMAKE_SOURCE_DIR}/include/zek
      ${gen}/published_names.inc
    DEPENDS ${ZEKAPI_NAMES} ${ZEKAPI_GEN} ${zek_public_headers}
    COMMENT "listing the published names for their test")
  target_sources(app_zekapi_published_names_test PRIVATE ${gen}/published_names.inc)
  target_include_directories(app_zekapi_published_names_test PRIVATE ${gen})
endif()

# A program built as any outside program is (PIE, copying the variables it
# reads), checking every variable of the public headers.
if(NOT ZEK_SANITIZE STREQUAL "fuzzer" AND NOT ZEK_ONLY_TSAN_TESTS)
  set(vars ${CMAKE_BINARY_DIR}/zekapi_gen/public_variables.txt)
  add_custom_command(
    OUTPUT ${vars}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/cmake/pubvars.py list ${ZEK_DECLS_CXX}
      ${CMAKE_SOURCE_DIR}/include/zek ${vars}
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/pubvars.py ${zek_public_headers}
    COMMENT "listing the variables of the public headers")
  add_executable(app_exported_variables_test ${CMAKE_CURRENT_LIST_DIR}/exported_variables.cpp ${vars})
  target_link_libraries(app_exported_variables_test PRIVATE zekhost GTest::gtest)
  target_compile_definitions(app_exported_variables_test PRIVATE ZEK_PUBLIC_VARIABLES="${vars}")
  # zek_startup is the shell's (app/startup.h)
  target_include_directories(app_exported_variables_test PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(app_exported_variables_test PROPERTIES ZEK_DEFAULT_PIE ON
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME app_exported_variables_test COMMAND app_exported_variables_test WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(app_exported_variables_test PROPERTIES TIMEOUT 600)
endif()
