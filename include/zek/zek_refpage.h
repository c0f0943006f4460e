/* Reference pages: which of a class's messages a user is shown and in
   which order, the page name of a class, and the class-information
   lookups (which answer null in the runtime edition).
   Defined in libzekhost. */
#ifndef ZEK_REFPAGE_H
#define ZEK_REFPAGE_H

#include "zek_types.h"
#include "zek_class.h"
#include "zek_linklist.h"
#include "zek_hashtab.h"
#include "zek_dictionary.h"

ZEK_EXTERN_C_BEGIN

/* Bits of object_refpage_messlist's flags. */
enum {
  REFPAGE_NOEDITING = 1,  /* leave out "help", "reference" and the other editing messages */
  REFPAGE_VDR = 2,        /* the object is a video-family object */
  REFPAGE_UNTYPED = 4,    /* consider untyped entries too */
  REFPAGE_VDR_KEEP = 8,   /* with REFPAGE_VDR: ignore the two lists below */
  REFPAGE_VDR_NODRAW = 16,
  REFPAGE_VDR_NOCLEAR = 32
};

ZEK_API extern t_hashtab *g_zek_class_info;

ZEK_API void object_refpage_init(void);
ZEK_API void object_refpage_free(void);
ZEK_API t_dictionary *object_refpage_get_class_info(t_class *c);
ZEK_API t_dictionary *object_refpage_get_class_info_fromclassname(t_symbol *name);
ZEK_API t_dictionary *object_refpage_get_fallback_dictionary_item(t_object *x, t_symbol *key, t_symbol *name);
ZEK_API t_symbol *object_refpage_objname2objname(t_symbol *name);
/* 0, the listable entries appended to *list (made on first need; pointers
   into the class's own entries, freed without their elements); -1 for
   missing entries, a zero count or a null list address. */
ZEK_API long object_refpage_messlist(t_class *c, t_object *x, t_messlist *header, long count, t_linklist **list,
                                     long flags);
ZEK_API long object_refpage_messlist_sort(void *a, void *b);
ZEK_API long object_refpage_method_is_undocumented(t_object *x, t_method_object *m);
ZEK_API long object_refpage_filter_message(t_object *x, t_messlist *m, long noediting);
ZEK_API long object_refpage_find_by_messlistsym(void *m, void *name);

ZEK_EXTERN_C_END

#endif
