/* Channel-message outputs (noteout, ctlout, polyout, pgmout, touchout,
   bendout) and the raw output midiout.  Values are clamped to 0..127 and
   sent through the port's driver on the sending thread; a port that is
   not named follows the channel's block of 16. */
#include "builtins/midi/midiobjects.h"

using builtins::assist_write;

namespace {

// One layout serves six classes: nibble, count, order, minusone and texts are copied from the
// Kind, so sending needs no test for the class.
struct t_stdout {
  t_object ob;
  // The full status byte, ready to send: nibble plus a channel of 0..15, kept current by
  // stdout_chan.
  int16_t status;
  // The data byte that waits for a value, 0..127. In bendout it stays 0 and serves as the low byte
  // of the bend.
  int16_t stored;
  t_midiportinfo *port;
  // 1 when the port was named or picked in the dialog; channel changes then leave the port alone.
  int16_t fixed;
  // Counted from 1 across the output ports, so it can exceed 16.
  int16_t channel;
  uint8_t enabled;
  uint8_t nibble;
  uint8_t count;
  uint8_t order;
  uint8_t abbrev;
  t_object *iface;
  t_midioutnode node;
  uint8_t minusone; /* pgmout: programs 1..128 */
  const char *const *texts;
};

// Rounds down to the first channel of the block, counted from 0: channel 16 gives offset 0, 17 and
// 32 give 16.
t_midiportinfo *port_for_channel(long n) { return sysmidi_offsettoport((n - 1) & ~15L, 0); }

// With enough output channels, 18 on a noteout gives status 0x91 and, unless the port is fixed or
// hosted, the port at offset 16. On a fixed port only the place within the block counts, so 18
// goes out as that port's channel 2.
void stdout_chan(t_stdout *x, long n) {
  long chans = sysmidi_outchans();
  // A missing channel argument arrives as 0 and becomes channel 1.
  if (n < 2) n = 1;
  /* no output ports yet: keep a channel, nothing can be sent anyway */
  if (chans >= 1 && n >= chans) n = chans;
  x->channel = (int16_t)n;
  x->status = (int16_t)(x->nibble + ((n - 1) & 15));
  if (!x->fixed && !x->iface) x->port = port_for_channel(n);
}

// Only stores the byte; the message goes out when stdout_int gets a value.
void stdout_data(t_stdout *x, long n) { x->stored = (int16_t)(n < 0 ? 0 : n > 127 ? 127 : n); }

void stdout_send(t_stdout *x, long value) {
  if (!x->enabled) return;
  // stdout_make leaves a hosted box without a port, so the first send asks the interface; so does
  // the first send after that port is deleted.
  if (x->iface && !x->port)
    x->port = (t_midiportinfo *)object_method(x->iface, midisyms().midioutport);
  if (value < 0) value = 0;
  if (value > 127) value = 127;
  if (!x->port) {
    if (x->iface) return;
    // A port may have appeared since the channel was set, so the look-up is tried again; if there
    // is still none, the value is dropped.
    x->port = port_for_channel(x->channel);
    if (!x->port) return;
  }
  // A noteout holding velocity 100 sends 60, 100 for the value 60; a ctlout holding controller 7
  // sends 7, 64 for the value 64. A bendout sends 0, 64 for 64, which is the centre.
  long first = x->order ? x->stored : value;
  long second = x->order ? value : x->stored;
  sysmidi_sendbytes(x->port, x->count, x->status, first, second);
}

// Programs 1 and 128 become 0 and 127; 0 becomes -1 and is clamped to 0. INT32_MIN skips the
// subtraction, which would overflow a 32-bit long, and is clamped to 0 as well.
void stdout_int(t_stdout *x, long value) {
  /* pgmout takes programs 1..128; the clamp comes after */
  if (x->minusone) value = value == INT32_MIN ? value : value - 1;
  stdout_send(x, value);
}
void stdout_float(t_stdout *x, double f) { stdout_int(x, builtins::trunc_long(f)); }
void stdout_enable(t_stdout *x, long n) { x->enabled = n ? 1 : 0; }

void stdout_port(t_stdout *x, t_symbol *s) {
  if (x->iface) return;
  long abbrev;
  if (t_midiportinfo *p = midi_namedport(s, 0, &abbrev)) {
    x->port = p;
    x->abbrev = (uint8_t)abbrev;
    x->fixed = 1;
  }
}
void stdout_anything(t_stdout *x, t_symbol *s, long, t_atom *) { stdout_port(x, s); }

void stdout_dblclick(t_stdout *x) {
  if (x->iface) return;
  t_midiportinfo *p = x->port;
  if (!sysmidi_outputdialog(object_classname(x), 0, &p)) return;
  x->port = p;
  /* "All Devices by Channel": the port follows the channel again */
  x->fixed = p ? 1 : 0;
  // fixed is already 0 here, so stdout_chan looks the port up again from the channel the box kept.
  if (!p) stdout_chan(x, x->channel);
}

void stdout_outportdeleted(t_stdout *x, t_midiportinfo *p) {
  if (!p || p != x->port) return;
  x->port = nullptr;
  // fixed is not touched: a box with a chosen port keeps the replacement, while one that follows
  // its channel returns to the channel's port at the next channel change.
  if (!x->iface) x->port = midi_replacement(x->abbrev, 0);
}
void stdout_deleted_cb(t_object *o, t_midiportinfo *p) { stdout_outportdeleted((t_stdout *)o, p); }

void stdout_free(t_stdout *x) { midiout_untrack(&x->node); }

void stdout_assist(t_stdout *x, void *, long kind, long index, char *text) {
  if (kind != builtins::ASSIST_INLET) return;
  long n = inlet_count(&x->ob);
  assist_write(text, "%s", index >= 0 && index < n && index < 3 ? x->texts[index] : "");
}

// With a stored byte, in1 is that byte and in2 the channel; without one, the channel moves to in1.
// The inlets made in stdout_make have to agree with this.
void stdout_addmess(bool two) {
  if (two) {
    addmess((method)stdout_chan, "in2", ATOM_LONG, 0);
    addmess((method)stdout_data, "in1", ATOM_LONG, 0);
  } else {
    addmess((method)stdout_chan, "in1", ATOM_LONG, 0);
  }
  addint((method)stdout_int);
  addfloat((method)stdout_float);
  addmess((method)stdout_enable, "enable", ATOM_LONG, 0);
  addmess((method)stdout_port, "port", ATOM_SYMBOL, 0);
  addmess((method)stdout_dblclick, "dblclick", 0);
  addanything((method)stdout_anything);
  addmess((method)stdout_outportdeleted, "outportdeleted", ATOM_UNTYPED, 0);
  addmess((method)stdinletinfo, "inletinfo", ATOM_UNTYPED, 0);
  addmess((method)stdout_assist, "assist", ATOM_UNTYPED, 0);
}

struct Kind {
  const char *name;
  uint8_t nibble, order, count;
  bool two;       /* a stored byte and its inlet */
  bool numbered;  /* the first number is the stored byte */
  long stored;    /* the stored byte when no number is given */
  uint8_t minusone;
  const char *texts[3];
  t_messlist *cls;
};
// The position counts, since stdout_make<0> to stdout_make<5> pick rows by number. ctlout and
// polyout have order 1 because the controller or key number precedes the value; bendout has it so
// that its constant 0 goes out first.
Kind kKinds[] = {
    {"noteout", 0x90, 0, 3, true, false, 0, 0, {" Pitch", " Velocity (0 for Note-off)", " MIDI Channel"}, nullptr},
    {"ctlout", 0xB0, 1, 3, true, true, 1, 0, {" Controller Value", " Controller Number", " MIDI Channel"}, nullptr},
    {"polyout", 0xA0, 1, 3, true, true, 0, 0, {" Key Pressure", " Key Number", " MIDI Channel"}, nullptr},
    {"pgmout", 0xC0, 0, 2, false, false, 0, 1, {" Program Change", " MIDI Channel", ""}, nullptr},
    {"touchout", 0xD0, 0, 2, false, false, 0, 0, {" After Touch", " MIDI Channel", ""}, nullptr},
    {"bendout", 0xE0, 1, 3, false, false, 0, 0, {" Pitch Bend Amount", " MIDI Channel", ""}, nullptr},
};
Kind *g_making;

void stdout_define(void *) {
  c_new(gensym(g_making->name), (method)stdout_free, (short)sizeof(t_stdout), 0, 0);
  stdout_addmess(g_making->two);
}

template <int K>
void *stdout_make(long portid, long n1, long n2, long left, long abbrev, long found) {
  Kind *k = &kKinds[K];
  g_making = k;
  t_stdout *x = (t_stdout *)box_obj_new(&k->cls, stdout_define);
  if (!x) return nullptr;
  // ctlout and polyout take their number first and the channel second: "ctlout 7 2" stores 7 and,
  // with that channel available, sends status 0xB1. The others take the channel first.
  long channel = k->numbered ? n2 : n1;
  sysmidi_openports();
  x->iface = midi_pluginterface(&x->ob);
  if (!x->iface) {
    x->fixed = found ? 1 : 0;
    x->port = found ? sysmidi_idtoport(portid, 0) : nullptr;
  }
  x->enabled = 1;
  x->nibble = k->nibble;
  x->count = k->count;
  x->order = k->order;
  x->minusone = k->minusone;
  x->texts = k->texts;
  // left tells a given 0 from no number: "ctlout 0" stores 0, a plain ctlout stores 1.
  stdout_data(x, k->numbered && left >= 1 ? n1 : k->stored);
  if (k->two) intin(x, 2);
  intin(x, 1);
  // Reads nibble, fixed and iface, so it has to come after them; for a box without a named port or
  // an interface it also picks the port.
  stdout_chan(x, channel);
  x->abbrev = (uint8_t)abbrev;
  x->node.owner = &x->ob;
  x->node.portdeleted = stdout_deleted_cb;
  // Comes after owner and portdeleted are filled in, because midiobjects_portdeleted calls through
  // each node in the list without a null test.
  midiout_track(&x->node);
  return x;
}

/* ---- midiout: raw bytes ---------------------------------------------- */

struct t_rawout {
  t_object ob;
  t_midiportinfo *port;
  int16_t enabled;
  int16_t abbrev;
  t_object *iface;
  t_midioutnode node;
};
t_messlist *s_midiout_class;

// Unlike stdout_send, this looks up no port by channel: a box with neither port nor interface
// stays silent until a port message or the dialog gives it one.
bool rawout_ready(t_rawout *x) {
  if (!x->enabled) return false;
  if (x->iface && !x->port)
    x->port = (t_midiportinfo *)object_method(x->iface, midisyms().midioutport);
  return x->port != nullptr;
}
// n is passed on without the clamp to 0..127, since status bytes have to get through.
void rawout_int(t_rawout *x, long n) {
  if (rawout_ready(x)) sysmidi_sendbytes(x->port, 1, n, 0, 0);
}
void rawout_float(t_rawout *x, double f) { rawout_int(x, builtins::trunc_long(f)); }
void rawout_list(t_rawout *x, t_symbol *, long ac, t_atom *av) {
  if (!rawout_ready(x)) return;
  // Atoms that are not integers are skipped, not converted: 144 60.5 100 sends 144 and 100.
  for (long i = 0; i < ac; i++)
    if (av[i].a_type == ATOM_LONG) sysmidi_sendbytes(x->port, 1, av[i].a_w.w_long, 0, 0);
}
void rawout_info(t_rawout *) {
  if (sysmidi_usingdriver()) sysmidi_listinfo();
}
void rawout_enable(t_rawout *x, long n) { x->enabled = n ? 1 : 0; }
void rawout_port(t_rawout *x, t_symbol *s) {
  if (x->iface) return;
  long abbrev;
  if (t_midiportinfo *p = midi_namedport(s, 0, &abbrev)) {
    x->port = p;
    x->abbrev = (int16_t)abbrev;
  }
}
void rawout_anything(t_rawout *x, t_symbol *s, long, t_atom *) { rawout_port(x, s); }
void rawout_dblclick(t_rawout *x) {
  if (x->iface) return;
  t_midiportinfo *p = x->port;
  if (sysmidi_outputdialog(gensym("midiout"), 1, &p)) x->port = p;
}
void rawout_outportdeleted(t_rawout *x, t_midiportinfo *p) {
  if (!p || p != x->port) return;
  x->port = nullptr;
  // The letter kept from the port argument or message decides the replacement; a hosted box stays
  // at null until rawout_ready asks the interface.
  if (!x->iface) x->port = midi_replacement(x->abbrev, 0);
}
void rawout_deleted_cb(t_object *o, t_midiportinfo *p) { rawout_outportdeleted((t_rawout *)o, p); }
void rawout_free(t_rawout *x) { midiout_untrack(&x->node); }
void rawout_assist(t_rawout *, void *, long kind, long, char *text) {
  if (kind == builtins::ASSIST_INLET) assist_write(text, " Raw MIDI Messages");
}

void rawout_define(void *) {
  c_new(gensym("midiout"), (method)rawout_free, (short)sizeof(t_rawout), 0, 0);
  addint((method)rawout_int);
  addfloat((method)rawout_float);
  addmess((method)rawout_list, "list", ATOM_VARIABLE, 0);
  addmess((method)rawout_info, "info", 0);
  addmess((method)rawout_enable, "enable", ATOM_LONG, 0);
  addmess((method)rawout_port, "port", ATOM_SYMBOL, 0);
  addmess((method)rawout_dblclick, "dblclick", 0);
  addanything((method)rawout_anything);
  addmess((method)rawout_outportdeleted, "outportdeleted", ATOM_UNTYPED, 0);
  addmess((method)rawout_assist, "assist", ATOM_UNTYPED, 0);
}

void *rawout_make(long portid, long, long, long, long abbrev, long) {
  t_rawout *x = (t_rawout *)box_obj_new(&s_midiout_class, rawout_define);
  if (!x) return nullptr;
  sysmidi_openports();
  x->iface = midi_pluginterface(&x->ob);
  // Goes by portid, not by found: 0, as when no argument is given, takes the port at offset 0.
  // Number arguments are parsed but have no effect here.
  if (!x->iface) x->port = portid ? sysmidi_idtoport(portid, 0) : sysmidi_offsettoport(0, 0);
  x->enabled = 1;
  x->abbrev = (int16_t)abbrev;
  x->node.owner = &x->ob;
  x->node.portdeleted = rawout_deleted_cb;
  midiout_track(&x->node);
  return x;
}

void *parse(t_midiconstructor fn, const char *name, long ac, t_atom *av) {
  return getmidiargs(fn, 0, gensym(name), (short)ac, av);
}

}  // namespace

extern "C" void *noteout_new(t_symbol *, long ac, t_atom *av) { return parse(stdout_make<0>, "noteout", ac, av); }
extern "C" void *ctlout_new(t_symbol *, long ac, t_atom *av) { return parse(stdout_make<1>, "ctlout", ac, av); }
extern "C" void *polyout_new(t_symbol *, long ac, t_atom *av) { return parse(stdout_make<2>, "polyout", ac, av); }
extern "C" void *pgmout_new(t_symbol *, long ac, t_atom *av) { return parse(stdout_make<3>, "pgmout", ac, av); }
extern "C" void *touchout_new(t_symbol *, long ac, t_atom *av) { return parse(stdout_make<4>, "touchout", ac, av); }
extern "C" void *bendout_new(t_symbol *, long ac, t_atom *av) { return parse(stdout_make<5>, "bendout", ac, av); }
extern "C" void *midiout_new(t_symbol *, long ac, t_atom *av) { return parse(rawout_make, "midiout", ac, av); }
