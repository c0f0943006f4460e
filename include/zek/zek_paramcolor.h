/* Parameter colours: 24 named colours shared by the boxes that stand for
   parameters, which a host sequencer may change at run time; a class ties
   a colour attribute to a name so that its default follows the name.
   Main thread.
   Defined in libzekhost. */
#ifndef ZEK_PARAMCOLOR_H
#define ZEK_PARAMCOLOR_H

#include "zek_types.h"
#include "zek_geometry.h"

ZEK_EXTERN_C_BEGIN

/* 0 and the colour; -1 for a name that is neither current nor one of the
   24 (alpha is set to 1 all the same). */
ZEK_API t_zek_err object_parameter_color_get(t_object *x, t_symbol *name, t_jrgba *color);
/* Ties a class's colour attribute to a colour name; 0. */
ZEK_API t_zek_err class_parameter_register_default_color(t_class *c, t_symbol *attrname, t_symbol *colorname);
/* Makes the single colour object (also made on first use). */
ZEK_API void param_global_init(void);
/* Releases the colour tables at shutdown. */
ZEK_API void parameter_free(void);

ZEK_EXTERN_C_END

#endif
