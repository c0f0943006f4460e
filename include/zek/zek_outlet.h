/* Outlets: each connection is a node naming a receiver and, for typed
   outlets, the receiver's method cached when the cord was made.  Sends
   walk the connections newest first on the sender's thread, take no lock,
   and run under a per-thread stack guard.
   Defined in libzekhost. */
#ifndef ZEK_OUTLET_H
#define ZEK_OUTLET_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

struct mclass;
struct dll;
struct inlet;

enum { OUTLET_CHAINED = 1 };
enum { OUTLET_MONITOR_NOTIFY = 1, OUTLET_MONITOR_BREAK = 2 };

typedef struct outlet {
  struct messlist *o_messlist; /* small header */
  t_ptr_uint o_magic;
  struct dll *o_connections; /* newest first */
  struct object *o_owner;
  t_symbol *o_type;          /* the one message sent, or null: untyped */
  struct inlet *o_chain;
  struct outlet *o_next;
  unsigned char o_flags;
  short o_xpos;              /* where its box draws it, set by the box */
} t_outlet;

ZEK_API t_outlet *c_outlet_new(t_object *owner, t_symbol *type);
ZEK_API t_outlet *outlet_new(void *owner, const char *type);
ZEK_API t_outlet *bangout(void *owner);
ZEK_API t_outlet *intout(void *owner);
ZEK_API t_outlet *floatout(void *owner);
ZEK_API t_outlet *listout(void *owner);
ZEK_API t_outlet *outlet_append(t_object *owner, t_symbol *name, t_symbol *type);
ZEK_API long outlet_count(t_object *x);
ZEK_API t_outlet *outlet_nth(t_object *x, long n);
ZEK_API long outlet_ordinal(t_outlet *o);
ZEK_API struct mclass *outlet_getclass(void);
ZEK_API t_object *outlet_get(t_outlet *o);
ZEK_API long outlet_connected(t_outlet *o, t_object *x);
ZEK_API void outlet_free(t_outlet *o);

ZEK_API long outlet_canadd(t_outlet *o, t_object *receiver);
ZEK_API long outlet_add(t_outlet *o, t_object *receiver);
ZEK_API void outlet_rm(t_outlet *o, t_object *receiver);
ZEK_API void outlet_notify(t_outlet *o);

ZEK_API void outlet_addmonitor(t_outlet *o, t_object *monitor, t_object *receiver, t_symbol *key,
                               long flags);
ZEK_API void outlet_removemonitor(t_outlet *o, t_object *receiver, t_symbol *key, long flags);

/* Each returns 1 when the message went out and 0 when it was dropped. */
ZEK_API void *outlet_bang(t_outlet *o);
ZEK_API void *outlet_int(t_outlet *o, t_atom_long n);
ZEK_API void *outlet_float(t_outlet *o, double f);
ZEK_API void *outlet_list(t_outlet *o, t_symbol *s, short argc, t_atom *argv);
ZEK_API void *outlet_anything(t_outlet *o, t_symbol *s, short argc, t_atom *argv);
ZEK_API void *outlet_anything_exact(t_outlet *o, t_symbol *s, short argc, t_atom *argv);
ZEK_API void *outlet_substmess(t_outlet *o, t_outlet *first, t_symbol *s, short argc, t_atom *argv);
ZEK_API void *outlet_fanmess(t_outlet *o, t_outlet *first, t_symbol *s, short argc, t_atom *argv);
ZEK_API void outlet_msg(t_outlet *o, t_symbol *classname, t_symbol *msg, short argc, t_atom *argv);
ZEK_API void substmess(t_object *x, t_outlet *stop, t_outlet *first, t_symbol *s, short argc,
                       t_atom *argv);
ZEK_API void nomess(t_object *x, t_symbol *s);

ZEK_API t_object *object_top_patcher(t_object *x);
ZEK_API long object_patcher_outletsdisabled(t_object *x);
ZEK_API void object_patcher_disableoutlets(t_object *x);

ZEK_EXTERN_C_END

#endif
