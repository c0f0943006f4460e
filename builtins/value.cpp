/* value: every value box of a name shares the atoms stored in the name's
   hub.  Storing never sends and sending through the hub never stores.
   The storage holds any number of atoms (a message carries at most
   32767, which bounds what goes out). */
#include <cstring>

#include "builtins/builtins.h"
#include "zek/zek_through.h"

using builtins::assist_write;

namespace {

struct t_value {
  t_object ob;
  t_outlet *out;
  t_through *hub;
};

t_messlist *s_value_class;

/* The new atoms are built before the old block goes, so storing what the
   value itself is sending (a cord looping back) reads live memory. */
void value_store(t_value *x, t_symbol *sel, long ac, const t_atom *av) {
  t_through *h = x->hub;
  if (!h || ac < 0) return;
  long n = ac + (sel ? 1 : 0);
  t_atom *dst = h->t_storage;
  bool fresh = n != h->t_storecount;
  if (fresh) {
    dst = n > 0 ? (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom)) : nullptr;
    if (n > 0 && !dst) return;
  }
  if (sel) atom_setsym(dst, sel);
  if (ac > 0) std::memmove(dst + (sel ? 1 : 0), av, (size_t)ac * sizeof(t_atom));
  if (fresh) {
    if (h->t_storage) sysmem_freeptr(h->t_storage);
    h->t_storage = dst;
    h->t_storecount = n;
  }
}

void value_int(t_value *x, long n) {
  t_atom a;
  atom_setlong(&a, n);
  value_store(x, nullptr, 1, &a);
}
void value_float(t_value *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  value_store(x, nullptr, 1, &a);
}
void value_list(t_value *x, t_symbol *, long ac, t_atom *av) { value_store(x, nullptr, ac, av); }
void value_anything(t_value *x, t_symbol *s, long ac, t_atom *av) { value_store(x, s, ac, av); }

void value_bang(t_value *x) {
  t_through *h = x->hub;
  if (!h || h->t_storecount <= 0 || !h->t_storage) return;
  long n = h->t_storecount > SHRT_MAX ? SHRT_MAX : h->t_storecount;
  /* a receiver may store into this value while the message is out */
  enum { LOCAL = 16 };
  t_atom local[LOCAL];
  t_atom *av = n <= LOCAL ? local : (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
  if (!av) return;
  std::memcpy(av, h->t_storage, (size_t)n * sizeof(t_atom));
  if (n == 1) {
    if (av[0].a_type == ATOM_LONG) outlet_int(x->out, av[0].a_w.w_long);
    else if (av[0].a_type == ATOM_FLOAT) outlet_float(x->out, av[0].a_w.w_float);
    else if (av[0].a_type == ATOM_SYMBOL) outlet_anything(x->out, av[0].a_w.w_sym, 0, nullptr);
  } else if (av[0].a_type == ATOM_SYMBOL) {
    outlet_anything(x->out, av[0].a_w.w_sym, (short)(n - 1), av + 1);
  } else {
    outlet_list(x->out, ps_list, (short)n, av);
  }
  if (av != local) sysmem_freeptr(av);
}

void value_nothing(t_value *) {}

void value_assist(t_value *x, void *, long kind, long, char *text) {
  if (kind == builtins::ASSIST_INLET) assist_write(text, "int or float Sets Value, bang Causes Output");
  else assist_write(text, "Value Shared by All value %s Objects", x->hub ? x->hub->t_name->s_name : "");
}

void value_free(t_value *x) {
  if (x->hub) through_detach(x->hub);
  x->hub = nullptr;
}

void value_define(void *) {
  c_new(gensym("value"), (method)value_free, (short)sizeof(t_value), 0, 0);
  addbang((method)value_bang);
  addint((method)value_int);
  addfloat((method)value_float);
  addmess((method)value_list, "list", ATOM_VARIABLE, 0);
  addanything((method)value_anything);
  addmess((method)value_nothing, "dblclick", ATOM_UNTYPED, 0);
  addmess((method)value_assist, "assist", ATOM_UNTYPED, 0);
}

}  // namespace

extern "C" void *value_new(t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || av[0].a_type != ATOM_SYMBOL) {
    object_error(gensym("#B")->s_thing, "value: new: missing or bad arguments");
    return nullptr;
  }
  t_value *x = (t_value *)box_obj_new(&s_value_class, value_define);
  if (!x) return nullptr;
  x->hub = through_new(av[0].a_w.w_sym);
  if (!x->hub) {
    freeobject(x);
    return nullptr;
  }
  x->out = outlet_new(x, nullptr);
  if (ac > 1) value_store(x, nullptr, ac - 1, av + 1);
  return x;
}
