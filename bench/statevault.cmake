# The statevault benchmark loads the bundle and links the binding support.
if(TARGET statevault_bench AND TARGET zekbinding)
  target_link_libraries(statevault_bench PRIVATE zekbinding)
  add_dependencies(statevault_bench statevault)
  target_compile_definitions(statevault_bench PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
endif()
