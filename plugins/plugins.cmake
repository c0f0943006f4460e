# The control plug-in bundles.  Each is built by zek_add_plugin and
# includes only the published header; the shared support sources are
# compiled into each bundle that uses them.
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
zek_add_plugin(devstate SIGNAL SOURCES plugins/devstate/devstate.cpp ${ZEK_PLUGIN_COMMON})
if(TARGET plugins_devstate_devstate_test)
  add_dependencies(plugins_devstate_devstate_test devstate)
  target_compile_definitions(plugins_devstate_devstate_test PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
endif()
# Output objects: both share the rate and vector-size adapters.
set(ZEK_PLUGIN_SIGADAPT ${CMAKE_SOURCE_DIR}/plugins/common/sigadapt.cpp)
zek_add_plugin(outdev~ SIGNAL SOURCES plugins/outdev~/outdev.cpp ${ZEK_PLUGIN_SIGADAPT} ${ZEK_PLUGIN_COMMON})
zek_add_plugin(onoffout~ SIGNAL SOURCES plugins/onoffout~/onoffout.cpp ${ZEK_PLUGIN_SIGADAPT} ${ZEK_PLUGIN_COMMON}
               RESOURCES plugins/onoffout~/onoffout1.svg)

# Signal bundles (they link the audio engine beside the shim).
zek_add_plugin(dcval~ SIGNAL SOURCES plugins/dcval~/dcval.cpp)
zek_add_plugin(selector~ SIGNAL SOURCES plugins/selector~/selector.cpp)
zek_add_plugin(quot~ SIGNAL SOURCES plugins/quot~/quot.cpp)
foreach(t plugins_dcval_dcval_test plugins_selector_selector_test plugins_quot_quot_test)
  if(TARGET ${t})
    add_dependencies(${t} dcval_ selector_ quot_)
    target_link_libraries(${t} PRIVATE zekaudio)
    target_compile_definitions(${t} PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
  endif()
endforeach()

# Extra class names go through the class-name table, read at start-up
# from the "init" folder.
configure_file(${CMAKE_SOURCE_DIR}/plugins/init/zek-objectmappings.txt
               ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/init/zek-objectmappings.txt COPYONLY)

# Plug-in tests load the bundles from the build's plug-in folder.
foreach(t plugins_metro_metro_test plugins_lsx_lsx_test plugins_tempogate_tempogate_test plugins_scale_scale_test
          plugins_round_round_test plugins_bootmsg_bootmsg_test plugins_prepend_prepend_test plugins_common_loading_test)
  if(TARGET ${t})
    add_dependencies(${t} ${ZEK_CONTROL_PLUGINS})
    target_compile_definitions(${t} PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
  endif()
endforeach()

# Named signal buffers (send~, receive~) and snapshot~: signal bundles.
zek_add_plugin(send~ SIGNAL SOURCES plugins/send~/send.cpp ${ZEK_PLUGIN_COMMON})
zek_add_plugin(receive~ SIGNAL SOURCES plugins/receive~/receive.cpp ${ZEK_PLUGIN_COMMON})
zek_add_plugin(snapshot~ SIGNAL SOURCES plugins/snapshot~/snapshot.cpp ${ZEK_PLUGIN_COMMON})
foreach(t plugins_send_sendsig_test plugins_snapshot_snapshot_test plugins_send_sendsig_tsan_test)
  if(TARGET ${t})
    add_dependencies(${t} send_ receive_ snapshot_)
    target_link_libraries(${t} PRIVATE zekaudio)
    target_compile_definitions(${t} PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
  endif()
endforeach()

# The spectroscope (its folder has no "~": test names are made from paths).
# Its analysis library and display arithmetic are also tested on their own.
zek_add_plugin(rerezavorode~ SIGNAL SOURCES plugins/rerezavorode/sscope.cpp plugins/rerezavorode/sscope_signal.cpp
               plugins/rerezavorode/sscope_paint.cpp plugins/rerezavorode/sscope_math.cpp
               plugins/rerezavorode/fft.cpp ${ZEK_PLUGIN_COMMON})
foreach(t plugins_rerezavorode_rerezavorode_test plugins_rerezavorode_rerezavorode_fft_test plugins_rerezavorode_rerezavorode_display_test
          plugins_rerezavorode_rerezavorode_signal_test plugins_rerezavorode_rerezavorode_paint_test plugins_rerezavorode_rerezavorode_engine_test
          plugins_rerezavorode_rerezavorode_tsan_test)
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

# The program searches the subfolders of its own folder: a link there to
# the bundle folder lets a plain run find every bundle with no set-up,
# and building the program builds the bundles it may be asked for.
file(MAKE_DIRECTORY ${ZEK_PLUGIN_DIR} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
file(CREATE_LINK ${ZEK_PLUGIN_DIR} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/plugins SYMBOLIC)
add_dependencies(zekruntime ${ZEK_CONTROL_PLUGINS} devstate outdev_ onoffout_ dcval_ selector_ quot_
                 send_ receive_ snapshot_ rerezavorode_)
