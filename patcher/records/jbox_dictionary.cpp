/* The box's side of its dictionary: the keys a box writes (in the order
   they are appended) and how a new box takes them back, with "#"
   argument replacement whose placeholders survive a save.  Main thread. */
#include <cstring>
#include <initializer_list>
#include <vector>

#include "patcher/records/jbox_private.h"
#include "kernel/symbols/literal_symbol.h"

// Takes a string literal only; names known at run time go through S below.
#define SYM(lit) ZEK_LITERAL_SYMBOL(lit)

namespace {

t_symbol *S(const char *s) { return gensym(s); }

/* a value the caller frees, read through an attribute call */
struct Atoms {
  // Both start empty because the attribute getters allocate the atoms themselves when given a zero
  // count and a null pointer.
  long ac = 0;
  t_atom *av = nullptr;
  // Frees on every way out, which the early returns in jbox_isdefaultattribute and append_copy
  // count on. An Atoms must not be copied, since both copies would free the same block.
  ~Atoms() {
    if (av) sysmem_freeptr(av);
  }
};

bool has_attr(void *x, t_symbol *name) { return object_attr_get(x, name) != nullptr; }

// Keys without a matching attribute on the box are passed over. d may be null, which
// box_read_dictionary uses to have just the class prototype consulted.
void apply(t_jbox *b, t_dictionary *d, t_symbol *s) {
  if (has_attr(b, s)) dictionary_getattribute(d, s, s, b);
}

/* apply for a key that d is known to hold: what dictionary_getattribute
   would read, without looking for the class prototype */
void apply_held_key(t_jbox *b, t_dictionary *d, t_symbol *s) {
  // The atoms stay the dictionary's own and are not freed here.
  long ac = 0;
  t_atom *av = nullptr;
  if (has_attr(b, s) && dictionary_getatoms(d, s, &ac, &av) == 0) object_attr_setvalueof(b, s, ac, av);
}

// Missing metadata counts as 0. x may be a box or an attribute object;
// append_saved_attribute_attributes uses both.
t_atom_long meta_long(void *x, t_symbol *attr, const char *meta) {
  return object_attr_attr_get(x, attr, S(meta)) ? object_attr_attr_getlong(x, attr, S(meta)) : 0;
}

/* the table of the attributes that this box alone has */
t_hashtab *local_attributes(t_jbox *b) {
  t_object *tab = nullptr;
  // A nonzero result from the lookup means nothing is stored under the name.
  if (object_obex_lookup(b, SYM("attributes"), &tab) || !tab) return nullptr;
  return (t_hashtab *)tab;
}

// The names are copied out so the array can be freed at once; a null table or a failed call gives
// an empty list.
std::vector<t_symbol *> keys_of(t_hashtab *tab) {
  std::vector<t_symbol *> out;
  long n = 0;
  t_symbol **keys = nullptr;
  if (tab && hashtab_getkeys(tab, &n, &keys) == 0) {
    out.assign(keys, keys + n);
    if (keys) sysmem_freeptr(keys);
  }
  return out;
}

/* the class attributes in the order the class table yields them */
std::vector<t_symbol *> class_attribute_names(t_class *c) {
  std::vector<t_symbol *> out;
  if (!c || !c->c_attributes) return out;
  // The lambda captures nothing, so that it can serve as a plain C callback; the vector reaches it
  // through the data pointer.
  hashtab_funall(
      c->c_attributes,
      [](void *e, void *data) -> long {
        ((std::vector<t_symbol *> *)data)->push_back(((t_hashtab_entry *)e)->key);
        return 0;
      },
      &out);
  return out;
}

// Freezes an attribute at the value it had before argument replacement. "autofrozen" tells this
// apart from a freeze made by the user, so jbox_appendattributes leaves the name out of
// "frozen_box_attributes".
void set_freeze(t_jbox *b, t_symbol *name, long ac, t_atom *av) {
  t_atom one;
  atom_setlong(&one, 1);
  object_attr_addattr_atoms(b, name->s_name, "frozen", SYM("char"), 0, 1, &one);
  object_attr_addattr_atoms(b, name->s_name, "autofrozen", SYM("char"), 0, 1, &one);
  object_attr_addattr_atoms(b, name->s_name, "freezevalue", SYM("atom"), 0, ac, av);
}

t_jpatcher *patcher_of(t_jbox *b) { return b->b_patcher; }

/* arguments that put back what they replace: "#0", "#1", ... in their
   places, as a loaded top-level patcher has them (the missing ones are
   kept as they are) */
bool crosshatch_args(long nargs, const t_atom *args) {
  for (long i = 0; i < nargs; i++) {
    const char *t = args[i].a_type == ATOM_SYMBOL && args[i].a_w.w_sym ? args[i].a_w.w_sym->s_name : nullptr;
    // "#0" "#1" passes; "#1" "#2" fails at the first place, and a number or a plain word fails
    // too. Places past 9 are refused because one digit is compared. The order of the tests
    // matters: t[2] is read only once t[0] and t[1] are known to be characters.
    if (!t || i > 9 || t[0] != '#' || t[1] != '0' + i || t[2]) return false;
  }
  return true;
}

}  // namespace

namespace zek_patcher {

// Gives a snapshot, so callers can add or replace entries in d while they walk the result. A null
// dictionary gives an empty list.
std::vector<t_symbol *> keys_in_order(t_dictionary *d) {
  std::vector<t_symbol *> out;
  long n = 0;
  t_symbol **keys = nullptr;
  if (d && dictionary_getkeys_ordered(d, &n, &keys) == 0 && keys) {
    out.assign(keys, keys + n);
    dictionary_freekeys(d, n, keys);
  }
  return out;
}

void replace_args_in_all_keys(t_dictionary *d, long nargs, t_atom *args) {
  for (t_symbol *key : keys_in_order(d)) {
    long oc = 0;
    t_atom *ov = nullptr;
    // A nonzero result means the key was changed and its former atoms were handed back; nobody
    // needs them here, so they are just freed.
    if (dictionary_replaceargs(d, key, nargs, args, '#', 1, &oc, &ov)) sysmem_freeptr(ov);
  }
}

// When the count is above 0 the caller owns *av and frees it with sysmem_freeptr. Otherwise the
// count is 0 and *av is null.
long patcher_arguments(t_jpatcher *x, t_atom **av) {
  *av = nullptr;
  if (!x || !has_attr(x, SYM("arguments"))) return 0;
  long ac = 0;
  // An error or an empty list may still have left a block behind, which is freed so that the
  // caller sees null.
  if (object_attr_getvalueof(x, SYM("arguments"), &ac, av) || ac <= 0) {
    if (*av) sysmem_freeptr(*av);
    *av = nullptr;
    return 0;
  }
  return ac;
}

// Applies the dictionary in a fixed order and puts what cannot simply be set as an attribute, such
// as the id and the line counts, into keys. Some steps write to d as well: placeholders are
// replaced in it and an old "rect" is copied to "patching_rect", so later readers of d see the
// changed values.
void box_read_dictionary(t_jbox *b, t_dictionary *d, BoxKeys &keys) {
  t_jpatcher *p = patcher_of(b);
  t_atom *args = nullptr;
  long nargs = patcher_arguments(p, &args);

  /* 1: the text, with the patcher's arguments in place of #1..#9 */
  const char *text = nullptr;
  // The box's own "text" wins; failing that, the text inside the "textfield" sub-dictionary is
  // used.
  if (dictionary_getstring(d, SYM("text"), &text) || !text) {
    t_object *tf = nullptr;
    text = nullptr;
    if (dictionary_getdictionary(d, SYM("textfield"), &tf) == 0 && tf)
      if (dictionary_getstring((t_dictionary *)tf, SYM("text"), &text)) text = nullptr;
  }
  if (b->b_binbuf && text) {
    // atombuf_text takes the address of a writable pointer, so it gets a copy rather than the
    // dictionary's own string. The extra byte is for the terminator, which the length passed on
    // leaves out.
    char *copy = (char *)sysmem_newptr((long)strlen(text) + 1);
    if (copy) {
      strcpy(copy, text);
      atombuf_text(&b->b_binbuf, &copy, (long)strlen(text));
      sysmem_freeptr(copy);
    }
    // When something was replaced, the text as read is kept beside the result. With the argument
    // 500, "metro #1" becomes "metro 500" in b_binbuf while "frozen_text" holds "metro #1", which
    // jbox_appendtodictionary writes if the patcher has save_frozen_text set.
    if (nargs && atombuf_replacepoundargs(b->b_binbuf, nargs, args)) {
      t_object *as_read = string_new(text);
      t_atom a;
      atom_setobj(&a, as_read);
      object_addattr_atoms(b, "frozen_text", SYM("object"), 0, 1, &a);
      object_attr_addattr_parse(b, "frozen_text", "invisible", SYM("long"), 0, "1");
    }
  }

  /* 2: the other keys; what they held before goes to "replaced_args".
     Arguments that give every placeholder back unchanged replace nothing. */
  if (nargs && !crosshatch_args(nargs, args)) {
    t_dictionary *replaced = nullptr;
    // The list is fixed before the loop, which itself adds "replaced_args" to d. If g_box_defaults
    // is for this very dictionary and has its own key list, that list is used instead of reading
    // the keys again.
    std::vector<t_symbol *> keys_now = g_box_defaults.box == d && g_box_defaults.own ? *g_box_defaults.own
                                                                                      : keys_in_order(d);
    for (t_symbol *key : keys_now) {
      // The text was dealt with in step 1, and "replaced_args" is the store for old values, whose
      // placeholders have to survive.
      if (key == SYM("text") || key == SYM("replaced_args")) continue;
      long oc = 0;
      t_atom *ov = nullptr;
      if (!dictionary_replaceargs(d, key, nargs, args, '#', 1, &oc, &ov)) continue;
      // Made at the first replacement, so a box without placeholders gets no "replaced_args". d
      // holds the new dictionary from then on, and the pointer is still used to fill it.
      if (!replaced) {
        replaced = dictionary_new();
        dictionary_appenddictionary(d, SYM("replaced_args"), (t_object *)replaced);
        box_dict_added(d, SYM("replaced_args"));
      }
      dictionary_appendatoms(replaced, key, oc, ov);
      // Has to come before ov is freed, as the frozen value is taken from it.
      if (has_attr(b, key)) set_freeze(b, key, oc, ov);
      sysmem_freeptr(ov);
    }
  }
  if (args) sysmem_freeptr(args);

  /* 3: the old name of the patching rect */
  auto from = [d](t_symbol *k) { return box_key_source(d, k); };
  /* a key the defaults answer for is one they hold */
  auto held = [d](t_dictionary *src, t_symbol *k) { return src != d || box_dict_holds(d, k); };
  // An older dictionary has "rect" only. Its value, or else the class prototype's, is written to d
  // as "patching_rect", so that the apply loop below finds it under the new name. The test against
  // d avoids reading the same dictionary twice.
  if (!held(from(SYM("patching_rect")), SYM("patching_rect"))) {
    long ac = 0;
    t_atom *av = nullptr;
    t_dictionary *proto = dictionary_prototypefromclass(object_class(b));
    if (dictionary_getatoms(from(SYM("rect")), SYM("rect"), &ac, &av) == 0 ||
        (proto && proto != d && dictionary_getatoms(proto, SYM("rect"), &ac, &av) == 0)) {
      dictionary_appendatoms(d, SYM("patching_rect"), ac, av);
      box_dict_added(d, SYM("patching_rect"));
    }
  }

  /* 4-10: box attributes, in this order */
  /* a key d is known to lack is looked for in the class prototype only,
     as dictionary_getattribute does once d has not got it */
  for (t_symbol *k : {SYM("patching_rect"), SYM("patching_position"), SYM("presentation")})
    apply(b, box_dict_lacks(from(k), k) ? nullptr : from(k), k);
  // Applied only with a positive width and height, so the default 0 0 0 0 does not become a real
  // presentation rectangle.
  t_rect pr;
  t_dictionary *prsrc = from(SYM("presentation_rect"));
  if (held(prsrc, SYM("presentation_rect")) && dictionary_gettrect(prsrc, SYM("presentation_rect"), &pr) == 0 &&
      pr.width > 0 && pr.height > 0)
    object_attr_set_rect(b, SYM("presentation_rect"), &pr);
  // Unlike apply, this skips an absent key entirely, without turning to the class prototype.
  auto apply_held = [&](t_symbol *k) {
    t_dictionary *src = from(k);
    if (held(src, k)) apply_held_key(b, src, k);
  };
  /* what a reading of an absent key would give: nothing, or the default */
  auto getsym = [&](t_symbol *k, t_symbol **out) {
    t_dictionary *src = from(k);
    return held(src, k) ? dictionary_getsym(src, k, out) : (t_zek_err)-1;
  };
  auto getdeflong = [&](t_symbol *k, t_atom_long *out, t_atom_long def) {
    t_dictionary *src = from(k);
    if (held(src, k)) dictionary_getdeflong(src, k, out, def);
    else *out = def;
  };
  // presentation_position comes after presentation_rect because both write the same field; when
  // both are present, the position has the last word.
  for (t_symbol *k : {SYM("presentation_position"), SYM("hint"), SYM("hidden"), SYM("fontname"), SYM("fontface"),
                      SYM("fontsize"), SYM("color"), SYM("varname")})
    apply_held(k);
  t_symbol *id = nullptr;
  if (getsym(SYM("id"), &id) == 0) keys.id = id;
  for (t_symbol *k :
       {SYM("background"), SYM("ignoreclick"), SYM("boxalpha"), SYM("annotation"), SYM("hinttrack")})
    apply_held(k);
  t_symbol *s = nullptr;
  if (getsym(SYM("prototypename"), &s) == 0 && s) b->b_prototypename = s;
  // The id is turned into a box here, which needs a patcher to search; without one orderbefore is
  // left as the caller set it.
  if (getsym(SYM("orderbefore"), &s) == 0 && s && p) keys.orderbefore = jpatcher_getboxfromid(p, s);
  getdeflong(SYM("orderfront"), &keys.orderfront, 0);
  getdeflong(SYM("fixwidth"), &keys.fixwidth, 0);
  // A missing count means 1, matching jbox_appendtodictionary, which writes counts above 1 only.
  // linecount_saved tells a stored count from this assumed one.
  getdeflong(SYM("linecount"), &keys.linecount, 1);
  keys.linecount_saved = held(from(SYM("linecount")), SYM("linecount"));
  getdeflong(SYM("presentation_linecount"), &keys.presentation_linecount, 1);
  for (t_symbol *k : {SYM("nextfocus"), SYM("prevfocus")}) apply_held(k);
}

BoxDefaults g_box_defaults;
PasteLineColour *g_paste_line_colour;

// Makes d complete by itself. Only keys that d lacks are copied, so the box's own values win. The
// global is cleared after the copy, since the defaults are found through it.
void box_defaults_settle(t_dictionary *d) {
  t_dictionary *defaults = box_defaults_of(d);
  if (!defaults) return;
  dictionary_copyunique(d, defaults);
  g_box_defaults = {};
}

// Frees the trimmed dictionaries made by box_defaults_applied; the defaults they were made from
// are not owned here. Pointers that function returned from the cache must not be used after this.
PasteKept::~PasteKept() {
  for (AppliedDefaults &a : applied) object_free(a.applied);
}

// Cuts the defaults down to the keys that the class of x can take from a dictionary, and remembers
// the result for each pair of class and defaults, so many objects of one class share one copy. The
// caller must not free what it gets.
t_dictionary *box_defaults_applied(t_object *x, t_dictionary *defaults) {
  PasteKept *kept = g_box_defaults.kept;
  t_class *c = object_class(x);
  t_object *own = nullptr;
  // An object that answers "attr_get" itself or has attributes of its own may take keys the class
  // does not list, so it gets the full defaults. So does everything when there is no place to keep
  // results.
  if (!kept || !c || zgetfn(x, SYM("attr_get")) || (object_obex_lookup(x, SYM("attributes"), &own) == 0 && own))
    return defaults;
  for (const AppliedDefaults &a : kept->applied)
    if (a.c == c && a.defaults == defaults) return a.applied;
  std::vector<t_symbol *> keys;
  for (t_symbol *key : keys_in_order(defaults)) {
    t_object *attr = class_attr_get(c, key);
    if (!attr) continue;
    // The method returns a pointer-sized value that is really a number, hence the cast through an
    // integer type.
    long flags = (long)(t_ptr_int)object_method(attr, SYM("getflags"));
    if (!(flags & ATTR_NODICTIONARY)) keys.push_back(key);
  }
  // The key list has to end with null, because dictionary_copyentries is given no count.
  keys.push_back(nullptr);
  t_dictionary *applied = dictionary_new();
  if (!applied) return defaults;
  dictionary_copyentries(defaults, applied, keys.data());
  kept->applied.push_back({c, defaults, applied});
  return applied;
}

// box_read_dictionary leaves this key out. The setter hands the colour to b_textfield and drops it
// when there is none, so the textfield has to exist before this is called.
void box_read_textcolor(t_jbox *b, t_dictionary *d) {
  t_dictionary *src = box_key_source(d, SYM("textcolor"));
  if (dictionary_hasentry(src, SYM("textcolor"))) apply_held_key(b, src, SYM("textcolor"));
}

}  // namespace zek_patcher

extern "C" void jbox_getinstanceattributes(t_jbox *b, t_dictionary *d) {
  t_object *sub = nullptr;
  if (zek_patcher::box_dict_lacks(d, SYM("instance_attributes")) || dictionary_getdictionary(d, SYM("instance_attributes"), &sub) || !sub) return;
  for (t_symbol *name : zek_patcher::keys_in_order((t_dictionary *)sub)) {
    // The attribute is created empty before its value is set, as these names are not in the class.
    // The "instanceattr" mark is what makes jbox_appendattributes write it back under
    // "instance_attributes".
    object_addattr_atoms(b, name->s_name, SYM("atom"), 0x300, 0, nullptr);
    object_attr_addattr_parse(b, name->s_name, "instanceattr", SYM("long"), 0, "1");
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms((t_dictionary *)sub, name, &ac, &av) == 0) object_attr_setvalueof(b, name, ac, av);
  }
}

// Only notes the names on the box; jbox_process_frozen_pendingattrs does the freezing later and
// has to be called for it to take effect.
extern "C" void jbox_markfrozenattributes(t_jbox *b, t_dictionary *d) {
  long ac = 0;
  t_atom *av = nullptr;
  if (zek_patcher::box_dict_lacks(d, SYM("frozen_box_attributes")) ||
      dictionary_getatoms(d, SYM("frozen_box_attributes"), &ac, &av))
    return;
  t_linklist *pending = nullptr;
  for (long i = 0; i < ac; i++) {
    t_symbol *name = nullptr;
    // Names may come as symbols or as string objects; atoms of other kinds are skipped.
    if (atom_gettype(av + i) == ATOM_SYMBOL) name = atom_getsym(av + i);
    else if (atomisstring(av + i)) name = gensym(string_getptr((t_object *)atom_getobj(av + i)));
    if (!name) continue;
    // The list is made at the first usable name. One left by an earlier call is extended rather
    // than replaced, so its names are not lost.
    if (!pending) {
      t_object *found = nullptr;
      if (object_obex_lookup(b, SYM("frozen_pendingattrs"), &found) == 0 && found) {
        pending = (t_linklist *)found;
      } else {
        pending = linklist_new();
        linklist_flags(pending, 1); /* names, not objects */
        object_obex_store(b, SYM("frozen_pendingattrs"), (t_object *)pending);
      }
    }
    linklist_append(pending, name);
  }
}

extern "C" void jbox_cacheattrattributes(t_jbox *b, t_dictionary *d) {
  t_object *saved = nullptr;
  if (zek_patcher::box_dict_lacks(d, SYM("saved_attribute_attributes")) ||
      dictionary_getdictionary(d, SYM("saved_attribute_attributes"), &saved) || !saved)
    return;
  // The box keeps a clone, so the replacement below does not touch d.
  t_dictionary *copy = (t_dictionary *)object_clone(saved);
  if (!copy) return;
  t_atom *args = nullptr;
  long nargs = zek_patcher::patcher_arguments(b->b_patcher, &args);
  t_object *valueof = nullptr;
  // Placeholders are replaced just in the "valueof" part; the other saved metadata stays as it was
  // read.
  if (nargs && dictionary_getdictionary(copy, SYM("valueof"), &valueof) == 0 && valueof)
    zek_patcher::replace_args_in_all_keys((t_dictionary *)valueof, nargs, args);
  if (args) sysmem_freeptr(args);
  // Held on the box until jbox_getattrattributes applies and frees it.
  object_obex_store(b, SYM("saved_attribute_attributes"), (t_object *)copy);
}

extern "C" void jbox_process_frozen_pendingattrs(t_jbox *b) {
  t_object *found = nullptr;
  if (object_obex_lookup(b, SYM("frozen_pendingattrs"), &found) || !found) return;
  t_linklist *pending = (t_linklist *)found;
  for (long i = 0, n = linklist_getsize(pending); i < n; i++) {
    t_symbol *name = (t_symbol *)linklist_getindex(pending, i);
    // A name for which the box has no attribute is dropped without an error.
    if (name && has_attr(b, name)) object_attr_freeze(b, name, 1);
  }
  // The entry is taken off the box before the list is freed, so the box is not left with a
  // dangling pointer and a second call finds nothing to do.
  object_obex_chuck(b, SYM("frozen_pendingattrs"));
  object_free(pending);
}

extern "C" void jbox_getattrattributes(t_jbox *b) {
  t_object *found = nullptr;
  if (object_obex_lookup(b, SYM("saved_attribute_attributes"), &found) || !found) return;
  t_dictionary *saved = (t_dictionary *)found;
  for (t_symbol *name : zek_patcher::keys_in_order(saved)) {
    t_object *sub = nullptr;
    // Entries that are not dictionaries, or that name an attribute the box lacks, are skipped.
    if (dictionary_getdictionary(saved, name, &sub) || !sub || !has_attr(b, name)) continue;
    for (t_symbol *meta : zek_patcher::keys_in_order((t_dictionary *)sub)) {
      long ac = 0;
      t_atom *av = nullptr;
      if (dictionary_getatoms((t_dictionary *)sub, meta, &ac, &av)) continue;
      // Metadata that exists is given the saved value; otherwise it is added with the type "atom",
      // which takes whatever kind of value was saved.
      if (object_attr_attr_get(b, name, meta)) object_attr_attr_setvalueof(b, name, meta, ac, av);
      else object_attr_addattr_atoms(b, name->s_name, meta->s_name, SYM("atom"), 0, ac, av);
    }
  }
  object_obex_chuck(b, SYM("saved_attribute_attributes"));
  object_free(saved);
}

/* ---- writing ---- */

extern "C" long jbox_isdefaultattribute(t_jbox *b, t_symbol *name) {
  // Returns 0 whenever it cannot tell, for instance when a value cannot be read, so that a caller
  // deciding what to save writes too much rather than losing a value.
  if (!b || !name || !has_attr(b, name)) return 0;
  // "defaultname" takes precedence over "default": the comparison is then left to
  // defaults_comparevalue.
  if (object_attr_attr_get(b, name, SYM("defaultname"))) return defaults_comparevalue((t_object *)b, name) ? 1 : 0;
  if (!object_attr_attr_get(b, name, SYM("default"))) return 0;
  Atoms def, now;
  if (object_attr_attr_getvalueof(b, name, SYM("default"), &def.ac, &def.av)) return 0;
  if (object_attr_getvalueof(b, name, &now.ac, &now.av)) return 0;
  // Lists of different length are not equal; the test also keeps the loop inside now.av.
  if (def.ac != now.ac) return 0;
  for (long i = 0; i < def.ac; i++)
    if (!atom_equal(def.av + i, now.av + i)) return 0;
  return 1;
}

namespace {

/* A placeholder's kept values go out as copies: the box keeps its own
   sub-dictionaries and strings, the dictionary owns what it is given. */
void append_copy(t_dictionary *d, t_symbol *name, t_jbox *b) {
  Atoms v;
  if (object_attr_getvalueof(b, name, &v.ac, &v.av)) return;
  // A single object is cloned, and nothing is written if there is none or the clone fails. Plain
  // values go in as they are.
  if (v.ac == 1 && atom_gettype(v.av) == ATOM_OBJECT) {
    t_object *copy = atom_getobj(v.av) ? (t_object *)object_clone((t_object *)atom_getobj(v.av)) : nullptr;
    if (!copy) return;
    t_atom a;
    atom_setobj(&a, copy);
    dictionary_appendatom(d, name, &a);
  } else if (v.ac == 1) {
    dictionary_appendatom(d, name, v.av);
  } else {
    dictionary_appendatoms(d, name, v.ac, v.av);
  }
}

// Saving is opted into twice: the attribute needs "attr_attr_save", and each piece of its metadata
// needs "save" of its own. Both dictionaries are made on first need, so a box with nothing to save
// gets no empty entry.
void append_saved_attribute_attributes(t_jbox *b, t_dictionary *d, const std::vector<t_symbol *> &names) {
  t_dictionary *all = nullptr;
  for (t_symbol *name : names) {
    if (!meta_long(b, name, "attr_attr_save")) continue;
    t_object *attr = object_attr_get(b, name);
    if (!attr) continue;
    t_dictionary *one = nullptr;
    long n = 0;
    t_symbol **metas = nullptr;
    if (object_attr_getnames(attr, &n, &metas)) continue;
    for (long i = 0; i < n; i++) {
      if (!meta_long(attr, metas[i], "save")) continue;
      if (!one) {
        one = dictionary_new();
        dictionary_readonly(one, 1);
      }
      dictionary_appendattribute(one, metas[i], metas[i], attr);
    }
    if (metas) sysmem_freeptr(metas);
    if (!one) continue;
    if (!all) {
      all = dictionary_new();
      dictionary_readonly(all, 1);
    }
    dictionary_appenddictionary(all, name, (t_object *)one);
  }
  if (all) dictionary_appenddictionary(d, SYM("saved_attribute_attributes"), (t_object *)all);
}

}  // namespace

extern "C" void jbox_appendattributes(t_jbox *b, t_dictionary *d) {
  if (!b || !d) return;
  t_jpatcher *p = b->b_patcher;
  // With imprint set on the patcher, saved attributes are written even at their defaults.
  bool imprint = p && p->imprint;
  std::vector<t_symbol *> userfrozen;
  std::vector<t_symbol *> every;

  for (t_symbol *name : class_attribute_names(object_class(b))) {
    every.push_back(name);
    long frozen = meta_long(b, name, "frozen");
    // With hidden at its default 0 nothing is written; at 1 it is. A frozen attribute is written
    // in both cases, even without "save".
    bool write = frozen || (meta_long(b, name, "save") && (imprint || !jbox_isdefaultattribute(b, name)));
    if (!write) continue;
    dictionary_appendattribute_frozen(d, name, name, frozen, b);
    // Placeholder values marked by set_freeze are left out: reading the box with arguments freezes
    // them again, so they need no entry in the list.
    if (frozen && !meta_long(b, name, "autofrozen")) userfrozen.push_back(name);
  }

  t_hashtab *local = local_attributes(b);
  std::vector<t_symbol *> localnames = keys_of(local);
  t_dictionary *instance = nullptr;
  for (t_symbol *name : localnames) {
    // Other attributes that belong to this box alone are not written by this loop.
    if (!meta_long(b, name, "instanceattr")) continue;
    if (!instance) {
      instance = dictionary_new();
      dictionary_readonly(instance, 1);
      dictionary_appenddictionary(d, SYM("instance_attributes"), (t_object *)instance);
    }
    long frozen = meta_long(b, name, "frozen");
    if (frozen || imprint || !jbox_isdefaultattribute(b, name))
      dictionary_appendattribute_frozen(instance, name, name, frozen, b);
    if (frozen && !meta_long(b, name, "autofrozen")) userfrozen.push_back(name);
  }
  if (b->b_bogus)
    for (t_symbol *name : localnames)
      if (meta_long(b, name, "bogus") && (imprint || !jbox_isdefaultattribute(b, name))) append_copy(d, name, b);
  // Class names come first, then the box's own, so metadata is saved for both kinds.
  for (t_symbol *name : localnames) every.push_back(name);

  if (!userfrozen.empty()) {
    std::vector<t_atom> av(userfrozen.size());
    for (size_t i = 0; i < userfrozen.size(); i++) atom_setsym(&av[i], userfrozen[i]);
    dictionary_appendatoms(d, SYM("frozen_box_attributes"), (long)av.size(), av.data());
  }
  if (has_attr(b, SYM("valueof")) && meta_long(b, SYM("valueof"), "save"))
    dictionary_appendattribute(d, SYM("valueof"), SYM("valueof"), b);
  append_saved_attribute_attributes(b, d, every);
}

// Fills d in a fixed order: class, hint, names, text, line counts, the remaining attributes and
// last the object's own "jsave", which therefore sees a dictionary that already holds the box's
// keys.
extern "C" void jbox_appendtodictionary(t_jbox *b, t_dictionary *d) {
  if (!b || !d) return;
  t_symbol *cls = nullptr;
  if (has_attr(b, SYM("realclass"))) cls = object_attr_getsym(b, SYM("realclass"));
  /* a placeholder names the class it stands for, even the empty name, so
     that reading it again asks for the same class */
  if (!cls || (!cls->s_name[0] && !b->b_bogus)) cls = object_classname(b);
  dictionary_appendsym(d, SYM("zekclass"), cls);
  if (b->b_hint) dictionary_appendattribute(d, SYM("hint"), SYM("hint"), b);
  if (b->b_annotation) dictionary_appendattribute(d, SYM("annotation"), SYM("annotation"), b);
  if (b->b_varname && b->b_varname->s_name[0]) dictionary_appendsym(d, SYM("varname"), b->b_varname);
  if (b->b_prototypename && b->b_prototypename->s_name[0])
    dictionary_appendsym(d, SYM("prototypename"), b->b_prototypename);

  if (b->b_binbuf) {
    t_object *frozen = has_attr(b, SYM("frozen_text")) ? object_attr_getobj(b, SYM("frozen_text")) : nullptr;
    const char *as_read = frozen ? string_getptr(frozen) : nullptr;
    // The text with its placeholders is preferred when the patcher asks for it. If that text is
    // empty, no "text" is written at all; the current contents are not used in its place.
    if (as_read && b->b_patcher && b->b_patcher->save_frozen_text) {
      if (as_read[0]) dictionary_appendstring(d, SYM("text"), as_read);
    } else if (t_handle h = sysmem_newhandle(0)) {
      long len = 0;
      atombuf_totext(b->b_binbuf, h, &len);
      // One more byte makes room for the terminator. *h is read after the resize because the block
      // may have moved.
      if (len > 0 && sysmem_resizehandle(h, len + 1) == 0) {
        (*h)[len] = 0;
        dictionary_appendstring(d, SYM("text"), *h);
      }
      sysmem_freehandle(h);
    }
  }

  if (b->b_textfield && !object_attr_getchar(b->b_textfield, SYM("dontsave"))) {
    // A box with a b_binbuf wrote its text above; the textfield's text is the source only when
    // there is none.
    if (!b->b_binbuf) {
      const char *text = (const char *)object_method(b->b_textfield, SYM("getptr"));
      if (text && text[0]) dictionary_appendstring(d, SYM("text"), text);
    }
    struct Size {
      const char *key;
      t_rect r;
    };
    const Size sizes[] = {{"linecount", b->b_patching_rect}, {"presentation_linecount", b->b_presentation_rect}};
    for (const Size &s : sizes) {
      // The first letter tells the presentation entry from the other. It is skipped while the
      // presentation rectangle has no size, as there is no width to lay the text out in.
      if (s.key[0] == 'p' && (s.r.width <= 0 || s.r.height <= 0)) continue;
      // The layout call gets the addresses of these copies, so it cannot alter the rectangles.
      double w = s.r.width, h = s.r.height, cw = 0, ch = 0;
      long lines = 0;
      object_method(b->b_textfield, SYM("getlayoutinfo"), (void *)1, &w, &h, &lines, &cw, &ch);
      // Text wrapped to three lines writes 3; a single line writes nothing, and
      // box_read_dictionary reads the absence as 1.
      if (lines > 1) dictionary_appendlong(d, S(s.key), lines);
    }
  }
  jbox_appendattributes(b, d);
  t_object *o = b->b_firstin;
  // An object without a "jsave" method adds nothing.
  if (o && zgetfn(o, SYM("jsave"))) object_method(o, SYM("jsave"), b, d);
}
