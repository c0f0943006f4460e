# System libraries loaded on their first call instead of at every start
# (cmake/lazylibs.py, platform/lazy_libs.h): a target takes a stub for each
# name of a list in place of linking the library.
enable_language(ASM)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ZEK_LAZYLIBS_GEN ${CMAKE_SOURCE_DIR}/cmake/lazylibs.py)

# zek_lazy_library(target LIST names-file [LIBRARY library-file]): the
# library file is what zek_lazy_check reads the list against
function(zek_lazy_library target)
  cmake_parse_arguments(ARG "" "LIST;LIBRARY" "" ${ARGN})
  get_filename_component(tag ${ARG_LIST} NAME_WE)
  set(out ${CMAKE_BINARY_DIR}/lazylibs/${target}_${tag}.S)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/lazylibs
    COMMAND Python3::Interpreter ${ZEK_LAZYLIBS_GEN} gen ${ARG_LIST} ${out}
    DEPENDS ${ARG_LIST} ${ZEK_LAZYLIBS_GEN}
    COMMENT "generating the first-call stubs of ${tag}")
  # its own target, so that the target's compiles need not wait for what it links
  add_custom_target(${target}_${tag}_stubs DEPENDS ${out})
  add_dependencies(${target} ${target}_${tag}_stubs)
  target_sources(${target} PRIVATE ${out})
  set_property(TARGET ${target} APPEND PROPERTY ZEK_LAZY_CHECKS "${ARG_LIST}=${ARG_LIBRARY}")
endfunction()

# zek_lazy_check(target [archive...]): before each link, every name the
# target's objects (and the archives linked whole into it) take from a
# library of its lists must be listed, so that none is left to fail at run time.
function(zek_lazy_check target)
  add_custom_command(TARGET ${target} PRE_LINK
    COMMAND Python3::Interpreter ${ZEK_LAZYLIBS_GEN} check ${CMAKE_NM}
      "$<GENEX_EVAL:$<TARGET_PROPERTY:${target},ZEK_LAZY_CHECKS>>" -- $<TARGET_OBJECTS:${target}> ${ARGN}
    COMMAND_EXPAND_LISTS VERBATIM)
endfunction()
