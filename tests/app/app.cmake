# Fixtures of the application shell's tests: plug-in bundles in
# tests/app_plugins, and shim variants (three setters missing, no abi_set)
# in a private and a "system" folder.
if(NOT ZEK_SANITIZE STREQUAL "fuzzer" AND TARGET app_zekapi_zekapi_test)
  set(ZEK_APP_PLUGINS ${CMAKE_BINARY_DIR}/tests/app_plugins)
  zek_add_plugin(hello SOURCES ${CMAKE_CURRENT_LIST_DIR}/plugins/hello.c DIRECTORY ${ZEK_APP_PLUGINS})
  zek_add_plugin(nomain SOURCES ${CMAKE_CURRENT_LIST_DIR}/plugins/nomain.c DIRECTORY ${ZEK_APP_PLUGINS})
  foreach(p hello nomain)
    target_compile_options(${p} PRIVATE -Wno-cast-function-type)
  endforeach()

  set(shims ${CMAKE_BINARY_DIR}/tests/shims)
  zek_add_shim(zekapi_missing3 OUTPUT_NAME libzekapi_test.so SONAME libzekapi_test.so
               DIRECTORY ${shims}/private
               GENARGS --omit-setter outlet_int --omit-setter post --omit-setter gensym)
  zek_add_shim(zekapi_noabi OUTPUT_NAME libzekapi_test.so SONAME libzekapi_test.so
               DIRECTORY ${shims}/system GENARGS --no-abi)

  foreach(t app_zekapi_zekapi_test app_loader_test)
    if(TARGET ${t})
      add_dependencies(${t} hello nomain zekapi_missing3 zekapi_noabi)
      target_compile_definitions(${t} PRIVATE ZEK_APP_PLUGINS="${ZEK_APP_PLUGINS}"
        ZEK_TEST_SHIMS="${shims}" ZEK_SHIM_PATH="${ZEKAPI_DIR}/libzekapi.so.1"
        ZEK_NAMES_TXT="${ZEKAPI_NAMES}")
    endif()
  endforeach()
  # the "system" copy is found through the library path
  set_tests_properties(app_zekapi_zekapi_test PROPERTIES ENVIRONMENT "LD_LIBRARY_PATH=${shims}/system")
endif()
# the loader's answers that need a document window
if(TARGET app_loader_display_test)
  set_tests_properties(app_loader_display_test PROPERTIES LABELS display TIMEOUT 180)
endif()

# The life-cycle tests run a child program built from the host library.
if(TARGET app_startup_test)
  add_executable(zek_app_probe ${CMAKE_SOURCE_DIR}/tests/app/app_probe.cpp)
  target_link_libraries(zek_app_probe PRIVATE zekhost)
  target_include_directories(zek_app_probe PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(zek_app_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(app_startup_test zek_app_probe zekruntime)
  target_compile_definitions(app_startup_test PRIVATE ZEK_APP_PROBE="$<TARGET_FILE:zek_app_probe>"
                             ZEK_RUNTIME="$<TARGET_FILE:zekruntime>")
endif()

# the program under a window manager: display label, the program beside it
if(TARGET app_windows_wm_test)
  add_dependencies(app_windows_wm_test zekruntime)
  target_compile_definitions(app_windows_wm_test PRIVATE ZEK_RUNTIME="$<TARGET_FILE:zekruntime>")
  set_tests_properties(app_windows_wm_test PROPERTIES LABELS display TIMEOUT 180)
endif()

# the Window and Edit menus of the program under a window manager
if(TARGET app_window_commands_wm_test)
  add_dependencies(app_window_commands_wm_test zekruntime)
  target_compile_definitions(app_window_commands_wm_test PRIVATE ZEK_RUNTIME="$<TARGET_FILE:zekruntime>")
  set_tests_properties(app_window_commands_wm_test PROPERTIES LABELS display TIMEOUT 240)
endif()

# the program on a bare server: display label, the program beside it
if(TARGET app_startup_output_display_test)
  add_dependencies(app_startup_output_display_test zekruntime)
  target_compile_definitions(app_startup_output_display_test PRIVATE ZEK_RUNTIME="$<TARGET_FILE:zekruntime>")
  set_tests_properties(app_startup_output_display_test PROPERTIES LABELS display TIMEOUT 120)
endif()

# the program whose display goes away: its own X servers, the program beside it
if(TARGET app_display_loss_test)
  add_dependencies(app_display_loss_test zekruntime)
  target_compile_definitions(app_display_loss_test PRIVATE ZEK_RUNTIME="$<TARGET_FILE:zekruntime>")
  set_tests_properties(app_display_loss_test PROPERTIES TIMEOUT 300)
endif()

# documents that quit themselves, run by the program with a display
if(TARGET app_selfquit_display_test)
  add_dependencies(app_selfquit_display_test zekruntime)
  target_compile_definitions(app_selfquit_display_test PRIVATE ZEK_RUNTIME="$<TARGET_FILE:zekruntime>")
  set_tests_properties(app_selfquit_display_test PROPERTIES LABELS display TIMEOUT 600)
endif()

# the program run headless by the test, each run bounded in time
if(TARGET app_headless_runs_test)
  add_dependencies(app_headless_runs_test zekruntime)
  target_compile_definitions(app_headless_runs_test PRIVATE ZEK_RUNTIME="$<TARGET_FILE:zekruntime>")
endif()

# the about box of the program on a bare server: display label, the program beside it
if(TARGET app_about_box_display_test)
  add_dependencies(app_about_box_display_test zekruntime)
  target_compile_definitions(app_about_box_display_test PRIVATE ZEK_RUNTIME="$<TARGET_FILE:zekruntime>")
  set_tests_properties(app_about_box_display_test PROPERTIES LABELS display TIMEOUT 120)
endif()

# the Preferences window's check boxes played on a bare server
if(TARGET app_prefs_checkbox_display_test)
  add_dependencies(app_prefs_checkbox_display_test zekruntime)
  target_compile_definitions(app_prefs_checkbox_display_test PRIVATE ZEK_RUNTIME="$<TARGET_FILE:zekruntime>")
  set_tests_properties(app_prefs_checkbox_display_test PROPERTIES LABELS display TIMEOUT 120)
endif()
