/* Cordless messages: the named message hubs behind send, receive, value
   and grab, the error-subscription list behind the error box, and the
   legacy box-creation helper.
   Defined in libzekhost. */
#ifndef ZEK_THROUGH_H
#define ZEK_THROUGH_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

struct _scheduler;
struct linklist;
struct outlet;

/* The hub bound to a name's symbol.  The main hub has no scheduler; peers
   serve one scheduler each and are reached only through the main hub. */
typedef struct _through {
  t_object t_ob;              /* one untyped outlet */
  struct outlet *t_out;
  t_symbol *t_name;
  int32_t t_refcount;         /* main hub: users of the name; peer: its receives */
  t_atom *t_storage;          /* value atoms, or null */
  long t_storecount;
  struct _scheduler *t_sched; /* null on the main hub */
  struct linklist *t_peers;   /* peer hubs (references), or null */
} t_through;

enum { THROUGH_FLAG_PRESET = 1 }; /* skip peers of other schedulers */

ZEK_API t_through *through_new(t_symbol *name);
ZEK_API void through_detach(t_through *x);
ZEK_API void through_add(t_through *x, struct _scheduler *s, t_object *receiver);
ZEK_API void through_rm(t_through *x, struct _scheduler *s, t_object *receiver);
ZEK_API t_through *through_findpeer(t_through *x, struct _scheduler *s);
ZEK_API t_atom *through_newdata(t_through *x, long count);
ZEK_API long through_is(t_object *x);
ZEK_API void through_scheduler_sendit(t_through *x, struct _scheduler *s, t_object *listener, long flags,
                                      t_symbol *sel, long argc, t_atom *argv);
ZEK_API void through_scheduler_bang(t_through *x, struct _scheduler *s, t_object *listener, long flags);
ZEK_API void through_scheduler_int(t_through *x, struct _scheduler *s, t_object *listener, long flags,
                                   t_atom_long n);
ZEK_API void through_scheduler_float(t_through *x, struct _scheduler *s, t_object *listener, long flags,
                                     double f);
ZEK_API void through_scheduler_list(t_through *x, struct _scheduler *s, t_object *listener, long flags,
                                    t_symbol *sel, long argc, t_atom *argv);
ZEK_API void through_scheduler_anything(t_through *x, struct _scheduler *s, t_object *listener,
                                        long flags, t_symbol *sel, long argc, t_atom *argv);

/* Creation functions of the new-object table's rows. */
ZEK_API void *send_new(t_symbol *name);
ZEK_API void *receive_new(t_symbol *name);
ZEK_API void *value_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *grab_new(long count, t_symbol *name);
ZEK_API void *error_new(long listen);

/* Error subscribers hear every error posted through error and
   object_error, in the posting thread. */
ZEK_API void error_subscribe(t_object *x);
ZEK_API void error_unsubscribe(t_object *x);
ZEK_API void error_dispatch(t_object *x, const char *text);

/* Calls ctor(patcher, x, y, third, a4..a8) from legacy box arguments. */
typedef void *(*patchbox_ctor)(void *patcher, long x, long y, long third, long a4, long a5, long a6,
                               long a7, long a8);
ZEK_API void *patchbox(void *patcher, patchbox_ctor ctor, short argc, t_atom *argv, long dflt);

ZEK_EXTERN_C_END

#endif
