# The slider box benchmark loads its bundle and reads its record.
if(TARGET uibox2_bench AND TARGET barfield)
  add_dependencies(uibox2_bench barfield)
  target_compile_definitions(uibox2_bench PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
endif()
