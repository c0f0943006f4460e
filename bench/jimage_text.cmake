# The picture and text benchmark measures against cairo in the same run.
if(TARGET jimage_text_bench)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
  target_link_libraries(jimage_text_bench PRIVATE PkgConfig::CAIRO)
endif()
