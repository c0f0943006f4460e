# Text that is not UTF-8: documents opened by the program under an X
# server ("display"), and a check that nothing but the text layer's helper
# calls the toolkit's UTF-8 conversion.
if(TARGET graphics_text_utf8text_display_test)
  find_package(X11 REQUIRED)
  target_link_libraries(graphics_text_utf8text_display_test PRIVATE X11::X11)
  add_dependencies(graphics_text_utf8text_display_test zekruntime comment wordkey picklist)
  target_compile_definitions(graphics_text_utf8text_display_test PRIVATE ZEK_RUNTIME="$<TARGET_FILE:zekruntime>")
  set_tests_properties(graphics_text_utf8text_display_test PROPERTIES LABELS display TIMEOUT 180)
endif()
if(NOT ZEK_SANITIZE STREQUAL "fuzzer")
  add_test(NAME graphics_utf8text_calls COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/utf8text_calls.sh ${CMAKE_SOURCE_DIR})
endif()
