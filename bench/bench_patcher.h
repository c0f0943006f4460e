/* Benchmark helpers: a box made from its dictionary text in a patcher,
   and a view of a patcher. */
#ifndef ZEK_BENCH_BENCH_PATCHER_H
#define ZEK_BENCH_BENCH_PATCHER_H

#include "zek/zek.h"

inline t_object *bench_box(t_object *p, const char *dicttext) {
  t_dictionary *d = dictionary_sprintf("%s", dicttext);
  t_atom a, rv;
  atom_setobj(&a, d);
  atom_setobj(&rv, nullptr);
  object_method_typed(p, gensym("newobject"), 1, &a, &rv);
  object_free(d);
  return (t_object *)atom_getobj(&rv);
}

inline t_object *bench_view(t_object *p) {
  t_atom a;
  atom_setobj(&a, p);
  return (t_object *)object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a);
}

#endif
