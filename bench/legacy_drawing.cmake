# The rescaling benchmark measures against cairo in the same run.
if(TARGET legacy_drawing_bench)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
  target_link_libraries(legacy_drawing_bench PRIVATE PkgConfig::CAIRO)
endif()
