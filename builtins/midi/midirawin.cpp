/* Raw inputs (midiin, sysexin, rtin): the dispatch hands each chain whole
   packets; an object on the packet's port sends every byte as an int, in
   order.  "tcin" is a known name whose boxes cannot be made. */
#include "builtins/midi/midiobjects.h"

using builtins::assist_write;

extern "C" {
// Heads of the three chains; each links the boxes of one class through t_midiin::next, newest
// first.
t_object *g_midi_midiin, *g_midi_sysexin, *g_midi_rtin;
}

namespace {

struct t_midiin {
  t_object ob;
  t_outlet *value;
  uint8_t enabled;
  // Null lets no packet through; a hosted box then asks its interface again on the next packet.
  t_midiportinfo *port;
  t_midiin *next;
  int16_t number;
  uint8_t abbrev;
  int16_t bynumber;
  t_object *iface;
  // The chain this box is linked in: midiin_free unlinks through it and midiin_assist recognises
  // the kind by it.
  t_object **head;
};

struct Kind {
  const char *name;
  t_object **head;
  bool iface; /* only midiin may be hosted by a plug-in interface */
  const char *outtext;
  t_messlist *cls;
};
// The order is fixed by the template arguments 0, 1 and 2 in midiin_new, sysexin_new and rtin_new.
Kind kKinds[] = {
    {"midiin", &g_midi_midiin, true, " Raw MIDI Messages", nullptr},
    {"sysexin", &g_midi_sysexin, false, " System-Exclusive Messages", nullptr},
    {"rtin", &g_midi_rtin, false, " Incoming MIDI Clock Messages", nullptr},
};
// Tells midiin_define which class to set up, since its own argument is unused; it has to be set
// before box_obj_new is called.
Kind *g_making;

// Walks the links rather than the boxes, so the head and a middle link are cut in the same way. It
// takes the same critical region as midiin_make, so two changes to a chain cannot interleave.
void midiin_free(t_midiin *x) {
  critical_enter(nullptr);
  for (t_midiin **pp = (t_midiin **)x->head; pp && *pp; pp = &(*pp)->next) {
    if (*pp == x) {
      *pp = x->next;
      break;
    }
  }
  critical_exit(nullptr);
}

void midiin_input1(t_midiin *x, t_midiportinfo *p, unsigned char *bytes, short len) {
  if (!x->enabled) return;
  if (x->iface && !x->port)
    x->port = (t_midiportinfo *)object_method(x->iface, midisyms().midiinport);
  if (!x->port || p != x->port) return;
  for (short i = 0; i < len; i++) outlet_int(x->value, bytes[i]);
}

void midiin_enable(t_midiin *x, long n) { x->enabled = n ? 1 : 0; }

void midiin_port(t_midiin *x, t_symbol *s) {
  if (x->iface) return;
  long abbrev;
  // A name that finds no port leaves the old port and letter in place.
  if (t_midiportinfo *p = midi_namedport(s, 1, &abbrev)) {
    x->port = p;
    x->abbrev = (uint8_t)abbrev;
    x->bynumber = 0;
  }
}
// A bare word works as a port name: "a" does the same as "port a".
void midiin_anything(t_midiin *x, t_symbol *s, long, t_atom *) { midiin_port(x, s); }

void midiin_dblclick(t_midiin *x) {
  if (x->iface) return;
  t_midiportinfo *p = x->port;
  if (sysmidi_inputdialog(object_classname(x), 1, &p)) x->port = p;
}

void midiin_inportdeleted(t_midiin *x, t_midiportinfo *p) {
  // Without the null test, a null p would match a box that has no port.
  if (!p || p != x->port) return;
  x->port = nullptr;
  // A hosted box stays at null and gets its port from the interface with the next packet.
  if (!x->iface) x->port = midi_replacement(x->abbrev, 1);
}

void midiin_assist(t_midiin *x, void *, long kind, long, char *text) {
  if (kind == builtins::ASSIST_INLET) {
    assist_write(text, " port Message Sets MIDI Input Port/Device");
    return;
  }
  const char *t = "";
  for (const Kind &k : kKinds)
    if (k.head == x->head) t = k.outtext;
  assist_write(text, "%s", t);
}

void midiin_define(void *) {
  c_new(gensym(g_making->name), (method)midiin_free, (short)sizeof(t_midiin), 0, 0);
  addmess((method)midiin_enable, "enable", ATOM_LONG, 0);
  addmess((method)midiin_port, "port", ATOM_SYMBOL, 0);
  addmess((method)midiin_dblclick, "dblclick", 0);
  addanything((method)midiin_anything);
  addmess((method)midiin_inportdeleted, "inportdeleted", ATOM_UNTYPED, 0);
  addmess((method)midiin_input1, "input1", ATOM_UNTYPED, 0);
  addmess((method)midiin_assist, "assist", ATOM_UNTYPED, 0);
}

template <int K>
void *midiin_make(long portid, long n, long, long, long abbrev, long found) {
  Kind *k = &kKinds[K];
  g_making = k;
  t_midiin *x = (t_midiin *)box_obj_new(&k->cls, midiin_define);
  if (!x) return nullptr;
  sysmidi_openports();
  critical_enter(nullptr);
  if (k->iface) x->iface = midi_pluginterface(&x->ob);
  if (x->iface) {
    x->port = (t_midiportinfo *)object_method(x->iface, midisyms().midiinport);
  } else if (found) {
    x->port = sysmidi_idtoport(portid, 1);
  } else {
    // Without a port found by name, the number picks one by channel offset in blocks of 16: no
    // number or 0 gives offset 0, 2 gives 32.
    x->port = sysmidi_offsettoport(16 * n, 1);
    x->bynumber = 1;
  }
  x->enabled = 1;
  x->number = (int16_t)n;
  x->value = intout(x);
  x->abbrev = (uint8_t)abbrev;
  x->head = k->head;
  // Linked only after the fields above are set, because midiin_input1 can be called for this box
  // once the head points to it.
  x->next = (t_midiin *)*k->head;
  *k->head = &x->ob;
  critical_exit(nullptr);
  return x;
}

}  // namespace

extern "C" void midiin_iterate(t_object *head, t_midiportinfo *port, unsigned char *bytes, short len) {
  if (!head) return;
  // One look-up serves the whole chain, as its boxes share one class; without an input1 method
  // nothing is delivered.
  method m = zgetfn(head, midisyms().input1);
  if (!m) return;
  for (t_midiin *x = (t_midiin *)head, *next; x; x = next) {
    // Taken before the call, since what the outlet sets off may unlink x.
    next = x->next;
    ((void (*)(t_midiin *, t_midiportinfo *, unsigned char *, short))m)(x, port, bytes, len);
  }
}

void midiin_portdeleted_all(t_midiportinfo *port) {
  for (Kind &k : kKinds)
    for (t_midiin *x = (t_midiin *)*k.head; x; x = x->next) midiin_inportdeleted(x, port);
}

extern "C" void *midiin_new(t_symbol *, long ac, t_atom *av) {
  return getmidiargs(midiin_make<0>, 1, gensym("midiin"), (short)ac, av);
}
extern "C" void *sysexin_new(t_symbol *, long ac, t_atom *av) {
  return getmidiargs(midiin_make<1>, 1, gensym("sysexin"), (short)ac, av);
}
extern "C" void *rtin_new(t_symbol *, long ac, t_atom *av) {
  return getmidiargs(midiin_make<2>, 1, gensym("rtin"), (short)ac, av);
}
extern "C" void *tcin_new(t_symbol *, long, t_atom *) { return nullptr; }
