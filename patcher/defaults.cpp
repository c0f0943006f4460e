/* Object defaults: each default is an object-local attribute of a
   "defaults" object, named "<class>_<attribute>", holding its value
   itself and carrying "label", "style", "classname", "attrname",
   "enumvals" and "category".  Setting one tells the defaults object's
   listeners ("defaultvaluechanged") before the value changes, so that
   boxes still at the old value can follow.  The factory values live in
   the defaults class's prototype dictionary.  Main thread only; the
   global object is never freed. */
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "kernel/objects/upcalls.h"
#include "patcher/patcher_upcalls.h"
#include "patcher/defaults_values.h"
#include "patcher/textfile_bridge.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jdialog.h"
#include "zek/zek_jmenu.h"
#include "zek/zek_preferences.h"
#include "kernel/symbols/literal_symbol.h"

#define SYM(lit) ZEK_LITERAL_SYMBOL(lit)

extern "C" {
/* the search path, the preferences and the dialogs come with later modules */
}

namespace {

// The obex slot is where object-local attributes hang, so each default added to an instance lives
// there. make_class gives its offset to the class.
struct Defaults {
  t_object ob;
  void *obex;
};

enum { PREFS_ALL = 1, PREFS_NOT_FACTORY = 2, NAME_TEXT = 512 };

t_class *s_class;
t_object *s_global;
// Set when default_set changes the global object, and cleared once preferences are restored or
// saved. defaults_shutdown writes nothing while it is false.
bool s_changed;
short s_definitions_path, s_settings_path;
// Only a successful search is remembered. A folder that was not found is looked for again on the
// next ask.
bool s_definitions_found, s_settings_found;

t_symbol *S(const char *s) { return gensym(s); }

template <typename F>
method as_method(F *f) {
  return (method)(void (*)(void))f;
}

// Both class names share one set of defaults: "newex" with "fontsize" gives "newobj_fontsize".
// Names built without this step would miss them.
t_symbol *lookup_class(t_symbol *classname) { return classname == SYM("newex") ? SYM("newobj") : classname; }

/* Asked for every prototype key of every box made: the last names made
   are kept per thread (symbols live for ever, so a kept one stays right),
   in a table made on the thread's first ask, not in every thread's own
   block where each thread would clear it at its start. */
t_symbol *default_name(t_symbol *classname, t_symbol *attrname) {
  struct Made {
    t_symbol *cls, *attr, *name;
  };
  constexpr size_t KEPT = 256;
  static thread_local std::unique_ptr<Made[]> made;
  // The trailing () zeroes the table, so an unused slot has a null name. If the allocation fails,
  // the name is built afresh on each call.
  if (!made) made.reset(new (std::nothrow) Made[KEPT]());
  auto make = [&] { return gensym((std::string(lookup_class(classname)->s_name) + "_" + attrname->s_name).c_str()); };
  if (!made) return make();
  uint64_t h = ((uint64_t)(uintptr_t)classname * 0x9E3779B97F4A7C15ull) ^ (uint64_t)(uintptr_t)attrname;
  // The shift keeps the top 8 bits of the product, an index from 0 to 255. It is tied to KEPT
  // being 256, so the two must change together.
  Made &m = made[(h * 0xC2B2AE3D27D4EB4Full) >> 56];
  // Both pointers are compared, so two pairs that fall on one slot never get each other's name;
  // the later one simply takes the slot over.
  if (m.cls == classname && m.attr == attrname && m.name) return m.name;
  m = {classname, attrname, make()};
  return m.name;
}

t_object *attr_of(t_object *defaults, t_symbol *name) {
  return defaults ? object_attr_get(defaults, name) : nullptr;
}

/* The atoms of a default's value, as a new array the caller frees. */
t_zek_err value_of(t_object *defaults, t_symbol *name, long *ac, t_atom **av) {
  *ac = 0;
  *av = nullptr;
  // A missing default gives -1 with a zero count and a null array, so callers may free the array
  // by testing the pointer alone.
  if (!attr_of(defaults, name)) return -1;
  return object_attr_getvalueof(defaults, name, ac, av);
}

/* The first symbol of a metadata value read by get, or null. */
template <typename Owner, typename Get>
t_symbol *first_sym(Owner owner, t_symbol *name, const char *meta, Get get) {
  long ac = 0;
  t_atom *av = nullptr;
  t_symbol *s = nullptr;
  if (get(owner, name, S(meta), &ac, &av) == 0 && ac > 0) s = atom_getsym(av);
  // The array is freed even when get fails or gives no atoms. The symbol outlives it, because
  // symbols are never freed.
  if (av) sysmem_freeptr(av);
  return s;
}

t_symbol *meta_sym(t_object *defaults, t_symbol *name, const char *meta) {
  return first_sym(defaults, name, meta, object_attr_attr_getvalueof);
}

void set_meta(t_object *defaults, t_symbol *name, const char *meta, t_symbol *type, long ac, t_atom *av) {
  // An item that exists keeps the type it was made with and only gets new atoms; type matters just
  // for the first write.
  if (object_attr_attr_get(defaults, name, S(meta))) object_attr_attr_setvalueof(defaults, name, S(meta), ac, av);
  else object_attr_addattr_atoms(defaults, name->s_name, meta, type, 0, ac, av);
}

void set_meta_sym(t_object *defaults, t_symbol *name, const char *meta, t_symbol *value) {
  t_atom a;
  // A null value is stored as ps_nothing, so callers can pass on what meta_sym or class_meta_sym
  // gave them without testing it.
  atom_setsym(&a, value ? value : ps_nothing);
  set_meta(defaults, name, meta, SYM("symbol"), 1, &a);
}

/* Objects in a value are copied, so that a default never shares them. */
std::vector<t_atom> cloned(long ac, const t_atom *av) {
  // A count of zero or less gives an empty vector, which also covers a null av with no atoms.
  std::vector<t_atom> out(av, av + (ac > 0 ? ac : 0));
  for (t_atom &a : out)
    if (a.a_type == ATOM_OBJECT && a.a_w.w_obj) atom_setobj(&a, object_clone(a.a_w.w_obj));
  return out;
}

t_zek_err default_get(t_object *owner, t_object *attr, long *ac, t_atom **av) {
  return attribute_method_get(owner, attr, ac, av);
}

// The order matters: the old value is read, the listeners are told, and only then is the new value
// stored. Code that calls attribute_method_set directly skips both the notice and s_changed, which
// is how definitions and seeded copies are stored quietly.
t_zek_err default_set(t_object *owner, t_object *attr, long ac, t_atom *av) {
  t_symbol *name = (t_symbol *)object_method(attr, SYM("getname"));
  long oldc = 0;
  t_atom *oldv = nullptr;
  attribute_method_get(owner, attr, &oldc, &oldv);
  // The record only borrows its arrays. The old atoms are freed at the end of this call, so a
  // listener must copy what it wants to keep.
  t_defaults_change change = {owner,
                              oldc,
                              oldv,
                              meta_sym(owner, name, "attrname"),
                              meta_sym(owner, name, "classname"),
                              ac,
                              av,
                              name};
  object_notify(owner, SYM("defaultvaluechanged"), &change);
  t_zek_err err = attribute_method_set(owner, attr, ac, av);
  if (oldv) sysmem_freeptr(oldv);
  if (owner == s_global) s_changed = true;
  return err;
}

/* Makes the default (or gives an existing one its new value) with its
   items; the value also becomes the class prototype's factory value. */
void defaults_define(t_object *defaults, t_symbol *classname, t_symbol *attrname, long ac, t_atom *av,
                     t_symbol *label, t_symbol *style, long enumc, t_atom *enumv, t_symbol *category) {
  t_symbol *name = default_name(classname, attrname);
  std::vector<t_atom> value = cloned(ac, av);
  // The attribute is made just once per name; a second definition goes on with the existing one
  // and replaces its value and items. If it cannot be made or added, nothing else is written.
  if (!attr_of(defaults, name)) {
    t_object *attr = attribute_new(name->s_name, SYM("atom"), 0, as_method(default_get), as_method(default_set));
    if (!attr || object_addattr(defaults, attr)) return;
  }
  // Stored past default_set, so a definition neither notifies listeners nor counts as a change to
  // be saved at shutdown.
  attribute_method_set(defaults, attr_of(defaults, name), (long)value.size(), value.data());
  std::string text;
  // A label "Text Size" on class "button" becomes "Text Size (button)", which tells equal labels
  // of different classes apart. Without a label the text stays empty.
  if (label && label != ps_nothing) text = std::string(label->s_name) + " (" + classname->s_name + ")";
  set_meta_sym(defaults, name, "label", gensym(text.c_str()));
  set_meta_sym(defaults, name, "style", style);
  set_meta_sym(defaults, name, "classname", classname);
  set_meta_sym(defaults, name, "attrname", attrname);
  if (enumc > 0 && enumv) set_meta(defaults, name, "enumvals", SYM("atom"), enumc, enumv);
  // With no category given, the defaults of "jpatcher" go under "Patcher" and those of another
  // class under its own name.
  if (!category || category == ps_nothing) category = classname == SYM("jpatcher") ? SYM("Patcher") : classname;
  set_meta_sym(defaults, name, "category", category);
  if (category == SYM("Patcher")) {
    t_atom one;
    atom_setlong(&one, 1);
    set_meta(defaults, name, "category_first", SYM("long"), 1, &one);
  }
  if (t_dictionary *proto = dictionary_prototypefromclass(s_class)) {
    // Cloned a second time, so the factory copy in the prototype shares no object with the live
    // value. It is stored under the full default name, and m_defaultdefaults reads it back by that
    // name.
    std::vector<t_atom> factory = cloned((long)value.size(), value.data());
    // One atom is stored as a plain value and several as an array, so a single number does not
    // turn into a list of one.
    if (factory.size() == 1) dictionary_appendatom(proto, name, factory.data());
    else dictionary_appendatoms(proto, name, (long)factory.size(), factory.data());
  }
}

t_symbol *class_meta_sym(t_class *c, t_symbol *attrname, const char *meta) {
  return first_sym(c, attrname, meta, class_attr_attr_getvalueof);
}

/* A definition dictionary: "class" and "attr" are needed. */
void define_from_dictionary(t_object *defaults, t_dictionary *def) {
  // Style and label start as ps_nothing because they are optional. Without a class or an attribute
  // name no default name can be built, so such an entry is skipped.
  t_symbol *classname = nullptr, *attrname = nullptr, *style = ps_nothing, *label = ps_nothing;
  if (dictionary_getsym(def, SYM("class"), &classname) || dictionary_getsym(def, SYM("attr"), &attrname)) return;
  if (!classname || !attrname) return;
  dictionary_getsym(def, SYM("style"), &style);
  dictionary_getsym(def, SYM("label"), &label);
  long ac = 0, ec = 0;
  t_atom *av = nullptr, *ev = nullptr;
  // Both arrays still belong to the dictionary and are not freed here. defaults_define clones the
  // value before storing it, so the caller may free the dictionary afterwards.
  dictionary_getatoms(def, SYM("default"), &ac, &av);
  dictionary_getatoms(def, SYM("enumvals"), &ec, &ev);
  defaults_define(defaults, classname, attrname, ac, av, label, style, ec, ev, nullptr);
}

bool find_folder(const char *name, short *path, bool *found) {
  if (*found) return true;
  if (path_sysnameinpath(name, path)) return false;
  *found = true;
  return true;
}

void *defaults_construct() {
  t_object *x = s_class ? (t_object *)object_alloc(s_class) : nullptr;
  return x;
}

// Gives x a default of its own, seeded from the global one with its value, label, style, class,
// attribute, category and enum values. One that x already has is returned untouched. The result is
// null if the global object lacks the name, or if x is the global object and lacks it.
void *m_initnameddefault(t_object *x, t_symbol *name) {
  if (t_object *own = attr_of(x, name)) return own;
  t_object *global = defaults_getinstance();
  if (x == global || !attr_of(global, name)) return nullptr;
  long ac = 0;
  t_atom *av = nullptr;
  value_of(global, name, &ac, &av);
  long ec = 0;
  t_atom *ev = nullptr;
  object_attr_attr_getvalueof(global, name, SYM("enumvals"), &ec, &ev);
  t_symbol *label = meta_sym(global, name, "label");
  t_symbol *classname = meta_sym(global, name, "classname");
  t_symbol *attrname = meta_sym(global, name, "attrname");
  // Both names are needed later: m_createoverridenprototype picks defaults by "classname" and
  // writes them under "attrname". Without them no copy is made and null is returned.
  if (classname && attrname) {
    t_object *attr = attribute_new(name->s_name, SYM("atom"), 0, as_method(default_get), as_method(default_set));
    if (attr && !object_addattr(x, attr)) {
      std::vector<t_atom> value = cloned(ac, av);
      // Seeding goes past default_set, since x takes over the value already in force and no
      // listener has anything to follow.
      attribute_method_set(x, attr, (long)value.size(), value.data());
      set_meta_sym(x, name, "label", label);
      set_meta_sym(x, name, "style", meta_sym(global, name, "style"));
      set_meta_sym(x, name, "classname", classname);
      set_meta_sym(x, name, "attrname", attrname);
      set_meta_sym(x, name, "category", meta_sym(global, name, "category"));
      if (ec > 0) set_meta(x, name, "enumvals", SYM("atom"), ec, ev);
    }
  }
  if (av) sysmem_freeptr(av);
  if (ev) sysmem_freeptr(ev);
  return attr_of(x, name);
}

// Builds a prototype for c as x sees it: a clone of the class's own, with x's values for that
// class laid over it. The class prototype stays unchanged, and the clone is handed to the caller
// without being freed here.
void *m_createoverridenprototype(t_object *x, t_class *c) {
  t_dictionary *proto = c ? dictionary_prototypefromclass(c) : nullptr;
  if (!proto) return nullptr;
  t_dictionary *copy = (t_dictionary *)object_clone((t_object *)proto);
  if (!copy) return nullptr;
  t_symbol *classname = class_nameget(c);
  long n = 0;
  t_symbol **names = nullptr;
  object_attr_getnames(x, &n, &names);
  for (long i = 0; i < n; i++) {
    // Symbols are unique, so comparing pointers compares names. The class comes from the stored
    // item rather than from the default's name, where an underscore could belong to either part.
    if (meta_sym(x, names[i], "classname") != classname) continue;
    t_symbol *attrname = meta_sym(x, names[i], "attrname");
    long ac = 0;
    t_atom *av = nullptr;
    if (attrname && value_of(x, names[i], &ac, &av) == 0 && ac > 0) {
      std::vector<t_atom> value = cloned(ac, av);
      // The key here is the bare attribute name, such as "fontsize", because this is a box class's
      // prototype. The defaults class's prototype uses the joined name.
      if (value.size() == 1) dictionary_appendatom(copy, attrname, value.data());
      else dictionary_appendatoms(copy, attrname, (long)value.size(), value.data());
    }
    if (av) sysmem_freeptr(av);
  }
  if (names) sysmem_freeptr(names);
  return copy;
}

// Puts every default of x that has a factory value back to it. The atoms stay the prototype's and
// are not freed, and a default without a factory entry keeps its value.
void *m_defaultdefaults(t_object *x) {
  t_dictionary *proto = dictionary_prototypefromclass(s_class);
  long n = 0;
  t_symbol **names = nullptr;
  object_attr_getnames(x, &n, &names);
  for (long i = 0; i < n; i++) {
    long ac = 0;
    t_atom *av = nullptr;
    // This is the ordinary setter path and not attribute_method_set, so listeners hear of each
    // reset and can follow it.
    if (proto && dictionary_getatoms(proto, names[i], &ac, &av) == 0) object_attr_setvalueof(x, names[i], ac, av);
  }
  if (names) sysmem_freeptr(names);
  return nullptr;
}

void *m_loadskin(t_object *x, t_symbol *name) {
  // The folder is searched for only until it is found; without it, or without a name, the call
  // does nothing.
  if (!name || !find_folder("default-settings", &s_settings_path, &s_settings_found))
    return nullptr;
  std::string file = std::string(name->s_name) + ".zekdefaults";
  zek::patcher_up::preferences_restore(x, file.c_str(), SYM("defaults"), s_settings_path, nullptr, nullptr);
  return nullptr;
}

void *m_saveskin(t_object *x) {
  if (!find_folder("default-settings", &s_settings_path, &s_settings_found)) return nullptr;
  /* the dialog keeps the text it hands out */
  char *text = nullptr;
  zek::patcher_up::jdialog_showtext("Settings Filename", "untitled", 0, &text);
  // No text means no name was given, and nothing is saved.
  if (!text) return nullptr;
  std::string file = std::string(text) + ".zekdefaults";
  zek::patcher_up::preferences_savefile(x, SYM("defaults"), file.c_str(), s_settings_path, PREFS_ALL);
  zek::patcher_up::jmenu_command_invalidate(SYM("loadskin"), nullptr, x);
  return nullptr;
}

// Writes the class's defaults as "<class>.zekdefines" in the definitions folder, in the form
// defaults_startup reads: a "definitions" array whose entries hold "class", "attr" and "default",
// with label, style and enum values where present.
void *m_dumpclass(t_object *, t_symbol *classname, t_symbol *ns) {
  if (!classname) return nullptr;
  if (!ns || ns == ps_nothing) ns = SYM("box");
  t_class *c = class_findbyname(ns, classname);
  if (!c) {
    error("defaults dump: unknown class %s", classname->s_name);
    return nullptr;
  }
  short path = 0;
  if (!find_folder("default-definitions", &s_definitions_path, &s_definitions_found)) {
    error("defaults dump: no default-definitions folder");
    return nullptr;
  }
  path = s_definitions_path;
  t_atomarray *defs = atomarray_new(0, nullptr);
  // The array owns the dictionaries put into it, so freeing the array, or the top dictionary that
  // takes it over, frees them as well.
  atomarray_flags(defs, ATOMARRAY_OWNS_OBJECTS);
  long n = 0;
  t_symbol **keys = nullptr;
  if (c->c_attributes) hashtab_getkeys(c->c_attributes, &n, &keys);
  for (long i = 0; i < n; i++) {
    long ac = 0;
    t_atom *av = nullptr;
    // Only attributes with a non-empty "defaultname" are dumped. Its atoms serve as the value
    // unless a "default" item is found below.
    if (class_attr_attr_getvalueof(c, keys[i], SYM("defaultname"), &ac, &av) || ac <= 0) {
      if (av) sysmem_freeptr(av);
      continue;
    }
    long dc = 0;
    t_atom *dv = nullptr;
    if (class_attr_attr_getvalueof(c, keys[i], SYM("default"), &dc, &dv) == 0 && dc > 0) {
      // The "defaultname" atoms are freed before av takes over the "default" ones, so the single
      // free after the value is cloned covers either case.
      sysmem_freeptr(av);
      ac = dc;
      av = dv;
    } else if (dv) {
      sysmem_freeptr(dv);
    }
    t_dictionary *d = dictionary_new();
    std::vector<t_atom> value = cloned(ac, av);
    dictionary_appendatoms(d, SYM("default"), (long)value.size(), value.data());
    sysmem_freeptr(av);
    dictionary_appendsym(d, SYM("class"), classname);
    dictionary_appendsym(d, SYM("attr"), keys[i]);
    if (t_symbol *label = class_meta_sym(c, keys[i], "label")) dictionary_appendsym(d, SYM("label"), label);
    if (t_symbol *style = class_meta_sym(c, keys[i], "style")) dictionary_appendsym(d, SYM("style"), style);
    long ec = 0;
    t_atom *ev = nullptr;
    if (class_attr_attr_getvalueof(c, keys[i], SYM("enumvals"), &ec, &ev) == 0 && ec > 0)
      dictionary_appendatoms(d, SYM("enumvals"), ec, ev);
    if (ev) sysmem_freeptr(ev);
    t_atom a;
    atom_setobj(&a, d);
    atomarray_appendatom(defs, &a);
  }
  if (keys) sysmem_freeptr(keys);
  // A class without such attributes leaves no file behind. The array has no owner yet at this
  // point, so it is freed here.
  if (atomarray_getsize(defs) == 0) {
    object_free(defs);
    return nullptr;
  }
  t_dictionary *top = dictionary_new();
  dictionary_appendatomarray(top, SYM("definitions"), (t_object *)defs);
  std::string file = std::string(classname->s_name) + ".zekdefines";
  dictionary_write(top, file.c_str(), path);
  object_free(top);
  return nullptr;
}

// The global object is attached to itself, so its own notices arrive here too; they are ignored.
void *m_notify(t_object *, t_symbol *, t_symbol *, void *, void *) { return nullptr; }
long m_command_enable(t_object *, t_symbol *) { return 1; }

void *m_inspector_title(t_object *, t_symbol **out) {
  if (out) *out = SYM("Object Defaults");
  return nullptr;
}
void *m_inspector_color(t_object *, double *r, double *g, double *b, double *a) {
  if (r && g && b && a) *r = *g = *b = 0.9, *a = 1;
  return nullptr;
}
// Only the size is given; x and y keep what the caller put there.
void *m_inspector_rect(t_object *, double *x, double *y, double *w, double *h) {
  if (w && h) *w = 500, *h = 400;
  (void)x;
  (void)y;
  return nullptr;
}
void *m_inspector_tabheight(t_object *, double *h) {
  if (h) *h = 30;
  return nullptr;
}
// The text is a literal, so the caller must neither change nor free it.
void *m_inspector_tabextras(t_object *, char **text) {
  if (text) *text = (char *)"@scrollmode 1 @tabcolor 0.9 0.9 0.9 1.";
  return nullptr;
}
void *m_inspector_clueclass(t_object *, t_symbol **out) {
  if (out) *out = SYM("defaults");
  return nullptr;
}
void *m_inspector_toolbarid(t_object *, t_symbol **out) {
  if (out) *out = SYM("defaultswindow");
  return nullptr;
}
void *m_inspector_customize(t_object *, t_object *view) {
  if (view) object_attr_setlong(view, SYM("name_width"), 240);
  return nullptr;
}

void make_class() {
  if (s_class) return;
  t_class *c = class_new("defaults", as_method(defaults_construct), nullptr, sizeof(Defaults), nullptr, 0);
  if (!c) return;
  // Needed before any instance is made, because object_addattr and the obex lookups depend on this
  // slot.
  class_obexoffset_set(c, offsetof(Defaults, obex));
  class_addmethod(c, (method)m_loadskin, "loadskin", ATOM_SYMBOL, 0);
  class_addmethod(c, (method)m_saveskin, "saveskin", 0);
  class_addmethod(c, (method)m_defaultdefaults, "defaultdefaults", 0);
  class_addmethod(c, (method)m_dumpclass, "dumpclass", ATOM_SYMBOL, ATOM_SYMBOL_DEFAULT, 0);
  class_addmethod(c, (method)m_initnameddefault, "initnameddefault", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_createoverridenprototype, "createoverridenprototype", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_notify, "notify", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_command_enable, "command_enable", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_inspector_title, "inspector_title", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_inspector_color, "inspector_color", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_inspector_rect, "inspector_rect", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_inspector_tabheight, "inspector_tabheight", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_inspector_tabextras, "inspector_tabextras", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_inspector_clueclass, "inspector_clueclass", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_inspector_toolbarid, "inspector_toolbarid", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_inspector_customize, "inspector_customize", ATOM_UNTYPED, 0);
  class_register(SYM("nobox"), c);
  // Set last, so that a failed class_new leaves it null and the next call tries again.
  s_class = c;
}

/* The defaults objects that speak for x: its own, its patcher's, the global. */
t_object *defaults_of(t_object *x) {
  // Finds only the object that x itself carries under "defaults", or null. The step on to the
  // patcher and then the global object is made in defaults_attr_getvalueof.
  t_object *own = nullptr;
  if (x && object_obex_get(x)) object_obex_lookup(x, SYM("defaults"), &own);
  return own;
}

}  // namespace

// Made on first use, so a class may register its defaults before defaults_startup has run. A
// failure is not remembered, and a later call tries again.
extern "C" t_object *defaults_getinstance(void) {
  if (s_global) return s_global;
  make_class();
  t_object *x = (t_object *)defaults_construct();
  if (!x) return nullptr;
  object_register(SYM("nobox"), symbol_unique(), x);
  object_attach_byptr(x, x);
  gensym("defs")->s_thing = x;
  s_global = x;
  return x;
}

// The order sets which value wins: the definition files come first, then the saved preferences on
// top of them. Preferences restored earlier would be overwritten by the definitions.
extern "C" void defaults_startup(void) {
  t_object *x = defaults_getinstance();
  if (!x) return;
  if (find_folder("default-definitions", &s_definitions_path, &s_definitions_found)) {
    std::vector<std::string> files;
    zek::textfile_folderfiles(s_definitions_path, files);
    for (const std::string &file : files) {
      size_t dot = file.rfind('.');
      std::string ext = dot == std::string::npos ? "" : file.substr(dot);
      // "button.zekdefines" gives ".zekdefines" and is read. A name without a dot gives no
      // extension and is passed over, as is a file that does not parse.
      if (ext != ".zekdefines" && ext != ".json") continue;
      t_dictionary *d = nullptr;
      if (dictionary_read(file.c_str(), s_definitions_path, &d) || !d) continue;
      long ac = 0;
      t_atom *av = nullptr;
      if (dictionary_getatoms(d, SYM("definitions"), &ac, &av) == 0)
        for (long i = 0; i < ac; i++)
          if (atomisdictionary(av + i)) define_from_dictionary(x, (t_dictionary *)av[i].a_w.w_obj);
      // Freed only after the loop, because av points into this dictionary.
      object_free(d);
    }
  }
  t_object *attrs = nullptr;
  if (object_obex_lookup(x, SYM("attributes"), &attrs) == 0 && attrs) hashtab_readonly((t_hashtab *)attrs, 1);
  short prefs = 0;
  if (zek::up::preferences_path(nullptr, 0, &prefs) == 0) {
    zek::patcher_up::preferences_restore(x, "defaults.zekdefaults", SYM("defaults"), prefs, nullptr, nullptr);
    // Restoring runs through the setter, which marks the global object as changed. Without this
    // reset each run would save its preferences again although nobody touched them.
    s_changed = false;
  }
}

extern "C" void defaults_shutdown(void) {
  if (!s_changed || !s_global) return;
  short prefs = 0;
  // If there is no folder, s_changed stays set, so a later call would try to save again.
  if (zek::up::preferences_path(nullptr, 1, &prefs)) return;
  zek::patcher_up::preferences_savefile(s_global, SYM("defaults"), "defaults.zekdefaults", prefs,
                                        PREFS_ALL | PREFS_NOT_FACTORY);
  s_changed = false;
}

// Takes an attribute of class c into the global defaults, with the value from the class prototype.
// A default that is already there, perhaps from a definition file, is only refreshed and mostly
// keeps its value.
extern "C" void defaults_register(t_class *c, t_object *attr) {
  t_object *global = defaults_getinstance();
  if (!c || !attr || !global) return;
  t_symbol *attrname = (t_symbol *)object_method(attr, SYM("getname"));
  t_symbol *classname = class_nameget(c);
  if (!attrname || !classname) return;
  t_symbol *name = default_name(classname, attrname);
  t_symbol *label = class_meta_sym(c, attrname, "label");
  t_symbol *style = class_meta_sym(c, attrname, "style");
  t_dictionary *proto = dictionary_prototypefromclass(c);
  long pc = 0;
  t_atom *pv = nullptr;
  if (proto) dictionary_getatoms(proto, attrname, &pc, &pv);
  if (attr_of(global, name)) {
    /* refreshing: the label, style and category again; a prototype value
       of another size replaces the value */
    t_symbol *old = meta_sym(global, name, "label");
    // A label that is already there wins over the class's; only a missing or empty one is filled
    // in.
    if ((!old || old == ps_nothing) && label && label != ps_nothing) {
      std::string text = std::string(label->s_name) + " (" + classname->s_name + ")";
      set_meta_sym(global, name, "label", gensym(text.c_str()));
    }
    set_meta_sym(global, name, "style", style);
    set_meta_sym(global, name, "category", classname == SYM("jpatcher") ? SYM("Patcher") : classname);
    long ac = 0;
    t_atom *av = nullptr;
    value_of(global, name, &ac, &av);
    // A value of the same length is kept, so one loaded from a file survives. If the stored value
    // is one atom and the prototype holds four, as for a colour, the four replace it.
    if (pc > 0 && pc != ac) {
      std::vector<t_atom> value = cloned(pc, pv);
      attribute_method_set(global, attr_of(global, name), (long)value.size(), value.data());
    }
    if (av) sysmem_freeptr(av);
    return;
  }
  long nd = 0;
  t_atom *nv = nullptr;
  // A nonzero "nodefaultname" keeps the attribute out of the defaults. It is asked only for new
  // names, so it does not remove a default that a definition file has made.
  bool none = class_attr_attr_getvalueof(c, attrname, SYM("nodefaultname"), &nd, &nv) == 0 && nd > 0 && atom_getlong(nv);
  if (nv) sysmem_freeptr(nv);
  if (none) return;
  long ec = 0;
  t_atom *ev = nullptr;
  class_attr_attr_getvalueof(c, attrname, SYM("enumvals"), &ec, &ev);
  t_atom zero;
  atom_setlong(&zero, 0);
  // Without a prototype value the default starts as a single 0, so it is never empty.
  defaults_define(global, classname, attrname, pc > 0 ? pc : 1, pc > 0 ? pv : &zero, label, style, ec, ev, nullptr);
  if (ev) sysmem_freeptr(ev);
}

// Looks for the value in the object's own defaults, then its patcher's, then the global ones; the
// first non-empty value wins. On success the caller frees the array, as *allocated says. If none
// of them has the default, *ac and *av are left as they came, so callers start them at zero and
// null.
extern "C" t_zek_err defaults_attr_getvalueof(t_object *x, t_symbol *attrname, long *ac, t_atom **av,
                                              char *allocated) {
  if (!x || !attrname || !ac || !av) return -1;
  t_symbol *name = default_name(object_classname(x), attrname);
  t_object *patcher = nullptr;
  if (object_obex_get(x)) object_obex_lookup(x, SYM("#P"), &patcher);
  t_object *const order[] = {defaults_of(x), defaults_of(patcher), defaults_getinstance()};
  for (t_object *d : order) {
    if (!d || !attr_of(d, name)) continue;
    // A default that exists but is empty does not end the search; its array is freed and the next
    // object is asked.
    if (value_of(d, name, ac, av) == 0 && *ac > 0) {
      if (allocated) *allocated = 1;
      return 0;
    }
    if (*av) sysmem_freeptr(*av);
    *av = nullptr;
    *ac = 0;
  }
  return -1;
}

extern "C" long defaults_comparevalue(t_object *x, t_symbol *attrname) {
  long dc = 0, vc = 0;
  t_atom *dv = nullptr, *vv = nullptr;
  char alloc = 0;
  bool same = false;
  // Each step needs the one before it: without a default the object's value is not read, and
  // differing counts already settle the answer as not equal.
  if (defaults_attr_getvalueof(x, attrname, &dc, &dv, &alloc) == 0 && object_attr_getvalueof(x, attrname, &vc, &vv) == 0 &&
      dc == vc) {
    same = true;
    for (long i = 0; i < dc && same; i++) same = atom_equal(dv + i, vv + i);
  }
  if (dv && alloc) sysmem_freeptr(dv);
  if (vv) sysmem_freeptr(vv);
  return same;
}

extern "C" long defaults_comparecolor(t_object *x, t_symbol *attrname, t_jrgba *color) {
  if (!color) return 0;
  long dc = 0;
  t_atom *dv = nullptr;
  char alloc = 0;
  bool same = false;
  if (defaults_attr_getvalueof(x, attrname, &dc, &dv, &alloc) == 0 && dc == 4) {
    const double c[4] = {color->red, color->green, color->blue, color->alpha};
    same = true;
    // The default is cut to single precision and the colour is not, so the colour must hold
    // single-precision values to match. A part of 0.5 is equal either way, while 0.9 matches only
    // after passing through a float.
    for (int i = 0; i < 4 && same; i++) same = (double)(float)atom_getfloat(dv + i) == c[i];
  }
  if (dv && alloc) sysmem_freeptr(dv);
  return same;
}

extern "C" t_zek_err defaults_getatom(t_object *defaults, t_symbol *classname, t_symbol *attrname, t_atom *out) {
  if (!defaults || !classname || !attrname || !out) return -1;
  long ac = 0;
  t_atom *av = nullptr;
  t_zek_err err = value_of(defaults, default_name(classname, attrname), &ac, &av);
  // Only the first atom is given, copied out before the array is freed. On failure *out is left as
  // it was.
  if (!err && ac > 0) *out = av[0];
  else err = -1;
  if (av) sysmem_freeptr(av);
  return err;
}

// Reads from the given defaults object alone, with no step to a patcher or the global one. On
// success the caller frees the array; on failure the count is zero and the array null.
t_zek_err zek::defaults_getatoms(t_object *defaults, t_symbol *classname, t_symbol *attrname, long *ac, t_atom **av) {
  if (!ac || !av) return -1;
  *ac = 0;
  *av = nullptr;
  if (!defaults || !classname || !attrname) return -1;
  if (value_of(defaults, default_name(classname, attrname), ac, av) == 0 && *ac > 0) return 0;
  if (*av) sysmem_freeptr(*av);
  *av = nullptr;
  *ac = 0;
  return -1;
}

// What a listener calls on "defaultvaluechanged". With an old default of 12 and a new one of 14,
// an object still at 12 goes to 14, while one set to 10 stays there. The comparison uses the old
// atoms in the record, so it does not depend on when the default itself is stored.
extern "C" void defaults_setdefaultvalue(t_object *x, t_defaults_change *change) {
  if (!x || !change || !change->attrname) return;
  long vc = 0;
  t_atom *vv = nullptr;
  if (object_attr_getvalueof(x, change->attrname, &vc, &vv)) {
    if (vv) sysmem_freeptr(vv);
    return;
  }
  bool same = vc == change->oldcount;
  for (long i = 0; i < vc && same; i++) same = atom_equal(vv + i, change->oldatoms + i);
  if (vv) sysmem_freeptr(vv);
  if (same) object_attr_setvalueof(x, change->attrname, change->newcount, change->newatoms);
}
