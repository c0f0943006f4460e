# The drawing benchmark measures against cairo in the same run.
if(TARGET jgraphics_bench)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
  target_link_libraries(jgraphics_bench PRIVATE PkgConfig::CAIRO)
endif()
