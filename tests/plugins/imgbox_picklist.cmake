# The picture and pop-up menu box tests load their bundles and answer the
# bundles' view calls themselves (the drawing context, the headless menu
# and drag answers), so the test programs export them.
foreach(t plugins_imgbox_imgbox_test plugins_picklist_picklist_test plugins_picklist_picklist_folder_test plugins_imgbox_imgbox_picklist_display_test)
  if(TARGET ${t})
    set_target_properties(${t} PROPERTIES ENABLE_EXPORTS ON)
    add_dependencies(${t} imgbox picklist comment)
    target_compile_definitions(${t} PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
  endif()
endforeach()
if(TARGET plugins_imgbox_imgbox_picklist_display_test)
  set_tests_properties(plugins_imgbox_imgbox_picklist_display_test PROPERTIES LABELS display TIMEOUT 180)
endif()
