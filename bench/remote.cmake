# The round-trip benchmark talks to a serving zekruntime of its own.
if(TARGET remote_bench)
  if(NOT COMMAND zek_remote_probe_for)
    include(${CMAKE_SOURCE_DIR}/tests/app/remote.cmake)
  endif()
  zek_remote_probe_for(remote_bench)
endif()
