/* gate: the data inlet forwards straight to the open outlet (its receiver
   is that outlet), so passing a message costs no method of ours. */
#include "builtins/builtins.h"

namespace {

enum { GATE_MAX_OUTLETS = 100 };

struct t_gate {
  t_object ob;
  t_outlet **outs;
  t_inlet *data;
  short count;
  short open; /* 0 closed, else 1 .. count */
};

t_messlist *s_gate_class;

void gate_open(t_gate *x, long n) {
  x->open = (short)n;
  inlet_to(x->data, n ? (t_object *)x->outs[n - 1] : nullptr);
}

void gate_int(t_gate *x, long v) {
  if (v == 0) gate_open(x, 0);
  else if (v < 0) gate_open(x, 1);
  else gate_open(x, v < x->count ? v : x->count);
}

void gate_bang(t_gate *x) { outlet_int(x->outs[0], x->open); }

void gate_inletinfo(t_gate *, void *, long index, char *cold) {
  if (index == 0 && cold) *cold = 1;
}

void gate_assist(t_gate *x, void *, long kind, long index, char *dst) {
  if (kind == builtins::ASSIST_INLET)
    builtins::assist_write(dst, index == 0 ? " 0 Closes gate, Non-zero Opens Gate Outlet"
                                           : " Incoming Gated Messages");
  else
    builtins::assist_write(dst, "Gate Output %d (Currently %s)", (int)index + 1,
                           index + 1 == x->open ? "Open" : "Closed");
}

void gate_free(t_gate *x) {
  if (x->outs) sysmem_freeptr(x->outs);
}

void gate_define(void *) {
  c_new(gensym("gate"), (method)gate_free, (short)sizeof(t_gate), 0, 0);
  addint((method)gate_int);
  addfloat((method)stdfloat);
  addbang((method)gate_bang);
  addmess((method)gate_inletinfo, "inletinfo", ATOM_UNTYPED, 0);
  addmess((method)gate_assist, "assist", ATOM_UNTYPED, 0);
}

}  // namespace

extern "C" void *gate_new(long count, long initial) {
  t_gate *x = (t_gate *)box_obj_new(&s_gate_class, gate_define);
  if (!x) return nullptr;
  if (count < 1) count = 1;
  if (count > GATE_MAX_OUTLETS) count = GATE_MAX_OUTLETS;
  x->count = 0;
  x->open = 0;
  x->outs = (t_outlet **)sysmem_newptrclear(count * (long)sizeof(t_outlet *));
  if (!x->outs) {
    freeobject(x);
    return nullptr;
  }
  x->count = (short)count;
  x->data = inlet4(x, nullptr, nullptr, nullptr);
  for (long i = count - 1; i >= 0; i--) x->outs[i] = outlet_new(x, nullptr);
  if (initial < 0) initial = 0;
  gate_open(x, initial < count ? initial : count);
  return x;
}
