# The gain fader benchmark compiles the fader's signal side directly and
# loads the bundle from the build's plug-in folder for its paint.
if(TARGET kyvogain_bench)
  target_sources(kyvogain_bench PRIVATE ${CMAKE_SOURCE_DIR}/plugins/kyvo.gain~/kyvogain_dsp.cpp)
  target_link_libraries(kyvogain_bench PRIVATE zekaudio)
  if(TARGET kyvo_gain_)
    add_dependencies(kyvogain_bench kyvo_gain_)
  endif()
  target_compile_definitions(kyvogain_bench PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
endif()
