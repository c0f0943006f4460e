/* stripnote: lets note-ons through and drops note-offs (velocity 0). */
#include "builtins/builtins.h"
#include "zek/zek_midiseq.h"

namespace {

// The right inlet stores a velocity, and a pitch arriving at the left inlet is passed on if that
// velocity is not zero.
struct t_stripnote {
  t_object ob;
  t_outlet *pitch;
  t_outlet *velocity_out;
  long velocity;
};

t_messlist *s_stripnote_class;

// Velocity goes out before pitch, so whatever hangs on the pitch outlet finds the velocity already
// delivered, as right-to-left order requires.
void stripnote_int(t_stripnote *x, long pitch) {
  if (!x->velocity) return;
  outlet_int(x->velocity_out, x->velocity);
  outlet_int(x->pitch, pitch);
}
/* a float pitch leaves the velocity outlet quiet */
void stripnote_float(t_stripnote *x, double f) {
  if (x->velocity) outlet_int(x->pitch, builtins::trunc_long(f));
}
void stripnote_in1(t_stripnote *x, long v) { x->velocity = v; }

void stripnote_assist(t_stripnote *, void *, long kind, long index, char *text) {
  if (kind == builtins::ASSIST_INLET)
    builtins::assist_write(text, index == 0 ? " Pitch (from notein Left Outlet)"
                                            : " Velocity (from notein Velocity Outlet)");
  else
    builtins::assist_write(text, index == 0 ? " Pitch" : " Velocity if Note-on Message");
}

void stripnote_define(void *) {
  c_new(gensym("stripnote"), nullptr, (short)sizeof(t_stripnote), 0, 0);
  addint((method)stripnote_int);
  addfloat((method)stripnote_float);
  addmess((method)stripnote_in1, "in1", ATOM_LONG, 0);
  addmess((method)stdinletinfo, "inletinfo", ATOM_UNTYPED, 0);
  addmess((method)stripnote_assist, "assist", ATOM_UNTYPED, 0);
}

}  // namespace

extern "C" void *stripnote_new(void) {
  t_stripnote *x = (t_stripnote *)box_obj_new(&s_stripnote_class, stripnote_define);
  if (!x) return nullptr;
  // With no velocity received yet, pitches are dropped.
  x->velocity = 0;
  intin(x, 1);
  // Outlets are made from right to left: the one created last, pitch, is the leftmost.
  x->velocity_out = intout(x);
  x->pitch = intout(x);
  return x;
}
