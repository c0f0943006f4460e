# The drawing tests compare against cairo, linked by this test alone.
if(TARGET graphics_reference_test)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
  target_link_libraries(graphics_reference_test PRIVATE PkgConfig::CAIRO)
endif()
