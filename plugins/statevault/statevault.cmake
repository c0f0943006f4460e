# The statevault bundle, with its own copy of the binding support.  Its
# tests load the bundle and make fixture clients with the same support.
zek_add_plugin(statevault SOURCES plugins/statevault/statevault.cpp plugins/statevault/sv_tree.cpp
               plugins/statevault/sv_slots.cpp plugins/statevault/sv_windows.cpp
               plugins/statevault/sv_recall.cpp plugins/statevault/sv_clients.cpp plugins/statevault/sv_messages.cpp
               plugins/statevault/sv_files.cpp plugins/statevault/sv_param.cpp ${ZEK_PLUGIN_COMMON})
target_link_libraries(statevault PRIVATE zekbinding expat)
add_dependencies(zekruntime statevault)
foreach(t plugins_statevault_statevault_test plugins_statevault_statevault_slots_test plugins_statevault_statevault_recall_test
        plugins_statevault_statevault_files_test plugins_statevault_statevault_patcher_test
        plugins_statevault_statevault_windows_test)
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE zekbinding)
    add_dependencies(${t} statevault)
    target_compile_definitions(${t} PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
  endif()
endforeach()
# The file readers' fuzz target builds the plug-in's sources in beside it
# (its class entry left out); it is made after this fragment in a fuzzing
# build, so the sources are added at the end of the configuration.
function(zek_statevault_fuzz_sources)
  foreach(t statevault_files_fuzz statevault_files_fuzz_replay)
    if(TARGET ${t})
      target_sources(${t} PRIVATE ${CMAKE_SOURCE_DIR}/plugins/statevault/sv_tree.cpp
                     ${CMAKE_SOURCE_DIR}/plugins/statevault/sv_slots.cpp ${CMAKE_SOURCE_DIR}/plugins/statevault/sv_later.cpp
                     ${CMAKE_SOURCE_DIR}/plugins/statevault/sv_recall.cpp
                     ${CMAKE_SOURCE_DIR}/plugins/statevault/sv_clients.cpp
                     ${CMAKE_SOURCE_DIR}/plugins/statevault/sv_files.cpp ${CMAKE_SOURCE_DIR}/plugins/statevault/sv_param.cpp
                     ${CMAKE_SOURCE_DIR}/plugins/binding/pattr_common.cpp
                     ${CMAKE_SOURCE_DIR}/plugins/binding/pattr_obex.cpp)
      target_link_libraries(${t} PRIVATE expat)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zek_statevault_fuzz_sources)
