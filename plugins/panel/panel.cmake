# The panel box bundle.
zek_add_plugin(panel SOURCES plugins/panel/jpanel.cpp plugins/common/commonsyms.cpp
               plugins/common/jpatcher_syms.cpp plugins/common/uibox.cpp)
add_dependencies(zekruntime panel)
