/* Private: what the inlet, outlet and proxy sources share. */
#ifndef ZEK_KERNEL_CORDS_H
#define ZEK_KERNEL_CORDS_H

#include "zek/zek.h"

/* methods are stored as one generic function type and called by their real one */
#pragma GCC diagnostic ignored "-Wcast-function-type"

t_class *cords_inlet_class(void);
t_class *cords_outlet_class(void);
bool cords_is_inlet(const void *x);
bool cords_is_outlet(const void *x);
/* For a receiver known to be a live object (a cord's, or the object a
   method runs for): only its magic word is tested, never the live set.
   typedmess_lookup; the class; the fast-table method or null. */
t_messlist *cords_lookup(t_object *x, t_symbol *s, long exact);
t_class *cords_class(t_object *x);
method cords_method(t_object *x, t_symbol *s);

/* Selectors the send and forwarding paths compare against, interned once. */
struct CordsSymbols {
  t_symbol *bang, *int_, *float_, *list, *anything, *fixfix, *checkin;
};
inline const CordsSymbols &cords_syms() {
  static const CordsSymbols s = {gensym("bang"), gensym("int"), gensym("float"), gensym("list"),
                                 gensym("anything"), gensym("fixfix"), gensym("checkin")};
  return s;
}

/* The message-stack debugger tells the senders when tracing is switched. */
void cords_set_tracing(bool on);

/* Toward zero, clamped to the 32-bit range (a cast out of range is undefined). */
inline t_atom_long cords_trunc(double f) {
  if (!(f == f)) return 0;
  if (f >= 2147483647.0) return 2147483647;
  if (f <= -2147483648.0) return (t_atom_long)-2147483647 - 1;
  return (t_atom_long)f;
}

#endif
