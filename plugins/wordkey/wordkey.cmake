# The text button bundle.
zek_add_plugin(wordkey SOURCES plugins/wordkey/wordkey.cpp plugins/common/commonsyms.cpp
               plugins/common/jpatcher_syms.cpp plugins/common/uibox.cpp)
add_dependencies(zekruntime wordkey)
