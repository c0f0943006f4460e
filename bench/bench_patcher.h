/* Benchmark helpers: a box class with one outlet, a box made from its
   dictionary text in a patcher, a cord, and a view of a patcher. */
#ifndef ZEK_BENCH_BENCH_PATCHER_H
#define ZEK_BENCH_BENCH_PATCHER_H

#include "zek/zek.h"

struct t_bench_outletbox {
  t_jbox box;
};

inline void bench_outletbox_int(t_bench_outletbox *, t_atom_long) {}

/* the box flags as a parameter: each class passes its own to jbox_new */
template <long FLAGS>
void *bench_outletbox_new(t_symbol *s, long argc, t_atom *argv) {
  auto *x = (t_bench_outletbox *)object_alloc(class_getifloaded(gensym("box"), s));
  if (!x) return nullptr;
  jbox_new(&x->box, FLAGS, argc, argv);
  x->box.b_firstin = (t_object *)x;
  outlet_new(x, nullptr);
  jbox_ready(&x->box);
  return x;
}

/* Registers, once, the box class of the name: one outlet, drawn with
   FLAGS, and (when asked) an int method that drops its number. */
template <long FLAGS>
t_class *bench_outletbox_class(const char *name, bool takes_int = false) {
  zek_kernel_init();
  if (t_class *c = class_getifloaded(gensym("box"), gensym(name))) return c;
  t_class *c = class_new(name, (method)bench_outletbox_new<FLAGS>, (method)jbox_free, sizeof(t_bench_outletbox),
                         nullptr, ATOM_VARIABLE, 0);
  jbox_initclass(c, FLAGS);
  if (takes_int) class_addmethod(c, (method)bench_outletbox_int, "int", ATOM_LONG, 0);
  class_register(gensym("box"), c);
  return c;
}

inline t_object *bench_box(t_object *p, const char *dicttext) {
  t_dictionary *d = dictionary_sprintf("%s", dicttext);
  t_atom a, rv;
  atom_setobj(&a, d);
  atom_setobj(&rv, nullptr);
  object_method_typed(p, gensym("newobject"), 1, &a, &rv);
  object_free(d);
  return (t_object *)atom_getobj(&rv);
}

/* a cord from outlet 0 of a to inlet 0 of b, or null */
inline t_object *bench_cord(t_object *p, void *a, void *b) {
  t_atom av[5];
  atom_setobj(av, p);
  atom_setobj(av + 1, a);
  atom_setlong(av + 2, 0);
  atom_setobj(av + 3, b);
  atom_setlong(av + 4, 0);
  return (t_object *)object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av);
}

inline t_object *bench_view(t_object *p) {
  t_atom a;
  atom_setobj(&a, p);
  return (t_object *)object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a);
}

#endif
