/* The MIDI input boxes' side of the poll: decoded channel, real-time,
   raw and system-exclusive input goes to the chains of notein, ctlin,
   midiin and the others, on the scheduler's thread.  Registered with the
   scheduler while the host loads. */
#include "builtins/midi/sysmidi_internal.h"
#include "scheduling/sched_internal.h"

namespace {
t_object *chain(t_object **head) { return head ? *head : nullptr; }

void to_objects(int kind, t_midiportinfo *port, long d1, long d2, long channel) {
  switch (kind) {
    case 0:
    case 1:
      if (chain(&g_midi_notein)) stdin_iterate2(g_midi_notein, port, d1, d2, channel);
      break;
    case 2:
      if (chain(&g_midi_polyin)) stdin_iterate2(g_midi_polyin, port, d1, d2, channel);
      break;
    case 3:
      if (chain(&g_midi_ctlin)) stdin_iterate2(g_midi_ctlin, port, d1, d2, channel);
      break;
    case 4:
      if (chain(&g_midi_pgmin)) stdin_iterate1(g_midi_pgmin, port, d1, channel);
      break;
    case 5:
      if (chain(&g_midi_touchin)) stdin_iterate1(g_midi_touchin, port, d1, channel);
      break;
    case 6:
      if (chain(&g_midi_bendin)) stdin_iterate1(g_midi_bendin, port, d1, channel);
      break;
    default:
      break;
  }
}
void realtime_to_objects(t_midiportinfo *port, unsigned char *b) {
  if (chain(&g_midi_rtin)) midiin_iterate(g_midi_rtin, port, b, 1);
}
long has_raw() { return chain(&g_midi_midiin) ? 1 : 0; }
void raw_to_objects(t_midiportinfo *port, unsigned char *d, long len) {
  midiin_iterate(g_midi_midiin, port, d, (short)len);
}
long has_sysex() { return chain(&g_midi_sysexin) ? 1 : 0; }
void sysex_to_objects(t_midiportinfo *port, unsigned char *d, long len) {
  midiin_iterate(g_midi_sysexin, port, d, (short)len);
}

const sched_midiio k_default_io = {nullptr,  nullptr,          to_objects, realtime_to_objects,
                                   has_raw,  raw_to_objects,   has_sysex,  sysex_to_objects};

const bool s_registered = (sched_setmidiio_default(&k_default_io), true);
}  // namespace
