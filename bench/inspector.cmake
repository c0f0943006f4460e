# The inspector benchmark builds its boxes with the test box classes.
if(TARGET inspector_bench)
  target_sources(inspector_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/box_fixture.cpp)
endif()
