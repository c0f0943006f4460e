/* Linked list: an ordered container of pointers with its own mutex.
   Defined in libzekhost. */
#ifndef ZEK_LINKLIST_H
#define ZEK_LINKLIST_H

#include "zek_types.h"
#include "zek_systhread.h"

ZEK_EXTERN_C_BEGIN

/* Ownership flags of a list or of one element. */
enum {
  OBJ_FLAG_REF = 1,    /* a reference: never freed */
  OBJ_FLAG_DATA = 2,   /* not an object: never freed, never sent messages */
  OBJ_FLAG_MEMORY = 4, /* plain memory: freed with sysmem_freeptr */
  OBJ_FLAG_SILENT = 0x100 /* hash tables: no notifications */
};

typedef struct llelem {
  void *thing;
  struct llelem *next;
  struct llelem *prev;
  int32_t flags;
} t_llelem;

typedef struct linklist {
  t_object ob;
  int32_t count;
  t_llelem *head;
  t_llelem *tail;
  int32_t readonly;
  t_systhread_mutex lock;
  t_llelem *cache;
  int32_t flags;
  t_llelem *pending; /* what the running iteration visits next */
} t_linklist;

/* (thing, data) -> nonzero for true or stop. */
typedef long (*t_llfn)(void *thing, void *data);
/* (a, b) -> nonzero when a may stand before b. */
typedef long (*t_llcmp)(void *a, void *b);

ZEK_API void linklist_init(void);
ZEK_API t_linklist *linklist_new(void);
ZEK_API void linklist_free(t_linklist *x);
ZEK_API void linklist_clear(t_linklist *x);
ZEK_API void linklist_chuck(t_linklist *x);

ZEK_API long linklist_getsize(t_linklist *x);
ZEK_API void *linklist_getindex(t_linklist *x, long index);
ZEK_API long linklist_objptr2index(t_linklist *x, void *p);
ZEK_API long linklist_makearray(t_linklist *x, void **a, long max);
ZEK_API long linklist_next(t_linklist *x, void *p, void **next);
ZEK_API long linklist_prev(t_linklist *x, void *p, void **prev);
ZEK_API long linklist_last(t_linklist *x, void **item);
ZEK_API long linklist_substitute(t_linklist *x, void *p, void *newp);

ZEK_API long linklist_append(t_linklist *x, void *o);
ZEK_API long linklist_insertindex(t_linklist *x, void *o, long index);
ZEK_API long linklist_insert_sorted(t_linklist *x, void *o, t_llcmp cmp);
ZEK_API t_llelem *linklist_insertafterobjptr(t_linklist *x, void *o, void *objptr);
ZEK_API t_llelem *linklist_insertbeforeobjptr(t_linklist *x, void *o, void *objptr);
ZEK_API t_llelem *linklist_moveafterobjptr(t_linklist *x, void *o, void *objptr);
ZEK_API t_llelem *linklist_movebeforeobjptr(t_linklist *x, void *o, void *objptr);

ZEK_API long linklist_deleteindex(t_linklist *x, long index);
ZEK_API long linklist_chuckindex(t_linklist *x, long index);
ZEK_API long linklist_chuckobject(t_linklist *x, void *o);
ZEK_API void linklist_deleteobjrange(t_linklist *x, void **things);
ZEK_API void linklist_prune(t_linklist *x, t_llfn fn, void *data, long flags);

ZEK_API void linklist_reverse(t_linklist *x);
ZEK_API void linklist_rotate(t_linklist *x, long i);
ZEK_API void linklist_shuffle(t_linklist *x);
ZEK_API void linklist_swap(t_linklist *x, long a, long b);
ZEK_API void linklist_sort(t_linklist *x, t_llcmp cmp);

ZEK_API long linklist_findfirst(t_linklist *x, void **o, t_llfn fn, void *data);
ZEK_API void linklist_findall(t_linklist *x, t_linklist **out, t_llfn fn, void *data);
ZEK_API long linklist_match(void *a, void *b);
ZEK_API void linklist_funall(t_linklist *x, t_llfn fn, void *data);
ZEK_API long linklist_funall_break(t_linklist *x, t_llfn fn, void *data);
ZEK_API long linklist_funindex(t_linklist *x, long i, t_llfn fn, void *data);
/* Up to 16 argument words follow the selector. */
ZEK_API void linklist_methodall(t_linklist *x, t_symbol *s, ...);
ZEK_API void *linklist_methodindex(t_linklist *x, long i, t_symbol *s, ...);

ZEK_API void linklist_flags(t_linklist *x, long flags);
ZEK_API long linklist_getflags(t_linklist *x);
ZEK_API void linklist_readonly(t_linklist *x, long readonly);
ZEK_API void linklist_objptrflags(t_linklist *x, void *p, long flags);
ZEK_API long linklist_getobjptrflags(t_linklist *x, void *p);

ZEK_EXTERN_C_END

#endif
