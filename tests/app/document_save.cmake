# Saving and opening again meets the boxes of the bundles a document
# names (the comment among them): the test searches the bundles built here.
if(TARGET app_document_save_test)
  add_dependencies(app_document_save_test comment)
  target_compile_definitions(app_document_save_test PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
endif()
