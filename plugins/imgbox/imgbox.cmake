# The picture box bundle.
zek_add_plugin(imgbox SOURCES plugins/imgbox/jimgbox.cpp plugins/imgbox/imgbox_data.cpp
               plugins/common/commonsyms.cpp plugins/common/jpatcher_syms.cpp plugins/common/uibox.cpp)
add_dependencies(zekruntime imgbox)
