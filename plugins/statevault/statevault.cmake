# The statevault bundle, with its own copy of the binding support.  Its
# tests load the bundle and make fixture clients with the same support.
if(NOT ZEK_SANITIZE STREQUAL "fuzzer")
  zek_add_plugin(statevault SOURCES plugins/statevault/statevault.cpp plugins/statevault/sv_tree.cpp
                 plugins/statevault/sv_slots.cpp plugins/statevault/sv_later.cpp ${ZEK_PLUGIN_COMMON})
  target_link_libraries(statevault PRIVATE zekbinding)
  add_dependencies(zekruntime statevault)
  foreach(t plugins_statevault_test plugins_statevault_slots_test)
    if(TARGET ${t})
      target_link_libraries(${t} PRIVATE zekbinding)
      add_dependencies(${t} statevault)
      target_compile_definitions(${t} PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
    endif()
  endforeach()
endif()
