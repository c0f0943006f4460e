/* The preset box's slots outside memory: the saved form (box ids in
   place of objects) in the patcher and in JSON preset files, and the
   slots of legacy text patchers, which arrive before their box through a
   collector bound to "#X".  Main thread. */
#include <cstring>
#include <vector>

#include "params/preset/jpreset_private.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_path.h"

namespace {

// Moves slots between memory, patcher dictionaries, JSON files and legacy text. Loading goes
// through apply_atoms and apply_saved, which fill slots and leave the checking of box ids for
// later, and saving goes through fill_saved for both patchers and files. Legacy slots gather in a
// vpreset, are handed to the next box by jpreset_takelegacy and are rewritten by convert_legacy.
// Two pending flags on the box record this unfinished work, and jpreset_finish_pending must settle
// it before entries are replayed or saved.
t_class *s_vpreset_class;

t_symbol *S(const char *s) { return gensym(s); }

const t_fourcc TYPE_JSON = ZEK_FOURCC('J', 'S', 'O', 'N');

// False for an empty slot as well as a failed read. On success av points into the slot's own
// storage, so writing through it changes the slot, and it must not be used after the array is
// changed.
bool slot_atoms(t_preobj *s, long *ac, t_atom **av) {
  *ac = 0;
  *av = nullptr;
  return s && s->data && !atomarray_getatoms(s->data, ac, av) && *ac > 0 && *av;
}

/* Ids that no box of the patcher has any more become "<invalid>". */
void reformat(t_jpreset *x) {
  x->reformatpending = 0;
  for (long n = 1; x->slots && n <= linklist_getsize(x->slots); n++) {
    t_preobj *s = jpreset_slot(x, n);
    long ac;
    t_atom *av;
    if (!jpreset_slot_stored(s) || !slot_atoms(s, &ac, &av)) continue;
    for (long i = 0; i < ac;) {
      t_atom_long len = atom_gettype(av + i) == ATOM_LONG ? atom_getlong(av + i) : 0;
      // A bad length ends the work on this slot without a message, since the next entry can't be
      // found.
      if (len <= 0 || len > ac - i) break;
      if (len >= 2 && atom_gettype(av + i + 1) == ATOM_SYMBOL && !jpreset_resolve(x, atom_getsym(av + i + 1)))
        atom_setsym(av + i + 1, S("<invalid>"));
      i += (long)len;
    }
  }
}

/* The legacy entry "index a b c selector args... ;" becomes
   "length id class selector args...". */
void convert_legacy(t_jpreset *x) {
  x->convertpending = 0;
  std::vector<t_object *> boxes;
  if (t_object *p = jbox_get_patcher((t_object *)x))
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) boxes.push_back(b);
  for (long n = 1; x->slots && n <= linklist_getsize(x->slots); n++) {
    t_preobj *s = jpreset_slot(x, n);
    long ac;
    t_atom *av;
    if (!jpreset_slot_stored(s) || !slot_atoms(s, &ac, &av)) continue;
    std::vector<t_atom> out;
    bool complained = false;
    for (long i = 0; i < ac;) {
      // An entry runs to the ";" symbol or, for the last one, to the end of the data.
      long end = i + 1;
      while (end < ac && !(atom_gettype(av + end) == ATOM_SYMBOL && atom_getsym(av + end) == S(";"))) end++;
      long e = end - i - 1; /* atoms between the index and the ";" */
      if (atom_gettype(av + i) != ATOM_LONG || e < PRESET_ENTRYHEAD) {
        if (!complained) object_error((t_object *)x, "preset: slot %ld: skipping a short legacy entry", n);
        complained = true;
      } else {
        t_atom_long index = atom_getlong(av + i);
        t_object *box = index >= 0 && index < (t_atom_long)boxes.size() ? boxes[(size_t)index] : nullptr;
        t_atom a[3];
        // The index and the ";" are not counted, and the new length word takes a place of its own,
        // so e fits as it is. "3 a b c int 5 ;" has e = 5 and becomes "5 id class int 5", five
        // atoms with the length included.
        atom_setlong(a, e);
        // An index without a box still gives an entry, marked "<invalid>", which a recall passes
        // over.
        atom_setsym(a + 1, box ? jbox_get_id(box) : S("<invalid>"));
        t_object *o = box ? jbox_get_object(box) : nullptr;
        atom_setsym(a + 2, o ? object_classname(o) : S("<invalid>"));
        out.insert(out.end(), a, a + 3);
        // Skips the index and the three atoms after it, then copies the selector and its arguments
        // without the ";".
        out.insert(out.end(), av + i + 4, av + end);
      }
      i = end + 1;
    }
    // The result is built in a separate vector and set only now, because av points into the array
    // being replaced.
    atomarray_setatoms(s->data, (long)out.size(), out.data());
  }
}

t_dictionary *dict_of(const t_atom *a) {
  return atomisdictionary(a) ? (t_dictionary *)atom_getobj(a) : nullptr;
}

/* One saved slot; false when it names no slot or holds nothing. */
bool apply_saved(t_jpreset *x, t_dictionary *d) {
  t_atom_long number = 0;
  long ac = 0;
  t_atom *av = nullptr;
  // Slot numbers start at 1, and a dictionary without a number is ignored without an error.
  if (!d || dictionary_getlong(d, S("number"), &number) || number < 1) return false;
  if (number > PRESET_MAXSLOT) {
    object_error((t_object *)x, "preset: slot %ld is above %d", (long)number, PRESET_MAXSLOT);
    return false;
  }
  if (dictionary_getatoms(d, S("data"), &ac, &av) || ac < 1 || !av) return false;
  t_preobj *s = jpreset_growto(x, (long)number);
  if (!s) return false;
  if (!s->data) s->data = atomarray_new(0, nullptr);
  // The saved data replaces the whole slot. Slots that the saved form doesn't mention keep what
  // they have.
  atomarray_setatoms(s->data, ac, av);
  s->stored = 1;
  // The attribute can be set from jpreset_new while other boxes are still to come, so checking ids
  // now would mark good ones as invalid.
  x->reformatpending = 1;
  return true;
}

/* Each atom a saved-slot dictionary, or one atom array of them. */
long apply_atoms(t_jpreset *x, long ac, t_atom *av) {
  // A lone atom array is unwrapped and its atoms are handled by a second call. The result is the
  // number of slots filled, which tells callers whether to redraw.
  if (ac == 1 && av && atom_gettype(av) == ATOM_OBJECT && atom_getobj(av) &&
      object_classname((t_object *)atom_getobj(av)) == S("atomarray")) {
    long n = 0;
    t_atom *inner = nullptr;
    atomarray_getatoms((t_atomarray *)atom_getobj(av), &n, &inner);
    std::vector<t_atom> copy(inner, inner + n);
    return apply_atoms(x, (long)copy.size(), copy.data());
  }
  long applied = 0;
  for (long i = 0; i < ac && av; i++) applied += apply_saved(x, dict_of(av + i)) ? 1 : 0;
  return applied;
}

/* The saved form of one slot's entries; an entry's length word is never
   trusted past the end of the data. */
std::vector<t_atom> saved_atoms(t_jpreset *x, long n, long ac, t_atom *av) {
  std::vector<t_atom> out(av, av + ac);
  for (long i = 0; i < ac;) {
    t_atom_long len = atom_gettype(av + i) == ATOM_LONG ? atom_getlong(av + i) : 0;
    // A single atom left at the end can't be an entry with a box id, so it is cut off. An array of
    // one atom is left to the next test.
    if (i == ac - 1 && ac > 1) {
      cpost("overwrite detected\n");
      out.resize((size_t)i);
      break;
    }
    if (len <= 0 || len > ac - i) {
      // The lone 0 of an unused slot is no error and simply gives an empty result. Otherwise the
      // entries before the bad one are kept and the rest is dropped.
      if (!(ac == 1 && len == 0)) object_error((t_object *)x, "preset: slot %ld: bad entry", n);
      out.resize((size_t)i);
      break;
    }
    if (len >= 2) {
      t_symbol *id = atom_gettype(av + i + 1) == ATOM_SYMBOL ? atom_getsym(av + i + 1) : nullptr;
      // Only the copy is changed, so the slot in memory keeps an id even when its box is missing
      // at the time of saving.
      atom_setsym(&out[(size_t)i + 1], id && jpreset_resolve(x, id) ? id : S("<invalid>"));
    }
    i += (long)len;
  }
  return out;
}

// Pending work is settled first so that legacy entries are never written as they are. A linked box
// saves only the name of its statevault, and with no stored slots "preset_data" is left out.
void fill_saved(t_jpreset *x, t_dictionary *d) {
  jpreset_finish_pending(x);
  if (x->linked) {
    dictionary_appendsym(d, S("statevault"), x->linkname);
    return;
  }
  t_atomarray *list = nullptr;
  for (long n = 1; x->slots && n <= linklist_getsize(x->slots); n++) {
    // A filter of 0 lets every slot through.
    if (x->writefilter && n != x->writefilter) continue;
    t_preobj *s = jpreset_slot(x, n);
    long ac;
    t_atom *av;
    if (!jpreset_slot_stored(s) || !slot_atoms(s, &ac, &av)) continue;
    std::vector<t_atom> atoms = saved_atoms(x, n, ac, av);
    t_dictionary *sd = dictionary_new();
    dictionary_appendlong(sd, S("number"), n);
    dictionary_appendatoms(sd, S("data"), (long)atoms.size(), atoms.data());
    if (!list) {
      list = atomarray_new(0, nullptr);
      atomarray_flags(list, 1); /* it owns the slot dictionaries */
    }
    t_atom a;
    atom_setobj(&a, sd);
    atomarray_appendatom(list, &a);
  }
  if (list) dictionary_appendatomarray(d, S("preset_data"), (t_object *)list);
}

/* "read [int] [name]" and "write [slot] [name]" */
t_symbol *name_arg(long ac, t_atom *av, t_atom_long *number) {
  if (number) *number = 0;
  if (ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL) return atom_getsym(av);
  if (ac > 0 && av && atom_gettype(av) == ATOM_LONG) {
    if (number) *number = atom_getlong(av);
    if (ac > 1 && atom_gettype(av + 1) == ATOM_SYMBOL) return atom_getsym(av + 1);
  }
  return nullptr;
}

void doread(t_jpreset *x, t_symbol *, short ac, t_atom *av) {
  t_symbol *file = name_arg(ac, av, nullptr);
  t_fourcc types[16];
  short ntypes = 0;
  if (x->readtype && x->readtype != S("")) {
    // At most four characters of the type name are used, and a shorter one is filled up with
    // zeros.
    char code[4] = {0, 0, 0, 0};
    strncpy(code, x->readtype->s_name, 4);
    types[0] = ZEK_FOURCC(code[0], code[1], code[2], code[3]);
    ntypes = 1;
  } else {
    typelist_make(types, 1, &ntypes);
  }
  char name[ZEK_PATH_CHARS];
  short path = 0;
  t_fourcc type = 0;
  if (!file) {
    name[0] = 0;
    // A nonzero result means no file was chosen, and nothing is changed.
    if (open_dialog(name, &path, &type, types, ntypes)) return;
  } else {
    strncpy_zero(name, file->s_name, ZEK_PATH_CHARS);
    if (locatefile_extended(name, &path, &type, types, ntypes)) {
      object_error((t_object *)x, "preset: file %s not found", file->s_name);
      return;
    }
  }
  if (type != TYPE_JSON) {
    object_error((t_object *)x, "importing old preset files not implemented");
    return;
  }
  t_dictionary *d = nullptr;
  if (dictionary_read(name, path, &d) || !d) return;
  long dac = 0;
  t_atom *dav = nullptr;
  if (!dictionary_getatoms(d, S("preset_data"), &dac, &dav) && dac > 0) {
    std::vector<t_atom> copy(dav, dav + dac);
    if (apply_atoms(x, (long)copy.size(), copy.data())) jbox_redraw(&x->box);
    // Ids are checked at once here, as opposed to slots set through the attribute, which wait for
    // a later step.
    reformat(x);
  }
  object_free(d);
}

void dowrite(t_jpreset *x, t_symbol *, short ac, t_atom *av) {
  t_atom_long slot = 0;
  t_symbol *file = name_arg(ac, av, &slot);
  char name[ZEK_PATH_CHARS];
  short path = 0;
  if (!file) {
    strncpy_zero(name, "untitled.zekpresets", ZEK_PATH_CHARS);
    t_fourcc type = TYPE_JSON, types[1] = {TYPE_JSON};
    if (saveasdialog_extended(name, &path, &type, types, 1)) return;
  } else {
    strncpy_zero(name, file->s_name, ZEK_PATH_CHARS);
  }
  t_dictionary *d = dictionary_new();
  // A slot number outside the range counts as no filter, so the file then gets all stored slots.
  x->writefilter = slot > 0 && slot <= PRESET_MAXSLOT ? (int32_t)slot : 0;
  fill_saved(x, d);
  // Reset right after use, because saving the patcher goes through fill_saved too and would
  // otherwise write only that one slot.
  x->writefilter = 0;
  if (dictionary_write(d, name, path)) object_error((t_object *)x, "preset: could not write %s", name);
  object_free(d);
}

// The arguments are a slot number, the value for the legacy field and then the entry atoms. A slot
// can be spread over several "append" messages.
void vpreset_append(t_vpreset *c, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || !av || !c->slots) return;
  t_atom_long n = atom_getlong(av);
  if (n < 1 || n > PRESET_MAXSLOT) {
    object_error(nullptr, "preset: slot %ld is above %d", (long)n, PRESET_MAXSLOT);
    return;
  }
  while (linklist_getsize(c->slots) < n) {
    t_preobj *s = jpreset_newslot();
    if (!s) return;
    linklist_append(c->slots, s);
  }
  auto *s = (t_preobj *)linklist_getindex(c->slots, (long)n - 1);
  if (!s) return;
  s->legacy = (char)atom_getlong(av + 1);
  if (!s->data) s->data = atomarray_new(0, nullptr);
  // The first message replaces the placeholder 0 of a new slot, which convert_legacy would
  // otherwise take for a box index. Later ones add to the end.
  if (!s->stored) atomarray_setatoms(s->data, ac - 2, av + 2);
  else atomarray_appendatoms(s->data, ac - 2, av + 2);
  s->stored = 1;
}

void vpreset_free(t_vpreset *c) {
  // The binding is removed only if it is still this collector, so a newer one bound in its place
  // is left alone.
  if (gensym("#X")->s_thing == (t_object *)c) gensym("#X")->s_thing = nullptr;
  if (c->slots) object_free(c->slots);
  c->slots = nullptr;
}

}  // namespace

void vpreset_initclass() {
  s_vpreset_class = class_new("vpreset", nullptr, (method)vpreset_free, (long)sizeof(t_vpreset), nullptr, 0);
  class_addmethod(s_vpreset_class, (method)vpreset_append, "append", ATOM_VARIABLE, 0);
}

extern "C" void *vpreset_new(long) {
  // A legacy patcher can ask for a collector before any preset box was made, so the classes are
  // made here if needed.
  jpreset_initclass();
  auto *c = (t_vpreset *)object_alloc(s_vpreset_class);
  if (!c) return nullptr;
  c->slots = linklist_new();
  // Following "append" messages sent to "#X" now reach this collector, until a preset box takes
  // its slots.
  gensym("#X")->s_thing = (t_object *)c;
  return c;
}

void jpreset_takelegacy(t_jpreset *x) {
  t_object *c = gensym("#X")->s_thing;
  // "#X" may be bound to something else, so both validity and class are checked before the cast.
  if (!c || !object_valid(c) || object_classname(c) != S("vpreset")) return;
  auto *v = (t_vpreset *)c;
  x->slots = v->slots;
  // The list now belongs to the box. Without this, freeing the collector would free the slots just
  // handed over.
  v->slots = nullptr;
  gensym("#X")->s_thing = nullptr;
  object_free(v);
  // Conversion has to wait, since the boxes that the indexes refer to may not all exist yet.
  x->convertpending = 1;
}

void jpreset_finish_pending(t_jpreset *x) {
  // Conversion comes first because reformat reads the first atom of an entry as its length, which
  // in a legacy entry is a box index.
  if (x->convertpending) convert_legacy(x);
  if (x->reformatpending) reformat(x);
}

void jpreset_jsave(t_jpreset *x, void *a, void *b) {
  /* called as (box, dictionary) by the box, or with the dictionary alone */
  t_dictionary *d = nullptr;
  for (void *p : {a, b})
    if (p && object_valid(p) && object_classname((t_object *)p) == S("dictionary")) d = (t_dictionary *)p;
  if (d) fill_saved(x, d);
}

t_zek_err jpreset_attr_setpresetdata(t_jpreset *x, void *, long ac, t_atom *av) {
  if (ac > 0 && av && apply_atoms(x, ac, av)) jbox_redraw(&x->box);
  return 0;
}

// By the time of the loadbang the patcher's boxes are all there, so indexes and ids can be
// resolved.
void jpreset_loadbang(t_jpreset *x) {
  if (x->convertpending) convert_legacy(x);
  else if (x->reformatpending) reformat(x);
}

void jpreset_read(t_jpreset *x, t_symbol *s, long ac, t_atom *av) {
  // Deferred, so that the dialogs and file access in doread run on the main thread.
  defer(x, (method)doread, s, (short)ac, av);
}

void jpreset_write(t_jpreset *x, t_symbol *s, long ac, t_atom *av) {
  defer(x, (method)dowrite, s, (short)ac, av);
}

// The symbol is the file type that later reads look for, not a name for the box. Without a symbol,
// doread goes back to its default list of types.
void jpreset_name(t_jpreset *x, t_symbol *, long ac, t_atom *av) {
  x->readtype = ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : S("");
}
