# The spectroscope benchmark runs its signal sources directly and paints
# through the bundle from the build's plug-in folder.
if(TARGET rerezavorode_bench AND TARGET rerezavorode_)
  target_sources(rerezavorode_bench PRIVATE ${CMAKE_SOURCE_DIR}/plugins/rerezavorode/fft.cpp
                 ${CMAKE_SOURCE_DIR}/plugins/rerezavorode/sscope_signal.cpp)
  target_link_libraries(rerezavorode_bench PRIVATE zekaudio)
  add_dependencies(rerezavorode_bench rerezavorode_)
  target_compile_definitions(rerezavorode_bench PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
endif()
