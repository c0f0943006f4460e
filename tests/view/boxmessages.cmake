# The view's box messages type into a number box from its bundle.
if(TARGET view_patcherview_boxmessages_test)
  add_dependencies(view_patcherview_boxmessages_test number)
  target_compile_definitions(view_patcherview_boxmessages_test PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
endif()
# Boxes holding components in real windows: an X server, the statevault
# bundle and the binding support of its test clients.
if(TARGET view_boxmessages_display_test)
  set_tests_properties(view_boxmessages_display_test PROPERTIES LABELS display TIMEOUT 180)
  find_package(X11 REQUIRED)
  target_link_libraries(view_boxmessages_display_test PRIVATE X11::X11 zekbinding)
  add_dependencies(view_boxmessages_display_test statevault)
  target_compile_definitions(view_boxmessages_display_test PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
endif()
