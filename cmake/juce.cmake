# The toolkit: Debian's JUCE modules compiled once per build tree into one
# position-independent static library, linked into the host library.  The
# module settings are public, so every file that includes a module header
# sees the same configuration as the compiled modules.
find_package(JUCE CONFIG REQUIRED)

add_library(zekjuce STATIC)
target_link_libraries(zekjuce PRIVATE
  juce::juce_core juce::juce_events juce::juce_data_structures
  juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
  juce::juce_audio_basics juce::juce_audio_devices)
set_target_properties(zekjuce PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_definitions(zekjuce PUBLIC
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_STANDALONE_APPLICATION=0
  JUCE_USE_CURL=0
  JUCE_WEB_BROWSER=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_USE_XSHM=1
  JUCE_CHECK_MEMORY_LEAKS=0
  JUCE_DONT_DECLARE_PROJECTINFO=1
  JUCE_DISABLE_JUCE_VERSION_PRINTING=1)
# The module flags and include paths the module targets give the
# toolkit's own sources are handed on through zekjuce_headers, which the
# host library publishes.
add_library(zekjuce_headers INTERFACE)
target_compile_definitions(zekjuce_headers INTERFACE
  $<TARGET_PROPERTY:zekjuce,COMPILE_DEFINITIONS>)
target_include_directories(zekjuce_headers SYSTEM INTERFACE
  $<TARGET_PROPERTY:zekjuce,INCLUDE_DIRECTORIES>)
# The module targets themselves are not handed on: they carry the module
# sources, which would compile again in every consumer.
# Debian's modules use the system's zlib, PNG and JPEG libraries.
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(zekjuce PUBLIC juce::pkgconfig_juce_graphics_LINUX_DEPS
  PNG::PNG JPEG::JPEG ZLIB::ZLIB rt dl Threads::Threads)
# The audio device manager plays through ALSA, which the host library
# loads on its first call (cmake/lazylibs.cmake): only its headers here.
find_package(ALSA REQUIRED)
target_include_directories(zekjuce SYSTEM PRIVATE ${ALSA_INCLUDE_DIRS})
# The web view loads WebKitGTK and GTK at run time in a child process:
# their headers are needed to compile the toolkit, their libraries never
# enter our link.
target_include_directories(zekjuce SYSTEM PRIVATE
  $<TARGET_PROPERTY:juce::pkgconfig_JUCE_BROWSER_LINUX_DEPS,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_options(zekjuce PRIVATE
  $<TARGET_PROPERTY:juce::pkgconfig_JUCE_BROWSER_LINUX_DEPS,INTERFACE_COMPILE_OPTIONS>)
# Toolkit sources are not ours to warn about.
target_compile_options(zekjuce PRIVATE -w)
# The thread-sanitizer tests never run the toolkit from two threads, and
# its instrumented modules were the slowest files of that tree: there the
# toolkit compiles plain (the runtime still sees its locks).
if(ZEK_SANITIZE STREQUAL "thread")
  target_compile_options(zekjuce PRIVATE -fno-sanitize=all -g0)
endif()
# What the undefined-behaviour checks would find in the toolkit is not ours
# to mend, and they made its compile two and a half times slower; the
# address checks stay.
# Nor its own stack frames, a quarter of its compile: a pointer into one
# reaches our code only for the length of a call, so their guard zones
# would find the toolkit's own overflows alone.  Every load and store
# through the heap stays checked, which is how a component we freed and
# it still uses shows.
if(ZEK_SANITIZE STREQUAL "address")
  target_compile_options(zekjuce PRIVATE -fno-sanitize=undefined
    --param=asan-stack=0 -fno-sanitize-address-use-after-scope)
endif()

# Linked whole, so tests, plug-ins and tools reach every toolkit class
# through the host library and no second copy of it is ever linked.
function(zek_link_juce target)
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,zekjuce>")
  target_link_libraries(${target} PUBLIC zekjuce_headers)
endfunction()
