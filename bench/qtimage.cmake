# The image import benchmark writes its movie with FFmpeg itself.
if(TARGET qtimage_bench)
  target_link_libraries(qtimage_bench PRIVATE PkgConfig::ZEK_FFMPEG)
endif()
