if(NOT ZEK_SANITIZE STREQUAL "fuzzer")
  add_test(NAME layers_upward_includes COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/layer_includes.py ${CMAKE_SOURCE_DIR})
  add_test(NAME layers_page_names COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/page_names.py ${CMAKE_SOURCE_DIR})
  # the host's and the audio engine's objects, by layer; the bundles link
  # the published API's shim alone, so they can call nothing else
  set(layer_objects $<TARGET_OBJECTS:zekhost>)
  if(TARGET zekaudio)
    list(APPEND layer_objects $<TARGET_OBJECTS:zekaudio>)
  endif()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layer_objects.txt CONTENT "$<JOIN:${layer_objects},\n>\n")
  add_test(NAME layers_upward_calls COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/layer_calls.py
    ${CMAKE_NM} ${CMAKE_BINARY_DIR}/layer_objects.txt)
endif()

# Each of the lowest layers links and runs with only the layers under it: a
# program of their objects (the host library's own, not compiled again), a
# few of the layer's tests and the kernel start-up those layers hold.  An
# upward call left in them stops the program's link.
if(TARGET zektestsupport AND NOT ZEK_ONLY_TSAN_TESTS)
  target_sources(layers_alone_steps_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/alone/steps.cpp)
  # the names alone are held to the shell's: the patcher's own step
  # functions are not published, so the library links it the built-ins' cut
  target_compile_definitions(layers_alone_steps_test PRIVATE ZEK_LAYER_TOP=5)
  # ranked as the layer check ranks them (tests/layers/alone/steps.h)
  set(zek_lowest_layers platform kernel scheduling files graphics builtins patcher)
  function(zek_layer_alone layer)
    list(FIND zek_lowest_layers ${layer} rank)
    math(EXPR count "${rank} + 1")
    list(SUBLIST zek_lowest_layers 0 ${count} folders)
    string(REPLACE ";" "|" folders "${folders}")
    set(name layers_alone_${layer})
    add_executable(${name} ${ARGN} ${CMAKE_CURRENT_LIST_DIR}/alone/steps.cpp ${CMAKE_CURRENT_LIST_DIR}/alone/main.cpp
      ${CMAKE_SOURCE_DIR}/tests/support/console_capture.cpp ${CMAKE_SOURCE_DIR}/tests/support/counting_object.cpp
      ${CMAKE_SOURCE_DIR}/tests/support/comma_locale.cpp
      "$<FILTER:$<TARGET_OBJECTS:zekhost>,INCLUDE,zekhost\\.dir/(\\./)?(${folders}|lazylibs)/>")
    add_dependencies(${name} zekhost)
    target_compile_definitions(${name} PRIVATE ZEK_LAYER_TOP=${rank})
    target_compile_options(${name} PRIVATE ${ZEK_TEST_OPTIONS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
    # what the host library links, but for the toolkit taken whole
    zek_link_juce(${name})
    target_link_libraries(${name} PRIVATE zektestmain GTest::gtest
      "$<FILTER:$<TARGET_PROPERTY:zekhost,LINK_LIBRARIES>,EXCLUDE,LINK_LIBRARY>")
    if(rank GREATER_EQUAL 4)
      # the graphics' wrappers of the toolkit's calls, as the host links them
      target_link_options(${name} PRIVATE -Wl,--wrap=shmget -Wl,--wrap=dlopen)
    endif()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND $<TARGET_FILE:${name}> WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 ENVIRONMENT "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config")
  endfunction()
  set(t ${CMAKE_SOURCE_DIR}/tests)
  zek_layer_alone(kernel
    ${t}/kernel/containers/linklist_test.cpp ${t}/kernel/containers/hashtab_test.cpp
    ${t}/kernel/symbols/symbol_test.cpp ${t}/kernel/symbols/atom_test.cpp
    ${t}/kernel/cords/connection_test.cpp
    ${t}/kernel/text/binbuf_test.cpp ${t}/kernel/text/eval_test.cpp ${t}/kernel/text/post_test.cpp)
  zek_layer_alone(scheduling
    ${t}/scheduling/clock_test.cpp ${t}/scheduling/qelem_test.cpp ${t}/scheduling/scheduler_test.cpp
    ${t}/scheduling/timevalue_test.cpp ${t}/kernel/cords/outlet_test.cpp)
  zek_layer_alone(files
    ${t}/files/paths/pathname_test.cpp ${t}/files/io/fileformat_test.cpp
    ${t}/files/io/sysfile_test.cpp ${t}/files/xml/xmltree_test.cpp ${t}/files/msgfiles/msgfile_test.cpp
    ${t}/files/collectives/collective_test.cpp ${t}/files/sound/soundheader_test.cpp)
  zek_layer_alone(graphics
    ${t}/graphics/drawing/jgraphics_test.cpp ${t}/graphics/drawing/jpath_test.cpp
    ${t}/graphics/drawing/jpattern_test.cpp ${t}/graphics/drawing/jraster_test.cpp
    ${t}/graphics/svg/jsvg_test.cpp)
  zek_layer_alone(builtins
    ${t}/builtins/expr/expr_eval_test.cpp ${t}/builtins/expr/expr_compile_test.cpp ${t}/builtins/route_test.cpp
    ${t}/builtins/flow_test.cpp ${t}/builtins/lists_test.cpp ${t}/builtins/midi/midiobjects_test.cpp
    ${t}/builtins/midi/key_test.cpp ${t}/kernel/objects/object_test.cpp ${t}/kernel/objects/class_test.cpp)
  zek_layer_alone(patcher
    ${t}/patcher/records/jpatcher_test.cpp ${t}/patcher/records/jpatchline_test.cpp ${t}/patcher/records/jbox_test.cpp
    ${t}/patcher/editing/undo_test.cpp
    ${t}/patcher/jpatcher_traverse_test.cpp ${t}/kernel/containers/dictionary_test.cpp
    ${t}/kernel/containers/json_test.cpp ${t}/support/patcher_fixture.cpp ${t}/support/box_fixture.cpp)
endif()
