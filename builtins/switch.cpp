/* switch: the open data inlet forwards straight to the outlet; the
   others have no receiver, so what reaches them goes nowhere. */
#include "builtins/builtins.h"

namespace {

enum { SWITCH_MAX_INPUTS = 100 };

struct t_switch {
  t_object ob;
  t_inlet **ins; /* data inlets 1 .. count */
  short open;    /* 0 off */
  short count;
  t_outlet *out;
};

t_messlist *s_switch_class;

void switch_select(t_switch *x, long n) {
  if (n == x->open) return;
  if (x->open) inlet_to(x->ins[x->open - 1], nullptr);
  if (n) inlet_to(x->ins[n - 1], (t_object *)x->out);
  x->open = (short)n;
}

void switch_int(t_switch *x, long v) {
  long n = v < 0 ? -v : v; /* long is wider than an atom's integer: no overflow */
  switch_select(x, n < x->count ? n : x->count);
}

void switch_bang(t_switch *x) { outlet_int(x->out, x->open); }

void switch_inletinfo(t_switch *, void *, long index, char *cold) {
  if (index == 0 && cold) *cold = 1;
}

void switch_assist(t_switch *x, void *, long kind, long index, char *dst) {
  if (kind == builtins::ASSIST_OUTLET)
    builtins::assist_write(dst, "Output if Open Input Receives Anything");
  else if (index == 0)
    builtins::assist_write(dst, "0 Turns switch Off, Non-zero Selects Input");
  else
    builtins::assist_write(dst, "Switch Input %d (Currently %s)", (int)index,
                           index == x->open ? "Open" : "Closed");
}

void switch_free(t_switch *x) {
  if (x->ins) sysmem_freeptr(x->ins);
}

void switch_define(void *) {
  c_new(gensym("switch"), (method)switch_free, (short)sizeof(t_switch), 0, 0);
  addint((method)switch_int);
  addfloat((method)stdfloat);
  addbang((method)switch_bang);
  addmess((method)switch_inletinfo, "inletinfo", ATOM_UNTYPED, 0);
  addmess((method)switch_assist, "assist", ATOM_UNTYPED, 0);
}

}  // namespace

extern "C" void *switch_new(long count, long initial) {
  t_switch *x = (t_switch *)box_obj_new(&s_switch_class, switch_define);
  if (!x) return nullptr;
  if (count < 3) count = 2;
  if (count > SWITCH_MAX_INPUTS) count = SWITCH_MAX_INPUTS;
  x->count = 0;
  x->open = 0;
  x->ins = (t_inlet **)sysmem_newptrclear(count * (long)sizeof(t_inlet *));
  if (!x->ins) {
    freeobject(x);
    return nullptr;
  }
  x->count = (short)count;
  /* inlets prepend: made last first, they read left to right */
  for (long i = count - 1; i >= 0; i--) x->ins[i] = inlet4(x, nullptr, nullptr, nullptr);
  x->out = outlet_new(x, nullptr);
  if (initial < 0) initial = 0;
  switch_select(x, initial < count ? initial : count);
  return x;
}
