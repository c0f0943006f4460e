/* Hash table: pointer keys (usually symbols) to values (usually objects).
   Defined in libzekhost. */
#ifndef ZEK_HASHTAB_H
#define ZEK_HASHTAB_H

#include "zek_types.h"
#include "zek_linklist.h"

ZEK_EXTERN_C_BEGIN

enum { HASHTAB_DEFAULT_SLOTS = 59 };

struct hashtab;

typedef struct hashtab_entry {
  t_object ob;
  t_symbol *key;
  t_object *value;
  int32_t flags;
  struct hashtab *parent;
} t_hashtab_entry;

typedef struct hashtab {
  t_object ob;
  int32_t slotcount;
  t_linklist **slots;
  int32_t readonly;
  int32_t flags;
  void *reserved; /* the side record when the table is an extension table */
} t_hashtab;

ZEK_API void hashtab_init(void);
ZEK_API t_hashtab *hashtab_new(long slotcount);
ZEK_API t_zek_err hashtab_store(t_hashtab *x, t_symbol *key, t_object *val);
ZEK_API t_zek_err hashtab_storeflags(t_hashtab *x, t_symbol *key, t_object *val, long flags);
ZEK_API t_zek_err hashtab_store_safe(t_hashtab *x, t_symbol *key, t_object *val);
ZEK_API t_zek_err hashtab_lookup(t_hashtab *x, t_symbol *key, t_object **val);
ZEK_API t_zek_err hashtab_lookupflags(t_hashtab *x, t_symbol *key, t_object **val, long *flags);
ZEK_API t_zek_err hashtab_lookupentry(t_hashtab *x, t_symbol *key, t_hashtab_entry **entry);
ZEK_API t_zek_err hashtab_delete(t_hashtab *x, t_symbol *key);
ZEK_API t_zek_err hashtab_chuckkey(t_hashtab *x, t_symbol *key);
ZEK_API t_zek_err hashtab_clear(t_hashtab *x);
ZEK_API t_zek_err hashtab_chuck(t_hashtab *x);
ZEK_API void hashtab_free(t_hashtab *x);
ZEK_API long hashtab_getsize(t_hashtab *x);
ZEK_API t_zek_err hashtab_getkeys(t_hashtab *x, long *kc, t_symbol ***kv);
ZEK_API t_zek_err hashtab_findfirst(t_hashtab *x, void **o, t_llfn fn, void *data);
ZEK_API t_zek_err hashtab_funall(t_hashtab *x, t_llfn fn, void *data);
ZEK_API t_zek_err hashtab_objfunall(t_hashtab *x, t_llfn fn, void *data);
/* Up to 15 argument words follow the selector. */
ZEK_API t_zek_err hashtab_methodall(t_hashtab *x, t_symbol *s, ...);
ZEK_API void hashtab_print(t_hashtab *x);
ZEK_API void hashtab_readonly(t_hashtab *x, long readonly);
ZEK_API void hashtab_flags(t_hashtab *x, long flags);
ZEK_API long hashtab_getflags(t_hashtab *x);
ZEK_API t_zek_err hashtab_keyflags(t_hashtab *x, t_symbol *key, long flags);
ZEK_API long hashtab_getkeyflags(t_hashtab *x, t_symbol *key);
ZEK_API t_zek_err hashtab_merge_funall_sorted(t_hashtab *a, t_hashtab *b, t_llfn fn, void *data,
                                              t_llcmp cmp);

ZEK_EXTERN_C_END

#endif
