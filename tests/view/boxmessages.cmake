# The view's box messages type into a number box from its bundle.
if(TARGET view_patcherview_boxmessages_test)
  add_dependencies(view_patcherview_boxmessages_test number)
  target_compile_definitions(view_patcherview_boxmessages_test PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
endif()
