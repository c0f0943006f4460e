# The gain fader benchmark compiles the fader's signal side directly.
if(TARGET kyvogain_bench)
  target_sources(kyvogain_bench PRIVATE ${CMAKE_SOURCE_DIR}/plugins/kyvo.gain~/kyvogain_dsp.cpp)
  target_link_libraries(kyvogain_bench PRIVATE zekaudio)
endif()
