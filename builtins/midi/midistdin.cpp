/* Channel-message inputs (notein, ctlin, polyin, pgmin, touchin, bendin):
   the dispatch hands each chain the decoded message; an object filters by
   port, channel and match number and sends right to left: channel, middle
   value, value.  Chains are linked and unlinked inside the timer region
   and walked by the scheduler's thread without a lock. */
#include "builtins/midi/midiobjects.h"

using builtins::assist_write;

extern "C" {
t_object *g_midi_notein, *g_midi_ctlin, *g_midi_polyin, *g_midi_pgmin, *g_midi_touchin,
    *g_midi_bendin;
}

namespace {

struct t_stdin {
  t_object ob;
  t_midiportinfo *port;   /* null: every port, channels counted across ports */
  int32_t channel;        /* 0 for all */
  t_outlet *value, *middle, *chan;
  t_stdin *next;
  uint8_t enabled;
  uint8_t abbrev;
  uint8_t swap;
  int32_t match;          /* -1 none */
  t_object *iface;
  t_object **head;
  uint8_t plusone;        /* pgmin: programs 1..128 */
  const char *const *texts;
};

void stdin_free(t_stdin *x) {
  critical_enter(nullptr);
  for (t_stdin **pp = (t_stdin **)x->head; pp && *pp; pp = &(*pp)->next) {
    if (*pp == x) {
      *pp = x->next;
      break;
    }
  }
  critical_exit(nullptr);
}

/* True when the message passes the port and channel tests; c comes back
   within the port when the object has one. */
bool stdin_pass(t_stdin *x, t_midiportinfo *p, long &c) {
  if (!x->enabled) return false;
  if (x->iface && !x->port)
    x->port = (t_midiportinfo *)object_method(x->iface, midisyms().midiinport);
  if (x->port) {
    if (p != x->port) return false;
    c -= x->port->p_offset;
  }
  if (x->chan) return true;
  return x->port ? c == ((x->channel - 1) & 15) + 1 : c == x->channel;
}

void stdin_input2(t_stdin *x, t_midiportinfo *p, long d1, long d2, long c) {
  if (x->match >= 0 && d1 != x->match) return;
  if (!stdin_pass(x, p, c)) return;
  if (x->chan) outlet_int(x->chan, c);
  if (x->match >= 0) {
    outlet_int(x->value, d2);
    return;
  }
  /* a ctlin made with a number has no middle outlet: "set -1" drops the number */
  if (x->middle) outlet_int(x->middle, x->swap ? d1 : d2);
  outlet_int(x->value, x->swap ? d2 : d1);
}

void stdin_input1(t_stdin *x, t_midiportinfo *p, long d1, long c) {
  if (!stdin_pass(x, p, c)) return;
  if (x->chan) outlet_int(x->chan, c);
  outlet_int(x->value, d1 + x->plusone);
}

void stdin_enable(t_stdin *x, long n) { x->enabled = n ? 1 : 0; }

void stdin_port(t_stdin *x, t_symbol *s) {
  if (x->iface) return;
  long abbrev;
  if (t_midiportinfo *p = midi_namedport(s, 1, &abbrev)) {
    x->port = p;
    x->abbrev = (uint8_t)abbrev;
  }
}
void stdin_anything(t_stdin *x, t_symbol *s, long, t_atom *) { stdin_port(x, s); }

void stdin_dblclick(t_stdin *x) {
  if (x->iface) return;
  t_midiportinfo *p = x->port;
  if (sysmidi_inputdialog(object_classname(x), 0, &p)) x->port = p;
}

void stdin_inportdeleted(t_stdin *x, t_midiportinfo *p) {
  if (!p || p != x->port) return;
  x->port = nullptr;
  if (!x->iface) x->port = midi_replacement(x->abbrev, 1);
}

void stdin_setmatch(t_stdin *x, long n) {
  x->match = n >= 0 && n <= 127 ? (int32_t)n : n == 128 ? 0 : -1;
}

void stdin_assist(t_stdin *x, void *, long kind, long index, char *text) {
  if (kind == builtins::ASSIST_INLET) {
    assist_write(text, " port Message Sets MIDI Input Port/Device");
    return;
  }
  const char *t = "";
  if (index == 0) t = x->texts[0];
  else if (index == 1) t = x->middle ? x->texts[1] : x->texts[2];
  else if (index == 2 && x->middle && x->chan) t = x->texts[2];
  assist_write(text, "%s", t);
}

void stdin_addmess(bool two) {
  addmess((method)stdin_enable, "enable", ATOM_LONG, 0);
  addmess((method)stdin_port, "port", ATOM_SYMBOL, 0);
  addmess((method)stdin_dblclick, "dblclick", 0);
  addanything((method)stdin_anything);
  addmess((method)stdin_input1, "input1", ATOM_UNTYPED, 0);
  if (two) addmess((method)stdin_input2, "input2", ATOM_UNTYPED, 0);
  addmess((method)stdin_inportdeleted, "inportdeleted", ATOM_UNTYPED, 0);
  addmess((method)stdinletinfo, "inletinfo", ATOM_UNTYPED, 0);
  addmess((method)stdin_assist, "assist", ATOM_UNTYPED, 0);
}

struct Kind {
  const char *name;
  t_object **head;
  bool two;      /* two data bytes: input2 */
  bool numbered; /* first number is a controller or key */
  bool swap;
  uint8_t plusone;
  const char *texts[3];
  t_messlist *cls;
};

Kind kKinds[] = {
    {"notein", &g_midi_notein, true, false, false, 0, {" Pitch", " Velocity", " MIDI Channel"}, nullptr},
    {"ctlin", &g_midi_ctlin, true, true, true, 0,
     {" Controller Value", " Controller Number", " MIDI Channel"}, nullptr},
    {"polyin", &g_midi_polyin, true, true, true, 0, {" Key Pressure", " Key Number", " MIDI Channel"}, nullptr},
    {"pgmin", &g_midi_pgmin, false, false, false, 1, {" Program Change", "", " MIDI Channel"}, nullptr},
    {"touchin", &g_midi_touchin, false, false, false, 0, {" After Touch", "", " MIDI Channel"}, nullptr},
    {"bendin", &g_midi_bendin, false, false, false, 0, {" Pitch Bend Amount", "", " MIDI Channel"}, nullptr},
};
enum { K_NOTE, K_CTL, K_POLY, K_PGM, K_TOUCH, K_BEND };

Kind *g_making;

void stdin_define(void *) {
  Kind *k = g_making;
  c_new(gensym(k->name), (method)stdin_free, (short)sizeof(t_stdin), 0, 0);
  stdin_addmess(k->two);
  if (k == &kKinds[K_CTL]) addmess((method)stdin_setmatch, "set", ATOM_LONG, 0);
}

/* The common constructor: port and channel from the arguments, outlets
   made right to left, linked at the head of the class's chain. */
void *stdin_make(Kind *k, long portid, long b, long abbrev, long found, bool twovalues, long match) {
  g_making = k;
  t_stdin *x = (t_stdin *)box_obj_new(&k->cls, stdin_define);
  if (!x) return nullptr;
  sysmidi_openports();
  critical_enter(nullptr);
  x->iface = midi_pluginterface(&x->ob);
  long chans = sysmidi_inchans();
  if (!x->iface) {
    if (found) {
      x->port = sysmidi_idtoport(portid, 1);
      if (b >= 1 && b <= chans) b = ((b - 1) & 15) + (x->port ? x->port->p_offset : 0) + 1;
      else b = 0;
    }
  }
  x->enabled = 1;
  x->channel = (int32_t)b;
  x->match = (int32_t)match;
  if (b == 0 || b > chans) x->chan = intout(x);
  if (twovalues) x->middle = intout(x);
  x->value = intout(x);
  x->swap = k->swap ? 1 : 0;
  x->abbrev = (uint8_t)abbrev;
  x->plusone = k->plusone;
  x->texts = k->texts;
  x->head = k->head;
  x->next = (t_stdin *)*k->head;
  *k->head = &x->ob;
  critical_exit(nullptr);
  return x;
}

/* First number of ctlin and polyin: 0..127 selects it, 128 selects 0,
   anything else (or none) selects all. */
long match_of(long n, long given) {
  if (!given) return -1;
  return n >= 0 && n <= 127 ? n : n == 128 ? 0 : -1;
}

template <int K>
void *make_onechannel(long portid, long n1, long, long, long abbrev, long found) {
  Kind *k = &kKinds[K];
  return stdin_make(k, portid, n1, abbrev, found, k->two, -1);
}

template <int K>
void *make_numbered(long portid, long n1, long n2, long left, long abbrev, long found) {
  long match = match_of(n1, left >= 1);
  return stdin_make(&kKinds[K], portid, n2, abbrev, found, match < 0, match);
}

void *parse(t_midiconstructor fn, int k, long ac, t_atom *av) {
  return getmidiargs(fn, 1, gensym(kKinds[k].name), (short)ac, av);
}

template <class F>
void walk(t_object *head, t_symbol *sel, F call) {
  if (!head) return;
  method m = zgetfn(head, sel);
  if (!m) return;
  /* a box may free itself from its outlet: its link is read first */
  for (t_stdin *x = (t_stdin *)head, *next; x; x = next) {
    next = x->next;
    call(m, x);
  }
}

}  // namespace

extern "C" void stdin_iterate2(t_object *head, t_midiportinfo *port, long d1, long d2, long channel) {
  walk(head, midisyms().input2, [&](method m, t_stdin *x) {
    ((void (*)(t_stdin *, t_midiportinfo *, long, long, long))m)(x, port, d1, d2, channel);
  });
}

extern "C" void stdin_iterate1(t_object *head, t_midiportinfo *port, long d1, long channel) {
  walk(head, midisyms().input1, [&](method m, t_stdin *x) {
    ((void (*)(t_stdin *, t_midiportinfo *, long, long))m)(x, port, d1, channel);
  });
}

void stdin_portdeleted_all(t_midiportinfo *port) {
  for (Kind &k : kKinds)
    for (t_stdin *x = (t_stdin *)*k.head; x; x = x->next) stdin_inportdeleted(x, port);
}

extern "C" void *notein_new(t_symbol *, long ac, t_atom *av) {
  return parse(make_onechannel<K_NOTE>, K_NOTE, ac, av);
}
extern "C" void *ctlin_new(t_symbol *, long ac, t_atom *av) {
  return parse(make_numbered<K_CTL>, K_CTL, ac, av);
}
extern "C" void *polyin_new(t_symbol *, long ac, t_atom *av) {
  return parse(make_numbered<K_POLY>, K_POLY, ac, av);
}
extern "C" void *pgmin_new(t_symbol *, long ac, t_atom *av) {
  return parse(make_onechannel<K_PGM>, K_PGM, ac, av);
}
extern "C" void *touchin_new(t_symbol *, long ac, t_atom *av) {
  return parse(make_onechannel<K_TOUCH>, K_TOUCH, ac, av);
}
extern "C" void *bendin_new(t_symbol *, long ac, t_atom *av) {
  return parse(make_onechannel<K_BEND>, K_BEND, ac, av);
}
