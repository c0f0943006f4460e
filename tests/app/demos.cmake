# The demos' tests run them in the program and build them with the
# bundles they name (the program depends on every bundle).
foreach(t app_demos_test app_demos_display_test)
  if(TARGET ${t})
    add_dependencies(${t} zekruntime)
    target_compile_definitions(${t} PRIVATE ZEK_RUNTIME="$<TARGET_FILE:zekruntime>"
                               ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
  endif()
endforeach()
# The leak checker's tracer has crashed at this program's exit when the
# machine was busiest (its tests passed): it runs with nothing beside it.
if(TARGET app_demos_test)
  set_tests_properties(app_demos_test PROPERTIES RUN_SERIAL TRUE)
endif()
if(TARGET app_demos_display_test)
  set_tests_properties(app_demos_display_test PROPERTIES LABELS display TIMEOUT 300)
  find_package(X11 REQUIRED)
  target_link_libraries(app_demos_display_test PRIVATE X11::X11)
endif()
