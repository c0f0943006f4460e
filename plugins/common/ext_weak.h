/* Calls of the box plug-ins into host modules not built yet: the drag
   machinery.  The shim answers them with 0 until the host publishes them. */
#ifndef ZEK_PLUGINS_COMMON_EXT_WEAK_H
#define ZEK_PLUGINS_COMMON_EXT_WEAK_H

#include "zek/zek.h"

/* The drag machinery of the view: picture and folder drops on a box.
   Until the host publishes it the shim answers 0, so no drag matches. */
extern "C" long jdrag_matchdragrole(t_object *drag, t_symbol *role, long flags) __attribute__((weak));
extern "C" void jdrag_box_add(t_object *drag, t_object *box, t_symbol *msg) __attribute__((weak));

#endif
