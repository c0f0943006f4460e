/* Dictionaries: ordered symbol-keyed stores of atoms.  A dictionary owns
   every object stored in it (strings, atom arrays, nested dictionaries)
   unless the entry is flagged as a reference.  Replacing a key deletes
   the old entry and appends the new one at the end.  Reading atoms turns
   a stored string into a symbol in place.
   Defined in libzekhost. */
#ifndef ZEK_DICTIONARY_H
#define ZEK_DICTIONARY_H

#include <stdarg.h>

#include "zek_types.h"
#include "zek_sysmem.h"
#include "zek_atomarray.h"
#include "zek_binbuf.h"
#include "zek_class.h"
#include "zek_hashtab.h"
#include "zek_linklist.h"

ZEK_EXTERN_C_BEGIN


/* Entry flags: the held object is a reference, not freed with the entry. */
enum { DICTIONARY_ENTRY_REFERENCE = 1, DICTIONARY_ENTRY_NOTFREED = 2 };

typedef struct _dictionary {
  t_object ob;
  struct hashtab *table;   /* key -> entry; only ever chucked */
  struct linklist *order;  /* the same entries in insertion order; owns them */
  void *lock;               /* guards the in-place string-to-symbol change */
} t_dictionary;

typedef struct _dictionary_entry {
  t_object ob;
  t_symbol *key;
  t_atom value;
  t_atom_long flags;
} t_dictionary_entry;

ZEK_API t_dictionary *dictionary_new(void);
ZEK_API t_zek_err dictionary_clear(t_dictionary *d);
ZEK_API t_dictionary *dictionary_clone(t_dictionary *d);
ZEK_API void dictionary_readonly(t_dictionary *d, long state);
ZEK_API t_dictionary *dictionary_prototypefromclass(t_class *c);

ZEK_API t_zek_err dictionary_appendatom_flags(t_dictionary *d, t_symbol *key, t_atom *a, long flags);
ZEK_API t_zek_err dictionary_appendatom(t_dictionary *d, t_symbol *key, t_atom *a);
ZEK_API t_zek_err dictionary_appendlong(t_dictionary *d, t_symbol *key, t_atom_long n);
ZEK_API t_zek_err dictionary_appendfloat(t_dictionary *d, t_symbol *key, double f);
ZEK_API t_zek_err dictionary_appendsym(t_dictionary *d, t_symbol *key, t_symbol *s);
ZEK_API t_zek_err dictionary_appendobject(t_dictionary *d, t_symbol *key, t_object *o);
ZEK_API t_zek_err dictionary_appendobject_flags(t_dictionary *d, t_symbol *key, t_object *o, long flags);
ZEK_API t_zek_err dictionary_appendstring(t_dictionary *d, t_symbol *key, const char *text);
ZEK_API t_zek_err dictionary_appendatomarray(t_dictionary *d, t_symbol *key, t_object *a);
ZEK_API t_zek_err dictionary_appenddictionary(t_dictionary *d, t_symbol *key, t_object *sub);
ZEK_API t_zek_err dictionary_appendatoms(t_dictionary *d, t_symbol *key, long ac, t_atom *av);
ZEK_API t_zek_err dictionary_appendatoms_flags(t_dictionary *d, t_symbol *key, long ac, t_atom *av, long flags);
ZEK_API t_zek_err dictionary_appendbinbuf(t_dictionary *d, t_symbol *key, t_binbuf *binbuf);
ZEK_API t_zek_err dictionary_appendattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, void *obj);
ZEK_API t_zek_err dictionary_appendattribute_frozen(t_dictionary *d, t_symbol *key, t_symbol *attrname,
                                                    long frozen, void *obj);

ZEK_API t_zek_err dictionary_getatom(t_dictionary *d, t_symbol *key, t_atom *out);
ZEK_API t_zek_err dictionary_getlong(t_dictionary *d, t_symbol *key, t_atom_long *out);
ZEK_API t_zek_err dictionary_getfloat(t_dictionary *d, t_symbol *key, double *out);
ZEK_API t_zek_err dictionary_getsym(t_dictionary *d, t_symbol *key, t_symbol **out);
/* The text belongs to the dictionary or the symbol table. */
ZEK_API t_zek_err dictionary_getstring(t_dictionary *d, t_symbol *key, const char **out);
ZEK_API t_zek_err dictionary_getobject(t_dictionary *d, t_symbol *key, t_object **out);
ZEK_API t_zek_err dictionary_getatomarray(t_dictionary *d, t_symbol *key, t_object **out);
ZEK_API t_zek_err dictionary_getdictionary(t_dictionary *d, t_symbol *key, t_object **out);
/* The entry's own atoms, not copied: valid until the entry changes. */
ZEK_API t_zek_err dictionary_getatoms(t_dictionary *d, t_symbol *key, long *ac, t_atom **av);
ZEK_API t_zek_err dictionary_copyatoms(t_dictionary *d, t_symbol *key, long *ac, t_atom **av);
ZEK_API t_zek_err dictionary_getattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, void *obj);
ZEK_API long dictionary_entryisatomarray(t_dictionary *d, t_symbol *key);
ZEK_API long dictionary_entryisdictionary(t_dictionary *d, t_symbol *key);
ZEK_API long dictionary_entryisstring(t_dictionary *d, t_symbol *key);
ZEK_API long dictionary_hasentry(t_dictionary *d, t_symbol *key);
ZEK_API long dictionary_getentrycount(t_dictionary *d);
ZEK_API t_zek_err dictionary_getkeys(t_dictionary *d, long *count, t_symbol ***keys);
ZEK_API t_zek_err dictionary_getkeys_ordered(t_dictionary *d, long *count, t_symbol ***keys);
ZEK_API void dictionary_freekeys(t_dictionary *d, long count, t_symbol **keys);
/* fn(entry, data) for every entry in insertion order. */
ZEK_API void dictionary_funall(t_dictionary *d, method fn, void *data);
ZEK_API t_symbol *dictionary_entry_getkey(t_dictionary_entry *e);
ZEK_API void dictionary_entry_getvalue(t_dictionary_entry *e, t_atom *out);

ZEK_API t_zek_err dictionary_getdeflong(t_dictionary *d, t_symbol *key, t_atom_long *out, t_atom_long def);
ZEK_API t_zek_err dictionary_getdeffloat(t_dictionary *d, t_symbol *key, double *out, double def);
ZEK_API t_zek_err dictionary_getdefsym(t_dictionary *d, t_symbol *key, t_symbol **out, t_symbol *def);
ZEK_API t_zek_err dictionary_getdefatom(t_dictionary *d, t_symbol *key, t_atom *out, t_atom *def);
ZEK_API t_zek_err dictionary_getdefstring(t_dictionary *d, t_symbol *key, const char **out, const char *def);
/* Both hand out the entry's own atoms or the default pointer, never a
   copy: the caller must not free what they return. */
ZEK_API t_zek_err dictionary_getdefatoms(t_dictionary *d, t_symbol *key, long *ac, t_atom **av, t_atom *def);
ZEK_API t_zek_err dictionary_copydefatoms(t_dictionary *d, t_symbol *key, long *ac, t_atom **av, t_atom *def);

ZEK_API t_zek_err dictionary_deleteentry(t_dictionary *d, t_symbol *key);
ZEK_API t_zek_err dictionary_chuckentry(t_dictionary *d, t_symbol *key);

ZEK_API t_zek_err dictionary_copyunique(t_dictionary *dst, t_dictionary *src);
/* keys: a null-terminated symbol array. */
ZEK_API t_zek_err dictionary_copyentries(t_dictionary *src, t_dictionary *dst, t_symbol **keys);
ZEK_API t_zek_err dictionary_copyunique_defaults(t_dictionary *d, t_class *c);

ZEK_API t_dictionary *dictionary_sprintf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
ZEK_API t_dictionary *dictionary_vsprintf(const char *fmt, va_list args);
ZEK_API t_dictionary *dictionary_fromtext(const char *text);
ZEK_API t_dictionary *dictionary_fromboxtext(const char *text);
ZEK_API t_object *newobject_fromdictionary(t_object *patcher, t_dictionary *d);
ZEK_API t_object *newobject_sprintf(t_object *patcher, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
ZEK_API t_object *newobject_fromboxtext(t_object *patcher, const char *text);
ZEK_API void dictionary_dump(t_dictionary *d, long recurse, long console);

ZEK_API t_zek_err dictionary_applyattributes(t_dictionary *d, void *obj, t_symbol *attrname);
ZEK_API long dictionary_replaceargs(t_dictionary *d, t_symbol *key, long argc, t_atom *argv, char placeholder,
                                    char keepunmatched, long *outcount, t_atom **outatoms);

ZEK_API t_zek_err dictionary_serializeblob(t_dictionary *d, t_handle *out);
/* Reads at most size bytes of text; never past them. */
ZEK_API t_zek_err dictionary_deserializeblob(t_dictionary *d, long size, const char *text);
ZEK_API void dictionary_initclass(void);

/* Binary data: [size, type, radix-64 string] under key. */
ZEK_API t_zek_err binarydata_appendtodictionary(const void *data, long size, t_symbol *key, t_symbol *type,
                                                t_dictionary *d);
ZEK_API t_zek_err atomarray_decodebinarydata(t_atomarray *a, void **data, long *size, t_symbol **type);

ZEK_EXTERN_C_END

#endif
