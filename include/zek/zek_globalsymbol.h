/* Quick map (two-way pointer map), symbol objects, and global symbols:
   named, reference-counted bindings of objects, one name space per class,
   whose clients are notified "globalsymbol_binding" and
   "globalsymbol_unbinding".
   Defined in libzekhost. */
#ifndef ZEK_GLOBALSYMBOL_H
#define ZEK_GLOBALSYMBOL_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

typedef struct _quickmap t_quickmap;

typedef struct _symobject {
  t_object obj;
  t_symbol *sym;
  void *thing;
  int32_t flags;
} t_symobject;

/* The classes are made by the object model's start-up, or on first use. */
ZEK_API void quickmap_initclass(void);
ZEK_API void symobject_initclass(void);
ZEK_API t_quickmap *quickmap_new(void);
ZEK_API void quickmap_add(t_quickmap *x, void *p1, void *p2);
ZEK_API void quickmap_drop(t_quickmap *x, void *p1, void *p2);
ZEK_API long quickmap_lookup_key1(t_quickmap *x, void *p1, void **p2);
ZEK_API long quickmap_lookup_key2(t_quickmap *x, void *p2, void **p1);
ZEK_API void quickmap_readonly(t_quickmap *x, long state);

ZEK_API t_symobject *symobject_new(t_symbol *sym);
ZEK_API long symobject_linklist_match(void *a, void *b);

ZEK_API void *globalsymbol_reference(t_object *client, const char *name, const char *classname);
ZEK_API void globalsymbol_dereference(t_object *client, const char *name, const char *classname);
ZEK_API t_zek_err globalsymbol_bind(t_object *x, const char *name);
ZEK_API void globalsymbol_unbind(t_object *x, const char *name);
ZEK_API void globalsymbol_notify(t_object *x, const char *name, t_symbol *msg, void *data);
ZEK_API void globalsymbol_initclass(void);

/* Host utilities. */
ZEK_API void atom_copy(long argc1, t_atom *argv1, t_atom *argv2);
ZEK_API t_object *atom_getobjclass(t_atom *av, t_symbol *classname);
ZEK_API t_zek_err atom_arg_getobjclass(t_object **x, long idx, long argc, t_atom *argv,
                                       t_symbol *classname);
ZEK_API method my_object_getmethod(void *obj, t_symbol *s);
ZEK_API void postargs(long argc, t_atom *argv);
ZEK_API void postdictionary(t_object *d);

ZEK_EXTERN_C_END

#endif
