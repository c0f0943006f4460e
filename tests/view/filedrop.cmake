# Files dropped from another program of ours under an X server: the
# program that drops them (the source side of the X protocol, in Xlib),
# built beside the display test.
if(TARGET view_filedrop_display_test)
  find_package(X11 REQUIRED)
  add_executable(filedrop_source ${CMAKE_SOURCE_DIR}/tests/view/filedrop_source.cpp)
  target_link_libraries(filedrop_source PRIVATE X11::X11)
  set_target_properties(filedrop_source PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(view_filedrop_display_test filedrop_source)
  target_compile_definitions(view_filedrop_display_test PRIVATE
                             FILEDROP_SOURCE="$<TARGET_FILE:filedrop_source>")
  target_link_libraries(view_filedrop_display_test PRIVATE X11::X11)
  set_tests_properties(view_filedrop_display_test PROPERTIES LABELS display TIMEOUT 180)
endif()
