# The shared-memory image test opens the demo in the program.
if(TARGET graphics_shm_display_test)
  add_dependencies(graphics_shm_display_test zekruntime)
  target_compile_definitions(graphics_shm_display_test PRIVATE ZEK_RUNTIME="$<TARGET_FILE:zekruntime>")
  set_tests_properties(graphics_shm_display_test PROPERTIES LABELS display TIMEOUT 120)
endif()
