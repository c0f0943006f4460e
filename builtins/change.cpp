/* change: passes a number only when it differs from the last one, and
   reports the transitions between zero and non-zero on its other outlets. */
#include "builtins/builtins.h"

namespace {

// Each number is brought to the box's own type, compared with the stored one and dropped if equal.
// A new one replaces the stored value, then goes out as transition flags and, by mode, as the
// number itself or as a sign of its direction. The set message takes the same path with output
// turned off.
enum { CHANGE_ALL = 0, CHANGE_DOWN = 1, CHANGE_UP = 2 };

struct t_change {
  t_object ob;
  char mode;
  // Always describes the stored value; it is renewed wherever that value is, so a transition can
  // be told from the two flags.
  char nonzero;
  t_atom value; /* ATOM_LONG or ATOM_FLOAT */
  t_outlet *right, *middle, *left;
  char isfloat;
};

t_messlist *s_change_class;

char mode_of(t_symbol *s) {
  // Only the bare sign counts: "+" selects rising, but "+1" selects passing everything.
  if (s && s->s_name[0] == '+' && !s->s_name[1]) return CHANGE_UP;
  if (s && s->s_name[0] == '-' && !s->s_name[1]) return CHANGE_DOWN;
  return CHANGE_ALL;
}

long atom_compare(const t_atom *a, const t_atom *b) {
  // Two integers are compared exactly; a mixed pair is compared as floats. A NaN is neither above
  // nor below, so it counts as unchanged.
  if (a->a_type == ATOM_LONG && b->a_type == ATOM_LONG)
    return a->a_w.w_long > b->a_w.w_long ? 1 : a->a_w.w_long < b->a_w.w_long ? -1 : 0;
  double fa = atom_tofloat(a), fb = atom_tofloat(b);
  return fa > fb ? 1 : fa < fb ? -1 : 0;
}

char atom_nonzero(const t_atom *a) {
  if (a->a_type == ATOM_FLOAT) return a->a_w.w_float != 0.f;
  return a->a_w.w_long != 0;
}

void change_atom(t_change *x, const t_atom *a, bool sending) {
  long cmp = atom_compare(a, &x->value);
  if (!cmp) return;
  char was = x->nonzero;
  // Stored before any output, so a number fed back from an outlet is compared with the new value
  // and an equal one stops here.
  x->value = *a;
  x->nonzero = atom_nonzero(a);
  if (!sending) return;
  // The transition outlets fire before the left one, from right to left. Going from 5 to 0 sends 1
  // on the right, 0 to 5 sends 1 in the middle, and 5 to 7 neither.
  if (was && !x->nonzero) outlet_int(x->right, 1);
  else if (!was && x->nonzero) outlet_int(x->middle, 1);
  if (x->mode == CHANGE_ALL) {
    if (a->a_type == ATOM_FLOAT) outlet_float(x->left, a->a_w.w_float);
    else outlet_int(x->left, a->a_w.w_long);
  } else if (x->mode == CHANGE_UP) {
    // In rising mode 3 then 5 sends 1, and a following 4 sends nothing but is remembered, so 5
    // sends 1 again.
    if (cmp == 1) outlet_int(x->left, 1);
  } else if (cmp == -1) {
    outlet_int(x->left, -1);
  }
}

/* A float stays a float only in a box made with a float. */
void change_number(t_change *x, const t_atom *in, bool sending) {
  t_atom a;
  // Cut before comparing, so in an integer box 2.9 followed by 2.1 is 2 both times and passes
  // once.
  if (in->a_type == ATOM_FLOAT && !x->isfloat) atom_setlong(&a, builtins::trunc_long(in->a_w.w_float));
  else a = *in;
  change_atom(x, &a, sending);
}

void change_int(t_change *x, long v) {
  t_atom a;
  atom_setlong(&a, (t_atom_long)v);
  change_number(x, &a, true);
}

void change_float(t_change *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  change_number(x, &a, true);
}

void change_set(t_change *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !av || (av[0].a_type != ATOM_LONG && av[0].a_type != ATOM_FLOAT)) return;
  change_number(x, &av[0], false);
}

void change_mode(t_change *x, t_symbol *s) { x->mode = mode_of(s); }

void change_assist(t_change *, void *, long kind, long index, char *dst) {
  if (kind == builtins::ASSIST_INLET)
    builtins::assist_write(dst, " Repeated to Output if Number Changes");
  else if (index == 0)
    builtins::assist_write(dst, " Number if it Changes");
  else if (index == 1)
    builtins::assist_write(dst, " 1 for Logical Transition from 0 to Non-Zero");
  else
    builtins::assist_write(dst, " 1 for Logical Transition from Non-Zero to 0");
}

void change_define(void *) {
  c_new(gensym("change"), nullptr, (short)sizeof(t_change), 0, 0);
  addint((method)change_int);
  addfloat((method)change_float);
  addmess((method)change_set, "set", ATOM_VARIABLE, 0);
  addmess((method)change_mode, "mode", ATOM_SYMBOL_DEFAULT, 0);
  addmess((method)change_assist, "assist", ATOM_UNTYPED, 0);
}

}  // namespace

extern "C" void *change_new(t_symbol *, long ac, t_atom *av) {
  t_change *x = (t_change *)box_obj_new(&s_change_class, change_define);
  if (!x) return nullptr;
  if (!av) ac = 0;
  // Without a number argument the stored value is 0, so a first 0 is not passed on.
  atom_setlong(&x->value, 0);
  x->isfloat = 0;
  x->mode = CHANGE_ALL;
  long k = 0;
  if (ac > 0 && (av[0].a_type == ATOM_LONG || av[0].a_type == ATOM_FLOAT)) {
    x->value = av[0];
    x->isfloat = av[0].a_type == ATOM_FLOAT;
    k = 1;
  }
  // The mode may follow the number or stand alone: "3 +" reads it at position 1, "+" at position
  // 0.
  if (k < ac && av[k].a_type == ATOM_SYMBOL) x->mode = mode_of(av[k].a_w.w_sym);
  x->nonzero = atom_nonzero(&x->value);
  // Created from right to left, so the order of these three lines fixes which outlet is which.
  x->right = intout(x);
  x->middle = intout(x);
  x->left = outlet_new(x, nullptr);
  return x;
}
