/* The object-side parameter API: a class takes part through
   "parameter_enable" and its pre/real/post method table; an instance makes
   its record, switches parameter mode, carries the "valueof" attribute
   whose own attributes forward to the record, and the owner's dummy
   attributes ("_parameter_..."); info codes.  Main thread, except the
   default dispatchers, which only read the class tables. */
#include <cstdarg>
#include <cstring>
#include <string>
#include <unordered_map>

#include "params/param_private.h"

using namespace zek_params;

namespace zek_params {
// Connects three layers of a parameter: the record made by object_parameter_init, the "valueof"
// attribute that object_parameter_enable puts on the owner, and the "_parameter_..." dummies that
// make_dummies derives from it. A write to a dummy goes to the matching attribute on "valueof",
// where forward_set either passes it to the record or handles it itself; reads take the same path
// back. Messages go through the default dispatchers, which call the class's pre, real and post
// methods and update "valueof" while parameter mode is on. The info calls address the record's
// attributes by number instead of by name.
t_zek_err valueof_get(t_object *owner, void *, long *ac, t_atom **av);
t_zek_err valueof_set(t_object *owner, void *, long ac, t_atom *av);
}  // namespace zek_params

namespace {

t_symbol *S(const char *s) { return gensym(s); }

/* ---- class side: the pre/real/post table ---- */

struct Methods {
  method real = nullptr, pre = nullptr, post = nullptr;
};
using MethodTable = std::unordered_map<t_symbol *, Methods>;

/* Each class's table hangs in its extra table (never freed: it lives as
   long as the class).  Written while the class is set up on the main
   thread, before any message reaches an instance; only read afterwards. */
t_symbol *table_key() {
  static t_symbol *k = S("parameter_methods");
  return k;
}

// Without make, a class that has registered no methods gives null, and the default dispatchers
// then return 0 without doing anything. Only class_parameter_addmethod asks for the table to be
// created.
MethodTable *table_of(t_class *c, bool make) {
  if (!c) return nullptr;
  MethodTable *t = (MethodTable *)class_extra_lookup(c, table_key());
  if (!t && make) {
    t = new MethodTable();
    class_extra_storeflags(c, table_key(), (t_object *)t, OBJ_FLAG_DATA);
  }
  return t;
}

/* The entry for name, else "anything"; exact tells which. */
const Methods *find_methods(t_class *c, t_symbol *name, bool *exact = nullptr) {
  MethodTable *t = table_of(c, false);
  // exact stays false both for a missing table and for a fallback to "anything", so a caller that
  // needs the typed signature must test it and not just the returned pointer.
  if (exact) *exact = false;
  if (!t) return nullptr;
  auto m = t->find(name);
  if (m != t->end()) {
    if (exact) *exact = true;
    return &m->second;
  }
  static t_symbol *const anything = S("anything");
  m = t->find(anything);
  return m != t->end() ? &m->second : nullptr;
}

// A record exists from object_parameter_init on, even while the mode is off, so its presence alone
// does not mean that the object is a parameter.
bool mode_on(t_object *x) {
  t_param_object *r = record_of(x);
  return r && r->enabled;
}

// The table stores plain method pointers, and the dispatchers cast them to these types by
// selector. A method registered under "int" must therefore take a t_atom_long, and its pre method
// must also return one, because that result replaces the incoming value.
typedef void (*int_fn)(t_object *, t_atom_long);
typedef t_atom_long (*int_pre_fn)(t_object *, t_atom_long);
typedef void (*float_fn)(t_object *, double);
typedef double (*float_pre_fn)(t_object *, double);
typedef void (*any_fn)(t_object *, t_symbol *, long, t_atom *);
typedef void (*bang_fn)(t_object *);

/* ---- the "valueof" attribute's own attributes ---- */

enum Kind { PLAIN, LINKNAMES, SCRIPTNAME, TYPE, TYPE_ENABLE, INITIAL_EDITABLE, LVAL, MVAL, INVISIBLE, MMIN, MMAX, PATH,
            OWNER };

// Null strings and an order of -1 add no meta. The save value is written when it is nonzero or the
// row has an order, so parameter_range (order 8, save 0) carries an explicit 0 while
// parameter_index carries no save meta at all.
struct Forward {
  const char *name;
  const char *type;
  Kind kind;
  int order; /* -1: none */
  const char *label;
  int save;
  const char *style, *enumvals, *enumenabled;
  bool blob, file;
  const char *other; /* "meta value; meta value" */
};

/* creation order; a read-only record gets 0x200 from parameter_index on */
const Forward kForwards[] = {
    {"parameter_owner", "object", OWNER, -1, nullptr, 0, nullptr, nullptr, nullptr, false, false, nullptr},
    {"parameter_order", "long", PLAIN, 1, "Order", 1, nullptr, nullptr, nullptr, true, true, nullptr},
    {"parameter_linknames", "char", LINKNAMES, 2, "Link to Scripting Name", 1, "onoff", nullptr, nullptr, false, false,
     nullptr},
    {"parameter_longname", "symbol", PLAIN, 3, "Long Name", 1, nullptr, nullptr, nullptr, true, true, nullptr},
    {"parameter_shortname", "symbol", PLAIN, 4, "Short Name", 1, nullptr, nullptr, nullptr, true, false, nullptr},
    {"parameter_index", "long", PLAIN, -1, nullptr, 0, nullptr, nullptr, nullptr, false, false, nullptr},
    {"parameter_path", "symbol", PATH, -1, nullptr, 0, nullptr, nullptr, nullptr, false, false, nullptr},
    {"parameter_type", "long", TYPE, 5, "Type", 1, "enumindex", "Float \"Int (0-255)\" Enum", nullptr, false, false,
     "invisible 1;inspector 0;blobenable 0"},
    {"parameter_type_enable", "char", TYPE_ENABLE, -1, nullptr, 0, nullptr, nullptr, nullptr, false, false,
     "invisible 1"},
    {"parameter_mmin", "float64", MMIN, 6, "Min", 1, nullptr, nullptr, nullptr, false, false, "invisible 1"},
    {"parameter_mmax", "float64", MMAX, 7, "Rir", 1, nullptr, nullptr, nullptr, false, false, "invisible 1"},
    {"parameter_mval", "atom", MVAL, -1, nullptr, 0, nullptr, nullptr, nullptr, false, false, nullptr},
    {"parameter_enum", "atom", PLAIN, -1, "Enumeration Values", 1, nullptr, nullptr, nullptr, false, false,
     "invisible 1"},
    {"parameter_range", "atom", PLAIN, 8, "Range/Enum", 0, nullptr, nullptr, nullptr, false, false, "inspector 1"},
    {"parameter_lmin", "float64", PLAIN, -1, nullptr, 0, nullptr, nullptr, nullptr, false, false, nullptr},
    {"parameter_lmax", "float64", PLAIN, -1, nullptr, 0, nullptr, nullptr, nullptr, false, false, nullptr},
    {"parameter_lval", "float64", LVAL, -1, nullptr, 0, nullptr, nullptr, nullptr, false, false, nullptr},
    {"parameter_modmode", "long", PLAIN, 9, "Modulation Mode", 1, "enumindex",
     "None Unipolar Bipolar Additive Absolute", "1 1 1 1 1", false, false, nullptr},
    {"parameter_modmin", "float64", PLAIN, 10, "Modulation Min", 1, nullptr, nullptr, nullptr, false, false,
     "invisible 1"},
    {"parameter_modmax", "float64", PLAIN, 11, "Modulation Rir", 1, nullptr, nullptr, nullptr, false, false,
     "invisible 1"},
    {"parameter_modrange", "atom", PLAIN, 12, "Modulation Range", 0, nullptr, nullptr, nullptr, false, false,
     "inspector 1;disabled 1"},
    {"parameter_initial_enable", "char", PLAIN, 13, "Initial Enable", 1, "onoff", nullptr, nullptr, true, true,
     nullptr},
    {"parameter_initial", "atom", PLAIN, 14, "Initial Value", 1, nullptr, nullptr, nullptr, true, true, "inspector 1"},
    {"parameter_initial_editable", "char", INITIAL_EDITABLE, -1, nullptr, 0, nullptr, nullptr, nullptr, false, false,
     "invisible 1"},
    {"parameter_unitstyle", "long", PLAIN, 15, "Unit Style", 1, "enumindex",
     "Int Float Time Hertz deciBel % Pan Semitones MIDI Custom Native", "1 1 1 1 1 1 1 1 1 1 1", false, false,
     nullptr},
    {"parameter_units", "symbol", PLAIN, 16, "Custom Units", 1, nullptr, nullptr, nullptr, false, false, nullptr},
    {"parameter_exponent", "float64", PLAIN, 17, "Exponent", 1, nullptr, nullptr, nullptr, false, false, nullptr},
    {"parameter_steps", "long", PLAIN, 18, "Steps", 1, nullptr, nullptr, nullptr, false, false, nullptr},
    {"parameter_tempogate", "float64", PLAIN, 19, "Update Limit (ms)", 1, nullptr, nullptr, nullptr, false, false,
     nullptr},
    {"parameter_defer", "char", PLAIN, 20, "Defer Automation Output", 1, "onoff", nullptr, nullptr, false, false,
     nullptr},
    {"parameter_info", "symbol", PLAIN, 21, "Info View Text", 1, nullptr, nullptr, nullptr, false, false,
     "invisible 1"},
    {"parameter_invisible", "char", INVISIBLE, 22, "Parameter Visibility", 1, "enumindex",
     "\"Automated and Stored\" \"Stored Only\" \"Hidden\"", "1 1 1", true, false, nullptr},
    {"parameter_annotation_name", "symbol", PLAIN, 0, "Annotation Name", 1, nullptr, nullptr, nullptr, false, false,
     "invisible 1"},
    {"parameter_scriptname", "symbol", SCRIPTNAME, -1, nullptr, 0, nullptr, nullptr, nullptr, false, false,
     "invisible 1"},
};

// Symbols are unique per string, so comparing pointers is enough. A name outside the table gives
// null, which makes forward_get and forward_set return 0 without touching the record.
const Forward *forward_named(t_symbol *name) {
  for (const Forward &f : kForwards)
    if (name == S(f.name)) return &f;
  return nullptr;
}

t_symbol *attr_name(void *attr) { return attr ? ((t_attr *)attr)->name : nullptr; }

/* The record behind a "valueof" attribute object. */
t_param_object *record_behind(t_object *vattr) { return object_parameter_getparameter(vattr); }

// The link back to the owner is the parameter_owner attribute on "valueof". The validity check
// keeps a stale pointer from being used to look up a record.
t_object *owner_behind(t_object *vattr) {
  t_object *o = object_attr_getobj(vattr, syms().parameter_owner);
  return o && object_valid(o) ? o : nullptr;
}

// Stands in for a value when no record or owner can be reached, so that a query still gets the
// declared type: no atoms for "atom", an empty symbol for "symbol", 0.0 for "float64" and integer
// 0 for the rest.
t_zek_err default_out(const Forward *f, long *ac, t_atom **av) {
  if (!ac || !av) return 0;
  if (!strcmp(f->type, "atom")) {
    *ac = 0;
    return 0;
  }
  char alloc = 0;
  if (atom_alloc(ac, av, &alloc)) return -1;
  if (!strcmp(f->type, "symbol")) atom_setsym(*av, S(""));
  else if (!strcmp(f->type, "float64")) atom_setfloat(*av, 0);
  else atom_setlong(*av, 0);
  *ac = 1;
  return 0;
}

t_zek_err one_long(long v, long *ac, t_atom **av) {
  if (!ac || !av) return 0;
  char alloc = 0;
  if (atom_alloc(ac, av, &alloc)) return -1;
  atom_setlong(*av, v);
  *ac = 1;
  return 0;
}

t_object *sub_attr(t_object *vattr, const char *name) { return object_attr_get(vattr, S(name)); }

t_zek_err forward_get(t_object *vattr, void *attr, long *ac, t_atom **av) {
  t_symbol *name = attr_name(attr);
  const Forward *f = forward_named(name);
  if (!f || !ac || !av) return 0;
  t_param_object *r = record_behind(vattr);
  // While object_parameter_enable is still building "valueof", or once the owner is no longer
  // valid, there is no record to ask.
  if (!r) return default_out(f, ac, av);
  t_object *owner = r->owner;
  switch (f->kind) {
    case SCRIPTNAME: {
      t_object *box = owner ? owner_box(owner) : nullptr;
      t_symbol *v = box ? jbox_get_varname(box) : nullptr;
      char alloc = 0;
      if (atom_alloc(ac, av, &alloc)) return -1;
      atom_setsym(*av, v ? v : S(""));
      *ac = 1;
      return 0;
    }
    case TYPE: {
      char alloc = 0;
      if (atom_alloc(ac, av, &alloc)) return -1;
      atom_setlong(*av, r->parameter_type);
      *ac = 1;
      return 0;
    }
    case TYPE_ENABLE: {
      t_object *t = sub_attr(vattr, "parameter_type");
      // The sum undoes what set_type_enable stores: 0 + 0 reads as 0, 1 + 0 as 1 and 1 + 1 as 2.
      return one_long(meta_get_long(t, "inspector", 0) + meta_get_long(t, "blobenable", 0), ac, av);
    }
    case INITIAL_EDITABLE:
      return one_long(meta_get_long(sub_attr(vattr, "parameter_initial"), "inspector", 1), ac, av);
    case MVAL:
      // The mapped value is taken from the owner's own "valueof" and not from the record's
      // attribute of this name.
      return owner ? object_attr_getvalueof(owner, syms().valueof, ac, av) : default_out(f, ac, av);
    case INVISIBLE:
      return one_long(r->parameter_invisible, ac, av);
    case MMIN:
    case MMAX: {
      char alloc = 0;
      if (atom_alloc(ac, av, &alloc)) return -1;
      atom_setfloat(*av, f->kind == MMIN ? r->parameter_mmin : r->parameter_mmax);
      *ac = 1;
      return 0;
    }
    case PATH: {
      char alloc = 0;
      if (atom_alloc(ac, av, &alloc)) return -1;
      atom_setsym(*av, param_object_get_parameter_path(r));
      *ac = 1;
      return 0;
    }
    default:
      return object_attr_getvalueof(r, name, ac, av);
  }
}

// Turning the link on makes the box's scripting name and the long name agree. A box that already
// has a name wins and its name becomes the long name; otherwise the box takes the long name. The
// flag is stored even when there is no owner or "valueof" yet, but the names are then left alone.
void set_linknames(t_param_object *r, long on) {
  r->parameter_linknames = on ? 1 : 0;
  if (!on || !r->owner || !r->valueof_attribute) return;
  t_object *box = owner_box(r->owner);
  t_symbol *v = box ? jbox_get_varname(box) : nullptr;
  if (v && v != syms().empty) {
    // Equal names are not written again, which spares the record a pointless change of its long
    // name.
    if (v != r->parameter_longname) object_attr_setsym(r, S("parameter_longname"), v);
  } else if (box && r->parameter_longname != syms().empty) {
    // renaming_box is raised only around the call, marking the change of name as one that started
    // from the record.
    r->renaming_box = 1;
    jbox_set_varname(box, r->parameter_longname);
    r->renaming_box = 0;
  }
}

// With a symbol it renames the box; with any other atom it does nothing. With no atoms it makes
// sure that the box has a name, then repeats the linking if that is on. enable_set relies on this
// last form when it first sets a parameter up.
void set_scriptname(t_param_object *r, long ac, t_atom *av) {
  t_object *box = r->owner ? owner_box(r->owner) : nullptr;
  if (!box) return;
  t_symbol *now = jbox_get_varname(box);
  if (ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL) {
    if (atom_getsym(av) != now) jbox_set_varname(box, atom_getsym(av));
    return;
  }
  if (ac > 0) return;
  if (!now || now == syms().empty) {
    t_object *p = jbox_get_patcher(box);
    t_symbol *name = object_classname(r->owner);
    if (p && name) {
      // The class name is only a starting point: jpatcher_uniqueboxname replaces it through the
      // pointer with a name that is free in this patcher.
      jpatcher_uniqueboxname((t_jpatcher *)p, &name);
      r->renaming_box = 1;
      jbox_set_varname(box, name);
      r->renaming_box = 0;
    }
  }
  if (r->parameter_linknames) set_linknames(r, 1);
}

// n is stored as two metas on parameter_type: 0 locks the type, 1 lets it be edited, and more than
// 1 also admits the blob type. forward_set checks the same metas before it accepts a type.
void set_type_enable(t_object *vattr, long n) {
  t_object *t = sub_attr(vattr, "parameter_type");
  if (!t) return;
  if (meta_get_long(t, "inspector", 0) == n && meta_get_long(t, "blobenable", 0) == (n > 1)) return;
  meta_set_long(t, "inspector", n != 0);
  meta_set_long(t, "blobenable", n > 1);
  t_object *owner = owner_behind(vattr);
  if (n > 0) {
    meta_set_text(t, "enumvals", n == 1 ? "Float \"Int (0-255)\" Enum" : "Float \"Int (0-255)\" Enum Blob");
    // The dummy for the type copies its enumvals when it is made, so the dummies are rebuilt after
    // the list has changed.
    if (owner && record_of(owner)) make_dummies(owner, record_of(owner));
  } else if (owner) {
    object_deleteattr(owner, S("_parameter_type"));
  }
}

void set_initial_editable(t_object *vattr, long n) {
  t_object *i = sub_attr(vattr, "parameter_initial");
  // The default of 1 counts a missing meta as editable, matching what forward_get reports for
  // parameter_initial_editable.
  if (!i || meta_get_long(i, "inspector", 1) == (n != 0)) return;
  meta_set_long(i, "inspector", n != 0);
  t_object *owner = owner_behind(vattr);
  if (!owner) return;
  // make_dummies never removes the dummy of a row that is no longer shown, so switching editing
  // off has to delete it here.
  if (n && record_of(owner)) make_dummies(owner, record_of(owner));
  else if (!n) object_deleteattr(owner, S("_parameter_initial"));
}

t_zek_err forward_set(t_object *vattr, void *attr, long ac, t_atom *av) {
  t_symbol *name = attr_name(attr);
  const Forward *f = forward_named(name);
  t_param_object *r = record_behind(vattr);
  if (!f || !r) return 0;
  switch (f->kind) {
    case LINKNAMES:
      if (ac > 0 && av) set_linknames(r, atom_getlong(av));
      return 0;
    case SCRIPTNAME:
      set_scriptname(r, ac, av);
      return 0;
    case TYPE: {
      t_object *t = sub_attr(vattr, "parameter_type");
      // A type is taken only after set_type_enable has opened it. Refusals return 0, so the caller
      // cannot tell them from success by the result.
      if (ac <= 0 || !av || meta_get_long(t, "inspector", 0) != 1) return 0;
      if (atom_getlong(av) >= PARAM_TYPE_BLOB && meta_get_long(t, "blobenable", 0) != 1) return 0;
      return object_attr_setvalueof(r, name, 1, av);
    }
    case TYPE_ENABLE:
      if (ac > 0 && av) set_type_enable(vattr, atom_getlong(av));
      return 0;
    case INITIAL_EDITABLE:
      if (ac > 0 && av) set_initial_editable(vattr, atom_getlong(av));
      return 0;
    case LVAL:
      if (ac > 0 && av) param_object_parameter_setlval(r, atom_getfloat(av));
      return 0;
    case MVAL:
      // Writing the mapped value sets the owner's "valueof", so it takes the same route as any
      // other change of the parameter's value.
      return r->owner && ac > 0 && av ? object_attr_setvalueof(r->owner, syms().valueof, ac, av) : 0;
    // Both are fixed from outside: the write is dropped and reported as 0.
    case PATH:
    case OWNER:
      return 0;
    default:
      if (ac <= 0 || !av) return 0;
      return object_attr_setvalueof(r, name, ac, av);
  }
}

/* ---- the owner's dummies ---- */

t_zek_err dummy_get(t_object *owner, void *attr, long *ac, t_atom **av) {
  t_param_object *r = record_of(owner);
  t_symbol *name = attr_name(attr);
  if (!r || !r->valueof_attribute || !name || !ac || !av) return 0;
  return object_attr_getvalueof(r->valueof_attribute, S(name->s_name + 1), ac, av);
}

t_zek_err dummy_set(t_object *owner, void *attr, long ac, t_atom *av) {
  t_param_object *r = record_of(owner);
  t_symbol *name = attr_name(attr);
  if (!r || !r->valueof_attribute || !name) return 0;
  // Only a record that has an index, 0 or above, is marked dirty by an edit. The flag goes up
  // before the value is written.
  if (r->parameter_index >= 0) r->parameter_dirty = 1;
  return object_attr_setvalueof(r->valueof_attribute, S(name->s_name + 1), ac, av);
}

/* copies one text-valued meta of a forwarding attribute onto a dummy */
void copy_meta(t_object *from, t_object *owner, const char *dummy, const char *meta) {
  t_object *m = object_attr_get(from, S(meta));
  if (!m) return;
  long ac = 0;
  t_atom *av = nullptr;
  // av starts out null, so the getter allocates the atoms. They are released below even when the
  // count is 0.
  if (object_attr_getvalueof(from, S(meta), &ac, &av) == 0 && ac > 0)
    object_attr_addattr_atoms(owner, dummy, meta, S("atom"), 0, ac, av);
  if (av) sysmem_freeptr(av);
}

/* ---- "parameter_enable" ---- */

t_zek_err enable_get(t_object *x, void *, long *ac, t_atom **av) {
  t_param_object *r = record_of(x);
  return one_long(r ? r->enabled : 0, ac, av);
}

// Switching off takes away the dummies and "valueof" but leaves the enabled flag at 0 in the
// record. Switching on makes "valueof" if needed, attaches the owner again, fills in names and
// type on a record that is not yet initialized, and builds the dummies last so that they reflect
// those settings.
t_zek_err enable_set(t_object *x, void *, long ac, t_atom *av) {
  t_param_object *r = record_of(x);
  if (!r || ac <= 0 || !av) return 0;
  r->enabled = atom_getlong(av) ? 1 : 0;
  if (!r->enabled) {
    remove_dummies(x);
    r->parameter_bogus = PARAM_BOGUS_OFF;
    object_parameter_free(x);
    return 0;
  }
  if (!r->valueof_attribute) object_parameter_enable(x, r);
  // object_parameter_enable also returns 0 when the object already has an attribute named
  // "valueof", without setting the record's pointer. The pointer, not the result, therefore
  // decides whether the mode could be entered.
  if (!r->valueof_attribute) return -1;
  if (r->parameter_bogus == PARAM_BOGUS_OFF) {
    // Pairs with the detach in object_parameter_free. Only a record that was switched off before
    // is attached again, so enabling twice in a row does not attach twice.
    object_attach_byptr(x, r);
    r->parameter_bogus = PARAM_BOGUS_ACTIVE;
  }
  if (!r->initialized) {
    // An empty write makes set_scriptname name an unnamed box and apply the link. It comes before
    // the long name because linking may change that, and the next line reads it afterwards.
    object_attr_setvalueof(r->valueof_attribute, S("parameter_scriptname"), 0, nullptr);
    object_attr_setsym(r->valueof_attribute, S("parameter_longname"), r->parameter_longname);
    // Written to the record directly, since forward_set would drop the type while parameter_type
    // is still locked.
    object_attr_setlong(r, S("parameter_type"), r->parameter_type);
  }
  make_dummies(x, r);
  return 0;
}

t_zek_err annotation_get(t_object *x, void *, long *ac, t_atom **av) {
  t_param_object *r = record_of(x);
  if (!ac || !av) return 0;
  char alloc = 0;
  if (atom_alloc(ac, av, &alloc)) return -1;
  atom_setsym(*av, r ? r->parameter_annotation_name : S(""));
  *ac = 1;
  return 0;
}
t_zek_err annotation_set(t_object *x, void *, long ac, t_atom *av) {
  t_param_object *r = record_of(x);
  if (!r) return 0;
  // An empty message or an atom that yields no symbol clears the name, so the field never becomes
  // null here.
  t_symbol *s = ac > 0 && av ? atom_getsym(av) : S("");
  r->parameter_annotation_name = s ? s : S("");
  return 0;
}

/* ---- dictionary processing ---- */

bool process_dictionary(t_param_object *r, t_object *owner, t_dictionary *d) {
  bool typed = false;
  t_object *soa = nullptr;
  if (!d) {
  } else if (dictionary_getdictionary(d, S("saved_object_attributes"), &soa) == 0 && soa) {
    // The stored value is taken out before object_parameter_dictionary_process runs its general
    // attribute pass, so that pass does not find it. The top level of d is looked at only when
    // there is no saved_object_attributes dictionary.
    if (dictionary_hasentry((t_dictionary *)soa, syms().valueof))
      dictionary_deleteentry((t_dictionary *)soa, syms().valueof);
  } else if (dictionary_hasentry(d, syms().valueof)) {
    dictionary_deleteentry(d, syms().valueof);
  }
  t_object *saa = nullptr, *vo = nullptr;
  if (d && dictionary_getdictionary(d, S("saved_attribute_attributes"), &saa) == 0 && saa &&
      dictionary_getdictionary((t_dictionary *)saa, syms().valueof, &vo) == 0 && vo) {
    // These go straight to the record, because "valueof" and its forwarding attributes may not
    // exist yet. Missing or empty entries leave the record's value as it is.
    for (const char *key : {"parameter_linknames", "parameter_type", "parameter_mmin", "parameter_mmax"}) {
      long ac = 0;
      t_atom *av = nullptr;
      if (dictionary_getatoms((t_dictionary *)vo, S(key), &ac, &av) || ac <= 0) continue;
      object_attr_setvalueof(r, S(key), ac, av);
      if (!strcmp(key, "parameter_type")) typed = true;
    }
  }
  /* older documents stored the rate limit as the integer 0 */
  t_object *cached = nullptr;
  if (owner && object_obex_lookup(owner, S("saved_attribute_attributes"), &cached) == 0 && cached &&
      dictionary_getdictionary((t_dictionary *)cached, syms().valueof, &vo) == 0 && vo) {
    long ac = 0;
    t_atom *av = nullptr;
    // The atom type is part of the test: an integer 0 is replaced by 1.0, while a float 0.0 is
    // kept as a deliberate setting.
    if (dictionary_getatoms((t_dictionary *)vo, S("parameter_tempogate"), &ac, &av) == 0 && ac == 1 &&
        atom_gettype(av) == ATOM_LONG && atom_getlong(av) == 0)
      dictionary_appendfloat((t_dictionary *)vo, S("parameter_tempogate"), 1.0);
  }
  return typed;
}

/* ---- info codes ---- */

struct Info {
  const char *attr; /* null: no attribute */
  bool dirty;
};
// A row's position is its public code, so parameter_longname is 4 and parameter_units is 20. The
// null row at 19 keeps the later codes in place; new rows can only go at the end. dirty says
// whether a change to the attribute also marks the patcher as modified.
const Info kInfo[] = {
    {"parameter_mval", false},
    {"parameter_type", true},
    {"parameter_type_enable", false},
    {"parameter_order", true},
    {"parameter_longname", true},
    {"parameter_shortname", true},
    {"parameter_mmin", true},
    {"parameter_mmax", true},
    {"parameter_enum", true},
    {"parameter_modmode", true},
    {"parameter_modmin", true},
    {"parameter_modmax", true},
    {"parameter_initial_enable", true},
    {"parameter_initial", true},
    {"parameter_initial_editable", false},
    {"parameter_unitstyle", true},
    {"parameter_exponent", true},
    {"parameter_steps", true},
    {"parameter_tempogate", true},
    {nullptr, false},
    {"parameter_units", true},
    {"parameter_info", true},
    {"parameter_focus", false},
    {"parameter_invisible", true},
    {"parameter_automation_value", true},
    {"parameter_automation_state", false},
    {"parameter_modulation_value", true},
    {"parameter_dirty", false},
    {"parameter_assignment_text_midi", false},
    {"parameter_assignment_text_key", false},
    {"parameter_assignment_text_macro", false},
    {"parameter_learning_mode", false},
    {"parameter_fileref_path", true},
    {"parameter_fileref_displaypath", false},
    {"parameter_fileref_displayname", false},
    {nullptr, false}, /* 35: the device state */
    {"parameter_defer", true},
};
constexpr long kInfoCount = (long)(sizeof kInfo / sizeof kInfo[0]);
constexpr long INFO_DEVICESTATE = 35;

// Rows without an attribute are skipped, so neither code 19 nor the device state can come out of a
// name. Null or unknown names give -1.
long info_code_of(t_symbol *name) {
  for (long i = 0; i < kInfoCount; i++)
    if (kInfo[i].attr && name == S(kInfo[i].attr)) return i;
  return -1;
}

}  // namespace

/* ---- helpers the modules share ---- */

namespace zek_params {

// A meta is an attribute on an attribute. dflt is used only when the meta is absent; one that is
// present with the value 0 returns 0.
long meta_get_long(t_object *attr, const char *meta, long dflt) {
  if (!attr || !object_attr_get(attr, S(meta))) return dflt;
  return object_attr_getlong(attr, S(meta));
}

void meta_set_long(t_object *attr, const char *meta, long v) {
  if (!attr) return;
  if (object_attr_get(attr, S(meta))) {
    object_attr_setlong(attr, S(meta), (t_atom_long)v);
    return;
  }
  t_atom a;
  atom_setlong(&a, (t_atom_long)v);
  t_object *m = attribute_new_atoms(meta, S("long"), 0, 1, &a);
  // A nonzero result means that the attribute was not taken over, so it is still ours to free.
  if (m && object_addattr(attr, m)) object_free(m);
}

void meta_set_text(t_object *attr, const char *meta, const char *text) {
  if (!attr) return;
  if (object_attr_get(attr, S(meta))) {
    // The text is parsed into atoms, so words with blanks inside need quotes: "Float \"Int
    // (0-255)\" Enum" gives three entries, not four.
    object_attr_setparse(attr, S(meta), text);
    return;
  }
  t_object *m = attribute_new_parse(meta, S("atom"), 0, text);
  if (m && object_addattr(attr, m)) object_free(m);
}

t_object *owner_box(t_object *owner) {
  if (!owner) return nullptr;
  t_object *b = nullptr;
  // Most owners sit inside a box found through the obex. An owner that is itself a user interface
  // box, already placed in a patcher, is its own box and is handled by the class flags below.
  if (object_obex_get(owner) && object_obex_lookup(owner, syms().pound_b, &b) == 0 && b && object_valid(b))
    return b;
  t_class *c = object_class(owner);
  if (c && (c->c_flags & CLASS_FLAG_BOX) && (c->c_flags & CLASS_FLAG_UIOBJECT) && jbox_get_patcher(owner))
    return owner;
  return nullptr;
}

t_object *owner_patcher(t_object *owner) {
  if (!owner) return nullptr;
  t_object *p = nullptr;
  if (object_obex_get(owner) && object_obex_lookup(owner, syms().pound_p, &p) == 0 && p && object_valid(p)) return p;
  t_object *b = owner_box(owner);
  return b ? jbox_get_patcher(b) : nullptr;
}

// Sets the state on the forwarding attribute and on the dummy if there is one. The first copy
// matters even without a dummy, because make_dummies reads it when it builds one later.
void set_owner_disabled(t_param_object *x, const char *name, long disabled) {
  if (!x->owner || !x->valueof_attribute) return;
  if (t_object *a = object_attr_get(x->valueof_attribute, S(name))) meta_set_long(a, "disabled", disabled);
  std::string dummy = std::string("_") + name;
  if (object_attr_get(x->owner, S(dummy.c_str()))) object_attr_setdisabled(x->owner, S(dummy.c_str()), disabled);
}

void apply_type_rules_to_owner(t_param_object *x) {
  long t = x->parameter_type;
  bool blobfile = t >= PARAM_TYPE_BLOB, floatint = t <= PARAM_TYPE_INT;
  for (const char *n : {"parameter_range", "parameter_exponent", "parameter_steps", "parameter_tempogate",
                        "parameter_defer", "parameter_info"})
    set_owner_disabled(x, n, blobfile);
  set_owner_disabled(x, "parameter_unitstyle", t >= PARAM_TYPE_ENUM);
  set_owner_disabled(x, "parameter_modmode", t >= PARAM_TYPE_ENUM);
  // 9 is Custom when the unit style list is counted from 0, so the units text can be edited only
  // for float and int parameters with that style.
  set_owner_disabled(x, "parameter_units", !(x->parameter_unitstyle == 9 && floatint));
  // Mode 4 is Absolute in the modulation list; only there, and only for float and int, does the
  // range apply.
  set_owner_disabled(x, "parameter_modrange", !floatint || x->parameter_modmode != 4);
  if (!x->valueof_attribute) return;
  // One row per parameter type and one digit per modulation mode. Int has "1 0 0 0 1", which
  // leaves None and Absolute selectable. The type is used directly as the index and must be 0 to
  // 4.
  static const char *kModEnabled[] = {"1 1 1 1 1", "1 0 0 0 1", "1 0 0 0 0", "0 0 0 0 0", "0 0 0 0 0"};
  struct {
    // Both metas depend on the type. Blob and file parameters get "0 1 1", which takes "Automated
    // and Stored" out of the visibility choices.
    const char *name, *dummy, *enabled;
  } rows[] = {{"parameter_modmode", "_parameter_modmode", kModEnabled[t]},
              {"parameter_invisible", "_parameter_invisible", blobfile ? "0 1 1" : "1 1 1"}};
  for (auto &row : rows) {
    meta_set_text(object_attr_get(x->valueof_attribute, S(row.name)), "enumenabled", row.enabled);
    if (t_object *d = object_attr_get(x->owner, S(row.dummy))) {
      meta_set_text(d, "enumenabled", row.enabled);
      // The dummy's meta changed but its value did not, so the owner sends the notification itself
      // to have views refresh the choices.
      object_notify(x->owner, syms().attr_modified, d);
    }
  }
}

// Builds "valueof" and hangs one attribute on it for each row of kForwards. An attribute that
// cannot be made or added is skipped and the rest still go in; only failure of "valueof" itself
// gives -1.
t_zek_err object_parameter_enable(t_object *x, t_param_object *r) {
  if (object_attr_get(x, syms().valueof)) return 0;
  t_object *v = attribute_new("valueof", S("float64"), 0, (method)valueof_get, (method)valueof_set);
  if (!v) return -1;
  if (object_addattr(x, v)) {
    object_free(v);
    return -1;
  }
  t_symbol *unique = object_register_unique(syms().nobox, S("valueof"), v);
  (void)unique;
  object_attach_byptr(x, v);
  // Set before the rows are added, since functions such as set_linknames and set_owner_disabled
  // take a null pointer here to mean that parameter mode is not set up.
  r->valueof_attribute = v;
  object_attr_addattr_parse(x, "valueof", "label", S("symbol"), 0, "\"Parameter Value\"");
  object_attr_addattr_parse(x, "valueof", "category", S("symbol"), 0, "Parameter");
  object_attr_addattr_parse(x, "valueof", "invisible", S("long"), 0, "1");
  object_attr_addattr_parse(x, "valueof", "save", S("long"), 0, "0");
  object_attr_addattr_parse(x, "valueof", "default", S("float64"), 0, "0");
  object_attr_addattr_parse(x, "valueof", "attr_attr_save", S("long"), 0, "1");
  object_attr_addattr_parse(x, "valueof", "valueof_setting", S("long"), 0, "0");
  bool past_index = false;
  for (const Forward &f : kForwards) {
    // The flag changes at the parameter_index row and stays set, so row order in kForwards decides
    // what a read-only record locks: parameter_longname stays writable, parameter_type does not.
    if (!strcmp(f.name, "parameter_index")) past_index = true;
    long flags = r->read_only && past_index ? ATTR_NOSET_USER : 0;
    if (f.kind == PATH) flags |= ATTR_NOSET_USER;
    t_object *a = f.kind == OWNER ? attribute_new(f.name, S(f.type), 0, nullptr, nullptr)
                                  : attribute_new(f.name, S(f.type), flags, (method)forward_get, (method)forward_set);
    if (!a) continue;
    if (object_addattr(v, a)) {
      object_free(a);
      continue;
    }
    // This is the first row, so the link is in place before the others are added; record_behind
    // finds no record without it.
    if (f.kind == OWNER) object_attr_setobj(v, syms().parameter_owner, x);
    if (f.order >= 0) meta_set_long(a, "order", f.order);
    if (f.label) {
      // The quotes keep a label such as "Long Name" one atom when it is parsed.
      std::string quoted = std::string("\"") + f.label + "\"";
      meta_set_text(a, "label", quoted.c_str());
    }
    if (f.order >= 0 || f.save) meta_set_long(a, "save", f.save);
    if (f.style) meta_set_text(a, "style", f.style);
    if (f.enumvals) meta_set_text(a, "enumvals", f.enumvals);
    if (f.enumenabled) meta_set_text(a, "enumenabled", f.enumenabled);
    if (f.blob) meta_set_long(a, "showforblob", 1);
    if (f.file) meta_set_long(a, "showforfile", 1);
    if (!strcmp(f.name, "parameter_type_enable")) meta_set_long(a, "parameter_type_enable", 0);
    if (f.other) {
      std::string rest = f.other;
      size_t at = 0;
      while (at < rest.size()) {
        // "invisible 1;inspector 0;blobenable 0" becomes three metas. Each piece is split at its
        // first blank, so a row must not have a blank right after a semicolon, or the meta's name
        // would come out empty.
        size_t end = rest.find(';', at);
        std::string one = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
        size_t sp = one.find(' ');
        if (sp != std::string::npos) meta_set_long(a, one.substr(0, sp).c_str(), atol(one.c_str() + sp + 1));
        if (end == std::string::npos) break;
        at = end + 1;
      }
    }
  }
  /* the initial value is editable until a class says otherwise */
  if (t_object *i = object_attr_get(v, S("parameter_initial_editable"))) (void)i;
  t_object *an = attribute_new("annotation_name", S("symbol"), r->read_only ? ATTR_NOSET_USER : 0,
                               (method)annotation_get, (method)annotation_set);
  if (an && object_addattr(x, an) == 0) {
    object_attr_addattr_parse(x, "annotation_name", "label", S("symbol"), 0, "\"Annotation Name\"");
    object_attr_addattr_parse(x, "annotation_name", "category", S("symbol"), 0, "Parameter");
  } else if (an) {
    object_free(an);
  }
  return 0;
}

// The names arrive in an array of their own, which is freed at the end, so deleting attributes
// does not disturb the loop. 11 is the length of "_parameter_".
void remove_dummies(t_object *x) {
  long n = 0;
  t_symbol **names = nullptr;
  if (object_attr_getnames(x, &n, &names) || !names) return;
  for (long i = 0; i < n; i++)
    if (!strncmp(names[i]->s_name, "_parameter_", 11)) object_deleteattr(x, names[i]);
  sysmem_freeptr(names);
}

// Can be called again after a setting changes, because each dummy it makes first replaces the old
// one. Rows that are filtered out are passed over before that point and keep any dummy they
// already had; callers that hide a row must delete its dummy themselves.
void make_dummies(t_object *x, t_param_object *r) {
  t_object *v = r->valueof_attribute;
  if (!v) return;
  t_class *c = object_class(x);
  class_sticky(c, S("sticky_attr"), S("category"), attribute_new_parse("category", S("symbol"), 0, "Parameter"));
  for (const Forward &f : kForwards) {
    if (strncmp(f.name, "parameter_", 10)) continue;
    t_object *a = object_attr_get(v, S(f.name));
    if (!a) continue;
    // Blob and file parameters keep only rows marked for them. parameter_order is marked for both,
    // parameter_shortname for blob alone and parameter_steps for neither.
    if (r->parameter_type == PARAM_TYPE_BLOB && !meta_get_long(a, "showforblob", 0)) continue;
    if (r->parameter_type == PARAM_TYPE_FILE && !meta_get_long(a, "showforfile", 0)) continue;
    // A row is shown if it is saved and not invisible, or if inspector forces it. parameter_range
    // is not saved but has inspector 1, so it gets a dummy; parameter_mmin is saved but invisible,
    // so it does not.
    bool shown = (meta_get_long(a, "save", 0) == 1 && meta_get_long(a, "invisible", 0) == 0) ||
                 meta_get_long(a, "inspector", 0) == 1;
    if (!shown) continue;
    std::string dname = std::string("_") + f.name;
    if (object_attr_get(x, S(dname.c_str()))) object_deleteattr(x, S(dname.c_str()));
    t_object *d = attribute_new(dname.c_str(), S("atom"), 0, (method)dummy_get, (method)dummy_set);
    if (!d) continue;
    if (object_addattr(x, d)) {
      object_free(d);
      continue;
    }
    if (f.order >= 0) meta_set_long(d, "order", f.order);
    // Carries over what set_owner_disabled left on the forwarding attribute, so a rebuild does not
    // enable a row that the type has ruled out.
    if (meta_get_long(a, "disabled", 0)) meta_set_long(d, "disabled", 1);
    for (const char *meta : {"label", "style", "enumvals", "enumenabled"}) copy_meta(a, x, dname.c_str(), meta);
    meta_set_text(d, "category", "Parameter");
    meta_set_long(d, "hidefromquickref", 1);
    meta_set_long(d, "nofreeze", 1);
    meta_set_long(d, "dragdisabled", 1);
  }
  // The sticky category would otherwise also apply to attributes added to the class later.
  class_sticky_clear(c, S("sticky_attr"), S("category"));
}

}  // namespace zek_params

/* ---- published: class side ---- */

extern "C" t_zek_err class_parameter_init(t_class *c) {
  if (!c) return -1;
  class_sticky(c, S("sticky_attr"), S("category"), attribute_new_parse("category", S("symbol"), 0, "Parameter"));
  t_object *a = attribute_new("parameter_enable", S("char"), 0, (method)enable_get, (method)enable_set);
  if (a) class_addattr(c, a);
  class_attr_addattr_parse(c, "parameter_enable", "style", S("symbol"), 0, "onoff");
  class_attr_addattr_parse(c, "parameter_enable", "label", S("symbol"), 0, "\"Parameter Mode Enable\"");
  class_attr_addattr_parse(c, "parameter_enable", "order", S("long"), 0, "1");
  class_attr_addattr_parse(c, "parameter_enable", "save", S("long"), 0, "1");
  // Ends the sticky category, so that the class's own later attributes do not land under
  // "Parameter".
  class_sticky_clear(c, S("sticky_attr"), S("category"));
  return 0;
}

// The variable arguments come in a fixed order: the dispatcher if PARAM_FLAG_DISPATCHER is set,
// otherwise the pre and then the post method for whichever flags are given, and after them the
// argument types as ints ended by 0. With both flags the call ends in pre, post, types, 0. Leaving
// out a pointer that a flag announces shifts everything after it.
extern "C" t_zek_err class_parameter_addmethod(t_class *c, method m, const char *name, long flags, ...) {
  if (!c) return -2;
  if (!name) return -1;
  t_symbol *sym = S(name);
  va_list va;
  va_start(va, flags);
  method dispatcher = nullptr;
  Methods entry;
  // The method does the whole job itself, so its table entry stays empty. The entry still counts
  // as an exact match for its name and hides "anything".
  if (flags & PARAM_FLAG_ISDISPATCHER) {
    dispatcher = m;
  } else if (flags & PARAM_FLAG_DISPATCHER) {
    dispatcher = va_arg(va, method);
    entry.real = m;
  } else {
    if (!strcmp(name, "bang")) dispatcher = (method)parameter_default_bang;
    else if (!strcmp(name, "int")) dispatcher = (method)parameter_default_int;
    else if (!strcmp(name, "float")) dispatcher = (method)parameter_default_float;
    else dispatcher = (method)parameter_default_anything;
    entry.real = m;
    if (flags & PARAM_FLAG_PRE) entry.pre = va_arg(va, method);
    if (flags & PARAM_FLAG_POST) entry.post = va_arg(va, method);
  }
  int types[8] = {0};
  // At most seven types are read. If all seven are given, no closing 0 is fetched, and the
  // class_addmethod call supplies its own.
  for (int i = 0; i < 7; i++) {
    int t = va_arg(va, int);
    if (!t) break;
    types[i] = t;
  }
  va_end(va);
  if (!(c->c_flags & CLASS_FLAG_METHODTABLE))
    class_addmethod(c, dispatcher, name, types[0], types[1], types[2], types[3], types[4], types[5], types[6], 0);
  (*table_of(c, true))[sym] = entry;
  return 0;
}

/* ---- published: the default dispatchers ---- */

extern "C" t_zek_err parameter_default_int(t_object *x, t_atom_long n) {
  bool exact = false;
  static t_symbol *const sel = S("int");
  const Methods *m = find_methods(object_class(x), sel, &exact);
  if (!m) return 0;
  // The entry found belongs to "anything" and expects atoms, so the number is wrapped and sent on
  // with "int" as its selector.
  if (!exact) {
    t_atom a;
    atom_setlong(&a, n);
    return parameter_default_anything(x, sel, 1, &a);
  }
  // Read once before the methods run, so a real method that switches the mode does not change
  // which steps follow.
  bool on = mode_on(x);
  if (on && m->pre) n = ((int_pre_fn)m->pre)(x, n);
  if (m->real) ((int_fn)m->real)(x, n);
  if (on) {
    if (m->post) ((int_fn)m->post)(x, n);
    else object_attr_setlong(x, syms().valueof, n);
  }
  return 0;
}

extern "C" t_zek_err parameter_default_float(t_object *x, double f) {
  bool exact = false;
  static t_symbol *const sel = S("float");
  const Methods *m = find_methods(object_class(x), sel, &exact);
  if (!m) return 0;
  if (!exact) {
    t_atom a;
    atom_setfloat(&a, (float)f);
    return parameter_default_anything(x, sel, 1, &a);
  }
  bool on = mode_on(x);
  if (on && m->pre) f = ((float_pre_fn)m->pre)(x, f);
  if (m->real) ((float_fn)m->real)(x, f);
  if (on) {
    // The methods get the full double, but the value stored in "valueof" is first rounded to
    // single precision.
    if (m->post) ((float_fn)m->post)(x, f);
    else object_attr_setfloat(x, syms().valueof, (float)f);
  }
  return 0;
}

extern "C" t_zek_err parameter_default_anything(t_object *x, t_symbol *s, long ac, t_atom *av) {
  const Methods *m = find_methods(object_class(x), s);
  if (!m) return 0;
  bool on = mode_on(x);
  // pre returns nothing in this form, so it can change the message only by writing into av, which
  // real and post then receive.
  if (on && m->pre) ((any_fn)m->pre)(x, s, ac, av);
  if (m->real) ((any_fn)m->real)(x, s, ac, av);
  if (!on) return 0;
  if (m->post) {
    ((any_fn)m->post)(x, s, ac, av);
    return 0;
  }
  static t_symbol *const list = S("list");
  // A list is stored as its bare atoms. Any other selector goes in front of its arguments, so "foo
  // 1 2" is stored as the three atoms foo, 1 and 2, and a lone "foo" as one.
  if (s == list) {
    object_attr_setvalueof(x, syms().valueof, ac, av);
    return 0;
  }
  long n = ac > 0 ? ac + 1 : 1;
  t_atom *all = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
  if (!all) return -4;
  atom_setsym(all, s);
  if (ac > 0 && av) memcpy(all + 1, av, (size_t)ac * sizeof(t_atom));
  object_attr_setvalueof(x, syms().valueof, n, all);
  sysmem_freeptr(all);
  return 0;
}

extern "C" t_zek_err parameter_default_bang(t_object *x) {
  bool exact = false;
  static t_symbol *const sel = S("bang");
  const Methods *m = find_methods(object_class(x), sel, &exact);
  // A bang carries no value, so pre, post and "valueof" are left out in every mode, and "anything"
  // does not stand in for a missing entry.
  if (m && exact && m->real) ((bang_fn)m->real)(x);
  return 0;
}

/* ---- published: instance side ---- */

extern "C" t_zek_err object_parameter_init(t_object *x, long type) {
  if (!x) return -1;
  if (!object_obex_get(x) && (class_obexoffset_get(object_class(x)) <= 0 || !object_obex_enforce(x))) {
    object_error(x, "%s: missing obex! cannot install parameter", object_classname(x)->s_name);
    return -1;
  }
  t_param_object *r = (t_param_object *)object_new(syms().nobox, S("param_object"), x);
  if (!r) {
    object_error(x, "%s: could not create parameter object", object_classname(x)->s_name);
    return -1;
  }
  /* the record's rules look the owner's record up while they run */
  object_obex_storeflags(x, syms()._parameter, (t_object *)r, 2);
  t_dictionary *d = (t_dictionary *)syms().pound_d->s_thing;
  // The symbol may be bound to something other than a live dictionary, and anything else is
  // treated as no saved state.
  if (d && (!object_valid(d) || object_classname(d) != S("dictionary"))) d = nullptr;
  bool typed = process_dictionary(r, x, d);
  // type is only the class's default: a type restored from the document takes precedence over it.
  if (!typed) object_attr_setlong(r, S("parameter_type"), (t_atom_long)type);
  object_attach_byptr_register(r, x, syms().box);
  return 0;
}

extern "C" t_zek_err object_parameter_dictionary_process(t_object *x, t_dictionary *d) {
  t_param_object *r = record_of(x);
  if (!r || !d) return 0;
  // Must come before the general pass: it removes the saved "valueof" entry and restores the type
  // and range that later attributes depend on.
  process_dictionary(r, x, d);
  attr_dictionary_process(x, d);
  return 0;
}

// Undoes object_parameter_enable. The record's pointer is cleared before the attribute is deleted,
// so helpers that test it stop using "valueof" first. A record that still has its owner survives,
// which lets the mode be switched on again with the same settings.
extern "C" t_zek_err object_parameter_free(t_object *x) {
  t_param_object *r = record_of(x);
  if (r) {
    object_detach_byptr(x, r);
    r->valueof_attribute = nullptr;
  }
  if (t_object *v = object_attr_get(x, syms().valueof)) {
    object_detach_byptr(x, v);
    object_deleteattr(x, syms().valueof);
  }
  /* a record that never registered has nobody to take it over */
  if (r && !r->owner && r->parameter_bogus >= PARAM_BOGUS_FREED &&
      (!r->registry_name || r->registry_name == syms().empty))
    object_free(r);
  return 0;
}

// Turns a notification from the record into an info code with its value. It returns 1 when pnd
// describes a change and 0 otherwise, with type left at -1. The atoms in pnd->av are not freed
// here, so the receiver takes them over.
extern "C" long object_parameter_notify(t_object *x, t_symbol *, t_symbol *msg, void *sender, void *data,
                                        t_parameter_notify_data *pnd) {
  if (pnd) {
    pnd->type = -1;
    pnd->ac = 0;
    pnd->av = nullptr;
  }
  if (!pnd || !sender || !object_valid(sender) || object_classname(sender) != S("param_object")) return 0;
  t_param_object *r = (t_param_object *)sender;
  if (msg == syms().attr_modified) {
    t_symbol *name = data ? (t_symbol *)object_method(data, S("getname")) : nullptr;
    long code = info_code_of(name);
    if (code < 0) return 0;
    pnd->type = (int32_t)code;
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(r, name, &ac, &av) == 0) {
      pnd->ac = (int32_t)ac;
      pnd->av = av;
    }
    // A new long name marks the patcher as modified, but a moving parameter_mval does not.
    if (kInfo[code].dirty)
      if (t_object *p = owner_patcher(x)) jpatcher_set_dirty(p, 1);
    return 1;
  }
  if (msg == S("devicestatechanged")) {
    pnd->type = (int32_t)INFO_DEVICESTATE;
    pnd->av = (t_atom *)sysmem_newptr((long)sizeof(t_atom));
    if (pnd->av) {
      // The state travels in the data pointer itself, so it is converted to a number and never
      // dereferenced.
      atom_setlong(pnd->av, (t_atom_long)(t_ptr_int)data);
      pnd->ac = 1;
    }
    return 1;
  }
  return 0;
}

extern "C" t_zek_err object_parameter_getinfo(t_object *x, long code, long *ac, t_atom **av) {
  if (!x || !ac || !av) return -1;
  // The device state belongs to the hub, so this code works without a record or parameter mode. A
  // hub that lacks "getdevicestate" reports 0; no hub at all is an error.
  if (code == INFO_DEVICESTATE) {
    t_object *hub = object_parameter_get_hub(x);
    if (!hub) return -1;
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc)) return -1;
    t_atom_long state = 0;
    if (zgetfn(hub, S("getdevicestate"))) state = (t_atom_long)(t_ptr_int)object_method(hub, S("getdevicestate"));
    atom_setlong(*av, state);
    *ac = 1;
    return 0;
  }
  t_param_object *r = record_of(x);
  if (code < 0 || code >= kInfoCount || !kInfo[code].attr || !r || !r->enabled) return -1;
  return object_attr_getvalueof(r, S(kInfo[code].attr), ac, av);
}

extern "C" t_zek_err object_parameter_setinfo(t_object *x, long code, long ac, t_atom *av) {
  if (!x || code == INFO_DEVICESTATE || ac <= 0 || !av) return -1;
  t_param_object *r = record_of(x);
  if (!r || !r->enabled || code < 0 || code >= kInfoCount || !kInfo[code].attr) return -1;
  t_object *attr = object_attr_get(r, S(kInfo[code].attr));
  // A read-only attribute is left alone and still reports 0, so success does not prove that the
  // value changed.
  if (attr && meta_get_long(attr, "readonly", 0) == 1) return 0;
  return object_attr_setvalueof(r, S(kInfo[code].attr), ac, av);
}

extern "C" t_zek_err object_parameter_current_to_initial(t_object *x) {
  if (!x) return 0;
  t_param_object *r = record_of(x);
  if (!r || !r->enabled || !r->valueof_attribute) return -1;
  long ac = 0;
  t_atom *av = nullptr;
  if (object_attr_getvalueof(x, syms().valueof, &ac, &av) == 0 && ac > 0 && av)
    object_attr_setvalueof(r->valueof_attribute, S("parameter_initial"), ac, av);
  if (av) sysmem_freeptr(av);
  return 0;
}

extern "C" long object_parameter_is_initialized(t_object *x) {
  t_param_object *r = record_of(x);
  return r && r->enabled && r->initialized;
}

extern "C" long object_parameter_is_automated(t_object *x) {
  t_param_object *r = record_of(x);
  // Automation needs a numeric type, an index of 0 or above and visibility 0, the "Automated and
  // Stored" choice.
  return r && r->enabled && is_numeric(r) && r->parameter_index >= 0 && r->parameter_invisible == 0;
}

extern "C" long object_parameter_is_parameter(t_object *x) {
  t_param_object *r = record_of(x);
  return r && r->enabled;
}

extern "C" t_param_object *object_parameter_getparameter(t_object *vattr) {
  if (!vattr) return nullptr;
  // Goes from the attribute to its owner and from there to the owner's record, so the result is
  // null once the owner is no longer valid.
  t_object *owner = owner_behind(vattr);
  return owner ? record_of(owner) : nullptr;
}
