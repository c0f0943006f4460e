/* Private: what the box sources share, the keys that jbox_new reads from
   a box dictionary before the box has its id and text field. */
#ifndef ZEK_PATCHER_RECORDS_JBOX_PRIVATE_H
#define ZEK_PATCHER_RECORDS_JBOX_PRIVATE_H

#include <vector>

#include "patcher/records/jpatcher_record.h"

namespace zek_patcher {

struct BoxKeys {
  t_symbol *id = nullptr;
  t_object *orderbefore = nullptr;
  t_atom_long orderfront = 0;
  t_atom_long fixwidth = 0;
  t_atom_long linecount = 1;
  t_atom_long presentation_linecount = 1;
  bool linecount_saved = false; /* the dictionary held "linecount" */
};

/* keeps the rectangle's width and sets its height to the lines the text
   needs at that width */
void box_fit_lines(t_jbox *b, t_symbol *rectname);

/* the reading steps up to the id (text, argument replacement, rects and
   box attributes, the keys kept for later steps) */
void box_read_dictionary(t_jbox *b, t_dictionary *d, BoxKeys &keys);
/* the last reading step, once the text field exists */
void box_read_textcolor(t_jbox *b, t_dictionary *d);

/* A loaded document's box dictionary can come without its class
   defaults: the paste keeps them once in a dictionary of their own
   (only keys the box dictionary lacks, in the class's order) and names it
   here for the span of that box's constructor.  Reading a key looks in
   the defaults first, then the box dictionary, which gives what a copy of
   the defaults into the box dictionary would.  The patcher is named here
   too, in place of the "#P" entry.  Main thread. */
/* A box class's size rules: the "min" and "rir" of its "patching_size"
   attribute, read once a paste (see BoxDefaults). */
struct SizeRule {
  t_class *c;
  bool has_min, has_rir;
  double min[2], rir[2];
};
/* Of a dictionary of defaults, the entries that attr_dictionary_process
   would set on a box of a class without attributes of its own: the
   others it would look up only to pass by. */
struct AppliedDefaults {
  t_class *c;
  t_dictionary *defaults;
  t_dictionary *applied; /* owned */
};
/* What a paste has read once for all its boxes. */
struct PasteKept {
  std::vector<SizeRule> size_rules;
  std::vector<AppliedDefaults> applied;
  PasteKept() = default;
  PasteKept(const PasteKept &) = delete;
  PasteKept &operator=(const PasteKept &) = delete;
  ~PasteKept();
};

struct BoxDefaults {
  t_dictionary *box = nullptr;
  t_dictionary *defaults = nullptr;
  t_object *patcher = nullptr;
  /* the keys of defaults, so that asking costs no look-up */
  t_symbol *const *keys = nullptr;
  long nkeys = 0;
  /* what the paste has read so far: a box is checked against its class's
     size rules several times while it is made */
  PasteKept *kept = nullptr;
  /* the keys of box, taken by the paste before the constructor: reading
     the box's keys asks them instead of the dictionary until the box has
     read them (box_read_dictionary adds keys here as it adds them to box;
     jnewobj_new lets go before the object reads box) */
  std::vector<t_symbol *> *own = nullptr;
};
extern BoxDefaults g_box_defaults;
/* A paste of the loader's document makes its cords one after another
   with nothing run between them that could change the named defaults:
   the default cord colour is read for the first and kept for the rest
   of that paste's cords of that patcher.  Main thread. */
struct PasteLineColour {
  t_jpatcher *patcher = nullptr;
  bool known = false;
  t_jrgba colour = {};
};
extern PasteLineColour *g_paste_line_colour;
/* whether d holds key */
inline bool box_dict_holds(t_dictionary *d, t_symbol *key) {
  if (!d || g_box_defaults.box != d || !g_box_defaults.own) return dictionary_hasentry(d, key) != 0;
  for (t_symbol *k : *g_box_defaults.own)
    if (k == key) return true;
  return false;
}
/* whether d is known to lack key (no look-up either way) */
inline bool box_dict_lacks(t_dictionary *d, t_symbol *key) {
  return d && g_box_defaults.box == d && g_box_defaults.own && !box_dict_holds(d, key);
}
/* from here on others may add keys to d */
inline void box_dict_forget(t_dictionary *d) {
  if (d && g_box_defaults.box == d) g_box_defaults.own = nullptr;
}
/* key was just added to d */
inline void box_dict_added(t_dictionary *d, t_symbol *key) {
  if (d && g_box_defaults.box == d && g_box_defaults.own && !box_dict_holds(d, key))
    g_box_defaults.own->push_back(key);
}
/* the defaults d reads through, or null */
inline t_dictionary *box_defaults_of(t_dictionary *d) {
  return d && g_box_defaults.box == d ? g_box_defaults.defaults : nullptr;
}
/* the patcher d would hold under "#P", or null */
inline t_object *box_defaults_patcher(t_dictionary *d) {
  return d && g_box_defaults.box == d ? g_box_defaults.patcher : nullptr;
}
/* the dictionary that answers for key: the defaults when they hold it */
inline t_dictionary *box_key_source(t_dictionary *d, t_symbol *key) {
  if (!d || g_box_defaults.box != d) return d;
  for (long i = 0; i < g_box_defaults.nkeys; i++)
    if (g_box_defaults.keys[i] == key) return g_box_defaults.defaults;
  return d;
}
/* the part of defaults that attr_dictionary_process would set on x
   (defaults itself when that cannot be told) */
t_dictionary *box_defaults_applied(t_object *x, t_dictionary *defaults);
/* copies the defaults into d after all and stops reading through them
   (for the rare steps that hand d on whole) */
void box_defaults_settle(t_dictionary *d);

/* The box's text field when it is this system's own and nobody hears its
   attributes change but itself (it is not registered, so nothing can be
   attached): a box being made may then set its plain fields directly,
   as its offset attributes would.  ready: the field is to become ready,
   when it hears itself (it says nothing for "ready" only while its box
   has a patcher).  Null otherwise. */
t_object *quiet_textfield(t_jbox *b, bool ready);

}  // namespace zek_patcher

extern "C" {
void jbox_getinstanceattributes(t_jbox *b, t_dictionary *d);
void jbox_markfrozenattributes(t_jbox *b, t_dictionary *d);
void jbox_cacheattrattributes(t_jbox *b, t_dictionary *d);
void jbox_process_frozen_pendingattrs(t_jbox *b);
void jbox_getattrattributes(t_jbox *b);
/* attribute setters of the box class */
#define JBOX_SETTERS(M)                                                                               \
  M(patching_rect) M(presentation_rect) M(rect) M(patching_position) M(presentation_position) M(position) \
  M(patching_size) M(presentation_size) M(size) M(varname) M(hidden) M(ignoreclick) M(opaque)          \
  M(useimagebuffer) M(presentation) M(hint) M(annotation) M(fontname) M(fontsize) M(fontface)
#define JBOX_SETTER_DECL(name) t_zek_err jbox_attrset_##name(t_jbox *b, void *attr, long ac, t_atom *av);
JBOX_SETTERS(JBOX_SETTER_DECL)
#undef JBOX_SETTER_DECL
t_zek_err jbox_attrsetcolor(t_jbox *b, void *attr, long ac, t_atom *av);
}

#endif
