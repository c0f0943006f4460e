/* midiformat: typed values in, MIDI bytes out, one int per byte.  Values
   are passed as given (no clamping or masking). */
#include "builtins/builtins.h"
#include "zek/zek_midiseq.h"

namespace {

// Turns typed values into a stream of MIDI bytes, with the status byte first on each message.
// Every inlet is bound to a method "in1" to "in7": the first six send a message built from a
// stored status byte, and the last rewrites the channel in all six stored bytes. A channel change
// therefore sends nothing itself and affects the messages that follow.
enum { ST_POLY, ST_NOTE, ST_CONTROL, ST_PROGRAM, ST_TOUCH, ST_BEND, ST_COUNT };
// In the order of the enum above, with the channel bits zero; set_channel fills them in for each
// box.
const int32_t kStatus[ST_COUNT] = {0xA0, 0x90, 0xB0, 0xC0, 0xD0, 0xE0};

struct t_midiformat {
  t_object ob;
  t_outlet *out;
  int32_t status[ST_COUNT];
};

t_messlist *s_midiformat_class;

// Symbols and other atom types count as 0; floats lose their fraction.
long atom_value(const t_atom &a) {
  if (a.a_type == ATOM_LONG) return a.a_w.w_long;
  if (a.a_type == ATOM_FLOAT) return builtins::trunc_long(a.a_w.w_float);
  return 0;
}

// A list with fewer than two values sends nothing, not even the status byte; values beyond the
// second are ignored.
void send_pair(t_midiformat *x, int which, long ac, t_atom *av) {
  if (ac < 2) return;
  outlet_int(x->out, x->status[which]);
  outlet_int(x->out, atom_value(av[0]));
  outlet_int(x->out, atom_value(av[1]));
}

void midiformat_note(t_midiformat *x, t_symbol *, long ac, t_atom *av) { send_pair(x, ST_NOTE, ac, av); }
void midiformat_poly(t_midiformat *x, t_symbol *, long ac, t_atom *av) { send_pair(x, ST_POLY, ac, av); }
void midiformat_control(t_midiformat *x, t_symbol *, long ac, t_atom *av) { send_pair(x, ST_CONTROL, ac, av); }

// Program change and aftertouch carry a single data byte, so two ints leave instead of three.
void midiformat_program(t_midiformat *x, long v) {
  outlet_int(x->out, x->status[ST_PROGRAM]);
  outlet_int(x->out, v);
}
void midiformat_touch(t_midiformat *x, long v) {
  outlet_int(x->out, x->status[ST_TOUCH]);
  outlet_int(x->out, v);
}
void midiformat_bend(t_midiformat *x, long v) {
  outlet_int(x->out, x->status[ST_BEND]);
  // MIDI sends the low bend byte first, and it is derived from the one value given: 100 gives 72
  // then 100, 127 gives 126 then 127, and the centre 64 gives 0 then 64.
  outlet_int(x->out, v > 65 ? 2 * v - 128 : 0);
  outlet_int(x->out, v);
}

void set_channel(t_midiformat *x, long n) {
  // Replaces the low four bits and keeps the message type, so it can be repeated freely. Channels
  // wrap by 16: 1 stores 0, 16 stores 15, 17 stores 0 again, and 0 stores 15.
  for (int i = 0; i < ST_COUNT; i++) x->status[i] = (x->status[i] & 0xF0) | (int32_t)((n - 1) & 15);
}
void midiformat_channel(t_midiformat *x, long n) { set_channel(x, n); }

void midiformat_inletinfo(t_midiformat *, void *, long index, char *cold) {
  // Only the channel inlet is cold, since it changes state without output.
  if (cold) *cold = index == 6 ? 1 : 0;
}

void midiformat_assist(t_midiformat *, void *, long kind, long index, char *text) {
  static const char *const kIn[7] = {" Note-on or Note-off (list: Pitch, Velocity)",
                                     " Poly Key Pressure (list: Key, Value)",
                                     " Control Change (list: Controller Number, Value)",
                                     " Program Change",
                                     " After Touch",
                                     " Pitch Bend",
                                     " Set MIDI Channel"};
  if (kind == builtins::ASSIST_OUTLET) builtins::assist_write(text, " MIDI Message Output");
  else if (index >= 0 && index < 7) builtins::assist_write(text, "%s", kIn[index]);
}

void midiformat_define(void *) {
  c_new(gensym("midiformat"), nullptr, (short)sizeof(t_midiformat), 0, 1);
  // These selectors must match the names given to inlet4 in midiformat_new, which is how an inlet
  // finds its method.
  addmess((method)midiformat_note, "in1", ATOM_VARIABLE, 0);
  addmess((method)midiformat_poly, "in2", ATOM_VARIABLE, 0);
  addmess((method)midiformat_control, "in3", ATOM_VARIABLE, 0);
  addmess((method)midiformat_program, "in4", ATOM_LONG, 0);
  addmess((method)midiformat_touch, "in5", ATOM_LONG, 0);
  addmess((method)midiformat_bend, "in6", ATOM_LONG, 0);
  addmess((method)midiformat_channel, "in7", ATOM_LONG, 0);
  addmess((method)midiformat_inletinfo, "inletinfo", ATOM_UNTYPED, 0);
  addmess((method)midiformat_assist, "assist", ATOM_UNTYPED, 0);
}

}  // namespace

extern "C" void *midiformat_new(long channel) {
  t_midiformat *x = (t_midiformat *)box_obj_new(&s_midiformat_class, midiformat_define);
  if (!x) return nullptr;
  for (int i = 0; i < ST_COUNT; i++) x->status[i] = kStatus[i];
  // A missing or zero argument means channel 1, whereas a 0 sent later to "in7" selects channel
  // 16. 17 wraps to 1.
  set_channel(x, channel == 0 ? 1 : ((channel - 1) & 15) + 1);
  static const char *const kNames[7] = {"in1", "in2", "in3", "in4", "in5", "in6", "in7"};
  // Inlets are made from right to left, so counting down puts "in1" leftmost. The first three take
  // lists because their messages need two values.
  for (int i = 6; i >= 0; i--) inlet4(x, x, i < 3 ? "list" : "int", kNames[i]);
  x->out = intout(x);
  return x;
}
