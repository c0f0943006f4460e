# The engine benchmark runs the engine's own test signal classes in real patchers.
if(TARGET audio_bench AND TARGET zekaudio)
  target_link_libraries(audio_bench PRIVATE zekaudio)
  target_sources(audio_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/audio/engine_support.cpp
                 ${CMAKE_SOURCE_DIR}/tests/support/patcher_fixture.cpp)
endif()
