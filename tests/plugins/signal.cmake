# Tests of the shared output adapters compile the plug-ins' own source.
if(TARGET plugins_common_sigadapt_test)
  target_sources(plugins_common_sigadapt_test PRIVATE ${CMAKE_SOURCE_DIR}/plugins/common/sigadapt.cpp)
  target_link_libraries(plugins_common_sigadapt_test PRIVATE zekaudio)
endif()

# Output-object tests catch the routines their objects add and give the
# painting a context: the plug-ins' calls of dsp_add and of the view's
# context bind to the test program's own, so the program exports them.
foreach(t plugins_outdev_outdev_test plugins_onoffout_onoffout_test)
  if(TARGET ${t})
    set_target_properties(${t} PROPERTIES ENABLE_EXPORTS ON)
    add_dependencies(${t} outdev_ onoffout_)
    target_compile_definitions(${t} PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
  endif()
endforeach()

# The engine tests run the bundles in the engine with dcval~ as a source.
foreach(t plugins_outputs_offline_test plugins_outputs_tsan_test)
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE zekaudio)
    add_dependencies(${t} outdev_ onoffout_ dcval_)
    target_compile_definitions(${t} PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
  endif()
endforeach()
