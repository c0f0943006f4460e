# The first-call stubs over a library of the tests' own: lists that load
# it, one whose library is missing, one whose library lacks a name and one
# that cannot do without its missing library.
if(TARGET platform_lazy_libs_test)
  add_library(zeklazyfixture SHARED ${CMAKE_SOURCE_DIR}/tests/platform/lazy_libs_fixture.c)
  set_target_properties(zeklazyfixture PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(gen ${CMAKE_BINARY_DIR}/lazylibs/fixture)
  file(GENERATE OUTPUT ${gen}/lazyfix.names CONTENT
    "library $<TARGET_FILE:zeklazyfixture>\nlazyfix_many -1\nlazyfix_name\n")
  file(GENERATE OUTPUT ${gen}/lazyfix_vararg.names CONTENT
    "library $<TARGET_FILE:zeklazyfixture>\nlazyfix_vsum\n")
  file(GENERATE OUTPUT ${gen}/lazyfix_count.names CONTENT
    "library $<TARGET_FILE:zeklazyfixture>\nlazyfix_vcount\n")
  file(GENERATE OUTPUT ${gen}/lazyfix_missing.names CONTENT
    "library libzek-no-such-library.so.0\nlazymiss_open -19\nlazymiss_text \"no such library\"\nlazymiss_zero\n")
  file(GENERATE OUTPUT ${gen}/lazyfix_partial.names CONTENT
    "library $<TARGET_FILE:zeklazyfixture>\nlazyfix_other \"answered\"\nlazyfix_absent 7\n")
  zek_lazy_library(platform_lazy_libs_test LIST ${gen}/lazyfix.names LIBRARY $<TARGET_FILE:zeklazyfixture>)
  zek_lazy_library(platform_lazy_libs_test LIST ${gen}/lazyfix_vararg.names LIBRARY $<TARGET_FILE:zeklazyfixture>)
  zek_lazy_library(platform_lazy_libs_test LIST ${gen}/lazyfix_count.names LIBRARY $<TARGET_FILE:zeklazyfixture>)
  zek_lazy_library(platform_lazy_libs_test LIST ${gen}/lazyfix_missing.names)
  zek_lazy_library(platform_lazy_libs_test LIST ${gen}/lazyfix_partial.names)
  file(GENERATE OUTPUT ${gen}/lazyfix_required.names CONTENT
    "library libzek-no-such-library.so.0\nrequired\nlazyreq_call\n")
  zek_lazy_library(platform_lazy_libs_test LIST ${gen}/lazyfix_required.names)
  zek_lazy_check(platform_lazy_libs_test)
  add_dependencies(platform_lazy_libs_test zeklazyfixture)
  target_compile_definitions(platform_lazy_libs_test PRIVATE
    "ZEK_LAZYFIX_PATH=\"$<TARGET_FILE:zeklazyfixture>\"")
endif()
