# The slider-row bundle.
zek_add_plugin(barfield SOURCES plugins/barfield/barfield.cpp plugins/barfield/barfield_paint.cpp
               plugins/common/commonsyms.cpp plugins/common/jpatcher_syms.cpp plugins/common/uibox.cpp)
add_dependencies(zekruntime barfield)
