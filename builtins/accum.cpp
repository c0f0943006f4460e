/* "accum": accumulates by addition (middle inlet) and multiplication
   (right inlet).  Integer and float variants share the name; the float
   one is reached only through its own creation path. */
#include <cmath>

#include "builtins/builtins.h"

using builtins::assist_write;

namespace {

// Keeps one running value that the left inlet sets and sends, the middle inlet adds to and the
// right inlet multiplies, the last two without output. Two classes under one name share this
// record and differ in the types they take and send. The creator picks the class from the first
// argument, and the inlets and outlet must agree with it.
struct t_accum {
  t_object ob;
  t_outlet *out;
  void *middle;
  void *right;
  // A double in both variants, so the integer box keeps fractions between messages and rounds only
  // on output: 5 times 0.5 is held as 2.5 and sent as 3, and times 2 it is 5 again, not 6.
  double value;
};

// One class pointer for each variant, so that setting up one does not stand in for the other.
t_messlist *s_iaccum_class, *s_faccum_class;

/* halves away from zero */
t_atom_long rounded(double v) { return builtins::trunc_long(std::round(v)); }

void iaccum_bang(t_accum *x) { outlet_int(x->out, rounded(x->value)); }
void iaccum_int(t_accum *x, long n) {
  x->value = (double)n;
  iaccum_bang(x);
}
void iaccum_float(t_accum *x, double f) {
  x->value = f;
  iaccum_bang(x);
}
void iaccum_set(t_accum *x, long n) { x->value = (double)n; }
void iaccum_in1(t_accum *x, long n) { x->value += (double)n; }

void faccum_bang(t_accum *x) { outlet_float(x->out, x->value); }
void faccum_int(t_accum *x, long n) {
  // Through single precision, so 16777217 is stored as 16777216.
  x->value = (double)(float)n;
  faccum_bang(x);
}
void faccum_float(t_accum *x, double f) {
  x->value = f;
  faccum_bang(x);
}
void faccum_set(t_accum *x, double f) { x->value = f; }
void faccum_in1(t_accum *x, double f) { x->value += f; }
void accum_in2(t_accum *x, double f) { x->value *= f; }

void accum_assist(t_accum *, void *, long kind, long index, char *text) {
  if (kind == builtins::ASSIST_OUTLET) {
    assist_write(text, " Accumulator Output");
    return;
  }
  static const char *const kInlets[] = {" int Sets and Outputs Value, bang Outputs Value",
                                        " Add Input to Current Value",
                                        " Multiplies Current Value by Input"};
  // An index outside 0 to 2 writes an empty text.
  assist_write(text, "%s", index >= 0 && index < 3 ? kInlets[index] : "");
}

void iaccum_define(void *) {
  c_new(gensym("accum"), nullptr, (short)sizeof(t_accum), 0, 0);
  addbang((method)iaccum_bang);
  addint((method)iaccum_int);
  addfloat((method)iaccum_float);
  addmess((method)iaccum_set, "set", ATOM_LONG, 0);
  // Whole numbers here, floats in the other variant; the middle inlet made at creation has to
  // match.
  addmess((method)iaccum_in1, "in1", ATOM_LONG, 0);
  addmess((method)accum_in2, "in2", ATOM_FLOAT, 0);
  addmess((method)accum_assist, "assist", ATOM_UNTYPED, 0);
  addmess((method)stdinletinfo, "inletinfo", ATOM_UNTYPED, 0);
}

void faccum_define(void *) {
  c_new(gensym("accum"), nullptr, (short)sizeof(t_accum), 0, 0);
  addbang((method)faccum_bang);
  addint((method)faccum_int);
  addfloat((method)faccum_float);
  addmess((method)faccum_set, "set", ATOM_FLOAT, 0);
  addmess((method)faccum_in1, "in1", ATOM_FLOAT, 0);
  addmess((method)accum_in2, "in2", ATOM_FLOAT, 0);
  addmess((method)accum_assist, "assist", ATOM_UNTYPED, 0);
  addmess((method)stdinletinfo, "inletinfo", ATOM_UNTYPED, 0);
}

}  // namespace

extern "C" void *accumulate_new(t_symbol *, long ac, t_atom *av) {
  const bool fl = ac >= 1 && av[0].a_type == ATOM_FLOAT;
  // No argument means an integer box starting at 0. A first argument that is neither integer nor
  // float makes no box, and this is tested before anything is allocated.
  if (ac >= 1 && !fl && av[0].a_type != ATOM_LONG) {
    error("accum: bad input arg");
    return nullptr;
  }
  t_accum *x = fl ? (t_accum *)box_obj_new(&s_faccum_class, faccum_define)
                  : (t_accum *)box_obj_new(&s_iaccum_class, iaccum_define);
  if (!x) return nullptr;
  /* the start value passes through single precision */
  x->value = fl ? (double)av[0].a_w.w_float : (double)(float)(ac >= 1 ? av[0].a_w.w_long : 0);
  x->out = fl ? floatout(x) : intout(x);
  /* the right inlet takes floats under "in2", whatever the variant */
  x->right = inlet4(x, x, "float", "in2");
  // Made after the right inlet, since inlets are created from right to left; swapping the two
  // would swap adding and multiplying.
  x->middle = fl ? inlet4(x, x, "float", "in1") : intin(x, 1);
  return x;
}
