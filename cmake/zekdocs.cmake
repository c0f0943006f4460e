# The documentation the documentation window shows, made at build time by
# one run of the generator (tools/docgen): a reference page for every class
# the host and the shipped bundles register, the shortcuts page from the
# interface file, the written pages of help/ and the demos beside their
# tutorials, in the "docs" folder beside the program (on its search path),
# and the search database "zekdocs.db" beside the support folder, where the
# database objects look for it.  Included after every fragment, so that
# the bundles the program depends on are known.
add_executable(zekdocgen tools/docgen/docgen.cpp)
target_link_libraries(zekdocgen PRIVATE zekhost SQLite::SQLite3)
target_include_directories(zekdocgen PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(zekdocgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

get_target_property(zek_runtime_deps zekruntime MANUALLY_ADDED_DEPENDENCIES)
set(ZEK_DOC_BUNDLES)
set(ZEK_DOC_BUNDLE_TARGETS)
foreach(t ${zek_runtime_deps})
  if(TARGET ${t})
    get_target_property(bundle ${t} ZEK_BUNDLE)
    if(bundle)
      get_filename_component(leaf ${bundle} NAME)
      string(REGEX REPLACE "\\.qzo$" "" name "${leaf}")
      list(APPEND ZEK_DOC_BUNDLES ${name})
      list(APPEND ZEK_DOC_BUNDLE_TARGETS ${t})
    endif()
  endif()
endforeach()

file(GLOB_RECURSE ZEK_HELP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/help/*)
file(GLOB ZEK_DEMO_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/demos/*)
# the list of what the pages are made from, rewritten only when it changes:
# a page or bundle taken away makes the documentation again too
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/zekdocs_sources.txt
  CONTENT "${ZEK_HELP_SOURCES}\n${ZEK_DEMO_FILES}\n${ZEK_DOC_BUNDLES}\n")
set(ZEK_DOCS_DIR ${CMAKE_BINARY_DIR}/bin/docs)
set(ZEK_DOCS_DB ${CMAKE_BINARY_DIR}/zekdocs.db)
# headless, as tests start the host; the generator's own leaks and races
# at exit are no build's concern
add_custom_command(OUTPUT ${ZEK_DOCS_DB}
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ASAN_OPTIONS=detect_leaks=0 TSAN_OPTIONS=report_bugs=0
          $<TARGET_FILE:zekdocgen> ${CMAKE_BINARY_DIR}/bin ${CMAKE_SOURCE_DIR}/help ${CMAKE_SOURCE_DIR}/demos
          ${ZEK_DOCS_DIR} ${ZEK_DOCS_DB} ${ZEK_DOC_BUNDLES}
  DEPENDS zekdocgen ${ZEK_DOC_BUNDLE_TARGETS} ${ZEK_HELP_SOURCES} ${ZEK_DEMO_FILES}
          ${CMAKE_BINARY_DIR}/zekdocs_sources.txt
          ${CMAKE_SOURCE_DIR}/interfaces/zekinterface.json
  COMMENT "Making the documentation pages and their search database" VERBATIM)
add_custom_target(zekdocs ALL DEPENDS ${ZEK_DOCS_DB})
add_dependencies(zekdocs zekinterfaces)
add_dependencies(zekruntime zekdocs)
