/* Object defaults: one global "defaults" object (bound to "defs") holds
   a default value for chosen attributes of box classes, each an
   attribute of its own named "<class>_<attribute>" ("newex" counts as
   "newobj"); a patcher or any object may hold its own "defaults" object
   that overrides it.  Per-patcher defaults are inherited down the
   patcher hierarchy.  Main thread.
   Defined in libzekhost. */
#ifndef ZEK_DEFAULTS_H
#define ZEK_DEFAULTS_H

#include "zek_types.h"
#include "zek_geometry.h"

ZEK_EXTERN_C_BEGIN

/* What "defaultvaluechanged" carries to the defaults object's listeners. */
typedef struct _defaults_change {
  t_object *defaults;
  long oldcount;
  t_atom *oldatoms;
  t_symbol *attrname;
  t_symbol *classname;
  long newcount;
  t_atom *newatoms;
  t_symbol *name;
} t_defaults_change;

ZEK_API t_object *defaults_getinstance(void);
ZEK_API void defaults_startup(void);
/* At quit: writes "defaults.zekdefaults" only when a default was set. */
ZEK_API void defaults_shutdown(void);
ZEK_API void defaults_register(t_class *c, t_object *attr);
/* The default value of the object's attribute, from the object's own
   defaults, its patcher's, then the global ones.  *allocated 1: the
   caller frees the atoms.  -1 when there is none. */
ZEK_API t_zek_err defaults_attr_getvalueof(t_object *x, t_symbol *attrname, long *ac, t_atom **av, char *allocated);
ZEK_API long defaults_comparevalue(t_object *x, t_symbol *attrname);
ZEK_API long defaults_comparecolor(t_object *x, t_symbol *attrname, t_jrgba *color);
ZEK_API t_zek_err defaults_getatom(t_object *defaults, t_symbol *classname, t_symbol *attrname, t_atom *out);
ZEK_API void defaults_setdefaultvalue(t_object *x, t_defaults_change *change);

ZEK_API t_zek_err patcher_setdefault(t_object *patcher, t_symbol *name, long ac, t_atom *av);
/* Copies the found atoms into av, which must hold them all. */
ZEK_API t_zek_err patcher_getdefault(t_object *patcher, t_symbol *name, long *ac, t_atom *av);
/* The same, copying at most capacity atoms; *ac is the number copied. */
ZEK_API t_zek_err patcher_getdefault_sized(t_object *patcher, t_symbol *name, long *ac, t_atom *av, long capacity);
ZEK_API t_zek_err patcher_removedefault(t_object *patcher, t_symbol *name);

ZEK_EXTERN_C_END

#endif
