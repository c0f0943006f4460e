# The output-adapter benchmark compiles the plug-ins' own source, which
# calls into the audio engine.
if(TARGET outputs_bench)
  target_sources(outputs_bench PRIVATE ${CMAKE_SOURCE_DIR}/plugins/common/sigadapt.cpp)
  if(TARGET zekaudio)
    target_link_libraries(outputs_bench PRIVATE zekaudio)
  endif()
endif()
