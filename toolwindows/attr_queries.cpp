/* Attribute queries: one question about one attribute of one object,
   answered from the attribute's own attributes (a missing one reads as
   null or 0, and nothing is posted); the list forms ask the first object,
   all objects (stopping at the first false) or any (stopping at the first
   true).  Main thread. */
#include <cstring>

#include "zek/zek.h"
#include "zek/zek_defaults.h"
#include "zek/zek_objectlist.h"

namespace {

// Splits attribute questions into two kinds. Flags and names go through meta_sym and meta_long,
// which look for the attribute's own attribute before reading it, while value text goes through
// object_attr_gettext_frozen, which picks one of several formatters. The list forms add no rules
// of their own for most questions: they hand the first object to the one-object form, or run it
// over the list with all_of and any_of. Nothing is remembered between calls, and the one shared
// piece of data is the static empty text.
t_symbol *S(const char *s) { return gensym(s); }

/* the one empty value text: handed out for every attribute without value */
char s_emptytext[1] = {0};

// Owns the atom array a value read hands back, so that every early return frees it. Both fields
// start at zero and null for the read to fill. A copy would free the same array twice, so pass it
// by reference or by its fields.
struct Atoms {
  long ac = 0;
  t_atom *av = nullptr;
  ~Atoms() {
    if (av) sysmem_freeptr(av);
  }
};

// Only the first atom counts, and only when it is a symbol; a number stored there reads as null.
// The symbol stays usable after the atoms are freed, since symbols are not part of the array.
t_symbol *meta_sym(t_object *x, t_symbol *name, const char *meta) {
  if (!object_attr_attr_get(x, name, S(meta))) return nullptr;
  Atoms a;
  if (object_attr_attr_getvalueof(x, name, S(meta), &a.ac, &a.av) != 0 || a.ac < 1 || !a.av) return nullptr;
  return atom_gettype(a.av) == ATOM_SYMBOL ? atom_getsym(a.av) : nullptr;
}

long meta_long(t_object *x, t_symbol *name, const char *meta) {
  return object_attr_attr_get(x, name, S(meta)) ? object_attr_attr_getlong(x, name, S(meta)) : 0;
}

// The answer comes back in a pointer-sized result, hence the cast through intptr_t before it is
// narrowed to long.
long attr_size(t_object *attr) { return (long)(intptr_t)object_method(attr, S("getsize")); }
t_symbol *attr_type(t_object *attr) { return (t_symbol *)object_method(attr, S("gettype")); }

t_object *first(t_objectlist *x) { return objectlist_getfirst(x); }

// A null or empty list gives 1, because no object fails. Callers for which an empty list must mean
// no test objectlist_count first.
template <class F>
long all_of(t_objectlist *x, F f) {
  for (long i = 0; x && i < x->o_count; i++)
    if (!f(x->o_objects[i])) return 0;
  return 1;
}

// A null or empty list gives 0, the opposite of all_of.
template <class F>
long any_of(t_objectlist *x, F f) {
  for (long i = 0; x && i < x->o_count; i++)
    if (f(x->o_objects[i])) return 1;
  return 0;
}

}  // namespace

// The text has static storage, so it must not be freed. Comparing a text pointer with this one
// tells whether object_attr_gettext_frozen found no value.
extern "C" char *object_attr_emptytext(void) { return s_emptytext; }

extern "C" t_symbol *object_attr_getlabel(t_object *x, t_symbol *name) {
  t_symbol *l = meta_sym(x, name, "label");
  return l && l != gensym("") ? l : name;
}
extern "C" long object_attr_disabled(t_object *x, t_symbol *name) { return meta_long(x, name, "disabled"); }
extern "C" long object_attr_jboxattr(t_object *x, t_symbol *name) { return meta_long(x, name, "jboxattr"); }
extern "C" long object_attr_frozen(t_object *x, t_symbol *name) { return meta_long(x, name, "frozen"); }
extern "C" long object_attr_instanceattr(t_object *x, t_symbol *name) { return meta_long(x, name, "instanceattr"); }
// Gives exactly 0 or 1, where the neighbouring queries pass on the stored number.
extern "C" long object_attr_unique(t_object *x, t_symbol *name) {
  return object_attr_get(x, name) && meta_long(x, name, "unique") != 0;
}
// The first nonzero answer wins and is returned as stored, so test the result against zero, not
// against 1. With save 0 and jboxattr 1 the result is 1 and selfsave is not read.
extern "C" long object_attr_saveable(t_object *x, t_symbol *name) {
  if (long s = meta_long(x, name, "save")) return s;
  if (long j = meta_long(x, name, "jboxattr")) return j;
  return meta_long(x, name, "selfsave");
}
extern "C" long object_attr_inspectable(t_object *x, t_symbol *name) {
  if (!object_attr_usercanget(x, name)) return 0;
  // An alias is left out as soon as it has the "alias" entry, whatever value that holds. For
  // "invisible" the value counts instead.
  if (object_attr_attr_get(x, name, S("alias"))) return 0;
  return meta_long(x, name, "invisible") == 0;
}
// The object must have a parameter_enable attribute, but its value does not matter here;
// object_attr_params_purgeable is the one that looks at the value.
extern "C" long object_attr_isparam(t_object *x, t_symbol *name) {
  return object_attr_get(x, name) && object_attr_get(x, S("parameter_enable")) &&
         meta_sym(x, name, "category") == S("Parameter");
}
extern "C" long object_attr_params_purgeable(t_object *x, t_symbol *name) {
  t_symbol *pe = S("parameter_enable");
  // Parameter attributes can go while parameter_enable is 0. parameter_enable itself is excepted,
  // so its own row is not hidden along with them and the user can still reach it.
  return object_attr_get(x, name) && name != pe && object_attr_get(x, pe) && object_attr_getlong(x, pe) == 0 &&
         meta_sym(x, name, "category") == S("Parameter");
}
extern "C" long object_attr_numeric(t_object *x, t_symbol *name) {
  t_object *attr = object_attr_get(x, name);
  // Several values do not count as numeric even when each is a number: a float64 attribute of size
  // 4 gives 0, one of size 1 gives 2.
  if (!attr || attr_size(attr) > 1) return 0;
  t_symbol *t = attr_type(attr);
  if (t == S("float64") || t == S("float32")) return 2;
  if (t == S("char") || t == S("long")) return 1;
  return 0;
}

// The type decides the editor only when the style passes the first test; otherwise the style
// itself is the answer. That includes null when the attribute has no symbol as its style, so
// callers must expect null.
extern "C" t_symbol *object_attr_geteditortype(t_object *x, t_symbol *name) {
  t_symbol *style = meta_sym(x, name, "style");
  if (style == gensym("")) {
    t_object *attr = object_attr_get(x, name);
    if (!attr) return S("text");
    t_symbol *t = attr_type(attr);
    // The size is tested before the number types, so a float32 attribute of size 4 is edited as
    // text and not as a single flonum.
    if (attr_size(attr) > 1 || t == S("atom") || t == S("symbol")) return S("text");
    if (t == S("float32") || t == S("float64")) return S("flonum");
    if (t == S("char") || t == S("long")) return S("number");
    if (t == S("text_onesymbol")) return S("text_onesymbol");
    return S("text");
  }
  // The two font size attributes swap the plain enum editor for one of their own, but only while
  // their style is enum.
  if (style == S("enum") && (name == S("fontsize") || name == S("default_fontsize"))) return S("fontsize");
  return style;
}

extern "C" long object_attr_gettext_frozen(t_object *x, t_symbol *name, long frozen, long *size, char **text) {
  if (!size || !text) return -1;
  t_object *attr = object_attr_get(x, name);
  Atoms a;
  // A frozen value is asked for even when the attribute was not found. The live read needs attr,
  // and without it the count stays 0.
  if (frozen) object_attr_getvalueof_frozen(x, name, 1, &a.ac, &a.av);
  else if (attr) object_attr_getvalueof(x, name, &a.ac, &a.av);
  // This return also protects the code below: on the live path a missing attribute leaves the
  // count at 0, so attr is not null further down.
  if (a.ac < 1 || !a.av) {
    *text = s_emptytext;
    *size = 0;
    return 0;
  }
  // The frozen atoms are formatted directly. The attribute's own "gettext" used below is given the
  // target object and not these atoms, so it cannot stand in here.
  if (frozen) return atom_gettext(a.ac, a.av, size, text, 0x41);
  if (atom_gettype(a.av) == ATOM_OBJECT) {
    // An object value is described by x itself if it has a real "getattrtext". method_false and
    // nullfn are placeholders for a method that is not there, so they count as none and the first
    // atom is formatted instead.
    method m = object_getmethod(x, S("getattrtext"));
    if (m && m != (method)method_false && m != (method)nullfn)
      object_method(x, S("getattrtext"), name, a.ac, a.av, size, text);
    else
      atom_gettext(1, a.av, size, text, 0);
    return 0;
  }
  *size = 0;
  *text = nullptr;
  // The flags are 1 for most attributes and 1 | 2 = 3 for a text_onesymbol editor. The same value
  // goes to both formatters, so they treat the text alike.
  long flags = 1;
  if (object_attr_geteditortype(x, name) == S("text_onesymbol")) flags |= 2;
  long err = (long)(intptr_t)object_method(attr, S("gettext"), object_attr_gettarget(x, name), size, text, 0L, 0L,
                                           flags);
  // The text was set to null before the call, so a non-null pointer means the attribute wrote its
  // own text. Otherwise the atoms already read are formatted.
  if (*text) return err;
  return atom_gettext(a.ac, a.av, size, text, flags);
}

extern "C" long object_attr_gettext(t_object *x, t_symbol *name, long *size, char **text) {
  return object_attr_gettext_frozen(x, name, 0, size, text);
}

// Gives -1 and leaves argc and argv alone when the entry is missing, so callers should start them
// at 0 and null. Unlike meta_sym, it hands the atoms to the caller, who has to free them.
static long meta_atoms(t_object *x, t_symbol *name, const char *meta, long *argc, t_atom **argv) {
  if (!object_attr_attr_get(x, name, S(meta))) return -1;
  return object_attr_attr_getvalueof(x, name, S(meta), argc, argv);
}

extern "C" long object_attr_getenumvals(t_object *x, t_symbol *name, long *argc, t_atom **argv) {
  return meta_atoms(x, name, "enumvals", argc, argv);
}
extern "C" long object_attr_getenumenabled(t_object *x, t_symbol *name, long *argc, t_atom **argv) {
  return meta_atoms(x, name, "enumenabled", argc, argv);
}
// The result is 0 in every case and says nothing about success. With a null object text is not
// touched, so the caller should fill it beforehand.
extern "C" long object_attr_getunits(t_object *x, t_symbol *name, char *text, long maxlen) {
  if (x) object_method(x, S("getunitstext"), name, text, maxlen);
  return 0;
}
extern "C" long object_attr_setunits(t_object *x, t_symbol *name, t_symbol *units) {
  if (x) object_method(x, S("setunitsym"), name, units);
  return 0;
}
extern "C" long object_attr_getunitsyms(t_object *x, t_symbol *name, long *argc, t_atom **argv) {
  if (x) object_method(x, S("getunitsyms"), name, argc, argv);
  return 0;
}

// Gives 1 only when both values can be read, have the same number of atoms and match one by one. A
// frozen 1 2 3 against a current 1 2 stops at the count and gives 0, as does a missing frozen
// value.
extern "C" long frozen_comparevalue(t_object *x, t_symbol *name) {
  Atoms fz, now;
  if (object_attr_getvalueof_frozen(x, name, 1, &fz.ac, &fz.av) != 0 || fz.ac < 1 || !fz.av) return 0;
  if (object_attr_getvalueof(x, name, &now.ac, &now.av) != 0 || now.ac != fz.ac || !now.av) return 0;
  for (long i = 0; i < fz.ac; i++)
    if (!atom_equal(fz.av + i, now.av + i)) return 0;
  return 1;
}

/* ---- list forms ---- */

extern "C" t_object *objectlist_attr_get(t_objectlist *x, t_symbol *name) { return object_attr_get(first(x), name); }
// Without a first object the result is -1 and argc and argv keep what the caller put there.
extern "C" long objectlist_attr_getvalueof(t_objectlist *x, t_symbol *name, long *argc, t_atom **argv) {
  t_object *f = first(x);
  return f ? object_attr_getvalueof(f, name, argc, argv) : -1;
}
extern "C" t_symbol *objectlist_attr_getlabel(t_objectlist *x, t_symbol *name) {
  return object_attr_getlabel(first(x), name);
}
extern "C" long objectlist_attr_disabled(t_objectlist *x, t_symbol *name) {
  return object_attr_disabled(first(x), name);
}
extern "C" t_atom_float objectlist_attr_getfloat(t_objectlist *x, t_symbol *name) {
  t_object *f = first(x);
  return f ? object_attr_getfloat(f, name) : 0;
}
extern "C" t_symbol *objectlist_attr_getsym(t_objectlist *x, t_symbol *name) {
  t_object *f = first(x);
  return f ? object_attr_getsym(f, name) : nullptr;
}
extern "C" char objectlist_attr_getchar(t_objectlist *x, t_symbol *name) {
  t_object *f = first(x);
  return f ? object_attr_getchar(f, name) : 0;
}
extern "C" long objectlist_attr_isparam(t_objectlist *x, t_symbol *name) { return object_attr_isparam(first(x), name); }
extern "C" long objectlist_params_purgeable(t_objectlist *x, t_symbol *name) {
  return object_attr_params_purgeable(first(x), name);
}
extern "C" long objectlist_attr_numeric(t_objectlist *x, t_symbol *name) { return object_attr_numeric(first(x), name); }
extern "C" long objectlist_attr_instanceattr(t_objectlist *x, t_symbol *name) {
  return object_attr_instanceattr(first(x), name);
}
extern "C" t_symbol *objectlist_attr_geteditortype(t_objectlist *x, t_symbol *name) {
  return first(x) ? object_attr_geteditortype(first(x), name) : nullptr;
}
extern "C" long objectlist_attr_gettext(t_objectlist *x, t_symbol *name, long *size, char **text) {
  return object_attr_gettext_frozen(first(x), name, 0, size, text);
}
extern "C" long objectlist_attr_gettext_frozen(t_objectlist *x, t_symbol *name, long *size, char **text) {
  return object_attr_gettext_frozen(first(x), name, 1, size, text);
}
extern "C" long objectlist_attr_getunits(t_objectlist *x, t_symbol *name, char *text, long maxlen) {
  return object_attr_getunits(first(x), name, text, maxlen);
}
// Reads the "units" entry of the attribute and gives -1 when there is none, whereas
// object_attr_getunitsyms sends the object a message and returns 0.
extern "C" long objectlist_attr_getunitsyms(t_objectlist *x, t_symbol *name, long *argc, t_atom **argv) {
  return meta_atoms(first(x), name, "units", argc, argv);
}
extern "C" long objectlist_attr_getenumvals(t_objectlist *x, t_symbol *name, long *argc, t_atom **argv) {
  return object_attr_getenumvals(first(x), name, argc, argv);
}
extern "C" long objectlist_attr_getenumenabled(t_objectlist *x, t_symbol *name, long *argc, t_atom **argv) {
  return object_attr_getenumenabled(first(x), name, argc, argv);
}
extern "C" long objectlist_attr_usercanset(t_objectlist *x, t_symbol *name) {
  return first(x) ? object_attr_usercanset(first(x), name) : 0;
}
// Freezing is allowed unless "nofreeze" is set, since a missing entry reads as 0. Without a first
// object the answer is 0.
extern "C" long objectlist_attr_canfreeze(t_objectlist *x, t_symbol *name) {
  return first(x) && meta_long(first(x), name, "nofreeze") == 0;
}
extern "C" long objectlist_attr_allsaveable(t_objectlist *x, t_symbol *name) {
  // The count is tested first because all_of alone would answer 1 for an empty list.
  return objectlist_count(x) && all_of(x, [name](t_object *o) { return object_attr_saveable(o, name) != 0; });
}
extern "C" long objectlist_attr_allfrozen(t_objectlist *x, t_symbol *name) {
  return objectlist_count(x) && all_of(x, [name](t_object *o) { return object_attr_frozen(o, name) != 0; });
}
// There is no count test here, so an empty list answers 1.
extern "C" long objectlist_attr_hasdefault(t_objectlist *x, t_symbol *name) {
  return all_of(x, [name](t_object *o) { return object_attr_hasdefault(o, name) != 0; });
}
extern "C" long objectlist_attr_anyfrozen(t_objectlist *x, t_symbol *name) {
  return any_of(x, [name](t_object *o) { return object_attr_frozen(o, name) != 0; });
}
// One deviating object is enough: with one object frozen at 5 and still 5, and another frozen at 5
// but now 7, the result is 1. An object marked frozen whose frozen value cannot be read counts as
// deviating too.
extern "C" long objectlist_attr_anyfrozen_deviating(t_objectlist *x, t_symbol *name) {
  return any_of(x, [name](t_object *o) { return object_attr_frozen(o, name) && !frozen_comparevalue(o, name); });
}
extern "C" long objectlist_attr_hasdefault_deviating(t_objectlist *x, t_symbol *name) {
  return any_of(x,
                [name](t_object *o) { return object_attr_hasdefault(o, name) && !defaults_comparevalue(o, name); });
}
extern "C" void objectlist_attr_setunits(t_objectlist *x, t_symbol *name, t_symbol *units) {
  for (long i = 0; x && i < x->o_count; i++) object_attr_setunits(x->o_objects[i], name, units);
}
// Objects that are not frozen keep their current value, so a mixed list is changed only in part.
extern "C" void objectlist_attr_settofrozenvalue(t_objectlist *x, t_symbol *name) {
  for (long i = 0; x && i < x->o_count; i++)
    if (object_attr_frozen(x->o_objects[i], name)) object_attr_copyfrozenvalue(x->o_objects[i], name);
}
