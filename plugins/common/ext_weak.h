/* Calls of the box plug-ins into host modules not built yet: the
   parameter colours.  The shim answers them with 0 until the host
   publishes them; the box then keeps its attribute default. */
#ifndef ZEK_PLUGINS_COMMON_EXT_WEAK_H
#define ZEK_PLUGINS_COMMON_EXT_WEAK_H

#include "zek/zek.h"

extern "C" void class_parameter_register_default_color(t_class *c, t_symbol *attrname, t_symbol *colorname)
    __attribute__((weak));

/* The drag machinery of the view: picture and folder drops on a box.
   Until the host publishes it the shim answers 0, so no drag matches. */
extern "C" long jdrag_matchdragrole(t_object *drag, t_symbol *role, long flags) __attribute__((weak));
extern "C" void jdrag_box_add(t_object *drag, t_object *box, t_symbol *msg) __attribute__((weak));

#endif
