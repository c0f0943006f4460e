/* midiparse: MIDI bytes in, typed values out.  The status stays after a
   message, so running status works; a status byte (system and real-time
   ones too) replaces it and leaves the pending data byte alone. */
#include "builtins/builtins.h"
#include "zek/zek_midiseq.h"

namespace {

// Outlets from left to right. kOut is indexed in the same order and midiparse_new fills out[] by
// these names, so a new entry has to go into all three places.
enum { OUT_NOTE, OUT_POLY, OUT_CONTROL, OUT_PROGRAM, OUT_TOUCH, OUT_BEND, OUT_CHANNEL, OUT_COUNT };

struct t_midiparse {
  t_object ob;
  t_outlet *out[OUT_COUNT];
  int32_t status;  /* -1: none */
  int32_t pending; /* first data byte, -1: none */
};

t_messlist *s_midiparse_class;

// The channel goes out first, so it is already known downstream when the list leaves an outlet
// further left.
void pair_out(t_midiparse *x, int which, long a, long b, long channel) {
  outlet_int(x->out[OUT_CHANNEL], channel);
  t_atom av[2];
  atom_setlong(&av[0], a);
  atom_setlong(&av[1], b);
  outlet_list(x->out[which], ps_list, 2, av);
}

// Values above 127 only set the status; output comes from data bytes. 0x90, 60, 100 sends channel
// 1, then the list 60 100; a following 62, 0 needs no new status and sends 62 0.
void midiparse_int(t_midiparse *x, long n) {
  if (n > 127) {
    // Only the low eight bits stay, so 400 acts as 144 (0x90).
    x->status = (int32_t)(n & 0xFF);
    return;
  }
  long byte = n & 0x7F;
  if (x->status < 0) return;
  long channel = (x->status & 0x0F) + 1;
  switch (x->status & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0: {
      if (x->pending < 0) {
        x->pending = (int32_t)byte;
        return;
      }
      int hi = x->status & 0xF0;
      int which = hi == 0xA0 ? OUT_POLY : hi == 0xB0 ? OUT_CONTROL : OUT_NOTE;
      long first = x->pending;
      // Cleared before an outlet fires, so bytes that come back in through a patch loop start a
      // new pair.
      x->pending = -1;
      // A note-off goes out as velocity 0 whatever its release velocity: 0x80, 60, 64 gives 60 0.
      pair_out(x, which, first, hi == 0x80 ? 0 : byte, channel);
      return;
    }
    case 0xC0:
      outlet_int(x->out[OUT_CHANNEL], channel);
      outlet_int(x->out[OUT_PROGRAM], byte);
      return;
    case 0xD0:
      outlet_int(x->out[OUT_CHANNEL], channel);
      outlet_int(x->out[OUT_TOUCH], byte);
      return;
    case 0xE0:
      // Here pending only marks that the first byte was seen: 0xE0, 5, 64 drops the 5 and sends
      // 64.
      if (x->pending < 0) {
        x->pending = 0; /* only the most significant byte is kept */
        return;
      }
      x->pending = -1;
      outlet_int(x->out[OUT_CHANNEL], channel);
      outlet_int(x->out[OUT_BEND], byte);
      return;
    // Statuses from 0xF0 up land here: data bytes are dropped until a channel status comes.
    default:
      return;
  }
}

void midiparse_float(t_midiparse *x, double f) { midiparse_int(x, builtins::trunc_long(f)); }

// Returns to the state of a new box: data bytes are ignored until the next status byte.
void midiparse_bang(t_midiparse *x) {
  x->status = -1;
  x->pending = -1;
}

void midiparse_assist(t_midiparse *, void *, long kind, long index, char *text) {
  static const char *const kOut[OUT_COUNT] = {"Note-on and Note-off (list: Pitch, Velocity)",
                                              "Poly Key Pressure (list: Key, Value)",
                                              "Control Change (list: Controller Number, Value)",
                                              "Program Change",
                                              "Aftertouch",
                                              "Pitch Bend",
                                              "MIDI Channel"};
  if (kind == builtins::ASSIST_INLET) builtins::assist_write(text, " MIDI Message Input");
  else if (index >= 0 && index < OUT_COUNT) builtins::assist_write(text, "%s", kOut[index]);
}

void midiparse_define(void *) {
  c_new(gensym("midiparse"), nullptr, (short)sizeof(t_midiparse), 0, 0);
  addint((method)midiparse_int);
  addfloat((method)midiparse_float);
  addbang((method)midiparse_bang);
  addmess((method)midiparse_assist, "assist", ATOM_UNTYPED, 0);
}

}  // namespace

extern "C" void *midiparse_new(void) {
  t_midiparse *x = (t_midiparse *)box_obj_new(&s_midiparse_class, midiparse_define);
  if (!x) return nullptr;
  // Outlets are made from right to left, so the channel, made first, is the rightmost.
  x->out[OUT_CHANNEL] = intout(x);
  x->out[OUT_BEND] = intout(x);
  x->out[OUT_TOUCH] = intout(x);
  x->out[OUT_PROGRAM] = intout(x);
  x->out[OUT_CONTROL] = outlet_new(x, nullptr);
  x->out[OUT_POLY] = outlet_new(x, nullptr);
  x->out[OUT_NOTE] = outlet_new(x, nullptr);
  x->status = -1;
  x->pending = -1;
  return x;
}
