/* preset: numbered slots of the states of the boxes of its patcher, or a
   mirror of a statevault's used slots.  Storing binds a message list to
   "_preset" and asks the boxes for "preset"; recalling replays what they
   appended.  Main thread. */
#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "builtins/newobj_hooks.h"
#include "params/preset/jpreset_private.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_paramcolor.h"

// Keeps numbered slots of messages and replays them to the boxes they came from. jpreset_store
// runs each reply through a Capture and append_buffer, which turn it into length-prefixed entries
// keyed by box id, and jpreset_execute walks those entries and sends them back. With a statevault
// linked, storing, clearing and recalling are sent to it instead, and the local slots only show
// which of its slots are used. The recalling flag blocks a store, a clear or a second recall while
// a replay runs. jpreset_makeclasses has to run before a slot or a box can be made.
t_linklist *g_preset_capture = nullptr;

namespace {

t_class *s_preset_class;
t_class *s_preobj_class;

t_symbol *S(const char *s) { return gensym(s); }

// A new slot holds the single atom 0 and is not stored. jpreset_execute replays only data of more
// than one atom, so this placeholder sends nothing.
void *preobj_new() {
  auto *s = (t_preobj *)object_alloc(s_preobj_class);
  if (!s) return nullptr;
  s->stored = 0;
  s->legacy = 0;
  t_atom zero;
  atom_setlong(&zero, 0);
  s->data = atomarray_new(1, &zero);
  return s;
}

void preobj_free(t_preobj *s) {
  if (s->data) object_free(s->data);
  s->data = nullptr;
}

// The slot object stays in the list, since a slot's number is its position there and removing one
// would renumber those after it.
void slot_empty(t_preobj *s) {
  if (s->data) atomarray_clear(s->data);
  s->stored = 0;
}

t_object *patcher_of(t_jpreset *x) { return jbox_get_patcher((t_object *)x); }

/* Objects of the patcher to the ids of their boxes, for one store. */
struct IdMap {
  std::unordered_map<t_object *, t_symbol *> ids;
  explicit IdMap(t_object *patcher) {
    for (t_object *b = patcher ? jpatcher_get_firstobject(patcher) : nullptr; b; b = jbox_get_nextobject(b)) {
      t_symbol *id = jbox_get_id(b);
      if (!id) continue;
      // The box itself is entered first. The emplace below does not overwrite, so an object that
      // already has an id keeps it.
      ids[b] = id;
      if (t_object *o = jbox_get_object(b)) ids.emplace(o, id);
    }
  }
  t_symbol *of(t_object *o) const {
    auto it = ids.find(o);
    if (it != ids.end()) return it->second;
    t_object *box = nullptr;
    // An object missing from the map is traced to its box through "#B" (the lookup returns 0 when
    // it succeeds). This covers an object that is not the one jbox_get_object gave for its box.
    if (o && object_valid(o) && !object_obex_lookup(o, S("#B"), &box) && box) {
      it = ids.find(box);
      if (it != ids.end()) return it->second;
    }
    // A message from an object without a box here keeps its place under this marker.
    // jpreset_resolve turns the marker down, so the entry is skipped on recall.
    return S("<invalid>");
  }
};

/* Every message of the buffer becomes an entry; the object word becomes
   the id of its box. */
void append_buffer(t_preobj *slot, t_binbuf *b, const IdMap &ids) {
  std::vector<t_atom> msg, out;
  long ti = 0, doff = 0;
  t_atom a;
  auto flush = [&] {
    if (msg.empty()) return;
    t_atom len;
    // The length counts itself: the message "object slider int 64" has four atoms and becomes "5
    // id slider int 64". Readers reach the next entry by adding this length to the current
    // position.
    atom_setlong(&len, (t_atom_long)msg.size() + 1);
    out.push_back(len);
    if (atom_gettype(&msg[0]) == ATOM_OBJECT) atom_setsym(&msg[0], ids.of((t_object *)atom_getobj(&msg[0])));
    else if (atom_gettype(&msg[0]) != ATOM_SYMBOL) atom_setsym(&msg[0], S("<invalid>"));
    out.insert(out.end(), msg.begin(), msg.end());
    msg.clear();
  };
  // ti and doff are the cursor that binbuf_getatom moves along, and a nonzero result ends the
  // buffer.
  while (!binbuf_getatom(b, &ti, &doff, &a)) {
    if (a.a_type == ATOM_SEMICOLON) flush();
    else msg.push_back(a);
  }
  // The last message may lack its semicolon. After a complete one msg is empty and this does
  // nothing.
  flush();
  if (!out.empty()) atomarray_appendatoms(slot->data, (long)out.size(), out.data());
}

/* Binds a fresh message list to "_preset" for its lifetime. */
struct Capture {
  t_binbuf *buf;
  t_object *prev;
  t_linklist *prevcapture;
  explicit Capture(t_jpreset *x) : buf(binbuf_new()), prev(S("_preset")->s_thing), prevcapture(g_preset_capture) {
    S("_preset")->s_thing = (t_object *)buf;
    g_preset_capture = x->slots;
  }
  ~Capture() {
    S("_preset")->s_thing = prev;
    g_preset_capture = prevcapture;
    freeobject((t_object *)buf);
  }
};

bool has_connections(t_outlet *o) { return o && o->o_connections; }

void send_long(t_object *to, const char *sel, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  object_method_typed(to, S(sel), 1, &a, nullptr);
}

/* ---- the statevault link ---- */

void unlink(t_jpreset *x) {
  if (x->linkname && x->linkname != S("")) {
    if (t_object *p = patcher_of(x))
      if (t_object *box = jpatcher_resolvebox(p, x->linkname, nullptr)) object_detach_byptr(x, box);
  }
  x->linkname = S("");
  // This must come before jpreset_clear: with linked still set, the clear would send "delete" to
  // the statevault and wipe its slots instead of the local marks.
  x->linked = nullptr;
  jpreset_clear(x, -1);
}

// Expects no link to be in place, so callers run unlink first. When no box has the name, the link
// stays empty and no error is posted.
void link(t_jpreset *x, t_symbol *name) {
  t_object *p = patcher_of(x);
  t_object *box = p ? jpatcher_resolvebox(p, name, nullptr) : nullptr;
  if (!box) return;
  // Registering for the box's notifications is what brings "slot_modified" and "free" to
  // jpreset_notify.
  object_attach_byptr_register(x, box, S("box"));
  x->linkname = name;
  x->linked = jbox_get_object(box);
  long count = 0;
  t_atom *used = nullptr;
  if (x->linked && zgetfn(x->linked, S("usedslotlist"))) object_method(x->linked, S("usedslotlist"), &count, &used);
  // Only the stored mark is set, as the contents stay in the statevault. A used list of 1 and 4
  // grows the slots to four, with 2 and 3 left empty.
  for (long i = 0; i < count && used; i++) {
    t_atom_long n = atom_getlong(used + i);
    if (n < 1 || n > PRESET_MAXSLOT) continue;
    if (t_preobj *s = jpreset_growto(x, (long)n)) s->stored = 1;
  }
  // The array comes from the statevault, but it is this side that has to free it.
  if (used) sysmem_freeptr(used);
  jbox_redraw(&x->box);
}

// Runs later on the low priority queue. An empty name only unlinks, and a box without a patcher in
// "#P" keeps its present link, because names are looked up in that patcher.
void link_deferred(t_jpreset *x, t_symbol *s, short, t_atom *) {
  if (!s || s == S("")) {
    unlink(x);
    return;
  }
  t_object *inpatcher = nullptr;
  if (object_obex_lookup(x, S("#P"), &inpatcher) || !inpatcher) return;
  unlink(x);
  link(x, s);
}

t_zek_err setlink(t_jpreset *x, void *, long ac, t_atom *av) {
  t_symbol *s = ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : S("");
  // The name may be set while the patcher is still being read, before the statevault's box exists,
  // so the lookup is put off. Anything but a symbol counts as the empty name and ends the link.
  defer_low(x, (method)link_deferred, s, 0, nullptr);
  return 0;
}

t_zek_err getlink(t_jpreset *x, void *, long *ac, t_atom **av) {
  if (!ac || !av) return -1;
  // Storage that the caller passes in is used when it has room for an atom. Otherwise one is
  // allocated here and becomes the caller's to free.
  if (!*av || *ac < 1) {
    *av = (t_atom *)sysmem_newptr(sizeof(t_atom));
    if (!*av) return -1;
  }
  *ac = 1;
  atom_setsym(*av, x->linkname ? x->linkname : S(""));
  return 0;
}

/* ---- messages ---- */

void jpreset_int(t_jpreset *x, t_atom_long n) {
  t_preobj *s = n >= 1 && n <= PRESET_MAXSLOT ? jpreset_slot(x, (long)n) : nullptr;
  // An empty slot is normally ignored. The exception is the clicked slot while storepending is
  // set, which goes through although nothing is in it yet.
  bool pending = x->storepending && x->clicked == n;
  if (!(s && jpreset_slot_stored(s)) && !pending) return;
  // The number leaves the outlet before the replay starts, so objects connected there hear of the
  // recall ahead of the boxes being changed.
  outlet_int(x->recalledout, n);
  jpreset_execute(x, (long)n);
}

void jpreset_float(t_jpreset *x, double f) {
  /* no slot lies outside 1..2048, and a wider number does not fit a long */
  if (f >= 1 && f < PRESET_MAXSLOT + 1) jpreset_int(x, (t_atom_long)f);
}

void jpreset_bang(t_jpreset *x) {
  if (x->active) jpreset_execute(x, x->active);
}

void jpreset_list(t_jpreset *x, t_symbol *, long, t_atom *) { jpreset_bang(x); }

void jpreset_storemsg(t_jpreset *x, t_atom_long n) { jpreset_store(x, n); }
void jpreset_clearmsg(t_jpreset *x, t_atom_long n) { jpreset_clear(x, n); }
void jpreset_clearall(t_jpreset *x) { jpreset_clear(x, -1); }

// x->linked must be set, which both callers check first.
void forward(t_jpreset *x, const char *sel, long ac, t_atom *av) {
  object_method_typed(x->linked, S(sel), ac, av, nullptr);
}

void jpreset_readmsg(t_jpreset *x, t_symbol *s, long ac, t_atom *av) {
  if (x->linked) forward(x, "read", ac, av);
  else jpreset_read(x, s, ac, av);
}

void jpreset_writemsg(t_jpreset *x, t_symbol *s, long ac, t_atom *av) {
  if (x->linked) forward(x, "write", ac, av);
  else jpreset_write(x, s, ac, av);
}

t_zek_err jpreset_notify(t_jpreset *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (sender != (void *)x && x->linked && x->linkname != S("")) {
    t_object *p = patcher_of(x);
    t_object *box = p ? jpatcher_resolvebox(p, x->linkname, nullptr) : nullptr;
    // The notice can come from the statevault object or from the box around it, so both are
    // accepted as the sender.
    bool fromlink = sender == (void *)x->linked || (box && sender == (void *)box);
    if (fromlink && msg == S("slot_modified")) {
      // unlink resets x->linkname, so the name is kept here for linking again. The new link asks
      // for the used slots afresh, which is how a store or delete made in the vault shows up here.
      t_symbol *name = x->linkname;
      unlink(x);
      link(x, name);
      return 0;
    }
    /* the statevault going away takes the link with it */
    if (fromlink && (msg == S("free") || msg == S("willfree"))) {
      // Cleared before jpreset_clear so that no "delete" is sent to an object that is being freed.
      x->linked = nullptr;
      x->linkname = S("");
      jpreset_clear(x, -1);
      return 0;
    }
  }
  return jbox_notify(&x->box, s, msg, sender, data);
}

void jpreset_assist(t_jpreset *, void *, long kind, long index, char *text) {
  if (!text) return;
  const char *outs[] = {"Connect to Objects to Include in a Preset", "Preset Number When Recalled",
                        "Connect to Objects to Exclude From a Preset", "Preset Number When Stored"};
  if (kind == 1) strncpy_zero(text, "Store or Recall Presets", 512);
  else if (kind == 2 && index >= 0 && index < 4) strncpy_zero(text, outs[index], 512);
}

/* "x y width height" */
void jpreset_stdargs(t_dictionary *d, t_symbol *, long ac, t_atom *av) {
  if (!d || ac < 4 || !av) return;
  // The four arguments become the patching rectangle. The sizes set below differ from the class
  // defaults, so boxes made from old-style arguments keep their own layout.
  t_atom r[4];
  for (int i = 0; i < 4; i++) atom_setfloat(r + i, atom_getfloat(av + i));
  dictionary_appendatoms(d, S("patching_rect"), 4, r);
  dictionary_appendlong(d, S("bubblesize"), 8);
  dictionary_appendlong(d, S("margin"), 4);
  dictionary_appendlong(d, S("spacing"), 2);
}

void *jpreset_new(t_symbol *, long ac, t_atom *av) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(ac, av);
  if (!d) return nullptr;
  auto *x = (t_jpreset *)object_alloc(s_preset_class);
  if (!x) return nullptr;
  jbox_new(&x->box,
           JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_DRAWINLAST | JBOX_FLAG3 | JBOX_GROWBOTH | JBOX_DRAWBACKGROUND, ac,
           av);
  x->box.b_firstin = (t_object *)x;
  // Outlets are created from right to left, so this one is the rightmost. Seen from the left the
  // order is include, recalled, exclude, stored, which is the order jpreset_assist counts in.
  x->storedout = intout(x);
  x->excludeout = outlet_new(x, "preset");
  x->recalledout = intout(x);
  x->includeout = outlet_new(x, "preset");
  x->recalling = x->storepending = x->convertpending = x->reformatpending = 0;
  x->active = x->clicked = x->hover = 0;
  x->readtype = S("");
  x->writefilter = 0;
  x->slots = nullptr;
  // Slots from a legacy collector are taken over when one is waiting, and an empty list is made
  // only if there was none. x->slots must be null before this call, since the pointer is
  // overwritten.
  jpreset_takelegacy(x);
  if (!x->slots) x->slots = linklist_new();
  x->linkname = S("");
  x->linked = nullptr;
  // Comes after the slots and the link fields are set up, because the "preset_data" setter grows
  // the slot list straight away.
  attr_dictionary_process(x, d);
  jbox_ready(&x->box);
  return x;
}

void jpreset_free(t_jpreset *x) {
  if (x->linked) {
    if (t_object *p = patcher_of(x))
      if (t_object *box = jpatcher_resolvebox(p, x->linkname, nullptr)) object_detach_byptr(x, box);
    x->linked = nullptr;
  }
  if (x->slots) object_free(x->slots);
  x->slots = nullptr;
  jbox_free(&x->box);
}

void meta(t_class *c, const char *attr, const char *key, const char *type, const char *text) {
  class_attr_addattr_parse(c, attr, key, S(type), 0, text);
}

// The clip has a lower bound only: "bubblesize" set to 1 becomes 2, while large values pass as
// they are.
void longattr(t_class *c, const char *name, long offset, const char *label, const char *def, double min,
              const char *category) {
  t_object *a = attr_offset_new(name, S("long"), 0, nullptr, nullptr, offset);
  attr_addfilterset_clip(a, min, 0, 1, 0);
  class_addattr(c, a);
  meta(c, name, "default", "long", def);
  meta(c, name, "save", "long", "1");
  meta(c, name, "paint", "long", "1");
  meta(c, name, "label", "symbol", label);
  meta(c, name, "category", "symbol", category);
}

void onoff(t_class *c, const char *name, long offset, const char *label, const char *category) {
  class_addattr(c, attr_offset_new(name, S("char"), 0, nullptr, nullptr, offset));
  meta(c, name, "default", "long", "1");
  meta(c, name, "save", "long", "1");
  meta(c, name, "style", "symbol", "onoff");
  meta(c, name, "label", "symbol", label);
  meta(c, name, "category", "symbol", category);
}

// Each colour is four doubles in a row in the box's struct, starting at offset. The role ties the
// default to a colour of the parameter system.
void colour(t_class *c, const char *name, long offset, const char *label, const char *def, const char *role) {
  class_addattr(c, attr_offset_array_new(name, S("float64"), 4, 0, nullptr, (method)jgraphics_attr_setrgba, 0,
                                         offset));
  meta(c, name, "paint", "long", "1");
  meta(c, name, "save", "long", "1");
  meta(c, name, "style", "symbol", "rgba");
  meta(c, name, "label", "symbol", label);
  meta(c, name, "category", "symbol", "Color");
  meta(c, name, "defaultname", "float64", def);
  meta(c, name, "default", "float64", def);
  class_parameter_register_default_color(c, S(name), S(role));
}

}  // namespace

/* ---- shared with the drawing and data files ---- */

t_preobj *jpreset_newslot() { return (t_preobj *)preobj_new(); }

// Slots are numbered from 1 and the list from 0. The result is null for numbers outside the
// present list, so callers must check it.
t_preobj *jpreset_slot(t_jpreset *x, long n) {
  if (!x->slots || n < 1 || n > linklist_getsize(x->slots)) return nullptr;
  return (t_preobj *)linklist_getindex(x->slots, n - 1);
}

// Fills every gap with empty slots to keep number and position in step: asking for 5 with two
// slots present appends three. If a slot can't be made the result is null, and those already
// appended stay.
t_preobj *jpreset_growto(t_jpreset *x, long n) {
  if (n < 1 || n > PRESET_MAXSLOT || !x->slots) return nullptr;
  while (linklist_getsize(x->slots) < n) {
    t_preobj *s = jpreset_newslot();
    if (!s) return nullptr;
    linklist_append(x->slots, s);
  }
  return jpreset_slot(x, n);
}

// The mark alone is not enough, as the data must exist too. It may be empty or still the
// placeholder, which is the case for the slots of a linked statevault.
bool jpreset_slot_stored(t_preobj *s) { return s && s->stored && s->data; }

// Gives the object inside the box, not the box, since that is what receives the replayed messages.
// Null means the id names no box of this patcher now.
t_object *jpreset_resolve(t_jpreset *x, t_symbol *id) {
  if (!id || id == S("<invalid>")) return nullptr;
  t_object *p = patcher_of(x);
  t_object *box = p ? jpatcher_getboxfromid((t_jpatcher *)p, id) : nullptr;
  return box ? jbox_get_object(box) : nullptr;
}

void jpreset_store(t_jpreset *x, t_atom_long n) {
  if (n > PRESET_MAXSLOT || n < 0 || x->recalling) return;
  // Slot 0 stands for the active slot, or slot 1 when none is active. Storing to any other number
  // leaves x->active as it was.
  if (n == 0) {
    if (!x->active) x->active = 1;
    n = x->active;
  }
  t_preobj *slot = jpreset_growto(x, (long)n);
  if (!slot) return;
  // Old contents go first, because append_buffer only adds to the end.
  if (slot->data) atomarray_clear(slot->data);
  else slot->data = atomarray_new(0, nullptr);
  if (x->linked) {
    send_long(x->linked, "store", n);
  } else {
    t_object *p = patcher_of(x);
    // Built once before any box is asked, so each message finds its id without walking the patcher
    // again.
    IdMap ids(p);
    // With something connected to the include outlet, only the objects reached through it are
    // asked, in a single capture. The exclude outlet is not looked at in this case.
    if (has_connections(x->includeout)) {
      Capture cap(x);
      outlet_anything(x->includeout, S("preset"), 0, nullptr);
      append_buffer(slot, cap.buf, ids);
    } else {
      bool excluding = has_connections(x->excludeout);
      for (t_object *b = p ? jpatcher_get_firstobject(p) : nullptr; b; b = jbox_get_nextobject(b)) {
        // "newobj" boxes and subpatchers are passed over here even if they have a "preset" method,
        // so they are stored only through the include outlet.
        if (object_classname(b) == S("newobj")) continue;
        t_object *o = jbox_get_object(b);
        if (!o || object_classname(o) == S("jpatcher")) continue;
        method m = zgetfn(o, S("preset"));
        if (!m) continue;
        if (excluding && outlet_connected(x->excludeout, o)) continue;
        // Each box gets a fresh buffer, so a message it leaves without a semicolon cannot run into
        // the next box's first one.
        Capture cap(x);
        object_method(o, S("preset"));
        append_buffer(slot, cap.buf, ids);
      }
    }
  }
  slot->stored = 1;
  jbox_redraw(&x->box);
}

// n is a slot number, 0 for the active slot (or 1 when none is active), or -1 for all slots.
// Nothing happens during a recall.
void jpreset_clear(t_jpreset *x, t_atom_long n) {
  if (n > PRESET_MAXSLOT || n < -1 || x->recalling) return;
  if (n == 0) {
    if (!x->active) x->active = 1;
    n = x->active;
  }
  if (x->linked) {
    t_atom a;
    atom_setlong(&a, n);
    // -1 sends "delete" without arguments, and a slot number is sent as the one argument. The
    // local marks are not touched here; they follow when the statevault reports "slot_modified".
    object_method_typed(x->linked, S("delete"), n > 0 ? 1 : 0, &a, nullptr);
  } else if (n == -1) {
    for (long i = 1; x->slots && i <= linklist_getsize(x->slots); i++) slot_empty(jpreset_slot(x, i));
  } else if (t_preobj *s = jpreset_slot(x, (long)n)) {
    slot_empty(s);
  }
  if (n == x->active || n == -1) x->active = 0;
  jbox_redraw(&x->box);
}

void jpreset_execute(t_jpreset *x, long n) {
  // Legacy or freshly loaded entries must be in their final form before they are walked, as a
  // legacy entry starts with a box index and not a length.
  jpreset_finish_pending(x);
  if (n < 1 || x->recalling) return;
  t_preobj *slot = jpreset_slot(x, n);
  if (!slot) return;
  if (x->linked) {
    send_long(x->linked, "int", n);
  } else if (slot->data) {
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(slot->data, &ac, &av);
    if (ac > 1 && av) {
      /* a receiver may read into or store this slot while we walk it */
      std::vector<t_atom> atoms(av, av + ac);
      // From here on a receiver that stores, clears or recalls on this box is refused until the
      // walk is over.
      x->recalling = 1;
      long i = 0;
      while (i < ac) {
        t_atom_long len = atom_gettype(&atoms[i]) == ATOM_LONG ? atom_getlong(&atoms[i]) : 0;
        // The length is the only way to the next entry, so a length that is zero, negative or
        // longer than the rest ends the replay. Entries sent before it stay in effect.
        if (len <= 0 || len > ac - i) {
          if (!(len == 0 && i == ac - 1 && ac == 1)) object_error((t_object *)x, "preset: slot %ld: bad entry", n);
          break;
        }
        if (len >= PRESET_ENTRYHEAD && atom_gettype(&atoms[i + 1]) == ATOM_SYMBOL &&
            atom_gettype(&atoms[i + 3]) == ATOM_SYMBOL) {
          t_object *o = jpreset_resolve(x, atom_getsym(&atoms[i + 1]));
          t_symbol *cls = atom_gettype(&atoms[i + 2]) == ATOM_SYMBOL ? atom_getsym(&atoms[i + 2]) : nullptr;
          // The class must still be the one that was stored, so an id now used by another kind of
          // object gets no foreign message. For "5 obj-3 slider int 64" the slider receives "int"
          // with one argument, 64.
          if (o && object_valid(o) && object_classname(o) == cls)
            typedmess(o, atom_getsym(&atoms[i + 3]), (long)len - PRESET_ENTRYHEAD, &atoms[i + PRESET_ENTRYHEAD]);
        }
        i += (long)len;
      }
      x->recalling = 0;
    }
  }
  // Set after the replay, and also for a slot that had nothing to send.
  x->active = (int32_t)n;
  jbox_redraw(&x->box);
}

extern "C" void jpreset_makeclasses(void) {
  // s_preset_class is assigned last and doubles as the mark that the classes are made, so further
  // calls return here.
  if (s_preset_class) return;
  s_preobj_class = class_new("preobj", (method)preobj_new, (method)preobj_free, (long)sizeof(t_preobj), nullptr, 0);
  vpreset_initclass();

  t_class *c = class_new("preset", (method)jpreset_new, (method)jpreset_free, (long)sizeof(t_jpreset), nullptr,
                         ATOM_VARIABLE, 0);
  // Makes the box get its arguments as a dictionary, which jpreset_new needs: without one it
  // returns null.
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, JBOX_FONTATTR);
  class_addmethod(c, (method)jpreset_bang, "bang", 0);
  class_addmethod(c, (method)jpreset_int, "int", ATOM_LONG, 0);
  class_addmethod(c, (method)jpreset_float, "float", ATOM_FLOAT, 0);
  class_addmethod(c, (method)jpreset_list, "list", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jpreset_storemsg, "store", ATOM_LONG, 0);
  class_addmethod(c, (method)jpreset_clearmsg, "clear", ATOM_LONG, 0);
  class_addmethod(c, (method)jpreset_clearall, "clearall", 0);
  class_addmethod(c, (method)jpreset_readmsg, "read", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jpreset_writemsg, "write", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jpreset_name, "name", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jpreset_loadbang, "loadbang", 0);
  class_addmethod(c, (method)jpreset_jsave, "jsave", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpreset_notify, "notify", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpreset_assist, "assist", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpreset_stdargs, "stdargs", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpreset_paint, "paint", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpreset_getdrawparams, "getdrawparams", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpreset_mousedown, "mousedown", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpreset_mouseup, "mouseup", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpreset_mousemove, "mousemove", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpreset_mouseleave, "mouseleave", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpreset_mousedrag, "mousedrag", ATOM_UNTYPED, 0);

  onoff(c, "embed", (long)offsetof(t_jpreset, embed), "Save Preset in Patcher", "Behavior");
  onoff(c, "showtrack", (long)offsetof(t_jpreset, showtrack), "Show Preset Number", "Appearance");
  longattr(c, "bubblesize", (long)offsetof(t_jpreset, bubblesize), "Bubble Size", "9", 2, "Appearance");
  longattr(c, "margin", (long)offsetof(t_jpreset, margin), "Margin", "3", 0, "Appearance");
  longattr(c, "spacing", (long)offsetof(t_jpreset, spacing), "Bubble Spacing", "3", 0, "Appearance");
  class_addattr(c, attribute_new("statevault", S("symbol"), 0, (method)getlink, (method)setlink));
  class_addattr(c, attribute_new("preset_data", S("object"), 0, nullptr, (method)jpreset_attr_setpresetdata));
  meta(c, "preset_data", "invisible", "long", "1");
  // Neither of these two is saved as an attribute, because jpreset_jsave writes the slots or the
  // link name into the patcher itself. Both are still read back as attributes on loading.
  meta(c, "preset_data", "save", "long", "0");
  meta(c, "statevault", "save", "long", "0");

  const struct {
    const char *name;
    long offset;
    const char *label, *def, *role;
  } colours[] = {
      {"bgcolor", (long)offsetof(t_jpreset, bgcolor), "Background Color", ".94 .94 .94 1.", "surface_bg"},
      {"bordercolor", (long)offsetof(t_jpreset, bordercolor), "Border Color", "0.5 0.5 0.5 1.", "control_bg"},
      {"textcolor", (long)offsetof(t_jpreset, textcolor), "Text Color", "0.5 0.5 0.5 1.", "control_text_bg"},
      {"circlecolor", (long)offsetof(t_jpreset, circlecolor), "Circle Color", "0.2 0.2 0.2 0.8", "surface_bg"},
      {"emptycolor", (long)offsetof(t_jpreset, emptycolor), "Empty Preset Location Color", ".83 .83 .83 1.",
       "control_bg"},
      {"stored1", (long)offsetof(t_jpreset, stored1), "Stored Preset Color 1", ".8 .8 .8 1.", "contrast_frame"},
      {"stored2", (long)offsetof(t_jpreset, stored2), "Stored Preset Color 2", ".41 .41 .41 1.", "contrast_frame"},
      {"active1", (long)offsetof(t_jpreset, active1), "Active Preset Color 1", ".79 .83 1. 1.", "control_selection"},
      {"active2", (long)offsetof(t_jpreset, active2), "Active Preset Color 2", ".55 .568 .82 1.",
       "control_selection"},
      {"clicked1", (long)offsetof(t_jpreset, clicked1), "Clicked Preset Color 1", ".68 .937 .658 1.", "value_bar"},
      {"clicked2", (long)offsetof(t_jpreset, clicked2), "Clicked Preset Color 2", ".576 .733 .514 1.", "value_bar"},
  };
  for (const auto &k : colours) colour(c, k.name, k.offset, k.label, k.def, k.role);
  meta(c, "fontname", "default", "symbol", "Arial");
  meta(c, "fontsize", "default", "float64", "11.");
  meta(c, "fontface", "default", "long", "1");
  meta(c, "patching_rect", "default", "float64", "0. 0. 100. 40.");
  class_register(S("box"), c);
  s_preset_class = c;
}

/* once, whether or not the classes are made yet */
extern "C" void jpreset_registerfileformat(void) {
  static bool done = false;
  if (done) return;
  done = true;
  // Hands over the maker of legacy collectors. It can be called before the classes exist, as
  // vpreset_new makes them when needed.
  newobj_setvpreset(vpreset_new);
  if (t_object *zek = S("zek")->s_thing) {
    t_atom av[2];
    atom_setsym(av, S(".zekpresets"));
    atom_setsym(av + 1, S("JSON"));
    object_method_typed(zek, S("fileformat"), 2, av, nullptr);
  }
}

extern "C" void jpreset_initclass(void) {
  // Once the classes exist this returns at once, so code that calls jpreset_makeclasses alone has
  // to call jpreset_registerfileformat as well.
  if (s_preset_class) return;
  jpreset_makeclasses();
  jpreset_registerfileformat();
}
