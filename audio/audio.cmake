# The audio engine: libzekaudio.so beside the host library.  It links the
# host library directly (it is the engine, not a plug-in); signal plug-ins
# link it beside the API shim (zek_add_plugin(name SIGNAL ...)).
file(GLOB ZEK_AUDIO_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/audio/*.cpp)
add_library(zekaudio SHARED ${ZEK_AUDIO_SOURCES})
target_include_directories(zekaudio PUBLIC ${CMAKE_SOURCE_DIR}/include PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(zekaudio PRIVATE zekhost Threads::Threads)
set_target_properties(zekaudio PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
# its variables of the public headers stay shared with the programs that copy them
add_custom_command(TARGET zekaudio POST_BUILD
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/pubvars.py check ${CMAKE_NM} $<TARGET_FILE:zekaudio>
    ${ZEK_DECLS_CXX} ${CMAKE_SOURCE_DIR}/include/zek $<TARGET_OBJECTS:zekaudio>
  COMMAND_EXPAND_LISTS VERBATIM)
# tests of the engine link it like a plug-in would
foreach(t audio_engine_test audio_engine_tsan_test audio_alsa_test)
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE zekaudio)
    target_sources(${t} PRIVATE ${CMAKE_SOURCE_DIR}/tests/audio/engine_support.cpp)
  endif()
endforeach()
# the host loads the engine from beside itself: tests that reach it need it built
if(TARGET zekaudio)
  foreach(t app_app_messages_test)
    if(TARGET ${t})
      add_dependencies(${t} zekaudio)
    endif()
  endforeach()
endif()
