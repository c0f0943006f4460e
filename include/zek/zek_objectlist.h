/* Object lists and attribute queries: an ordered set of objects that the
   inspector edits at once, the attributes such a set has in common, and
   questions about one attribute of one object answered from its
   attribute-attributes (list forms ask the first object, all of them or
   any of them).  Main thread.
   Defined in libzekhost. */
#ifndef ZEK_OBJECTLIST_H
#define ZEK_OBJECTLIST_H

#include "zek_types.h"

/* Holds the objects being edited together in one t_objectlist and offers attribute calls in two
   parallel families: object_attr_ for a single object and objectlist_attr_ for a list, both naming
   the attribute by symbol. A list is made from object pointers, atoms or another list, then
   queried or changed through the objectlist_ calls, and objectlist_free ends it. Results that do
   not fit a return value come back through pointer arguments or a buffer the caller supplies. The
   sameobjects calls take a count and an array as the constructors do, so a selection can be
   compared with a list without building a second one. */
ZEK_EXTERN_C_BEGIN

struct _dictionary;

/* o_ob stays first so that a pointer to the list is also a pointer to its object header; moving it
   would break every cast to t_object *. The other two fields change together: a count of 3 means
   slots 0 to 2 are usable, while a count of 0 means there is no block at all, so test the count
   before reading o_objects[0]. */
typedef struct _objectlist {
  t_object o_ob;
  long o_count;
  t_object **o_objects; /* owned block; null when the count is 0 */
} t_objectlist;

/* ---- lists ---- */
ZEK_API void objectlist_initclass(void);
ZEK_API t_objectlist *objectlist_new(long count, t_object **objects);
/* object atoms only, each a live object; numbers are refused (aslongs) */
ZEK_API t_objectlist *objectlist_new_fromatoms(long count, t_atom *argv, long aslongs);
/* Boxes and the objects derived from them travel in the same type, so the compiler cannot catch
   one passed for the other; the caller has to remember which kind of list it holds. */
ZEK_API t_objectlist *objectlist_fromboxobjectlist(t_objectlist *boxes);
ZEK_API void objectlist_free(t_objectlist *x);
ZEK_API long objectlist_count(t_objectlist *x);
ZEK_API t_object *objectlist_getfirst(t_objectlist *x);
ZEK_API long objectlist_same(t_objectlist *a, t_objectlist *b);
ZEK_API long objectlist_sameobjects(t_objectlist *x, long n, t_object **objects);
ZEK_API long objectlist_atom_sameobjects(t_objectlist *x, long n, t_atom *argv);
ZEK_API long objectlist_contains(t_objectlist *x, t_object *o);
ZEK_API long objectlist_matchlist(t_objectlist *x, long n, t_object **objects);
ZEK_API long objectlist_sameclass(t_objectlist *x);
ZEK_API t_symbol *objectlist_classname(t_objectlist *x);
/* Taking out the last object brings the count to 0, and o_objects must then be null to keep the
   rule stated at the field. */
ZEK_API void objectlist_remove(t_objectlist *x, t_object *o);
ZEK_API void objectlist_toatoms(t_objectlist *x, long *argc, t_atom **argv);
ZEK_API void objectlist_attach(t_objectlist *x, t_object *client);
ZEK_API void objectlist_detach(t_objectlist *x, t_object *client);
/* No receiver is passed, so who hears the message depends on the list and not on the caller. data
   is untyped: its meaning has to be agreed for each msg. */
ZEK_API void objectlist_notify(t_objectlist *x, t_symbol *msg, void *data);
ZEK_API void objectlist_show(t_objectlist *x);
ZEK_API t_symbol *objectlist_objectname(t_objectlist *boxes);
ZEK_API t_symbol *jinspector_objectname(t_object *box);
/* Saving takes a list but reading back takes a class name, so different lists whose class name is
   the same share one remembered tab. */
ZEK_API void objectlist_savetabpreference(t_objectlist *x, t_symbol *tab);
/* the tab remembered for a class name, null when none */
ZEK_API t_symbol *objectlist_gettabpreference(t_symbol *classname);
/* names in a block that the caller frees with sysmem_freeptr */
ZEK_API void objectlist_getcommonobjattributes(t_objectlist *x, long *count, t_symbol ***names);
/* The block holds symbol pointers, so freeing it releases the array and not the symbols. Objects
   with attributes a, b and b, c have only b in common. */
ZEK_API void objectlist_getcommonboxattributes(t_objectlist *x, long *count, t_symbol ***names);
ZEK_API void *objectlist_method_cta(t_objectlist *x, t_symbol *s, long argc, t_atom *argv);
/* The dictionary is passed by pointer only, so the forward declaration above is enough; without
   it, C would treat the struct tag as local to this prototype. */
ZEK_API void objectlist_apply(t_objectlist *x, t_symbol *attrname, struct _dictionary *d);
ZEK_API void objectlist_setattr(t_objectlist *x, t_symbol *attrname, t_object *controller, long argc, t_atom *argv);
ZEK_API long objectlist_attr_setvalueof(t_objectlist *x, t_symbol *attrname, long argc, t_atom *argv);
ZEK_API t_object *objectlist_addattr(t_objectlist *x, t_symbol *name, t_symbol *type, long flags, long argc,
                                     t_atom *argv);
ZEK_API void objectlist_deleteattr(t_objectlist *x, t_symbol *name);
ZEK_API void objectlist_freeze(t_objectlist *x, t_symbol *name, long state);
/* Neither the return type nor an argument reports how many atoms were written, and out is the
   caller's own storage, so it must be large enough before the call. */
ZEK_API void jinspector_decomma(long argc, t_atom *argv, t_atom *out);

/* ---- one attribute of one object ---- */
ZEK_API t_symbol *object_attr_getlabel(t_object *x, t_symbol *name);
ZEK_API long object_attr_disabled(t_object *x, t_symbol *name);
ZEK_API long object_attr_jboxattr(t_object *x, t_symbol *name);
ZEK_API long object_attr_frozen(t_object *x, t_symbol *name);
ZEK_API long object_attr_instanceattr(t_object *x, t_symbol *name);
ZEK_API long object_attr_unique(t_object *x, t_symbol *name);
ZEK_API long object_attr_saveable(t_object *x, t_symbol *name);
ZEK_API long object_attr_inspectable(t_object *x, t_symbol *name);
ZEK_API long object_attr_isparam(t_object *x, t_symbol *name);
ZEK_API long object_attr_params_purgeable(t_object *x, t_symbol *name);
ZEK_API long object_attr_hasdefault(t_object *x, t_symbol *name);
ZEK_API long object_attr_numeric(t_object *x, t_symbol *name);
ZEK_API t_symbol *object_attr_geteditortype(t_object *x, t_symbol *name);
/* Here the caller picks the frozen or the current text with a flag; objectlist_attr_gettext_frozen
   has no such flag. */
ZEK_API long object_attr_gettext_frozen(t_object *x, t_symbol *name, long frozen, long *size, char **text);
/* An attribute without a value answers the shared text of object_attr_emptytext, so compare the
   pointer with that one before freeing a result. */
ZEK_API long object_attr_gettext(t_object *x, t_symbol *name, long *size, char **text);
ZEK_API long object_attr_getenumvals(t_object *x, t_symbol *name, long *argc, t_atom **argv);
ZEK_API long object_attr_getenumenabled(t_object *x, t_symbol *name, long *argc, t_atom **argv);
/* Unlike the gettext calls, which hand back a pointer, this one writes into the caller's buffer,
   whose size is maxlen. */
ZEK_API long object_attr_getunits(t_object *x, t_symbol *name, char *text, long maxlen);
ZEK_API long object_attr_setunits(t_object *x, t_symbol *name, t_symbol *units);
ZEK_API long object_attr_getunitsyms(t_object *x, t_symbol *name, long *argc, t_atom **argv);
ZEK_API long frozen_comparevalue(t_object *x, t_symbol *name);
/* the text every attribute without a value answers; never freed */
ZEK_API char *object_attr_emptytext(void);

/* ---- the same of a list ---- */
ZEK_API t_object *objectlist_attr_get(t_objectlist *x, t_symbol *name);
ZEK_API long objectlist_attr_getvalueof(t_objectlist *x, t_symbol *name, long *argc, t_atom **argv);
ZEK_API t_symbol *objectlist_attr_getlabel(t_objectlist *x, t_symbol *name);
ZEK_API long objectlist_attr_disabled(t_objectlist *x, t_symbol *name);
/* The value itself is returned, leaving no room for a status: a result of 0 does not tell a stored
   zero from a failed read. */
ZEK_API t_atom_float objectlist_attr_getfloat(t_objectlist *x, t_symbol *name);
ZEK_API t_symbol *objectlist_attr_getsym(t_objectlist *x, t_symbol *name);
ZEK_API char objectlist_attr_getchar(t_objectlist *x, t_symbol *name);
ZEK_API long objectlist_attr_isparam(t_objectlist *x, t_symbol *name);
ZEK_API long objectlist_params_purgeable(t_objectlist *x, t_symbol *name);
ZEK_API long objectlist_attr_numeric(t_objectlist *x, t_symbol *name);
ZEK_API long objectlist_attr_instanceattr(t_objectlist *x, t_symbol *name);
ZEK_API t_symbol *objectlist_attr_geteditortype(t_objectlist *x, t_symbol *name);
ZEK_API long objectlist_attr_gettext(t_objectlist *x, t_symbol *name, long *size, char **text);
ZEK_API long objectlist_attr_gettext_frozen(t_objectlist *x, t_symbol *name, long *size, char **text);
ZEK_API long objectlist_attr_getunits(t_objectlist *x, t_symbol *name, char *text, long maxlen);
ZEK_API long objectlist_attr_getunitsyms(t_objectlist *x, t_symbol *name, long *argc, t_atom **argv);
ZEK_API long objectlist_attr_getenumvals(t_objectlist *x, t_symbol *name, long *argc, t_atom **argv);
ZEK_API long objectlist_attr_getenumenabled(t_objectlist *x, t_symbol *name, long *argc, t_atom **argv);
ZEK_API long objectlist_attr_usercanset(t_objectlist *x, t_symbol *name);
ZEK_API long objectlist_attr_canfreeze(t_objectlist *x, t_symbol *name);
ZEK_API long objectlist_attr_allsaveable(t_objectlist *x, t_symbol *name);
ZEK_API long objectlist_attr_allfrozen(t_objectlist *x, t_symbol *name);
ZEK_API long objectlist_attr_hasdefault(t_objectlist *x, t_symbol *name);
/* With three objects of which one is frozen, this question is answered yes and
   objectlist_attr_allfrozen no. */
ZEK_API long objectlist_attr_anyfrozen(t_objectlist *x, t_symbol *name);
ZEK_API long objectlist_attr_anyfrozen_deviating(t_objectlist *x, t_symbol *name);
ZEK_API long objectlist_attr_hasdefault_deviating(t_objectlist *x, t_symbol *name);
ZEK_API void objectlist_attr_setunits(t_objectlist *x, t_symbol *name, t_symbol *units);
ZEK_API void objectlist_attr_settofrozenvalue(t_objectlist *x, t_symbol *name);

ZEK_EXTERN_C_END

#endif
