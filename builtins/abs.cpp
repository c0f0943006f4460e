/* abs: the absolute value, as an integer or (made with a float) as a float.
   Integers wrap at 32 bits, so the most negative one answers itself. */
#include <cmath>

#include "builtins/builtins.h"

namespace {

// Answers each incoming number with its absolute value at once, keeping nothing between messages.
// The type of the first argument settles the mode and the outlet together at creation, and both
// number methods convert to that mode whatever type comes in.
enum { ABS_INT = 1, ABS_FLOAT = 2 };

struct t_absval {
  t_object ob;
  long mode;
  t_outlet *out;
};

t_messlist *s_abs_class;

t_atom_long abs_long(t_atom_long v) {
  // Negating as unsigned avoids signed overflow: -5 becomes 4294967291, and 0 minus that wraps to
  // 5.
  uint32_t u = (uint32_t)v;
  return (t_atom_long)(v < 0 ? 0u - u : u);
}

void abs_int(t_absval *x, long v) {
  t_atom_long n = (t_atom_long)v;
  if (x->mode == ABS_FLOAT) outlet_float(x->out, std::fabs((double)n));
  else outlet_int(x->out, abs_long(n));
}

void abs_float(t_absval *x, double f) {
  // The fraction is cut before the sign goes: -3.7 becomes -3, then 3.
  if (x->mode == ABS_FLOAT) outlet_float(x->out, std::fabs(f));
  else outlet_int(x->out, abs_long(builtins::trunc_long(f)));
}

void abs_assist(t_absval *, void *, long kind, long, char *dst) {
  builtins::assist_write(dst, kind == builtins::ASSIST_INLET ? " Input for Absolute Value"
                                                              : " Absolute Value of Input");
}

void abs_define(void *) {
  c_new(gensym("abs"), nullptr, (short)sizeof(t_absval), 0, 0);
  addint((method)abs_int);
  addfloat((method)abs_float);
  addmess((method)abs_assist, "assist", ATOM_UNTYPED, 0);
}

}  // namespace

extern "C" void *absval_new(t_symbol *, long ac, t_atom *av) {
  t_absval *x = (t_absval *)box_obj_new(&s_abs_class, abs_define);
  if (!x) return nullptr;
  // Without an argument, or with one that is not a float, the box is an integer one.
  bool isfloat = ac > 0 && av && av[0].a_type == ATOM_FLOAT;
  x->mode = isfloat ? ABS_FLOAT : ABS_INT;
  x->out = isfloat ? floatout(x) : intout(x);
  return x;
}
