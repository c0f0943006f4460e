# The text button and slider-row tests load their bundles and answer the
# bundles' view call themselves, as the other box tests do.
foreach(t plugins_wordkey_wordkey_test plugins_barfield_barfield_test plugins_barfield_barfield_paint_test plugins_uibox2_documents_test
          plugins_barfield_barfield_tsan_test plugins_wordkey_wordkey_display_test)
  if(TARGET ${t})
    set_target_properties(${t} PROPERTIES ENABLE_EXPORTS ON)
    add_dependencies(${t} wordkey barfield)
    target_compile_definitions(${t} PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
  endif()
endforeach()
# the real-pointer test needs an X server and xdotool
if(TARGET plugins_wordkey_wordkey_display_test)
  set_tests_properties(plugins_wordkey_wordkey_display_test PROPERTIES LABELS display TIMEOUT 180)
  find_package(X11 REQUIRED)
  target_link_libraries(plugins_wordkey_wordkey_display_test PRIVATE X11::X11)
endif()
