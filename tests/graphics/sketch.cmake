# The sketch tests draw on real offscreen GL contexts: software only, no
# display, and the driver's own allocations kept out of the leak report.
foreach(t graphics_sketch_sketch_test graphics_sketch_sketch_image_test graphics_sketch_sketch_gl_test graphics_sketch_sketch_shapes_test
    graphics_sketch_sketch_strokes_test graphics_sketch_sketch_text_test)
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE OpenGL::OpenGL)
    # a thousand software contexts are slow to make under the sanitizers
    set_tests_properties(${t} PROPERTIES TIMEOUT 1200 ENVIRONMENT
      "LIBGL_ALWAYS_SOFTWARE=1;LP_NUM_THREADS=0;EGL_PLATFORM=surfaceless;DISPLAY=;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/graphics/gl_driver.supp")
  endif()
endforeach()
