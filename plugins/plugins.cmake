# The control plug-in bundles.  Each is built by zek_add_plugin and
# includes only the published header; the shared support sources are
# compiled into each bundle that uses them.
if(NOT ZEK_SANITIZE STREQUAL "fuzzer")
  set(ZEK_PLUGIN_COMMON ${CMAKE_SOURCE_DIR}/plugins/common/commonsyms.cpp)
  set(ZEK_PLUGIN_TEST ${CMAKE_SOURCE_DIR}/plugins/common/ext_test.cpp)
  zek_add_plugin(metro SOURCES plugins/metro/metro.cpp ${ZEK_PLUGIN_COMMON})
  zek_add_plugin(lsx SOURCES plugins/lsx/lsx.cpp plugins/lsx/lsx_modes.cpp
                 plugins/lsx/lsx_random.cpp ${ZEK_PLUGIN_COMMON} ${ZEK_PLUGIN_TEST})
  zek_add_plugin(tempogate SOURCES plugins/tempogate/tempogate.cpp ${ZEK_PLUGIN_COMMON})
  zek_add_plugin(scale SOURCES plugins/scale/scale.cpp ${ZEK_PLUGIN_COMMON})
  zek_add_plugin(round SOURCES plugins/round/round.cpp ${ZEK_PLUGIN_COMMON} ${ZEK_PLUGIN_TEST})
  zek_add_plugin(bootmsg SOURCES plugins/bootmsg/bootmsg.cpp ${ZEK_PLUGIN_COMMON})
  zek_add_plugin(prepend SOURCES plugins/prepend/prepend.cpp ${ZEK_PLUGIN_COMMON})
  set(ZEK_CONTROL_PLUGINS metro lsx tempogate scale round bootmsg prepend)

  # Extra class names go through the class-name table, read at start-up
  # from the "init" folder.
  configure_file(${CMAKE_SOURCE_DIR}/plugins/init/zek-objectmappings.txt
                 ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/init/zek-objectmappings.txt COPYONLY)

  # Plug-in tests load the bundles from the build's plug-in folder.
  foreach(t plugins_metro_test plugins_lsx_test plugins_tempogate_test plugins_scale_test
            plugins_round_test plugins_bootmsg_test plugins_prepend_test plugins_loading_test)
    if(TARGET ${t})
      add_dependencies(${t} ${ZEK_CONTROL_PLUGINS})
      target_compile_definitions(${t} PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
    endif()
  endforeach()
endif()

# The spectroscope (its folder has no "~": test names are made from paths).
# Its analysis library and display arithmetic are also tested on their own.
if(NOT ZEK_SANITIZE STREQUAL "fuzzer")
  zek_add_plugin(rerezavorode~ SIGNAL SOURCES plugins/rerezavorode/sscope.cpp plugins/rerezavorode/sscope_signal.cpp
                 plugins/rerezavorode/sscope_paint.cpp plugins/rerezavorode/sscope_math.cpp
                 plugins/rerezavorode/fft.cpp ${ZEK_PLUGIN_COMMON})
  foreach(t plugins_rerezavorode_test plugins_rerezavorode_fft_test plugins_rerezavorode_display_test
            plugins_rerezavorode_signal_test plugins_rerezavorode_paint_test plugins_rerezavorode_engine_test
            plugins_rerezavorode_tsan_test)
    if(TARGET ${t})
      target_sources(${t} PRIVATE ${CMAKE_SOURCE_DIR}/plugins/rerezavorode/fft.cpp
                     ${CMAKE_SOURCE_DIR}/plugins/rerezavorode/sscope_math.cpp)
      if(t MATCHES "signal|paint|engine|tsan")
        target_sources(${t} PRIVATE ${CMAKE_SOURCE_DIR}/plugins/rerezavorode/sscope_signal.cpp)
      endif()
      add_dependencies(${t} rerezavorode_)
      target_link_libraries(${t} PRIVATE zekaudio)
      target_compile_definitions(${t} PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
    endif()
  endforeach()
endif()
