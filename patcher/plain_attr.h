/* Reading an attribute by name from the patcher's own code, straight from
   the record when nothing but the field stands behind the name. */
#ifndef ZEK_PATCHER_PLAIN_ATTR_H
#define ZEK_PATCHER_PLAIN_ATTR_H

#include "zek/zek.h"
#include "zek/zek_attr.h"

namespace zek_patcher {

/* The value object_attr_getvalueof would give for an attribute that is
   one field of x read by the kernel's own offset getter (no get filter,
   x its own target); false for every other attribute, which the caller
   then asks by name. */
bool plain_attr_read(void *x, t_symbol *name, t_atom *out);
/* The field kind's attribute of x by that name when getter is its getter
   (no get filter, x its own target), else null. */
t_attr_offset *plain_attr(void *x, t_symbol *name, method getter);

/* object_attr_getchar / getlong / getfloat / getsym / getobj, with the
   plain read first. */
char attr_char(void *x, t_symbol *name);
t_atom_long attr_long(void *x, t_symbol *name);
t_atom_float attr_float(void *x, t_symbol *name);
t_symbol *attr_sym(void *x, t_symbol *name);
t_object *attr_obj(void *x, t_symbol *name);

}  // namespace zek_patcher

#endif
