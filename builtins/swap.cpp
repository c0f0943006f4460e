/* swap (also made by the box name "fswap", with a float left value): a
   number in at the left comes out at the right, and the stored right value
   comes out at the left, right outlet first.  The right value keeps the
   kind its creation argument gave it. */
#include "builtins/builtins.h"

namespace {

union t_number {
  t_atom_long l;
  t_atom_float f;
};

struct t_swap {
  t_object ob;
  t_number left, right;
  t_outlet *rightout, *leftout;
  char floatleft, floatright;
};

t_messlist *s_swap_class;

void swap_bang(t_swap *x) {
  if (x->floatleft) outlet_float(x->rightout, x->left.f);
  else outlet_int(x->rightout, x->left.l);
  if (x->floatright) outlet_float(x->leftout, x->right.f);
  else outlet_int(x->leftout, x->right.l);
}

void swap_int(t_swap *x, long v) {
  if (x->floatleft) x->left.f = (t_atom_float)(t_atom_long)v;
  else x->left.l = (t_atom_long)v;
  swap_bang(x);
}

void swap_float(t_swap *x, double f) {
  if (x->floatleft) x->left.f = (t_atom_float)f;
  else x->left.l = builtins::trunc_long(f);
  swap_bang(x);
}

/* A value of the other kind is converted, so the stored bits always
   match the kind the outlets send. */
void swap_in1(t_swap *x, long v) {
  if (x->floatright) x->right.f = (t_atom_float)(t_atom_long)v;
  else x->right.l = (t_atom_long)v;
}

void swap_ft1(t_swap *x, double f) {
  if (x->floatright) x->right.f = (t_atom_float)f;
  else x->right.l = builtins::trunc_long(f);
}

void swap_assist(t_swap *, void *, long kind, long index, char *dst) {
  if (kind == builtins::ASSIST_INLET)
    builtins::assist_write(dst, index == 0 ? " Sets Value for Right Outlet, Causes Output"
                                           : " Sets Value for Left Outlet");
  else
    builtins::assist_write(dst, index == 0 ? " Value From Right Inlet" : " Value From Left Inlet");
}

void swap_define(void *) {
  c_new(gensym("swap"), nullptr, (short)sizeof(t_swap), 0, 0);
  addbang((method)swap_bang);
  addint((method)swap_int);
  addfloat((method)swap_float);
  addinx((method)swap_in1, 1);
  addftx((method)swap_ft1, 1);
  addmess((method)stdinletinfo, "inletinfo", ATOM_UNTYPED, 0);
  addmess((method)swap_assist, "assist", ATOM_UNTYPED, 0);
}

void *xswap_new(long ac, t_atom *av, char floatleft) {
  t_swap *x = (t_swap *)box_obj_new(&s_swap_class, swap_define);
  if (!x) return nullptr;
  if (!av) ac = 0;
  if (ac > 1) warn("swap: too many arguments");
  x->floatleft = floatleft;
  x->floatright = 0;
  x->right.l = 0;
  if (floatleft) x->left.f = 0.f;
  else x->left.l = 0;
  if (ac >= 1) {
    if (av[0].a_type == ATOM_FLOAT) {
      x->floatright = 1;
      x->right.f = av[0].a_w.w_float;
    } else if (av[0].a_type == ATOM_LONG) {
      x->right.l = av[0].a_w.w_long;
    }
  }
  if (x->floatright) {
    floatin(x, 1);
    x->rightout = floatout(x);
    x->leftout = floatout(x);
  } else {
    intin(x, 1);
    x->rightout = intout(x);
    x->leftout = intout(x);
  }
  return x;
}

}  // namespace

extern "C" void *swap_new(t_symbol *, long ac, t_atom *av) { return xswap_new(ac, av, 0); }
extern "C" void *fswap_new(t_symbol *, long ac, t_atom *av) { return xswap_new(ac, av, 1); }
