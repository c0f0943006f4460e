# The number bundle: the classes number and flonum.
zek_add_plugin(number SOURCES plugins/number/jnumber.cpp plugins/number/jnumber_display.cpp
               plugins/common/commonsyms.cpp plugins/common/jpatcher_syms.cpp plugins/common/uibox.cpp)
add_dependencies(zekruntime number)
