/* Private: what the MIDI object cores share: the argument parser's
   constructor type, the chains, the list of output objects (so a deleted
   output port reaches them) and the assist helper. */
#ifndef ZEK_BUILTINS_MIDI_MIDIOBJECTS_H
#define ZEK_BUILTINS_MIDI_MIDIOBJECTS_H

#include "builtins/builtins.h"
#include "builtins/midi/sysmidi_internal.h"

/* Output objects keep a node here from creation to freeing; main thread. */
struct t_midioutnode {
  t_midioutnode *prev, *next;
  t_object *owner;
  void (*portdeleted)(t_object *owner, t_midiportinfo *port);
};
void midiout_track(t_midioutnode *n);
void midiout_untrack(t_midioutnode *n);
/* The deleted-port message of every channel and raw input object. */
void stdin_portdeleted_all(t_midiportinfo *port);
void midiin_portdeleted_all(t_midiportinfo *port);

/* The port a "port" message names (found by name or letter), or null;
   its abbreviation in *abbrev. */
t_midiportinfo *midi_namedport(t_symbol *s, short isinput, long *abbrev);
/* What replaces a deleted port: the one with the object's letter, else
   the first of the list. */
t_midiportinfo *midi_replacement(long abbrev, short isinput);

/* Symbols the cores look methods up by. */
struct MidiSyms {
  t_symbol *input1, *input2, *midiinport, *midioutport, *pluginterface, *patcher;
};
const MidiSyms &midisyms();

#endif
