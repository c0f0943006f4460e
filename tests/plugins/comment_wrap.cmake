# The comment wrapping test runs the program on a display.
if(TARGET plugins_comment_comment_wrap_display_test)
  set_tests_properties(plugins_comment_comment_wrap_display_test PROPERTIES LABELS display TIMEOUT 120)
  add_dependencies(plugins_comment_comment_wrap_display_test zekruntime comment panel)
  target_compile_definitions(plugins_comment_comment_wrap_display_test PRIVATE ZEK_RUNTIME="$<TARGET_FILE:zekruntime>")
endif()
