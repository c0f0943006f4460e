# The picture tests write JPEGs of chosen inks with the library itself.
if(TARGET graphics_pictures_jimage_test)
  target_link_libraries(graphics_pictures_jimage_test PRIVATE JPEG::JPEG)
endif()
