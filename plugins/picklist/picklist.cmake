# The pop-up menu box bundle: the classes picklist and ubuitem.
zek_add_plugin(picklist SOURCES plugins/picklist/jpicklist.cpp plugins/picklist/jpicklist_paint.cpp
               plugins/picklist/jpicklist_folder.cpp plugins/picklist/jpicklist_legacy.cpp
               plugins/common/commonsyms.cpp plugins/common/jpatcher_syms.cpp plugins/common/uibox.cpp)
add_dependencies(zekruntime picklist)
