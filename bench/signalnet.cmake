# The signal-network benchmark runs the shipped signal bundles on the
# engine's offline device; its plain loops use the compiler's simd pragma.
if(TARGET signalnet_bench)
  target_link_libraries(signalnet_bench PRIVATE zekaudio)
  target_compile_options(signalnet_bench PRIVATE -fopenmp-simd)
  target_compile_definitions(signalnet_bench PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
  foreach(p dcval_ quot_ outdev_ snapshot_ kyvo_gain_ limora)
    if(TARGET ${p})
      add_dependencies(signalnet_bench ${p})
    endif()
  endforeach()
endif()
