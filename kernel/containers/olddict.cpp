/* The older dictionary API: a dict is a linked list of small-header
   entries (key, atom); arrays are small-header records of atoms. */
#include "kernel/objects/obex_private.h"

using namespace zek;

namespace {
// Builds dictionaries as linked lists of key and atom entries, and arrays as growable atom records
// that travel inside an object atom. The typed appenders wrap their value in an atom and end in
// dict_appendatom2; the typed getters fetch the atom, then convert it or refuse it. Entries and
// arrays own the objects their atoms hold and free them when they are freed themselves. The typed
// getters return -1 for a missing entry or element and -2 for one of the wrong type.
struct dictentry {
  t_small_object ob;
  t_symbol *key;
  t_atom value;
};
// atoms holds count elements and is null for an array created empty.
struct dictarray {
  t_small_object ob;
  t_atom *atoms;
  int32_t count;
};

void entry_free(dictentry *e) {
  if (e->value.a_type == ATOM_OBJECT && e->value.a_w.w_obj) freeobject(e->value.a_w.w_obj);
}
void array_free(dictarray *a) {
  for (long i = 0; i < a->count; i++)
    if (a->atoms[i].a_type == ATOM_OBJECT && a->atoms[i].a_w.w_obj) freeobject(a->atoms[i].a_w.w_obj);
  sysmem_freeptr(a->atoms);
}

/* Statically filled classes: small header, unnamed, free method only. */
t_class *static_class(t_messlist *ml, t_class *c, long size, method freefn) {
  // A set c_messlist marks the class as filled, so only the first call does the work.
  if (!c->c_messlist) {
    c->c_sym = ps_nothing;
    c->c_freefun = freefn;
    c->c_size = (short)size;
    c->c_tiny = 1;
    c->c_noinlet = 1;
    ml[0].m_sym = (t_symbol *)c;
    c->c_messlist = ml;
    c->c_messcount = 2;
  }
  return c;
}

t_class *entry_class() {
  static t_messlist ml[2];
  static t_class c;
  return static_class(ml, &c, sizeof(dictentry), (method)entry_free);
}
// The address of the static class is the array type's identity: array_of compares class pointers,
// because the class has no name of its own.
t_class *array_class() {
  static t_messlist ml[2];
  static t_class c;
  return static_class(ml, &c, sizeof(dictarray), (method)array_free);
}

// Keys are compared as pointers, which works because gensym returns one symbol per text. Appending
// does not look for an existing key, so with duplicates the entry added first wins.
dictentry *first_entry(t_linklist *d, t_symbol *key) {
  void *found = nullptr;
  linklist_findfirst(d, &found, [](void *e, void *k) -> long { return ((dictentry *)e)->key == (t_symbol *)k; }, key);
  return (dictentry *)found;
}

dictarray *array_of(const t_atom *a) {
  // Liveness is tested before class_of reads the object, since the atom may outlive the array it
  // names.
  if (!a || a->a_type != ATOM_OBJECT || !zek::valid(a->a_w.w_obj)) return nullptr;
  return class_of(a->a_w.w_obj) == array_class() ? (dictarray *)a->a_w.w_obj : nullptr;
}
}  // namespace

extern "C" t_linklist *dict_new(t_atom *a) {
  t_linklist *d = linklist_new();
  if (a && d) atom_setobj(a, d);
  return d;
}

extern "C" long dict_appendatom2(t_linklist *d, t_symbol *key, t_atom *a) {
  if (!d || !a) return -1;
  dictentry *e = (dictentry *)object_alloc(entry_class());
  if (!e) return -1;
  e->key = key;
  // The atom is copied as it is: an object in it now belongs to the entry, and the caller must not
  // free it once the append succeeds.
  e->value = *a;
  long n = linklist_append(d, e);
  if (n < 0) {
    // With the type cleared, entry_free leaves the object alone, so after a failed append it still
    // belongs to the caller.
    e->value.a_type = ATOM_NONE;
    freeobject(e);
  }
  return n;
}

extern "C" long dict_appendatom(t_linklist *d, const char *key, t_atom *a) { return dict_appendatom2(d, gensym(key), a); }
extern "C" long dict_appendlong(t_linklist *d, const char *key, t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  return dict_appendatom(d, key, &a);
}
extern "C" long dict_appendfloat(t_linklist *d, const char *key, double v) {
  t_atom a;
  atom_setfloat(&a, v);
  return dict_appendatom(d, key, &a);
}
extern "C" long dict_appendsym(t_linklist *d, const char *key, t_symbol *v) {
  t_atom a;
  atom_setsym(&a, v);
  return dict_appendatom(d, key, &a);
}

// An object copied out still belongs to the dictionary. A null a makes this a plain test for the
// key.
extern "C" t_zek_err dict_getatom2(t_linklist *d, t_symbol *key, t_atom *a) {
  dictentry *e = d ? first_entry(d, key) : nullptr;
  if (!e) return -1;
  if (a) *a = e->value;
  return 0;
}
extern "C" t_zek_err dict_getatom(t_linklist *d, const char *key, t_atom *a) { return dict_getatom2(d, gensym(key), a); }

extern "C" t_zek_err dict_getsym(t_linklist *d, const char *key, t_symbol **v) {
  t_atom a;
  if (dict_getatom(d, key, &a)) return -1;
  if (a.a_type != ATOM_SYMBOL) return -2;
  if (v) *v = a.a_w.w_sym;
  return 0;
}

// Floats lose their fraction toward zero: 2.9 gives 2 and -2.9 gives -2. For other types *v is
// left unset, which is why the getters convert into a local first.
static t_zek_err as_long(const t_atom &a, t_atom_long *v) {
  if (a.a_type == ATOM_LONG) *v = a.a_w.w_long;
  else if (a.a_type == ATOM_FLOAT) *v = (t_atom_long)a.a_w.w_float;
  else return -2;
  return 0;
}
static t_zek_err as_double(const t_atom &a, double *v) {
  if (a.a_type == ATOM_LONG) *v = a.a_w.w_long;
  else if (a.a_type == ATOM_FLOAT) *v = a.a_w.w_float;
  else return -2;
  return 0;
}

extern "C" t_zek_err dict_getlong(t_linklist *d, const char *key, t_atom_long *v) {
  t_atom a;
  t_atom_long tmp;
  if (dict_getatom(d, key, &a)) return -1;
  t_zek_err err = as_long(a, &tmp);
  if (!err && v) *v = tmp;
  return err;
}
extern "C" t_zek_err dict_getfloat(t_linklist *d, const char *key, double *v) {
  t_atom a;
  double tmp;
  if (dict_getatom(d, key, &a)) return -1;
  t_zek_err err = as_double(a, &tmp);
  if (!err && v) *v = tmp;
  return err;
}

extern "C" long dict_entryisarray(t_linklist *d, t_symbol *key) {
  t_atom a;
  return dict_getatom2(d, key, &a) == 0 && array_of(&a) ? 1 : 0;
}
extern "C" long dict_entryisdict(t_linklist *d, t_symbol *key) {
  t_atom a;
  if (dict_getatom2(d, key, &a) || a.a_type != ATOM_OBJECT) return 0;
  // A dictionary is nothing but a linklist, so any linklist passes this test.
  return object_classname_compare(a.a_w.w_obj, gensym("linklist"));
}
extern "C" long dict_getentrycount(t_linklist *d) { return linklist_getsize(d); }

extern "C" void dictarray_new(long count, t_atom *atoms, t_atom *out) {
  if (!out) return;
  if (count < 0) count = 0;
  dictarray *a = (dictarray *)object_alloc(array_class());
  if (!a) return;
  a->count = (int32_t)count;
  a->atoms = count ? (t_atom *)sysmem_newptrclear(count * (long)sizeof(t_atom)) : nullptr;
  // If the block cannot be had the array is made empty, so count never claims elements that atoms
  // lacks.
  if (count && !a->atoms) a->count = 0;
  if (atoms && a->atoms) std::memcpy(a->atoms, atoms, (size_t)count * sizeof(t_atom));
  atom_setobj(out, a);
}

extern "C" t_zek_err dictarray_getlength(t_atom *a, long *count) {
  dictarray *d = array_of(a);
  if (!d) return -1;
  if (count) *count = d->count;
  return 0;
}

// The pointer returned goes into the array's own block, so a later write that grows the array can
// invalidate it.
static const t_atom *element(t_atom *a, long index) {
  dictarray *d = array_of(a);
  if (!d || index < 0 || index >= d->count) return nullptr;
  return &d->atoms[index];
}

extern "C" long dictarray_gettype(t_atom *a, long index) {
  const t_atom *e = element(a, index);
  return e ? e->a_type : 0;
}
extern "C" t_zek_err dictarray_getatom(t_atom *a, long index, t_atom *out) {
  const t_atom *e = element(a, index);
  if (!e) return -1;
  if (out) *out = *e;
  return 0;
}
extern "C" t_zek_err dictarray_getsym(t_atom *a, long index, t_symbol **out) {
  const t_atom *e = element(a, index);
  if (!e) return -1;
  if (e->a_type != ATOM_SYMBOL) return -2;
  if (out) *out = e->a_w.w_sym;
  return 0;
}
extern "C" t_zek_err dictarray_getlong(t_atom *a, long index, t_atom_long *out) {
  const t_atom *e = element(a, index);
  t_atom_long v;
  if (!e) return -1;
  t_zek_err err = as_long(*e, &v);
  if (!err && out) *out = v;
  return err;
}
extern "C" t_zek_err dictarray_getfloat(t_atom *a, long index, double *out) {
  const t_atom *e = element(a, index);
  double v;
  if (!e) return -1;
  t_zek_err err = as_double(*e, &v);
  if (!err && out) *out = v;
  return err;
}

/* An index past the end grows the array to index + 1; new elements are
   long 0 until written. */
static t_atom *writable(t_atom *a, long index) {
  dictarray *d = array_of(a);
  if (!d || index < 0) return nullptr;
  // Writing index 4 to an array of count 2 makes room for 5 atoms, sets elements 2, 3 and 4 to 0
  // and ends with count 5.
  if (index >= d->count) {
    t_atom *grown = (t_atom *)sysmem_resizeptrclear(d->atoms, (index + 1) * (long)sizeof(t_atom));
    if (!grown) return nullptr;
    for (long i = d->count; i <= index; i++) atom_setlong(&grown[i], 0);
    d->atoms = grown;
    d->count = (int32_t)(index + 1);
  }
  return &d->atoms[index];
}

extern "C" void dictarray_setatom(t_atom *a, long index, t_atom *v) {
  // v is tested before writable runs, so a null v does not grow the array.
  if (t_atom *e = v ? writable(a, index) : nullptr) *e = *v;
}
extern "C" void dictarray_setlong(t_atom *a, long index, t_atom_long v) {
  if (t_atom *e = writable(a, index)) atom_setlong(e, v);
}
extern "C" void dictarray_setsym(t_atom *a, long index, t_symbol *v) {
  if (t_atom *e = writable(a, index)) atom_setsym(e, v);
}
