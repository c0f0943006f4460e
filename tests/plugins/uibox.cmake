# User-interface box tests load the box bundles and answer the bundles'
# view call themselves, so the test programs export it.
foreach(t plugins_toggle_toggle_test plugins_button_button_test plugins_number_number_test plugins_flonum_test plugins_comment_comment_test
          plugins_panel_panel_test plugins_common_uibox_documents_test)
  if(TARGET ${t})
    set_target_properties(${t} PROPERTIES ENABLE_EXPORTS ON)
    add_dependencies(${t} toggle button number comment panel)
    target_compile_definitions(${t} PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
  endif()
endforeach()
if(TARGET plugins_common_jpatcher_syms_test)
  target_sources(plugins_common_jpatcher_syms_test PRIVATE ${CMAKE_SOURCE_DIR}/plugins/common/jpatcher_syms.cpp)
endif()
