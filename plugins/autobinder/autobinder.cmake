# The autobinder bundle, linking the binding support the state plug-ins share
# (this fragment comes before the shared plug-in one: sources are named here).
zek_add_plugin(autobinder SOURCES plugins/autobinder/autobinder.cpp plugins/autobinder/autobinder_rules.cpp
               ${CMAKE_SOURCE_DIR}/plugins/common/commonsyms.cpp)
target_link_libraries(autobinder PRIVATE zekbinding)
add_dependencies(zekruntime autobinder)
if(TARGET plugins_autobinder_autobinder_test)
  target_link_libraries(plugins_autobinder_autobinder_test PRIVATE zekbinding)
  add_dependencies(plugins_autobinder_autobinder_test autobinder statevault)
  target_compile_definitions(plugins_autobinder_autobinder_test PRIVATE ZEK_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
endif()
