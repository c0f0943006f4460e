# The comment box bundle.
zek_add_plugin(comment SOURCES plugins/comment/jcomment.cpp plugins/common/commonsyms.cpp
               plugins/common/jpatcher_syms.cpp plugins/common/uibox.cpp)
add_dependencies(zekruntime comment)
