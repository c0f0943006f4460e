/* Inlets: every inlet but the leftmost is a small kernel object of class
   "inlet" in its owner's inlet list, forwarding to a receiver.
   Defined in libzekhost. */
#ifndef ZEK_INLET_H
#define ZEK_INLET_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

struct mclass;
struct dll;

enum { INLET_CHAINED = 1, INLET_EXCLUSIVE = 4 };

typedef struct inlet {
  struct messlist *o_messlist; /* small header */
  t_ptr_uint o_magic;
  struct object *i_who;   /* receiver, or null */
  struct object *i_owner; /* whose inlet list holds this inlet */
  t_symbol *i_type;       /* accepted message, or null for anything */
  method i_fn;            /* receiver's method under the mapped name */
  struct inlet *i_next;
  struct dll *i_backlinks; /* which outlets are connected here */
  unsigned char i_flags;
  void *i_obex;            /* owner's extension table, first inlet only */
  short i_xpos;            /* where its box draws it, set by the box */
} t_inlet;

ZEK_API t_inlet *c_inlet_new(t_object *owner, t_object *who, t_symbol *type, t_symbol *mapped);
ZEK_API t_inlet *inlet_new(void *owner, const char *msg);
ZEK_API t_inlet *inlet4(void *owner, void *who, const char *msg, const char *mapped);
ZEK_API t_inlet *intin(void *owner, short n);
ZEK_API t_inlet *floatin(void *owner, short n);
ZEK_API t_inlet *inlet_append(t_object *owner, t_object *who, t_symbol *type, t_symbol *mapped);

ZEK_API long inlet_count(t_object *x);
ZEK_API void *inlet_nth(t_object *x, long n);
ZEK_API short inlet_ordinal(void *inlet);
ZEK_API struct mclass *inlet_getclass(void);
ZEK_API void inlet_to(t_inlet *x, t_object *who);
ZEK_API void inlet_chain(t_inlet *x);
ZEK_API void inlet_exclusive(t_inlet *x);
ZEK_API void inlet_free(t_inlet *x);
ZEK_API void inlet_notify(t_inlet *x, struct outlet *o, struct dll *node);
ZEK_API void inlet_print(t_inlet *x);

ZEK_API void inlet_bang(t_inlet *x);
ZEK_API void inlet_int(t_inlet *x, t_atom_long n);
ZEK_API void inlet_float(t_inlet *x, double f);
ZEK_API void inlet_fixfix(t_inlet *x, t_atom_long a, t_atom_long b);
ZEK_API void inlet_list(t_inlet *x, t_symbol *s, short argc, t_atom *argv);
ZEK_API void inlet_anything(t_inlet *x, t_symbol *s, short argc, t_atom *argv);
ZEK_API long inlet_checkin(t_inlet *x, t_symbol *type);

/* Standard methods for classes. */
ZEK_API void stdlist(t_object *x, t_symbol *s, short argc, t_atom *argv);
ZEK_API void stdfloat(t_object *x, double f);
ZEK_API void stdinletinfo(t_object *x, void *box, long index, char *cold);

ZEK_EXTERN_C_END

#endif
