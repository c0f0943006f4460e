# zek_add_plugin(name [SIGNAL] SOURCES src... [RESOURCES file...] [DIRECTORY dir])
# SIGNAL: the plug-in also links the audio engine, libzekaudio.
# Builds the bundle <dir>/<name>.qzo (dir: ${ZEK_PLUGIN_DIR}):
#   Contents/Info.plist
#   Contents/Linux-x86_64/<name>.so   linked against the API shim only
#   Contents/Resources/               the RESOURCES, copied
# The target is <name> with characters a target name cannot hold ("~",
# ".") as "_"; its bundle folder is its ZEK_BUNDLE property.
set(ZEK_PLUGIN_DIR ${CMAKE_BINARY_DIR}/plugins)
# The program's version: "CFBundleVersion" of the Info.plist beside it;
# "CFBundleShortVersionString" is the text the about box shows.
set(ZEK_VERSION 1.0.0)
file(WRITE ${CMAKE_BINARY_DIR}/bin/Info.plist
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<plist version=\"1.0\">
<dict>
	<key>CFBundleName</key>
	<string>zekruntime</string>
	<key>CFBundleVersion</key>
	<string>${ZEK_VERSION}</string>
	<key>CFBundleShortVersionString</key>
	<string>${ZEK_VERSION}</string>
</dict>
</plist>
")

function(zek_add_plugin name)
  cmake_parse_arguments(ARG "SIGNAL" "DIRECTORY" "SOURCES;RESOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "zek_add_plugin(${name}): no SOURCES")
  endif()
  if(NOT ARG_DIRECTORY)
    set(ARG_DIRECTORY ${ZEK_PLUGIN_DIR})
  endif()
  string(MAKE_C_IDENTIFIER "${name}" id)
  set(target ${id})
  set(bundle ${ARG_DIRECTORY}/${name}.qzo)
  add_library(${target} MODULE ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY ZEK_PLUGIN_TARGETS ${target})
  # the published headers, and the plug-ins' own shared sources
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE zekapi)
  if(ARG_SIGNAL)
    target_link_libraries(${target} PRIVATE zekaudio)
  endif()
  # a plug-in exports only its main; its calls into the API must all be
  # the shim's (a missing name fails the link, not the load)
  set(checks -Wl,-Bsymbolic)
  if(NOT ZEK_SANITIZE OR CMAKE_C_COMPILER_ID STREQUAL "GNU")
    list(APPEND checks -Wl,--no-undefined)
  endif()
  target_link_options(${target} PRIVATE ${checks})
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C>:-Wno-main>)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME "${name}" SUFFIX ".so"
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${bundle}/Contents/Linux-x86_64
    ZEK_BUNDLE ${bundle})
  file(WRITE ${bundle}/Contents/Info.plist
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<plist version=\"1.0\">
<dict>
	<key>CFBundleExecutable</key>
	<string>${name}</string>
	<key>CFBundleName</key>
	<string>${name}</string>
	<key>CFBundlePackageType</key>
	<string>iLaX</string>
	<key>CFBundleVersion</key>
	<string>${ZEK_VERSION}</string>
</dict>
</plist>
")
  file(MAKE_DIRECTORY ${bundle}/Contents/Resources)
  foreach(res ${ARG_RESOURCES})
    get_filename_component(abs ${res} ABSOLUTE)
    get_filename_component(leaf ${res} NAME)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${abs} ${bundle}/Contents/Resources/${leaf})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY ZEK_PLUGIN_TARGETS ${target})
endfunction()

define_property(TARGET PROPERTY ZEK_BUNDLE BRIEF_DOCS "bundle folder" FULL_DOCS "the plug-in's .qzo folder")
