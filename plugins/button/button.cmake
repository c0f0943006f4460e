# The button box bundle.
zek_add_plugin(button SOURCES plugins/button/jbutton.cpp plugins/common/commonsyms.cpp
               plugins/common/jpatcher_syms.cpp plugins/common/uibox.cpp)
add_dependencies(zekruntime button)
