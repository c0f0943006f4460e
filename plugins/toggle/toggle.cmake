# The toggle box bundle.
if(NOT ZEK_SANITIZE STREQUAL "fuzzer")
  zek_add_plugin(toggle SOURCES plugins/toggle/jtoggle.cpp plugins/common/commonsyms.cpp
                 plugins/common/jpatcher_syms.cpp plugins/common/uibox.cpp)
  add_dependencies(zekruntime toggle)
endif()
