# Number boxes of the program typed into under an X server: the program,
# the bundles its document uses, and the "display" label.
if(TARGET plugins_number_number_keys_display_test)
  set_tests_properties(plugins_number_number_keys_display_test PROPERTIES LABELS display TIMEOUT 240)
  add_dependencies(plugins_number_number_keys_display_test zekruntime number panel prepend)
  target_compile_definitions(plugins_number_number_keys_display_test PRIVATE ZEK_RUNTIME="$<TARGET_FILE:zekruntime>")
endif()
