# The attribute-panel benchmark builds its boxes with the test box classes.
if(TARGET attrpanel_bench)
  target_sources(attrpanel_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/box_fixture.cpp)
endif()
