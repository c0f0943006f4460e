# The sketch benchmark measures against cairo in the same run.
if(TARGET sketch_bench)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
  target_link_libraries(sketch_bench PRIVATE PkgConfig::CAIRO)
endif()
if(TARGET sketch_draw_bench)
  target_link_libraries(sketch_draw_bench PRIVATE PkgConfig::CAIRO)
endif()
