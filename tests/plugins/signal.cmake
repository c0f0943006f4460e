# Tests of the shared output adapters compile the plug-ins' own source.
if(TARGET plugins_sigadapt_test)
  target_sources(plugins_sigadapt_test PRIVATE ${CMAKE_SOURCE_DIR}/plugins/common/sigadapt.cpp)
endif()
