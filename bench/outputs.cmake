# The output-adapter benchmark compiles the plug-ins' own source.
if(TARGET outputs_bench)
  target_sources(outputs_bench PRIVATE ${CMAKE_SOURCE_DIR}/plugins/common/sigadapt.cpp)
endif()
