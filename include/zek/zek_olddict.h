/* The older dictionary API: a dict is a linked list of (key, atom)
   entries; keys repeat, lookups take the first.
   Defined in libzekhost. */
#ifndef ZEK_OLDDICT_H
#define ZEK_OLDDICT_H

#include "zek_types.h"
#include "zek_linklist.h"

/* Stores keyed atoms in a t_linklist and keeps arrays inside single atoms, so that an array can
   itself be the value of an entry. The dict_ calls work on the list, the dictarray_ calls on the
   atom that dictarray_new fills through out. Typed getters return an error code and deliver the
   value through a pointer, so check the code before using the value. */
ZEK_EXTERN_C_BEGIN

ZEK_API t_linklist *dict_new(t_atom *a);
ZEK_API long dict_appendatom2(t_linklist *d, t_symbol *key, t_atom *a);
ZEK_API long dict_appendatom(t_linklist *d, const char *key, t_atom *a);
/* Appending does not replace: after x is appended with 1 and then with 2, dict_getlong for x still
   answers 1. */
ZEK_API long dict_appendlong(t_linklist *d, const char *key, t_atom_long v);
ZEK_API long dict_appendfloat(t_linklist *d, const char *key, double v);
ZEK_API long dict_appendsym(t_linklist *d, const char *key, t_symbol *v);
ZEK_API t_zek_err dict_getatom2(t_linklist *d, t_symbol *key, t_atom *a);
ZEK_API t_zek_err dict_getatom(t_linklist *d, const char *key, t_atom *a);
ZEK_API t_zek_err dict_getsym(t_linklist *d, const char *key, t_symbol **v);
ZEK_API t_zek_err dict_getlong(t_linklist *d, const char *key, t_atom_long *v);
ZEK_API t_zek_err dict_getfloat(t_linklist *d, const char *key, double *v);
ZEK_API long dict_entryisarray(t_linklist *d, t_symbol *key);
ZEK_API long dict_entryisdict(t_linklist *d, t_symbol *key);
ZEK_API long dict_getentrycount(t_linklist *d);

ZEK_API void dictarray_new(long count, t_atom *atoms, t_atom *out);
ZEK_API t_zek_err dictarray_getlength(t_atom *a, long *count);
/* The type is the return value, so there is no separate error code as with the getters below. */
ZEK_API long dictarray_gettype(t_atom *a, long index);
ZEK_API t_zek_err dictarray_getatom(t_atom *a, long index, t_atom *out);
ZEK_API t_zek_err dictarray_getsym(t_atom *a, long index, t_symbol **out);
ZEK_API t_zek_err dictarray_getlong(t_atom *a, long index, t_atom_long *out);
ZEK_API t_zek_err dictarray_getfloat(t_atom *a, long index, double *out);
ZEK_API void dictarray_setatom(t_atom *a, long index, t_atom *v);
ZEK_API void dictarray_setlong(t_atom *a, long index, t_atom_long v);
ZEK_API void dictarray_setsym(t_atom *a, long index, t_symbol *v);

ZEK_EXTERN_C_END

#endif
