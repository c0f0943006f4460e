# The image import test writes its movie fixtures with FFmpeg itself.
foreach(t builtins_qtimage_test)
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE PkgConfig::ZEK_FFMPEG)
  endif()
endforeach()
