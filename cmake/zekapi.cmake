# The plug-in API shim, generated from app/zekapi/names.txt, and the host's
# table of the same names.
enable_language(ASM)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ZEKAPI_NAMES ${CMAKE_SOURCE_DIR}/app/zekapi/names.txt)
set(ZEKAPI_GEN ${CMAKE_SOURCE_DIR}/app/zekapi/gen.py)
# where the host looks first: <program folder>/../lib/zekruntime/
set(ZEKAPI_DIR ${CMAKE_BINARY_DIR}/lib/zekruntime)

# zek_add_shim(target OUTPUT_NAME name SONAME soname DIRECTORY dir [GENARGS ...])
function(zek_add_shim target)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME;SONAME;DIRECTORY" "GENARGS" ${ARGN})
  set(gen ${CMAKE_BINARY_DIR}/zekapi_gen/${target})
  add_custom_command(
    OUTPUT ${gen}/stubs.S ${gen}/names.c ${gen}/shim.map
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}
    COMMAND Python3::Interpreter ${ZEKAPI_GEN} shim ${ZEKAPI_NAMES} ${gen} ${ARG_GENARGS}
    DEPENDS ${ZEKAPI_NAMES} ${ZEKAPI_GEN}
    COMMENT "generating the plug-in API shim ${target}")
  # no sanitizer: the shim only jumps, and a sanitizer runtime linked into
  # it would be one more library a plug-in drags in
  add_library(${target} SHARED ${gen}/stubs.S ${gen}/names.c ${CMAKE_SOURCE_DIR}/app/zekapi/shim.c)
  target_compile_options(${target} PRIVATE -fno-sanitize=all)
  target_link_options(${target} PRIVATE -fno-sanitize=all
                      -Wl,--version-script=${gen}/shim.map -Wl,-soname,${ARG_SONAME})
  # its 3,600 address words (each slot's first answer, each name) packed
  # as bitmaps, as the host library's are: the loader relocates them when
  # the host loads the shim at every start
  if(ZEK_PACKED_RELOCS)
    target_link_options(${target} PRIVATE -fuse-ld=bfd -Wl,-z,pack-relative-relocs)
  endif()
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME} PREFIX "" SUFFIX ""
                        LIBRARY_OUTPUT_DIRECTORY ${ARG_DIRECTORY} LINK_DEPENDS ${gen}/shim.map
                        NO_SONAME ON)
endfunction()

zek_add_shim(zekapi OUTPUT_NAME libzekapi.so.1 SONAME libzekapi.so.1 DIRECTORY ${ZEKAPI_DIR})
# the link name plug-ins use at build time
add_custom_command(TARGET zekapi POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E create_symlink libzekapi.so.1 ${ZEKAPI_DIR}/libzekapi.so)

set(ZEKAPI_HOSTTABLE ${CMAKE_BINARY_DIR}/zekapi_gen/hosttable.c)
add_custom_command(
  OUTPUT ${ZEKAPI_HOSTTABLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/zekapi_gen
  COMMAND Python3::Interpreter ${ZEKAPI_GEN} host ${ZEKAPI_NAMES} ${ZEKAPI_HOSTTABLE}
  DEPENDS ${ZEKAPI_NAMES} ${ZEKAPI_GEN}
  COMMENT "generating the host's API table")
# A target of its own: a command of the host library's would wait for
# everything the library links (the toolkit above all), and every host
# compile with it.
add_custom_target(zekapi_hosttable DEPENDS ${ZEKAPI_HOSTTABLE})
