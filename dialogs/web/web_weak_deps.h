/* Calls of the web view and documentation window into modules not yet
   built: the drag and drop records.  Each answers nothing when absent. */
#ifndef ZEK_DIALOGS_WEB_WEAK_DEPS_H
#define ZEK_DIALOGS_WEB_WEAK_DEPS_H

#include "zek/zek.h"

extern "C" {
long jdrag_matchdragrole(t_object *drag, t_symbol *role, long flag) __attribute__((weak));
void jdrag_add(t_object *drag, t_object *receiver, t_symbol *msg, const char *description, t_symbol *arg)
    __attribute__((weak));
const char *jdrag_getitemstring(t_object *drag, long index, long quote, long flag) __attribute__((weak));
}

#endif
