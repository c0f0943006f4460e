/* bangbang ("b"): any message becomes one bang per outlet, rightmost first. */
#include "builtins/builtins.h"

namespace {

// Every message type ends in the one routine that bangs all the outlets. Their number is fixed at
// creation and their pointers sit in an array indexed from left to right, which is walked
// backwards for output.
enum { BANG_MAX_OUTLETS = 40 };

struct t_bang {
  t_object ob;
  t_outlet **outs;
  short count;
};

t_messlist *s_bang_class;

void bang_bang(t_bang *x) {
  // With three outlets the order is 2, 1, 0.
  for (long i = x->count - 1; i >= 0; i--) outlet_bang(x->outs[i]);
}
void bang_int(t_bang *x, long) { bang_bang(x); }
void bang_float(t_bang *x, double) { bang_bang(x); }
void bang_anything(t_bang *x, t_symbol *, long, t_atom *) { bang_bang(x); }

void bang_assist(t_bang *x, void *, long kind, long index, char *dst) {
  if (kind == builtins::ASSIST_INLET)
    builtins::assist_write(dst, "Any Message, Repeated as One or More bangs");
  else if (index == x->count - 1)
    builtins::assist_write(dst, "First bang Output");
  else if (index == 0)
    builtins::assist_write(dst, "Last bang Output");
  else
    builtins::assist_write(dst, "bang Output After Right Outlet");
}

void bang_free(t_bang *x) {
  // Null if the array could not be allocated.
  if (x->outs) sysmem_freeptr(x->outs);
}

void bang_define(void *) {
  c_new(gensym("bangbang"), (method)bang_free, (short)sizeof(t_bang), 0, 0);
  addbang((method)bang_bang);
  addint((method)bang_int);
  addfloat((method)bang_float);
  addmess((method)bang_anything, "list", ATOM_VARIABLE, 0);
  addanything((method)bang_anything);
  addmess((method)bang_assist, "assist", ATOM_UNTYPED, 0);
}

}  // namespace

extern "C" void *bangbang_new(long count) {
  t_bang *x = (t_bang *)box_obj_new(&s_bang_class, bang_define);
  if (!x) return nullptr;
  // Zero or a negative count gives 2 outlets, and 100 gives 40.
  if (count <= 0) count = 2;
  if (count > BANG_MAX_OUTLETS) count = BANG_MAX_OUTLETS;
  // Stays 0 until the array exists, so the count never promises pointers that are not there.
  x->count = 0;
  x->outs = (t_outlet **)sysmem_newptrclear(count * (long)sizeof(t_outlet *));
  if (!x->outs) {
    freeobject(x);
    return nullptr;
  }
  x->count = (short)count;
  // Outlets are created from right to left, so counting down leaves the leftmost in outs[0].
  for (long i = count - 1; i >= 0; i--) x->outs[i] = bangout(x);
  return x;
}
