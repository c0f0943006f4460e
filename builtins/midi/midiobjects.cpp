/* What every MIDI box shares: the box-argument parser, the plug-in
   interface look-up and the walk that tells the MIDI objects about a
   port that went away. */
#include "builtins/midi/midiobjects.h"

namespace {
// Head of a doubly linked list whose nodes sit inside the output boxes. Nothing is allocated here,
// so a box has to untrack its node before its memory goes.
t_midioutnode *g_outputs;

bool is_pounddigit(const t_atom &a) {
  return a.a_type == ATOM_SYMBOL && a.a_w.w_sym && a.a_w.w_sym->s_name[0] == '#' &&
         a.a_w.w_sym->s_name[1] >= '0' && a.a_w.w_sym->s_name[1] <= '9';
}
}  // namespace

const MidiSyms &midisyms() {
  // Filled by position, so this order has to match the fields of MidiSyms; "#P" lands in patcher.
  static const MidiSyms s = {gensym("input1"),     gensym("input2"),
                             gensym("midiinport"), gensym("midioutport"),
                             gensym("##pluginterface##"), gensym("#P")};
  return s;
}

t_object *midi_pluginterface(t_object *x) {
  t_object *patcher = nullptr, *iface = nullptr;
  if (object_obex_lookup(x, midisyms().patcher, &patcher) != 0 || !patcher) return nullptr;
  if (object_obex_lookup(patcher, midisyms().pluginterface, &iface) != 0) return nullptr;
  return iface;
}

t_midiportinfo *midi_namedport(t_symbol *s, short isinput, long *abbrev) {
  long found;
  long id = sysmidi_parseport(s, isinput, abbrev, &found);
  return found ? sysmidi_idtoport(id, isinput) : nullptr;
}

t_midiportinfo *midi_replacement(long abbrev, short isinput) {
  t_midiportinfo *r = abbrev ? sysmidi_abbrevtoport(abbrev, isinput) : nullptr;
  return r ? r : sysmidi_indextoport(0, isinput);
}

void midiout_track(t_midioutnode *n) {
  n->prev = nullptr;
  n->next = g_outputs;
  if (g_outputs) g_outputs->prev = n;
  g_outputs = n;
}

void midiout_untrack(t_midioutnode *n) {
  // A node without prev is the head only if g_outputs points at it; a node with null links that
  // was never tracked leaves the list unchanged.
  if (n->prev) n->prev->next = n->next;
  else if (g_outputs == n) g_outputs = n->next;
  if (n->next) n->next->prev = n->prev;
  n->prev = n->next = nullptr;
}

void midiobjects_portdeleted(t_midiportinfo *port, short isinput) {
  if (isinput) {
    stdin_portdeleted_all(port);
    midiin_portdeleted_all(port);
    return;
  }
  for (t_midioutnode *n = g_outputs; n;) {
    // Read before the callback, so the walk survives one that untracks n and clears its links.
    t_midioutnode *next = n->next;
    n->portdeleted(n->owner, port);
    n = next;
  }
}

extern "C" void *getmidiargs(t_midiconstructor fn, short isinput, t_symbol *classname, short argc,
                             t_atom *argv) {
  if (!fn) return nullptr;
  if (argc <= 0 || !argv) return fn(0, 0, 0, 0, 0, 0);
  long portid = 0, abbrev = 0, found = 0;
  short i = 0;
  if (argv[0].a_type == ATOM_SYMBOL) {
    // With "#1 #2 #3" the first stands for port 1 and the numbers become 1 and 1; with "#1 #2" i
    // stays 0 and both are read as numbers, again 1 and 1.
    if (is_pounddigit(argv[0])) {
      /* an unreplaced abstraction argument: a port when more follows */
      if (argc > 2) {
        portid = 1;
        i = 1;
      }
    } else {
      portid = sysmidi_parseport(argv[0].a_w.w_sym, isinput, &abbrev, &found);
      i = 1;
    }
  }
  // Counts what follows the port, so a constructor can tell a missing number from a given 0: "a 7"
  // gives left 1 and n = {7, 0}.
  long left = argc - i;
  long n[2] = {0, 0};
  for (int k = 0; k < 2 && i < argc; k++, i++) {
    if (argv[i].a_type == ATOM_LONG) n[k] = argv[i].a_w.w_long;
    else if (is_pounddigit(argv[i])) n[k] = 1;
    else {
      // A float ends up here too; fn is then not called and no box is made.
      error("%s: bad argument", classname ? classname->s_name : "midi");
      return nullptr;
    }
  }
  return fn(portid, n[0], n[1], left, abbrev, found);
}
