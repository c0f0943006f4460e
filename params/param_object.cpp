/* The parameter record ("param_object", nobox): its defaults, its
   attributes with their rules, its notifications and the copy a new record
   takes from a bogus one.  The record is the one source of a parameter's
   description; its owner holds it only as a reference.  Main thread. */
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "params/param_private.h"
#include "zek/zek_paramhub.h"

using namespace zek_params;

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// A single symbol is taken as it is; anything else goes through its text, so a list of several
// words becomes one name. No atoms give the empty symbol.
t_symbol *atoms_to_symbol(long ac, t_atom *av) {
  if (ac <= 0 || !av) return S("");
  if (ac == 1 && atom_gettype(av) == ATOM_SYMBOL) return atom_getsym(av);
  char *text = nullptr;
  long size = 0;
  atom_gettext(ac, av, &size, &text, 0);
  t_symbol *s = S(text ? text : "");
  if (text) sysmem_freeptr(text);
  return s;
}

/* Getters allocate one result atom as the kernel's do. */
bool one_atom(long *ac, t_atom **av) {
  if (!ac || !av) return false;
  char alloc = 0;
  return atom_alloc(ac, av, &alloc) == 0;
}

/* Re-clips the stored linear value; with an owner the owner follows. */
void reset_lval(t_param_object *x) {
  // Until the record is loaded the value is only stored, so the owner is not set from a
  // description that is still being filled in.
  if (x->owner && x->initialized) param_object_parameter_setlval(x, x->parameter_lval);
  else store_lval(x, x->parameter_lval);
}

t_zek_err set_type(t_param_object *x, long type);

/* ---- setters and getters ---- */

t_zek_err order_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (ac > 0 && av && atom_gettype(av) == ATOM_LONG) x->parameter_order = atom_getlong(av);
  return 0;
}

// A new name also becomes the box's varname when the two are linked. renaming_box is up meanwhile,
// because the box announces the change and param_object_notify would otherwise send the name back
// here. The record then counts as not loaded, and the load task is queued to run
// param_object_loadfn again. An empty name leaves the old one in place but still has this last
// effect.
t_zek_err longname_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (ac <= 0 || !av) return 0;
  t_symbol *name = atoms_to_symbol(ac, av);
  if (name != syms().empty) {
    x->parameter_longname = name;
    t_object *box = x->owner ? owner_box(x->owner) : nullptr;
    if (x->parameter_linknames && box) {
      x->renaming_box = 1;
      jbox_set_varname(box, name);
      x->renaming_box = 0;
    }
  }
  x->initialized = 0;
  if (x->load_task) qelem_set(x->load_task);
  return 0;
}

t_zek_err shortname_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (ac <= 0 || !av) return 0;
  t_symbol *name = atoms_to_symbol(ac, av);
  if (name != syms().empty) x->parameter_shortname = name;
  return 0;
}

// The script name is held by the valueof attribute and the record just passes it on. Without an
// owner or that attribute the getter answers 0 and leaves ac and av untouched.
t_zek_err scriptname_get(t_param_object *x, void *, long *ac, t_atom **av) {
  if (!x->owner || !x->valueof_attribute) return 0;
  return object_attr_getvalueof(x->valueof_attribute, S("parameter_scriptname"), ac, av);
}
t_zek_err scriptname_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (!x->owner || !x->valueof_attribute) return 0;
  return object_attr_setvalueof(x->valueof_attribute, S("parameter_scriptname"), ac, av);
}

t_zek_err type_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (ac <= 0 || !av) return 0;
  return set_type(x, atom_getlong(av));
}

// An enum reports 0 to enum_count - 1, so three items read as 0 and 2 whatever numeric range is
// stored. The stored mmin and mmax are not changed by this and show again when the type is no
// longer enum.
t_zek_err mmin_get(t_param_object *x, void *, long *ac, t_atom **av) {
  if (!one_atom(ac, av)) return -1;
  if (x->parameter_type == PARAM_TYPE_ENUM) atom_setlong(*av, 0);
  else atom_setfloat(*av, x->parameter_mmin);
  return 0;
}
t_zek_err mmax_get(t_param_object *x, void *, long *ac, t_atom **av) {
  if (!one_atom(ac, av)) return -1;
  if (x->parameter_type == PARAM_TYPE_ENUM) atom_setlong(*av, x->enum_count - 1);
  else atom_setfloat(*av, x->parameter_mmax);
  return 0;
}

/* The minimum and maximum rules; the value arrives as a 32-bit float. */
void set_min(t_param_object *x, double v) {
  // An int parameter spans at most 256 values, so a new minimum is held within 255 of the maximum
  // on record: with a maximum of 127, -200 becomes -128. The maximum does not move, so the order
  // in which the two are set matters.
  if (x->parameter_type == PARAM_TYPE_INT && v < x->parameter_mmax - 255) v = x->parameter_mmax - 255;
  x->parameter_mmin = v;
  if (x->automation.value < v) x->automation.value = v;
  x->parameter_lmin = v;
  // The value is set again only if the new limit changes it, so an owner that is not affected is
  // left in peace.
  if (param_object_clip_and_step(x, x->parameter_lval) != x->parameter_lval) reset_lval(x);
}
void set_max(t_param_object *x, double v) {
  // The mirror of set_min: with a minimum of 0, a maximum of 1000 becomes 255 for an int. Other
  // types are not narrowed.
  if (x->parameter_type == PARAM_TYPE_INT && v > x->parameter_mmin + 255) v = x->parameter_mmin + 255;
  x->parameter_mmax = v;
  if (x->automation.value > v) x->automation.value = v;
  x->parameter_lmax = v;
  if (param_object_clip_and_step(x, x->parameter_lval) != x->parameter_lval) reset_lval(x);
}
t_zek_err mmin_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (ac > 0 && av) set_min(x, (double)atom_getfloat(av));
  return 0;
}
t_zek_err mmax_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (ac > 0 && av) set_max(x, (double)atom_getfloat(av));
  return 0;
}

t_zek_err mval_get(t_param_object *x, void *, long *ac, t_atom **av) {
  if (!x->owner || !ac || !av) return 0;
  return object_attr_getvalueof(x->owner, syms().valueof, ac, av);
}
t_zek_err mval_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (!x->owner || ac <= 0 || !av) return 0;
  return object_attr_setvalueof(x->owner, syms().valueof, ac, av);
}

// Answers a new array of n atoms. They are copied as they are, so an object inside one still
// belongs to the record and the caller must not free it. An empty list sets the count to 0 and
// allocates nothing.
t_zek_err copy_out(long n, const t_atom *items, long *ac, t_atom **av) {
  if (!ac || !av) return 0;
  if (n <= 0) {
    *ac = 0;
    return 0;
  }
  char alloc = 0;
  if (atom_alloc_array(n, ac, av, &alloc)) return -1;
  memcpy(*av, items, (size_t)n * sizeof(t_atom));
  *ac = n;
  return 0;
}

t_zek_err enum_get(t_param_object *x, void *, long *ac, t_atom **av) {
  return copy_out(x->enum_count, x->enum_items, ac, av);
}
// Items past the 256th are dropped. The new list is complete before the old one is freed, so a
// failed allocation (-4) leaves the record as it was. set_type then runs with the unchanged type
// to work out the limits again: for an enum, four items give lmin 0 and lmax 3.
t_zek_err enum_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (ac <= 0 || !av) return 0;
  if (ac > 256) ac = 256;
  t_atom *items = (t_atom *)sysmem_newptr(ac * (long)sizeof(t_atom));
  if (!items) return -4;
  for (long i = 0; i < ac; i++) atom_setsym(items + i, atoms_to_symbol(1, av + i));
  if (x->enum_items) sysmem_freeptr(x->enum_items);
  x->enum_items = items;
  x->enum_count = (int32_t)ac;
  return set_type(x, x->parameter_type);
}

t_zek_err range_get(t_param_object *x, void *, long *ac, t_atom **av) {
  if (!ac || !av) return 0;
  switch (x->parameter_type) {
    case PARAM_TYPE_FLOAT:
    case PARAM_TYPE_INT: {
      char alloc = 0;
      if (atom_alloc_array(2, ac, av, &alloc)) return -1;
      if (x->parameter_type == PARAM_TYPE_FLOAT) {
        atom_setfloat(*av, x->parameter_mmin);
        atom_setfloat(*av + 1, x->parameter_mmax);
      } else {
        atom_setlong(*av, sat_int32(x->parameter_mmin));
        atom_setlong(*av + 1, sat_int32(x->parameter_mmax));
      }
      *ac = 2;
      return 0;
    }
    case PARAM_TYPE_ENUM:
      return copy_out(x->enum_count, x->enum_items, ac, av);
    default:
      *ac = 0;
      return 0;
  }
}

t_zek_err range_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (ac <= 0 || !av) return 0;
  bool pair = ac >= 2 && atom_gettype(av) != ATOM_SYMBOL && atom_gettype(av + 1) != ATOM_SYMBOL;
  switch (x->parameter_type) {
    case PARAM_TYPE_FLOAT:
      if (pair) {
        double a = atom_getfloat(av), b = atom_getfloat(av + 1);
        double lo = a < b ? a : b, hi = a < b ? b : a;
        set_min(x, (double)(float)lo);
        set_max(x, (double)(float)hi);
      }
      break;
    case PARAM_TYPE_INT:
      if (pair) {
        t_atom_long lo = atom_getlong(av), hi = atom_getlong(av + 1);
        if (hi < lo) {
          t_atom_long t = lo;
          lo = hi;
          hi = t;
        }
        // The upper end gives way when the span is too wide: 100 to 1000 becomes 100 to 355.
        if ((double)hi - (double)lo > 255) hi = lo + 255;
        // Both fields are written before the setters run, because set_min checks against the
        // maximum on record. Going from 0..127 to -500..-400, it would otherwise raise -500 to 127
        // - 255 = -128.
        x->parameter_mmin = lo;
        x->parameter_mmax = hi;
        set_min(x, (double)(float)lo);
        set_max(x, (double)(float)hi);
      }
      break;
    case PARAM_TYPE_ENUM:
      if (ac >= 2) enum_set(x, nullptr, ac, av);
      break;
    default:
      break;
  }
  return 0;
}

t_zek_err lval_get(t_param_object *x, void *, long *ac, t_atom **av) {
  if (!one_atom(ac, av)) return -1;
  atom_setfloat(*av, x->parameter_lval);
  return 0;
}
// Ignored until the record is loaded and has an owner. After that the value goes through
// param_object_parameter_setlval instead of being written straight into the field.
t_zek_err lval_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (ac <= 0 || !av || !x->initialized || !x->owner) return 0;
  param_object_parameter_setlval(x, (double)atom_getfloat(av));
  return 0;
}

// Limits a mode to what the type allows: a float takes 0 to 4, an int just 0 or 4, the others 0.
// So 9 becomes 4 for a float, and 3 becomes 0 for an int.
long modmode_rule(t_param_object *x, long m) {
  if (m < 0) m = 0;
  if (m > 4) m = 4;
  switch (x->parameter_type) {
    case PARAM_TYPE_FLOAT:
      return m;
    case PARAM_TYPE_INT:
      return m == 4 ? 4 : 0;
    default:
      return 0;
  }
}

// The rule is applied again on reading, because the type may have changed since the mode was set:
// a mode of 2 stored for a float reads 0 once the type is int.
t_zek_err modmode_get(t_param_object *x, void *, long *ac, t_atom **av) {
  if (!one_atom(ac, av)) return -1;
  atom_setlong(*av, modmode_rule(x, x->parameter_modmode));
  return 0;
}
t_zek_err modmode_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (ac <= 0 || !av) return 0;
  x->parameter_modmode = (int32_t)modmode_rule(x, atom_getlong(av));
  set_owner_disabled(x, "parameter_modrange", x->parameter_modmode != 4);
  // The modulation starts over with the mode: value 1 in mode 1, 0 in the others, and no slope, so
  // nothing carries over from the former mode.
  x->modulation.value = x->parameter_modmode == 1 ? 1.0 : 0.0;
  x->modulation.slope = 0;
  return 0;
}

t_zek_err modmin_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (ac > 0 && av) x->parameter_modmin = atom_getfloat(av);
  return 0;
}
t_zek_err modmax_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (ac > 0 && av) x->parameter_modmax = atom_getfloat(av);
  return 0;
}
t_zek_err modrange_get(t_param_object *x, void *, long *ac, t_atom **av) {
  if (!ac || !av) return 0;
  char alloc = 0;
  if (atom_alloc_array(2, ac, av, &alloc)) return -1;
  atom_setfloat(*av, x->parameter_modmin);
  atom_setfloat(*av + 1, x->parameter_modmax);
  *ac = 2;
  return 0;
}
// Needs two numbers and sorts them, so 0.8 0.2 gives 0.2 to 0.8. parameter_modmin and
// parameter_modmax set on their own are not compared with each other.
t_zek_err modrange_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (ac < 2 || !av || atom_gettype(av) == ATOM_SYMBOL || atom_gettype(av + 1) == ATOM_SYMBOL) return 0;
  double a = atom_getfloat(av), b = atom_getfloat(av + 1);
  x->parameter_modmin = a < b ? a : b;
  x->parameter_modmax = a < b ? b : a;
  return 0;
}

// Switching this on in a loaded record takes the current value as the initial one. During loading,
// initialized is still 0 and an initial value read from the document is left alone.
t_zek_err initial_enable_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (ac <= 0 || !av) return 0;
  x->parameter_initial_enable = atom_getlong(av) ? 1 : 0;
  if (x->initialized && x->parameter_initial_enable && x->owner) object_parameter_current_to_initial(x->owner);
  return 0;
}

// Flag 1 makes the clone own the objects inside it, so they go when the array is freed. Null
// clones to null.
t_atomarray *clone_array(t_atomarray *a) {
  if (!a) return nullptr;
  t_atomarray *c = (t_atomarray *)object_clone((t_object *)a);
  if (c) atomarray_flags(c, 1);
  return c;
}

t_zek_err initial_get(t_param_object *x, void *, long *ac, t_atom **av) {
  if (!ac || !av) return 0;
  if (!x->initial_value) {
    *ac = 0;
    return 0;
  }
  long n = 0;
  t_atom *items = nullptr;
  atomarray_getatoms(x->initial_value, &n, &items);
  return copy_out(n, items, ac, av);
}

// An atomarray replaces the initial value as a whole and ends there. Other input is cut to one
// atom for a numeric parameter and kept in full for the rest. Either way the old value is freed
// only after the new clone exists, so a failed clone keeps it.
t_zek_err initial_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (ac <= 0 || !av) return 0;
  t_atom first = *av;
  t_object *own = nullptr; /* a dictionary's clone, cloned again below */
  if (atom_gettype(av) == ATOM_OBJECT) {
    t_object *o = (t_object *)atom_getobj(av);
    if (atomisatomarray(av)) {
      t_atomarray *c = clone_array((t_atomarray *)o);
      if (c) {
        if (x->initial_value) object_free(x->initial_value);
        x->initial_value = c;
      }
      return 0;
    }
    if (atomisdictionary(av)) {
      own = (t_object *)object_clone(o);
      atom_setobj(&first, own);
    }
  }
  long n = is_numeric(x) ? 1 : ac;
  t_atom *items = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
  if (!items) {
    if (own) object_free(own);
    return -4;
  }
  items[0] = first;
  for (long i = 1; i < n; i++) items[i] = av[i];
  // tmp does not own the objects in it, so clone_array has to run before anything is freed. After
  // that tmp and the dictionary in own are freed separately, and the record is left with clones of
  // its own.
  t_atomarray *tmp = atomarray_new(n, items);
  sysmem_freeptr(items);
  t_atomarray *c = clone_array(tmp);
  if (c) {
    if (x->initial_value) object_free(x->initial_value);
    x->initial_value = c;
  }
  if (tmp) object_free(tmp);
  if (own) object_free(own);
  if (!x->initialized && x->initial_value) {
    long m = 0;
    t_atom *v = nullptr;
    atomarray_getatoms(x->initial_value, &m, &v);
    keep_stored_value(x, m, v);
  }
  return 0;
}

// Held by the valueof attribute, not by the record. Without that attribute it reads 1, while
// parameter_type_enable, which works the same way, reads 0.
t_zek_err initial_editable_get(t_param_object *x, void *, long *ac, t_atom **av) {
  if (!x->valueof_attribute) {
    if (!one_atom(ac, av)) return -1;
    atom_setlong(*av, 1);
    return 0;
  }
  return object_attr_getvalueof(x->valueof_attribute, S("parameter_initial_editable"), ac, av);
}
t_zek_err initial_editable_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (!x->valueof_attribute || ac <= 0 || !av) return 0;
  return object_attr_setvalueof(x->valueof_attribute, S("parameter_initial_editable"), ac, av);
}

// Styles are held to 0..10. The units text is enabled only with style 9 on a float or int, so
// style 9 on an enum leaves it disabled.
t_zek_err unitstyle_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (!x->owner || ac <= 0 || !av) return 0;
  long u = atom_getlong(av);
  x->parameter_unitstyle = (int32_t)(u < 0 ? 0 : u > 10 ? 10 : u);
  bool numeric2 = x->parameter_type == PARAM_TYPE_FLOAT || x->parameter_type == PARAM_TYPE_INT;
  set_owner_disabled(x, "parameter_units", !(x->parameter_unitstyle == 9 && numeric2));
  return 0;
}

// Negative counts become 0. The value is set again because it has to fit the new steps.
t_zek_err steps_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (!x->owner || !x->valueof_attribute || ac <= 0 || !av) return 0;
  t_atom_long n = atom_getlong(av);
  x->parameter_steps = n < 0 ? 0 : n;
  reset_lval(x);
  return 0;
}

t_zek_err units_set(t_param_object *x, void *, long ac, t_atom *av) {
  x->parameter_units = atoms_to_symbol(ac, av);
  return 0;
}

// Only numeric parameters can be automated, so another type reads as stored unless it is hidden.
t_zek_err invisible_get(t_param_object *x, void *, long *ac, t_atom **av) {
  if (!one_atom(ac, av)) return -1;
  long v = x->parameter_invisible;
  if (!is_numeric(x)) v = v == PARAM_VIS_HIDDEN ? PARAM_VIS_HIDDEN : PARAM_VIS_STORED;
  atom_setlong(*av, v);
  return 0;
}
// Values outside 0..2 are clamped first; then a parameter that is not numeric and asks to be
// automated becomes stored. set_type calls this with the record's own value, so the rule also
// holds after a change of type.
t_zek_err invisible_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (ac <= 0 || !av) return 0;
  long v = atom_getlong(av);
  v = v < 0 ? 0 : v > 2 ? 2 : v;
  if (!is_numeric(x) && v == PARAM_VIS_AUTOMATED) v = PARAM_VIS_STORED;
  x->parameter_invisible = (char)v;
  return 0;
}

t_zek_err type_enable_get(t_param_object *x, void *, long *ac, t_atom **av) {
  if (!x->valueof_attribute) {
    if (!one_atom(ac, av)) return -1;
    atom_setlong(*av, 0);
    return 0;
  }
  return object_attr_getvalueof(x->valueof_attribute, S("parameter_type_enable"), ac, av);
}
t_zek_err type_enable_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (!x->valueof_attribute || ac <= 0 || !av) return 0;
  return object_attr_setvalueof(x->valueof_attribute, S("parameter_type_enable"), ac, av);
}

/* the plug device answers the learning mode, with a colour nobody here uses */
t_zek_err learning_mode_get(t_param_object *x, void *, long *ac, t_atom **av) {
  if (!one_atom(ac, av)) return -1;
  t_object *device = nullptr;
  object_parameter_getplugdevice((t_object *)x, &device);
  double color[4] = {0, 0, 0, 1};
  long mode = 0;
  if (device) object_method(device, S("getlearningcolor"), color, &mode);
  atom_setlong(*av, (t_atom_long)mode);
  return 0;
}

// Only a symbol counts as a path. The field is written before the hub is told, so the hub is given
// the new path; without an owner or hub the record just keeps it.
t_zek_err fileref_path_set(t_param_object *x, void *, long ac, t_atom *av) {
  if (ac <= 0 || !av || atom_gettype(av) != ATOM_SYMBOL) return 0;
  x->parameter_fileref_path = atom_getsym(av);
  if (t_object *hub = x->owner ? object_parameter_get_hub(x->owner) : nullptr)
    param_hub_fileref_changed(hub, x->parameter_longname, x->parameter_fileref_path);
  return 0;
}

/* ---- the type rule ---- */

t_zek_err set_type(t_param_object *x, long type) {
  // Types outside 0..4 are clamped. The order matters: the limits come first, since reset_lval
  // clips against them, then the visibility, which depends on the type, and last the owner, which
  // is given the finished description. Types that are not numeric keep their old limits and value.
  x->parameter_type = (int32_t)(type < 0 ? 0 : type > 4 ? 4 : type);
  if (x->parameter_type == PARAM_TYPE_ENUM) {
    x->parameter_lmin = 0;
    x->parameter_lmax = x->enum_count - 1;
    reset_lval(x);
  } else if (is_numeric(x)) {
    x->parameter_lmin = x->parameter_mmin;
    x->parameter_lmax = x->parameter_mmax;
    reset_lval(x);
  }
  t_atom v;
  atom_setlong(&v, x->parameter_invisible);
  invisible_set(x, nullptr, 1, &v);
  if (x->owner) apply_type_rules_to_owner(x);
  return 0;
}

/* ---- messages ---- */

void param_object_notify(t_param_object *x, t_symbol *, t_symbol *msg, t_object *sender, void *data) {
  if (msg == syms().free) {
    /* a patcher also says "free" of each box it lets go, with the box as data */
    if (data) return;
    // When the patcher goes, its pointer is cleared, so that param_object_free does not later
    // detach from a dead object.
    if (sender && sender == x->owner) param_object_bogusify(x, sender);
    else if (sender && sender == x->attached_patcher) x->attached_patcher = nullptr;
    return;
  }
  if (msg == S("loadbang_parameter") || msg == S("imbed")) {
    param_object_loadfn(x);
    return;
  }
  // A new varname on a linked box becomes the long name. It is set through the valueof attribute,
  // and only while renaming_box is down, which breaks the circle with longname_set. An empty
  // varname is ignored.
  if (msg == syms().attr_modified && data && x->parameter_linknames && !x->renaming_box) {
    t_symbol *name = (t_symbol *)object_method(data, S("getname"));
    if (name == S("varname") && x->valueof_attribute && sender) {
      t_symbol *v = object_attr_getsym(sender, S("varname"));
      if (v && v != syms().empty) object_attr_setsym(x->valueof_attribute, S("parameter_longname"), v);
    }
  }
}

// Events go out only while someone listens. parameter_autoclient_add and
// parameter_autoclient_remove keep the count and must come in pairs: one remove too many would
// silence a client that is still there.
void param_object_automate(t_param_object *x, t_param_event *e) {
  if (x->automation_clients > 0) object_notify(x, S("param_automate"), e);
}
void param_object_modulate(t_param_object *x, t_param_event *e) {
  if (x->automation_clients > 0) object_notify(x, S("param_modulate"), e);
}
void param_object_autoclient_add(t_param_object *x) { x->automation_clients++; }
void param_object_autoclient_remove(t_param_object *x) { x->automation_clients--; }

void param_object_loadtask(t_param_object *x) { param_object_loadfn(x); }

/* ---- life cycle ---- */

void *param_object_new(t_object *owner) {
  t_param_object *x = (t_param_object *)object_alloc(param_object_class());
  if (!x) return nullptr;
  x->owner = owner;
  x->parameter_index = -1;
  x->parameter_longname = x->parameter_shortname = S("");
  x->parameter_mmax = x->parameter_lmax = 127;
  x->parameter_modmax = 127;
  x->parameter_unitstyle = 10;
  x->parameter_exponent = 1.0;
  x->parameter_tempogate = 1.0;
  x->parameter_units = x->parameter_info = x->registry_name = S("");
  x->parameter_annotation_name = S("");
  x->parameter_assignment_text_midi = x->parameter_assignment_text_key = S("");
  x->parameter_assignment_text_macro = S("");
  x->parameter_fileref_path = x->parameter_fileref_displaypath = x->parameter_fileref_displayname = S("");
  x->defer_task = qelem_new(x, (method)param_object_deferq);
  x->rate_clock = clock_new(x, (method)param_object_slclock);
  x->load_task = qelem_new(x, (method)param_object_loadtask);
  x->last_output_time = -DBL_MAX; /* no output yet: the first is never held back */
  char base[64];
  snprintf(base, sizeof base, "u%p", (void *)x);
  object_register_unique(syms().nobox, S(base), x);
  if (owner) object_attach_byptr(owner, x);
  // If a patcher is being loaded, the record listens to it as well, so that its notifications
  // reach param_object_notify, where a loadbang or imbed message starts param_object_loadfn.
  t_object *loading = (t_object *)S("#P")->s_thing;
  if (loading && object_valid(loading)) {
    object_attach_byptr_register(x, loading, syms().nobox);
    x->attached_patcher = loading;
  }
  return x;
}

void param_object_free(t_param_object *x) {
  // The clock and the queue element go first, so that neither can call into a record that is being
  // taken apart.
  if (x->rate_clock) clock_free(x->rate_clock);
  if (x->defer_task) qelem_free(x->defer_task);
  x->rate_clock = nullptr;
  x->defer_task = nullptr;
  if (x->owner) {
    object_detach_byptr(x->owner, x);
    object_detach_byptr(x, x->owner);
    // The owner may hold another record under this name by now, so the entry is removed only if it
    // is this one.
    t_object *mine = nullptr;
    if (object_obex_lookup(x->owner, syms()._parameter, &mine) == 0 && mine == (t_object *)x)
      object_obex_chuck(x->owner, syms()._parameter);
    x->owner = nullptr;
  }
  if (x->attached_patcher) {
    object_detach_byptr(x, x->attached_patcher);
    x->attached_patcher = nullptr;
  }
  if (x->load_task) qelem_free(x->load_task);
  x->load_task = nullptr;
  if (x->enum_items) sysmem_freeptr(x->enum_items);
  x->enum_items = nullptr;
  if (x->initial_value) object_free(x->initial_value);
  x->initial_value = nullptr;
  if (x->registry_name && x->registry_name != syms().empty) {
    // The same check for the name table, where another record may have taken the long name. The
    // second table is keyed by the record's own address, cast to a symbol, so its entry cannot be
    // another record's.
    t_hashtab *names = (t_hashtab *)object_findregistered(syms().parameter, x->registry_name);
    t_object *held = nullptr;
    if (names && x->parameter_longname && hashtab_lookup(names, x->parameter_longname, &held) == 0 &&
        held == (t_object *)x)
      hashtab_chuckkey(names, x->parameter_longname);
    t_hashtab *records = (t_hashtab *)x->registry_name->s_thing;
    if (records && object_valid(records)) hashtab_chuckkey(records, (t_symbol *)x);
  }
  if (x->stored_value) object_free(x->stored_value);
  x->stored_value = nullptr;
}

/* ---- the class ---- */

struct AttrRow {
  // One row describes one attribute. With get or set left null, the field at the offset is read or
  // written as it is, with no rule of this file applied. A row with offset -1 has no field, so its
  // value comes from its getter.
  const char *name;
  const char *type;
  long flags;
  long offset; /* -1: no field of its own */
  method get, set;
};

#define F(field) (long)offsetof(t_param_object, field)
#define M(fn) (method)(fn)

// The type word has to fit the field at the offset, since plain access works on the record's
// memory directly: "float64" needs a double there and "char" a single byte.
const AttrRow kAttrs[] = {
    {"parameter_order", "long", 0, F(parameter_order), nullptr, M(order_set)},
    {"parameter_index", "long", 0x300, F(parameter_index), nullptr, nullptr},
    {"parameter_linknames", "char", 0, F(parameter_linknames), nullptr, nullptr},
    {"parameter_longname", "symbol", 0, F(parameter_longname), nullptr, M(longname_set)},
    {"parameter_scriptname", "symbol", 0, -1, M(scriptname_get), M(scriptname_set)},
    {"parameter_shortname", "symbol", 0, F(parameter_shortname), nullptr, M(shortname_set)},
    {"parameter_type", "long", 0, F(parameter_type), nullptr, M(type_set)},
    {"parameter_mmin", "float64", 0, F(parameter_mmin), M(mmin_get), M(mmin_set)},
    {"parameter_mmax", "float64", 0, F(parameter_mmax), M(mmax_get), M(mmax_set)},
    {"parameter_mval", "atom", 0, -1, M(mval_get), M(mval_set)},
    {"parameter_enum", "atom", 0, -1, M(enum_get), M(enum_set)},
    {"parameter_range", "atom", 0, -1, M(range_get), M(range_set)},
    {"parameter_lmin", "float64", 0, F(parameter_lmin), nullptr, nullptr},
    {"parameter_lmax", "float64", 0, F(parameter_lmax), nullptr, nullptr},
    {"parameter_lval", "float64", 0, F(parameter_lval), M(lval_get), M(lval_set)},
    {"parameter_modmode", "long", 0, F(parameter_modmode), M(modmode_get), M(modmode_set)},
    {"parameter_modmin", "float64", 0, F(parameter_modmin), nullptr, M(modmin_set)},
    {"parameter_modmax", "float64", 0, F(parameter_modmax), nullptr, M(modmax_set)},
    {"parameter_modrange", "atom", 0, -1, M(modrange_get), M(modrange_set)},
    {"parameter_initial_enable", "char", 0, F(parameter_initial_enable), nullptr, M(initial_enable_set)},
    {"parameter_initial", "atom", 0, -1, M(initial_get), M(initial_set)},
    {"parameter_initial_editable", "char", 0, -1, M(initial_editable_get), M(initial_editable_set)},
    {"parameter_unitstyle", "long", 0, F(parameter_unitstyle), nullptr, M(unitstyle_set)},
    {"parameter_exponent", "float64", 0, F(parameter_exponent), nullptr, nullptr},
    {"parameter_steps", "long", 0, F(parameter_steps), nullptr, M(steps_set)},
    {"parameter_tempogate", "float64", 0, F(parameter_tempogate), nullptr, nullptr},
    {"parameter_defer", "char", 0, F(parameter_defer), nullptr, nullptr},
    {"parameter_units", "symbol", 0, F(parameter_units), nullptr, M(units_set)},
    {"parameter_info", "symbol", 0, F(parameter_info), nullptr, nullptr},
    {"parameter_bogus", "long", 0, F(parameter_bogus), nullptr, nullptr},
    {"parameter_focus", "char", 0, F(parameter_focus), nullptr, nullptr},
    {"parameter_annotation_name", "symbol", 0, F(parameter_annotation_name), nullptr, nullptr},
    {"parameter_invisible", "char", 0, F(parameter_invisible), M(invisible_get), M(invisible_set)},
    {"parameter_type_enable", "char", 0, -1, M(type_enable_get), M(type_enable_set)},
    {"parameter_automation_value", "float64", 0, F(automation.value), nullptr, nullptr},
    {"parameter_modulation_value", "float64", 0, F(modulation.value), nullptr, nullptr},
    {"parameter_automation_state", "long", 0, F(parameter_automation_state), nullptr, nullptr},
    {"parameter_dirty", "char", 0, F(parameter_dirty), nullptr, nullptr},
    {"parameter_assignment_text_midi", "symbol", 0, F(parameter_assignment_text_midi), nullptr, nullptr},
    {"parameter_assignment_text_key", "symbol", 0, F(parameter_assignment_text_key), nullptr, nullptr},
    {"parameter_assignment_text_macro", "symbol", 0, F(parameter_assignment_text_macro), nullptr, nullptr},
    {"parameter_learning_mode", "long", 0x202, -1, M(learning_mode_get), nullptr},
    {"parameter_fileref_path", "symbol", 0x200, F(parameter_fileref_path), nullptr, M(fileref_path_set)},
    {"parameter_fileref_displaypath", "symbol", 0x202, F(parameter_fileref_displaypath), nullptr, nullptr},
    {"parameter_fileref_displayname", "symbol", 0x202, F(parameter_fileref_displayname), nullptr, nullptr},
};

#undef F
#undef M

}  // namespace

extern "C" t_class *param_object_class(void) {
  // The class is built once, on the first call; later calls answer the same pointer.
  static t_class *c = [] {
    t_class *k = class_new("param_object", (method)param_object_new, (method)param_object_free,
                           (long)sizeof(t_param_object), nullptr, ATOM_UNTYPED, 0);
    class_addmethod(k, (method)param_object_notify, "notify", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)param_object_automate, "param_automate", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)param_object_modulate, "param_modulate", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)param_object_autoclient_add, "parameter_autoclient_add", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)param_object_autoclient_remove, "parameter_autoclient_remove", ATOM_UNTYPED, 0);
    for (const AttrRow &r : kAttrs) {
      t_object *a = r.offset >= 0 ? attr_offset_new(r.name, S(r.type), r.flags, r.get, r.set, r.offset)
                                  : attribute_new(r.name, S(r.type), r.flags, r.get, r.set);
      if (a) class_addattr(k, a);
    }
    // This refers to an attribute by name, so it must come after the loop that adds it.
    class_attr_addattr_parse(k, "parameter_focus", "readonly", S("long"), 0, "1");
    class_register(S("nobox"), k);
    return k;
  }();
  return c;
}

namespace zek_params {

const Syms &syms() {
  // Filled by position: the strings must stand in the order of the fields of Syms, or one name
  // silently takes the place of another. A new field needs its string at the same place.
  static const Syms s = {
      S("valueof"),        S("valueof_setting"),   S("parameter_enable"), S("_parameter"),
      S("parameter_lval"), S("parameter_mval"),    S("attr_modified"),    S("nobox"),
      S("box"),            S(""),                  S("parameter_owner"),  S("disabled"),
      S("enumenabled"),    S("free"),              S("#P"),               S("#B"),
      S("#D"),             S("\"parameter\""),     S("_parameter_hub"),   S("_parameter_hash"),
      S("getnamesforboxpath"), S("substitute_curdata"),
  };
  return s;
}

// Null when x has no obex, when nothing is stored under _parameter, or when what is stored there
// is not a param_object; the class test is what makes the cast valid.
t_param_object *record_of(t_object *x) {
  if (!x) return nullptr;
  t_object *r = nullptr;
  if (!object_obex_get(x) || object_obex_lookup(x, syms()._parameter, &r) || !r) return nullptr;
  return object_classname(r) == S("param_object") ? (t_param_object *)r : nullptr;
}

}  // namespace zek_params

// Fields are written directly, so no setter rules run, and neither owner nor hub is told. Names,
// order and index are copied in any case; the description, from the type to the stored value, only
// when from is not read only. parameter_lval and the automation value are not copied.
extern "C" void param_object_copy(t_param_object *from, t_param_object *to) {
  if (!from || !to) return;
  to->parameter_order = from->parameter_order;
  to->parameter_longname = from->parameter_longname;
  to->parameter_shortname = from->parameter_shortname;
  to->parameter_index = from->parameter_index;
  to->parameter_automation_state = from->parameter_automation_state;
  to->parameter_dirty = from->parameter_dirty;
  to->parameter_assignment_text_midi = from->parameter_assignment_text_midi;
  to->parameter_assignment_text_key = from->parameter_assignment_text_key;
  to->parameter_assignment_text_macro = from->parameter_assignment_text_macro;
  to->parameter_learning_mode = from->parameter_learning_mode;
  to->parameter_fileref_path = from->parameter_fileref_path;
  to->parameter_fileref_displaypath = from->parameter_fileref_displaypath;
  to->parameter_fileref_displayname = from->parameter_fileref_displayname;
  if (!from->read_only) {
    to->parameter_type = from->parameter_type;
    to->parameter_mmin = from->parameter_mmin;
    to->parameter_mmax = from->parameter_mmax;
    // Both records free their own enum list, so the items need memory of their own. If the
    // allocation fails the count stays 0 and still matches the null list.
    if (to->enum_items) sysmem_freeptr(to->enum_items);
    to->enum_items = nullptr;
    to->enum_count = 0;
    if (from->enum_count > 0 && from->enum_items) {
      to->enum_items = (t_atom *)sysmem_newptr(from->enum_count * (long)sizeof(t_atom));
      if (to->enum_items) {
        memcpy(to->enum_items, from->enum_items, (size_t)from->enum_count * sizeof(t_atom));
        to->enum_count = from->enum_count;
      }
    }
    to->parameter_lmin = from->parameter_lmin;
    to->parameter_lmax = from->parameter_lmax;
    to->parameter_modmode = from->parameter_modmode;
    to->parameter_modmin = from->parameter_modmin;
    to->parameter_modmax = from->parameter_modmax;
    to->parameter_initial_enable = from->parameter_initial_enable;
    if (to->initial_value) object_free(to->initial_value);
    to->initial_value = clone_array(from->initial_value);
    // Copied along so that a restore does not apply the initial value a second time.
    to->initial_applied = from->initial_applied;
    to->parameter_unitstyle = from->parameter_unitstyle;
    to->parameter_exponent = from->parameter_exponent;
    to->parameter_steps = from->parameter_steps;
    to->parameter_tempogate = from->parameter_tempogate;
    to->parameter_defer = from->parameter_defer;
    to->parameter_units = from->parameter_units;
    to->parameter_info = from->parameter_info;
    to->parameter_annotation_name = from->parameter_annotation_name;
    to->parameter_invisible = from->parameter_invisible;
    if (to->stored_value) object_free(to->stored_value);
    to->stored_value = from->stored_value ? (t_atomarray *)object_clone((t_object *)from->stored_value) : nullptr;
  }
  // The copy counts as loaded from here on: lval_set takes effect and reset_lval reaches the
  // owner.
  to->initialized = 1;
}

// Strings become symbols, dictionaries are cloned, with the clone left to the caller to free or
// hand on, and other objects become the empty symbol. src and dst may be the same atom, because
// the object is read out before dst is written.
extern "C" void parameter_atom_fix_strings(t_atom *src, t_atom *dst, long free_strings) {
  if (!src || !dst) return;
  if (atom_gettype(src) != ATOM_OBJECT) {
    *dst = *src;
    return;
  }
  t_object *o = (t_object *)atom_getobj(src);
  if (atomisstring(src)) {
    const char *text = string_getptr(o);
    atom_setsym(dst, S(text ? text : ""));
    // For callers that own the string. The free comes after the symbol is made, since text points
    // into the string.
    if (free_strings) object_free(o);
  } else if (atomisdictionary(src)) {
    atom_setobj(dst, (t_object *)object_clone(o));
  } else {
    atom_setsym(dst, S(""));
  }
}
