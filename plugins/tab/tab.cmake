# The tab box bundle: the category tabs of the inspector windows.
zek_add_plugin(tab SOURCES plugins/tab/jtab.cpp plugins/common/commonsyms.cpp
               plugins/common/jpatcher_syms.cpp plugins/common/uibox.cpp)
add_dependencies(zekruntime tab)
