# The dispatch fixture as a plug-in built against the public header only.
if(NOT ZEK_SANITIZE STREQUAL "fuzzer" AND TARGET kernel_plugin_test)
  add_library(zekfixture_dispatch MODULE ${CMAKE_SOURCE_DIR}/tests/support/dispatch_fixture.c)
  target_include_directories(zekfixture_dispatch PRIVATE ${CMAKE_SOURCE_DIR}/include)
  target_compile_definitions(zekfixture_dispatch PRIVATE ZFX_SETUP=zfx_plugin_setup)
  set_target_properties(zekfixture_dispatch PROPERTIES PREFIX "" C_VISIBILITY_PRESET hidden
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(kernel_plugin_test zekfixture_dispatch)
  target_compile_definitions(kernel_plugin_test PRIVATE
                             ZEK_FIXTURE_PLUGIN="$<TARGET_FILE:zekfixture_dispatch>")
endif()
