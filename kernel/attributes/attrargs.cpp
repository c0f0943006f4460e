/* "@" attribute arguments of box text, dictionaries applied as attribute
   settings, and typed reading and setting of attributes.  Every setting
   goes through object_attr_setvalueof, every reading through
   object_attr_getvalueof, so setters, filters and notification apply. */
#include <cstring>

#include "kernel/attributes/attr_internal.h"
#include "kernel/containers/dictionary_internal.h"
#include "kernel/symbols/literal_symbol.h"

using namespace zek;

namespace {

// Splits box text into "@name values" groups and turns them into messages to an object or entries
// of a dictionary, applies dictionary entries to an object's attributes, and converts between C
// values and atoms. The typed getters run through get_first or get_array into
// object_attr_getvalueof, the typed setters through set_one or set_array into
// object_attr_setvalueof. apply_entry uses that same setter, while attr_args_process sends the
// object a message named after the attribute. Atom arrays that a getter allocates are freed here
// after conversion, so callers of the typed functions receive plain values.
enum { SET_ARRAY_STACK = 256 };

// The symbol pointer is tested before its first character is read, so a symbol atom holding null
// counts as a plain value.
bool is_attr_name(const t_atom *a) {
  return a->a_type == ATOM_SYMBOL && a->a_w.w_sym && a->a_w.w_sym->s_name[0] == '@';
}

/* Calls fn(name, count, values) for every "@name values..." group.  A
   name that is the very last atom has no group. */
template <typename Fn>
void for_each_group(long ac, t_atom *av, Fn fn) {
  if (!av) return;
  long i = 0;
  while (i < ac && !is_attr_name(av + i)) i++;
  // i stands on a name at the top of each turn; plain atoms ahead of the first name were skipped
  // above and reach no group.
  while (i < ac) {
    t_symbol *name = gensym(av[i].a_w.w_sym->s_name + 1);
    long start = i + 1;
    // For "@a 1 @b" only a is reported, since b is the last atom. For "@a @b 1" a is reported with
    // count 0, so fn must accept an empty group.
    if (start >= ac) return;
    long j = start;
    while (j < ac && !is_attr_name(av + j)) j++;
    fn(name, j - start, av + start);
    i = j;
  }
}

/* One value read into a one-atom buffer: nothing allocated, unless a
   getter insists, and then it is freed here. */
template <typename T, typename Conv>
T get_first(void *x, t_symbol *name, T none, Conv conv) {
  if (!x || !name) return none;
  t_atom a;
  long ac = 1;
  t_atom *av = &a;
  T result = none;
  // The getter sees a ready buffer of one atom, so a longer value is cut to its first element.
  // none is returned on an error, an empty value or a null array.
  if (object_attr_getvalueof(x, name, &ac, &av) == 0 && ac > 0 && av) result = conv(av);
  // av differs from &a only when the getter put its own array there, and that array belongs to the
  // caller.
  if (av && av != &a) sysmem_freeptr(av);
  return result;
}

t_zek_err set_one(void *x, t_symbol *name, t_atom a) {
  if (!x || !name) return -1;
  return object_attr_setvalueof(x, name, 1, &a);
}

// Copies at most max values but returns the count the getter reported: for ten values and max 4,
// vals receives four and the result is 10. Null arguments give 0.
template <typename T, typename Read>
long get_array(void *x, t_symbol *name, long max, T *vals, Read read) {
  if (!x || !name || !vals) return 0;
  long ac = 0;
  // A null array with count 0 asks the getter to allocate, so the whole value is read whatever max
  // is.
  t_atom *av = nullptr;
  if (object_attr_getvalueof(x, name, &ac, &av) == 0 && av && max > 0) {
    long n = ac < max ? ac : max;
    read(n, av, n, vals);
  }
  sysmem_freeptr(av);
  return ac;
}

// Converts the C values to atoms and sets them in one call, so setters and filters see the
// complete list at once. Up to 256 atoms use the stack; 257 or more take a heap block, and -4
// reports that it could not be had. A negative count is sent as an empty list.
template <typename T, typename Fill>
t_zek_err set_array(void *x, t_symbol *name, long count, T *vals, Fill fill) {
  if (!x || !name || !vals) return -1;
  if (count < 0) count = 0;
  t_atom stack[SET_ARRAY_STACK];
  t_atom *av = count > SET_ARRAY_STACK ? (t_atom *)sysmem_newptr(count * (long)sizeof(t_atom)) : stack;
  if (!av) return -4;
  fill(count, av, count, vals);
  t_zek_err err = object_attr_setvalueof(x, name, count, av);
  // Freed after the set whether or not it succeeded; the stack buffer must not reach
  // sysmem_freeptr.
  if (av != stack) sysmem_freeptr(av);
  return err;
}

}  // namespace

// Gives the number of plain arguments before the first name: 2 for "1 2 @size 3", and ac itself
// when no name occurs.
extern "C" short attr_args_offset(short ac, t_atom *av) {
  if (!av) return ac;
  for (short i = 0; i < ac; i++)
    if (is_attr_name(av + i)) return i;
  return ac;
}

// Names the user may not set are reported and skipped, and the remaining groups are still
// processed.
extern "C" void attr_args_process(void *x, short ac, t_atom *av) {
  if (!x) return;
  for_each_group(ac, av, [&](t_symbol *name, long count, t_atom *values) {
    if (object_attr_usercanset(x, name)) object_method(x, name, count, values);
    else error("%s: \"%s\" is not a valid attribute argument", object_classname(x)->s_name, name->s_name);
  });
}

extern "C" void attr_args_dictionary(t_dictionary *d, short ac, t_atom *av) { attr_args_dictionary_n(d, ac, av); }

void zek::attr_args_dictionary_n(t_dictionary *d, long ac, t_atom *av) {
  if (!d) return;
  // A single value is stored as a plain atom and two or more as a list; a name with no values adds
  // no entry.
  for_each_group(ac, av, [&](t_symbol *name, long count, t_atom *values) {
    if (count >= 2) dictionary_appendatoms(d, name, count, values);
    else if (count == 1) dictionary_appendatom(d, name, values);
  });
}

namespace {

struct ApplyContext {
  void *x;
  t_dictionary *d;
};

// Applies one dictionary entry. Keys that match no attribute of the object, and attributes flagged
// ATTR_NODICTIONARY, are passed over silently.
long apply_entry(t_dictionary_entry *e, ApplyContext *ctx) {
  t_symbol *key = dictionary_entry_getkey(e);
  t_object *attr = object_attr_get(ctx->x, key);
  if (!attr) return 0;
  long flags = attr_flags_of(attr);
  if (flags & ATTR_NODICTIONARY) return 0;
  t_atom value;
  dictionary_entry_getvalue(e, &value);
  long ac = 1;
  // av points at the local value, so the conversions below that rewrite value in place are seen by
  // the final set without touching av.
  t_atom *av = &value;
  // An atom array is unpacked into its elements, unless the attribute itself has a nonzero
  // "atomarray" attribute; then the array object is passed on as one atom.
  if (atomisatomarray(&value) && !object_attr_getlong(attr, ZEK_LITERAL_SYMBOL("atomarray"))) {
    t_atomarray *arr = (t_atomarray *)value.a_w.w_obj;
    dictionary_strings_to_symbols(ctx->d, arr);
    atomarray_getatoms(arr, &ac, &av);
  } else if (atomisstring(&value)) {
    // String objects become symbols, and a string without text becomes the empty symbol.
    atom_setsym(&value, gensym(string_getptr(value.a_w.w_obj) ? string_getptr(value.a_w.w_obj) : ""));
  } else if (value.a_type == ATOM_SYMBOL && !value.a_w.w_sym) {
    value.a_w.w_sym = ps_nothing;
  }
  object_attr_setvalueof(ctx->x, key, ac, av);
  return 0;
}

}  // namespace

extern "C" void attr_dictionary_process(void *x, t_dictionary *d) {
  if (!x || !d) return;
  ApplyContext ctx = {x, d};
  dictionary_funall(d, as_method(apply_entry), &ctx);
}

extern "C" long object_attr_getlong(void *x, t_symbol *name) {
  return get_first<long>(x, name, 0, [](t_atom *a) { return (long)atom_getlong(a); });
}
extern "C" t_atom_float object_attr_getfloat(void *x, t_symbol *name) {
  return get_first<t_atom_float>(x, name, 0, [](t_atom *a) { return atom_getfloat(a); });
}
extern "C" t_symbol *object_attr_getsym(void *x, t_symbol *name) {
  return get_first<t_symbol *>(x, name, nullptr, [](t_atom *a) { return atom_getsym(a); });
}
extern "C" char object_attr_getchar(void *x, t_symbol *name) {
  return get_first<char>(x, name, 0, [](t_atom *a) { return (char)atom_getlong(a); });
}
extern "C" t_object *object_attr_getobj(void *x, t_symbol *name) {
  return get_first<t_object *>(x, name, nullptr, [](t_atom *a) { return (t_object *)atom_getobj(a); });
}

extern "C" t_zek_err object_attr_setlong(void *x, t_symbol *name, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  return set_one(x, name, a);
}
extern "C" t_zek_err object_attr_setfloat(void *x, t_symbol *name, float f) {
  t_atom a;
  atom_setfloat(&a, f);
  return set_one(x, name, a);
}
extern "C" t_zek_err object_attr_setsym(void *x, t_symbol *name, t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s);
  return set_one(x, name, a);
}
extern "C" t_zek_err object_attr_setchar(void *x, t_symbol *name, char c) {
  t_atom a;
  // The sign is fixed by the cast, whether plain char is signed or not: byte 200 travels as -56,
  // and a char field stores it as 200 again.
  atom_setlong(&a, (t_atom_long)(signed char)c);
  return set_one(x, name, a);
}
extern "C" t_zek_err object_attr_setobj(void *x, t_symbol *name, void *o) {
  t_atom a;
  atom_setobj(&a, o);
  return set_one(x, name, a);
}

extern "C" long object_attr_getlong_array(void *x, t_symbol *name, long max, t_atom_long *vals) {
  return get_array(x, name, max, vals, atom_getlong_array);
}
extern "C" long object_attr_getchar_array(void *x, t_symbol *name, long max, unsigned char *vals) {
  return get_array(x, name, max, vals, atom_getchar_array);
}
extern "C" long object_attr_getfloat_array(void *x, t_symbol *name, long max, float *vals) {
  return get_array(x, name, max, vals, atom_getfloat_array);
}
extern "C" long object_attr_getdouble_array(void *x, t_symbol *name, long max, double *vals) {
  return get_array(x, name, max, vals, atom_getdouble_array);
}
extern "C" long object_attr_getsym_array(void *x, t_symbol *name, long max, t_symbol **vals) {
  return get_array(x, name, max, vals, atom_getsym_array);
}

extern "C" t_zek_err object_attr_setlong_array(void *x, t_symbol *name, long count, t_atom_long *vals) {
  return set_array(x, name, count, vals, atom_setlong_array);
}
extern "C" t_zek_err object_attr_setchar_array(void *x, t_symbol *name, long count, unsigned char *vals) {
  return set_array(x, name, count, vals, atom_setchar_array);
}
extern "C" t_zek_err object_attr_setfloat_array(void *x, t_symbol *name, long count, float *vals) {
  return set_array(x, name, count, vals, atom_setfloat_array);
}
extern "C" t_zek_err object_attr_setdouble_array(void *x, t_symbol *name, long count, double *vals) {
  return set_array(x, name, count, vals, atom_setdouble_array);
}
extern "C" t_zek_err object_attr_setsym_array(void *x, t_symbol *name, long count, t_symbol **vals) {
  return set_array(x, name, count, vals, atom_setsym_array);
}
