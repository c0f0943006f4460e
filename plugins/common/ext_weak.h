/* Calls of the box plug-ins into host modules not built yet: the
   parameter colours.  The shim answers them with 0 until the host
   publishes them; the box then keeps its attribute default. */
#ifndef ZEK_PLUGINS_COMMON_EXT_WEAK_H
#define ZEK_PLUGINS_COMMON_EXT_WEAK_H

#include "zek/zek.h"

extern "C" void class_parameter_register_default_color(t_class *c, t_symbol *attrname, t_symbol *colorname)
    __attribute__((weak));

/* the drag machinery: published by the host */
#include "zek/zek_jdrag.h"

#endif
