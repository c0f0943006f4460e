# The stereo peak limiter bundle.  The limiter and the signal side call
# nothing of the host, so tests and the benchmark compile them directly.
# Every step of the limiter rounds as written (no fused multiply-add).
set(ZEK_LIMORA_SIGNAL ${CMAKE_SOURCE_DIR}/plugins/limora/natl.c ${CMAKE_SOURCE_DIR}/plugins/limora/limora_signal.cpp)
set_source_files_properties(${ZEK_LIMORA_SIGNAL} PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
zek_add_plugin(limora SIGNAL SOURCES plugins/limora/limora.cpp ${ZEK_LIMORA_SIGNAL})
add_dependencies(zekruntime limora)
foreach(t plugins_limora_limora_test plugins_limora_limora_natl_test plugins_limora_limora_tsan_test)
  if(TARGET ${t})
    target_sources(${t} PRIVATE ${ZEK_LIMORA_SIGNAL})
    target_compile_options(${t} PRIVATE -ffp-contract=off)
    target_link_libraries(${t} PRIVATE zekaudio)
    add_dependencies(${t} limora)
    target_compile_definitions(${t} PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
  endif()
endforeach()
# the object tests catch the routines a "dsp" adds: the bundle's dsp_add
# binds to the test program's own
if(TARGET plugins_limora_limora_test)
  set_target_properties(plugins_limora_limora_test PROPERTIES ENABLE_EXPORTS ON)
endif()
