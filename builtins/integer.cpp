/* "int" and "float": hold one number, send it on demand. */
#include "builtins/builtins.h"
#include "kernel/cords/short_road.h"

using builtins::assist_write;
using builtins::trunc_long;

namespace {

struct t_integer {
  t_object ob;
  t_atom_long value;
};

struct t_real {
  t_object ob;
  double value;
};

t_messlist *s_integer_class, *s_real_class;

void storage_assist(t_object *, void *, long kind, long index, char *text) {
  if (kind == builtins::ASSIST_INLET)
    assist_write(text, index == 0 ? " bang Outputs Value, int Sets and Outputs Value"
                                  : " Set Value Without Output");
  else
    assist_write(text, " Value");
}

/* "send name [value]": the target is whatever is bound to the name; with
   no target nothing happens, not even the store. */
t_object *send_target(t_object *x, long ac, t_atom *av) {
  if (ac < 1 || av[0].a_type != ATOM_SYMBOL) {
    object_error(x, "missing or incorrect arguments to send");
    return nullptr;
  }
  t_object *to = av[0].a_w.w_sym->s_thing;
  return object_valid(to) ? to : nullptr; /* names may also be bound to plain records */
}

void integer_bang(t_integer *x) { zek::send_int(x->ob.o_outlet, x->value); }
void integer_int(t_integer *x, long n) {
  x->value = (t_atom_long)n;
  integer_bang(x);
}
void integer_float(t_integer *x, double f) {
  x->value = trunc_long(f);
  integer_bang(x);
}
void integer_in1(t_integer *x, long n) { x->value = (t_atom_long)n; }
void integer_send(t_integer *x, t_symbol *, long ac, t_atom *av) {
  t_object *to = send_target(&x->ob, ac, av);
  if (!to) return;
  if (ac >= 2 && av[1].a_type == ATOM_LONG) x->value = av[1].a_w.w_long;
  if (method fn = getfn(to, ps_int)) fn(to, (long)x->value);
}

void integer_define(void *) {
  c_new(gensym("int"), nullptr, (short)sizeof(t_integer), 0, 0);
  addbang((method)integer_bang);
  addint((method)integer_int);
  addfloat((method)integer_float);
  addinx((method)integer_in1, 1);
  addmess((method)integer_in1, "set", ATOM_LONG, 0);
  addmess((method)integer_send, "send", ATOM_VARIABLE, 0);
  addmess((method)storage_assist, "assist", ATOM_UNTYPED, 0);
  addmess((method)stdinletinfo, "inletinfo", ATOM_UNTYPED, 0);
}

void real_bang(t_real *x) { zek::send_float(x->ob.o_outlet, x->value); }
void real_int(t_real *x, long n) {
  x->value = (double)n;
  real_bang(x);
}
void real_float(t_real *x, double f) {
  x->value = f;
  real_bang(x);
}
void real_in1(t_real *x, double f) { x->value = f; }
void real_send(t_real *x, t_symbol *, long ac, t_atom *av) {
  t_object *to = send_target(&x->ob, ac, av);
  if (!to) return;
  if (ac >= 2) {
    if (av[1].a_type == ATOM_FLOAT) x->value = av[1].a_w.w_float;
    else if (av[1].a_type == ATOM_LONG) x->value = (double)av[1].a_w.w_long;
  }
  t_atom a;
  atom_setfloat(&a, x->value);
  typedmess(to, ps_float, 1, &a);
}

void real_define(void *) {
  c_new(gensym("float"), nullptr, (short)sizeof(t_real), 0, 0);
  addbang((method)real_bang);
  addint((method)real_int);
  addfloat((method)real_float);
  addmess((method)real_in1, "in1", ATOM_FLOAT, 0);
  addmess((method)real_in1, "set", ATOM_FLOAT, 0);
  addmess((method)real_send, "send", ATOM_VARIABLE, 0);
  addmess((method)storage_assist, "assist", ATOM_UNTYPED, 0);
  addmess((method)stdinletinfo, "inletinfo", ATOM_UNTYPED, 0);
}

}  // namespace

extern "C" void *integer_new(long n) {
  t_integer *x = (t_integer *)box_obj_new(&s_integer_class, integer_define);
  if (!x) return nullptr;
  x->value = (t_atom_long)n;
  intout(x);
  intin(x, 1);
  return x;
}

extern "C" void *real_new(double f) {
  t_real *x = (t_real *)box_obj_new(&s_real_class, real_define);
  if (!x) return nullptr;
  x->value = f;
  floatout(x);
  inlet4(x, x, "float", "in1");
  return x;
}
