/* Atom arrays and string objects: the value classes that dictionaries
   hold for arrays and text.  Both live in the "nobox" namespace.  The
   string functions take the object as made by string_new (a t_string).
   Defined in libzekhost. */
#ifndef ZEK_ATOMARRAY_H
#define ZEK_ATOMARRAY_H

#include "zek_types.h"
#include "zek_sysmem.h"

ZEK_EXTERN_C_BEGIN

/* atomarray flags: the array frees the objects held in its atoms. */
enum { ATOMARRAY_OWNS_OBJECTS = 1 };

typedef struct _atomarray {
  t_object ob;
  t_atom_long ac;       /* visible count: always exact */
  t_atom *av;           /* null when empty */
  t_atom_long flags;
  t_atom_long capacity; /* atoms allocated; grows geometrically on append */
} t_atomarray;

typedef struct _string {
  t_object ob;
  char *s;              /* owned, from sysmem_newptr; null when made without text */
} t_string;

ZEK_API t_atomarray *atomarray_new(long ac, t_atom *av);
ZEK_API void atomarray_flags(t_atomarray *x, long flags);
ZEK_API long atomarray_getflags(t_atomarray *x);
ZEK_API t_zek_err atomarray_setatoms(t_atomarray *x, long ac, t_atom *av);
/* The array's own storage, not copied: valid until the array changes. */
ZEK_API t_zek_err atomarray_getatoms(t_atomarray *x, long *ac, t_atom **av);
ZEK_API t_zek_err atomarray_copyatoms(t_atomarray *x, long *ac, t_atom **av);
ZEK_API long atomarray_getsize(t_atomarray *x);
ZEK_API t_zek_err atomarray_getindex(t_atomarray *x, long index, t_atom *av);
ZEK_API t_atomarray *atomarray_duplicate(t_atomarray *x);
ZEK_API t_atomarray *atomarray_clone(t_atomarray *x);
ZEK_API void atomarray_clear(t_atomarray *x);
ZEK_API void atomarray_appendatom(t_atomarray *x, t_atom *a);
ZEK_API void atomarray_appendatoms(t_atomarray *x, long ac, t_atom *av);
ZEK_API void atomarray_chuckindex(t_atomarray *x, long index);
/* fn(pointer to atom, data) for each atom in order. */
ZEK_API void atomarray_funall(t_atomarray *x, method fn, void *data);
ZEK_API long atomarray_replaceargs(t_atomarray *x, long argc, t_atom *argv, char placeholder, char keepunmatched);
ZEK_API long atomarray_replacepoundargs(t_atomarray *x, long argc, t_atom *argv);
ZEK_API t_zek_err atomarray_serializeblob(t_atomarray *x, t_handle *out);
ZEK_API t_zek_err atomarray_deserializeblob(t_atomarray *x, long size, const char *text);
ZEK_API void atomarray_init(void);

ZEK_API t_object *string_new(const char *text);
/* The string's own text, not copied. */
ZEK_API const char *string_getptr(t_object *x);
/* Adopts a block from sysmem_newptr. */
ZEK_API void string_setptr(t_object *x, char *text);
ZEK_API t_zek_err string_getvalueof(t_object *x, long *ac, t_atom **av);
ZEK_API t_zek_err string_setvalueof(t_object *x, long ac, t_atom *av);
ZEK_API t_zek_err string_getvaluetext(t_object *x, long *size, char **text);
ZEK_API t_zek_err string_setvaluetext(t_object *x, const char *text);
ZEK_API t_object *string_clone(t_object *x);
ZEK_API t_zek_err string_serializeblob(t_object *x, t_handle *out);
/* Reads at most size bytes of data; never past them. */
ZEK_API t_zek_err string_deserializeblob(t_object *x, long size, const char *data);
ZEK_API void string_initclass(void);

ZEK_EXTERN_C_END

#endif
