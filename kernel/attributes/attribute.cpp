/* Attribute objects: the three kinds ("attribute" holds its value,
   "attr_offset" a field of the owner, "attr_offset_array" an array field
   with an optional 32-bit count field), their default accessors and the
   messages every attribute answers. */
#include <cstddef>
#include <cstring>

#include "kernel/attributes/attr_internal.h"
#include "kernel/objects/obex_private.h"

namespace zek {

// Implements attribute objects: records that pair a name, type and flags with a getter and setter,
// and optionally a filter for either direction. "get" and "set" messages go through attr_accessor,
// which picks the plain accessor or the filtering wrapper, and the default accessors convert
// between raw bytes and atoms with attr_readelem and attr_writeelem. A per-thread cache tells
// whether a class still uses the kernel's own method, so frequent queries can skip the message.
// attr_init must run first: it interns the symbols and builds the classes that the constructors
// allocate from.
t_class *g_attribute_class;
t_class *g_attr_offset_class;
t_class *g_attr_offset_array_class;

// constinit guarantees initialization before dynamic initializers run, so attr_syms() can be
// called from another source's static setup and still finds either null or the finished table.
constinit std::atomic<const AttrSyms *> g_attr_syms{nullptr};

// The function-local static is built once even if several threads arrive together. The release
// store pairs with the acquire load in attr_syms(), so a thread that sees the pointer also sees
// the filled table.
const AttrSyms &attr_syms_make() {
  // The initializers are positional and must keep the order of the fields in AttrSyms; a symbol
  // inserted in one place alone would shift the ones after it.
  static const AttrSyms syms = {
      gensym("char"),       gensym("long"),       gensym("float32"),    gensym("float64"),
      gensym("symbol"),     gensym("object"),     gensym("pointer"),    gensym("atom"),
      gensym("nobox"),      gensym("get"),        gensym("set"),        gensym("filter"),
      gensym("getsize"),    gensym("gettype"),    gensym("getname"),    gensym("getmethod"),
      gensym("usercanget"), gensym("usercanset"), gensym("canget"),     gensym("canset"),
      gensym("gettext"),    gensym("attr_modified"), gensym("attributes"),
  };
  g_attr_syms.store(&syms, std::memory_order_release);
  return syms;
}

// Types are compared by symbol address, which works because symbols are interned. The size also
// serves as the stride between array elements, and callers treat 0 as a type that cannot be
// stored.
long attr_elemsize(t_symbol *type) {
  const AttrSyms &y = attr_syms();
  if (type == y.ty_char) return 1;
  if (type == y.ty_long) return (long)sizeof(t_atom_long);
  if (type == y.ty_float32) return (long)sizeof(float);
  if (type == y.ty_float64) return (long)sizeof(double);
  if (type == y.ty_atom) return (long)sizeof(t_atom);
  if (type == y.ty_symbol || type == y.ty_object || type == y.ty_pointer) return (long)sizeof(void *);
  post("attribute: unknown type '%s'", type ? type->s_name : "NULL");
  return 0;
}

/* Fields may sit at any offset of a plug-in's record: copy bytes rather
   than dereference a possibly misaligned pointer. */
template <typename T>
T load(const void *p) {
  T v;
  memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
void store(void *p, T v) {
  memcpy(p, &v, sizeof v);
}

// A char is read as unsigned, so byte 200 gives 200 and not -56.
void attr_readelem(t_symbol *type, const void *p, t_atom *out) {
  const AttrSyms &y = attr_syms();
  if (type == y.ty_char) atom_setlong(out, *(const unsigned char *)p);
  else if (type == y.ty_long) atom_setlong(out, load<t_atom_long>(p));
  else if (type == y.ty_float32) atom_setfloat(out, load<float>(p));
  else if (type == y.ty_float64) atom_setfloat(out, load<double>(p));
  else if (type == y.ty_symbol) atom_setsym(out, load<t_symbol *>(p));
  else if (type == y.ty_object || type == y.ty_pointer) atom_setobj(out, load<void *>(p));
  else if (type == y.ty_atom) *out = load<t_atom>(p);
  else atom_setlong(out, 0);
}

// A char keeps the low 8 bits of the number: 300 is stored as 44. Numbers meant to be limited
// instead need a clip filter ahead of the setter.
void attr_writeelem(t_symbol *type, void *p, const t_atom *a) {
  const AttrSyms &y = attr_syms();
  if (type == y.ty_char) *(unsigned char *)p = (unsigned char)atom_getlong(a);
  else if (type == y.ty_long) store<t_atom_long>(p, atom_getlong(a));
  else if (type == y.ty_float32) store<float>(p, atom_getfloat(a));
  else if (type == y.ty_float64) store<double>(p, (double)atom_getfloat(a));
  else if (type == y.ty_symbol) store<t_symbol *>(p, atom_getsym(a));
  else if (type == y.ty_object || type == y.ty_pointer) store<void *>(p, atom_getobj(a));
  else if (type == y.ty_atom) store<t_atom>(p, *a);
}

// The wrapper is chosen as soon as a filter is attached, even if no plain accessor exists. Since
// this is asked at each call of attr_get or attr_set, attaching or removing a filter takes effect
// at the next one.
method attr_accessor(t_attr *a, bool getter) {
  if (getter) return a->filterget ? (method)(void (*)(void))attr_filterget_wrap : a->get;
  return a->filterset ? (method)(void (*)(void))attr_filterset_wrap : a->set;
}

}  // namespace zek

using namespace zek;

namespace {

/* Atoms for count values: the caller's buffer, or a new array. */
bool caller_buffer(long *ac, t_atom **av) { return *ac && *av; }

// On success the count and array are both set and the array belongs to the caller; on failure the
// count is 0 and the array null.
t_zek_err alloc_atoms(long n, long *ac, t_atom **av) {
  *av = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
  if (!*av) {
    *ac = 0;
    return -4;
  }
  *ac = n;
  return 0;
}

/* n stored elements of the given type out as atoms: at most *ac into the
   caller's buffer, else all of them into a new array. */
t_zek_err read_elems(t_symbol *type, const char *base, long n, long *ac, t_atom **av) {
  // With 8 stored elements a buffer of 3 receives the first 3 and *ac stays 3; a buffer of 20
  // receives 8 and *ac becomes 8. No memory is allocated here.
  if (caller_buffer(ac, av)) {
    if (*ac < n) n = *ac;
    *ac = n;
  } else if (!n) {
    *ac = 0;
    *av = nullptr;
    return 0;
  } else if (alloc_atoms(n, ac, av)) {
    return -4;
  }
  long size = attr_elemsize(type);
  for (long i = 0; i < n; i++) attr_readelem(type, base + i * size, *av + i);
  return 0;
}

// Sets the part of the record that the three kinds share. The filters must start as null, because
// attr_accessor and free_filters take a set pointer for a real filter object.
void attr_fill_common(t_attr *a, const char *name, t_symbol *type, long flags, method get, method set) {
  a->name = name ? gensym(name) : ps_nothing;
  a->type = type;
  a->flags = (int32_t)flags;
  a->get = get;
  a->set = set;
  a->filterget = nullptr;
  a->filterset = nullptr;
  a->reserved = nullptr;
}

/* ---- messages every kind answers ---- */

void *attr_getname(t_attr *a) { return a ? a->name : ps_nothing; }
void *attr_gettype(t_attr *a) { return a ? a->type : ps_nothing; }
void *attr_getflags(t_attr *a) { return a ? (void *)(t_ptr_int)a->flags : nullptr; }
void *attr_setflags(t_attr *a, long flags) {
  if (a) a->flags = (int32_t)flags;
  return nullptr;
}
// This and the three tests below answer 1 when the forbidding flag is absent, so an attribute with
// flags 0 permits everything; a null attribute permits nothing.
void *attr_canget(t_attr *a) { return (void *)(t_ptr_int)(a && !(a->flags & ATTR_NOGET)); }
void *attr_canset(t_attr *a) { return (void *)(t_ptr_int)(a && !(a->flags & ATTR_NOSET)); }
void *attr_usercanget(t_attr *a) { return (void *)(t_ptr_int)(a && !(a->flags & ATTR_NOGET_USER)); }
void *attr_usercanset(t_attr *a) { return (void *)(t_ptr_int)(a && !(a->flags & ATTR_NOSET_USER)); }

// Gives the function to call directly, which is the filtering wrapper when a filter is attached.
// Selectors other than "get" and "set" give null.
void *attr_getmethod(t_attr *a, t_symbol *which) {
  if (!a) return nullptr;
  if (which == attr_syms().get) return (void *)attr_accessor(a, true);
  if (which == attr_syms().set) return (void *)attr_accessor(a, false);
  return nullptr;
}

// Reads four flag bits starting at shift. If several are set the order of the tests decides: D,
// then B, C and A. Flags 0x20000 with shift 16 leave 2 and give 'B'. With none of the four set the
// accessor has the variable argument form.
long call_kind(int32_t flags, int shift) {
  flags >>= shift;
  if (flags & 0x8) return 'D';
  if (flags & 0x2) return 'B';
  if (flags & 0x4) return 'C';
  if (flags & 0x1) return 'A';
  return ATOM_VARIABLE;
}

// The getter's bits start at bit 16 of the flags and the setter's at bit 24.
void *attr_getmethodtype(t_attr *a, t_symbol *which) {
  long kind = ATOM_VARIABLE;
  if (a && which == attr_syms().get) kind = call_kind(a->flags, 16);
  else if (a && which == attr_syms().set) kind = call_kind(a->flags, 24);
  return (void *)(t_ptr_int)kind;
}

// Replaces the plain accessor. An attached filter remains in effect, because the wrappers call
// whatever a->get or a->set holds at that time. A null function is ignored.
void *attr_setmethod(t_attr *a, t_symbol *which, method m) {
  if (!a || !m) return nullptr;
  if (which == attr_syms().get) a->get = m;
  else if (which == attr_syms().set) a->set = m;
  return nullptr;
}

// A null filter detaches the present one. Otherwise the object must answer "filter", or -1 is
// returned and the slot keeps its old content.
t_zek_err attach_filter(t_attr *a, void *filter, void **slot) {
  if (!a) return -2;
  if (filter) {
    method m = object_getmethod(filter, attr_syms().filter);
    // method_false is also taken as having no such method, so both null and method_false refuse
    // the filter.
    if (!m || m == (method)method_false) return -1;
  }
  *slot = filter; /* a replaced filter stays its maker's */
  return 0;
}
void *attr_filterget(t_attr *a, void *filter) {
  // The slot address is formed only from a valid attribute; attach_filter tests the attribute
  // before it touches the slot.
  return (void *)(t_ptr_int)attach_filter(a, filter, a ? &a->filterget : nullptr);
}
void *attr_filterset(t_attr *a, void *filter) {
  return (void *)(t_ptr_int)attach_filter(a, filter, a ? &a->filterset : nullptr);
}

// The accessor's error code is dropped and the result is null in either case. Callers should
// preset the count and array and judge by them, as attr_gettext does.
void *attr_get(t_attr *a, void *owner, long *ac, t_atom **av) {
  if (a) {
    method m = attr_accessor(a, true);
    if (m) ((t_attr_getter)(void (*)(void))m)(owner, a, ac, av);
  }
  return nullptr;
}
// As with attr_get, the setter's error code does not reach the sender of the message.
void *attr_set(t_attr *a, void *owner, long ac, t_atom *av) {
  if (a) {
    method m = attr_accessor(a, false);
    if (m) ((t_attr_setter)(void (*)(void))m)(owner, a, ac, av);
  }
  return nullptr;
}

void *attr_setname(t_attr *a, t_symbol *s) {
  if (a) a->name = s ? s : ps_nothing;
  return nullptr;
}
void *attr_settype(t_attr *a, t_symbol *s) {
  if (a) a->type = (s && s != ps_nothing) ? s : attr_syms().ty_atom;
  return nullptr;
}
void *attr_register(t_attr *a, t_symbol *name_space, t_symbol *name) {
  return object_register(name_space, name, a);
}

void *attr_gettext_method(t_attr *a, void *owner, long *size, char **text, long maxatoms, long maxchars,
                          long flags) {
  return (void *)(t_ptr_int)attr_gettext(a, owner, size, text, maxatoms, maxchars, flags);
}
void *attr_getformat_method(t_attr *a, void *owner, long *ac, t_atom **av) {
  return (void *)(t_ptr_int)attr_getformat(a, owner, ac, av);
}

// The copied record still points at the original's filters. Since free_filters releases both slots
// of whichever attribute is freed, the copy needs filters of its own, or one filter would be freed
// twice.
void clone_filters(t_attr *copy) {
  if (copy->filterget) copy->filterget = object_clone((t_object *)copy->filterget);
  if (copy->filterset) copy->filterset = object_clone((t_object *)copy->filterset);
}

// Attached filters belong to the attribute at the end: they are released with it. The slots are
// cleared so that a freed filter cannot be reached through the record.
void free_filters(t_attr *a) {
  if (a->filterget) object_free(a->filterget);
  if (a->filterset) object_free(a->filterset);
  a->filterget = a->filterset = nullptr;
}

void addm(t_class *c, void *fn, const char *name) { class_addmethod(c, (method)fn, name, ATOM_UNTYPED, 0); }

/* ---- "attribute" ---- */

void *attribute_getsize(t_attr_simple *a) { return (void *)(t_ptr_int)(a ? a->count : 0); }

// Changes the element count and keeps the values that still fit; added elements are zero. Going
// from 2 to 5 float64 values resizes 16 bytes to 40. A negative n counts as 0, which releases the
// storage.
void *attribute_size(t_attr_simple *a, long n) {
  if (!a) return (void *)(t_ptr_int)-2;
  if (n < 0) n = 0;
  long size = attr_elemsize(a->attr.type);
  if (n == a->count) return nullptr;
  void *v = n && size ? sysmem_resizeptrclear(a->value, n * size) : nullptr;
  // Returning before value and count are assigned keeps the two in step with the old block.
  if (n && size && !v) return (void *)(t_ptr_int)-4; /* the old storage stays */
  if (!n || !size) sysmem_freeptr(a->value);
  a->value = v;
  a->count = (t_atom_long)n;
  return nullptr;
}

// The elements are copied bytewise, so symbols and objects held as values are shared between the
// two attributes while the storage is not.
void *attribute_clone(t_attr_simple *a) {
  t_attr_simple *copy = (t_attr_simple *)object_clone_generic((t_object *)a);
  if (!copy) return nullptr;
  clone_filters(&copy->attr);
  long bytes = a->value ? sysmem_ptrsize(a->value) : 0;
  // Replaces the pointer taken over from the original; keeping it would make both attributes free
  // the same block.
  copy->value = bytes ? sysmem_newptr(bytes) : nullptr;
  if (copy->value) memcpy(copy->value, a->value, (size_t)bytes);
  else copy->count = 0;
  return copy;
}

// The filters go first, then the storage that this kind alone owns.
void attribute_free(t_attr_simple *a) {
  free_filters(&a->attr);
  sysmem_freeptr(a->value);
  a->value = nullptr;
}

/* ---- "attr_offset" ---- */

void *attr_offset_getsize(t_attr_offset *) { return (void *)(t_ptr_int)1; }
// Moves the attribute to another field: the offset is in bytes from the start of the owner's
// record.
void *attr_offset_offset(t_attr_offset *a, long offset) {
  if (!a) return (void *)(t_ptr_int)-2;
  a->offset = offset;
  return nullptr;
}
void *attr_offset_getoffset(t_attr_offset *a) { return (void *)(t_ptr_int)(a ? a->offset : 0); }
/* The offset kinds hold no storage of their own: a copy or a free
   touches only the filters. */
template <class T>
void *clone_with_filters(T *a) {
  T *copy = (T *)object_clone_generic((t_object *)a);
  if (copy) clone_filters(&copy->attr);
  return copy;
}
template <class T>
void free_with_filters(T *a) {
  free_filters(&a->attr);
}

/* ---- "attr_offset_array" ---- */

void *attr_offset_array_offset(t_attr_offset_array *a, long offset) {
  if (!a) return (void *)(t_ptr_int)-2;
  a->offset = offset;
  return nullptr;
}
void *attr_offset_array_getoffset(t_attr_offset_array *a) { return (void *)(t_ptr_int)(a ? a->offset : 0); }
// Sets where the owner keeps its element count, in bytes from the start of its record. 0 stands
// for no count field, and then the whole array counts as in use.
void *attr_offset_array_offsetcount(t_attr_offset_array *a, long offset) {
  if (!a) return (void *)(t_ptr_int)-2;
  a->countoffset = offset;
  return nullptr;
}
void *attr_offset_array_getoffsetcount(t_attr_offset_array *a) {
  return (void *)(t_ptr_int)(a ? a->countoffset : 0);
}
// Changes the capacity that reads and writes are held to. The owner's memory is not touched, so n
// must not exceed the elements its array really has.
void *attr_offset_array_size(t_attr_offset_array *a, long n) {
  if (!a) return (void *)(t_ptr_int)-2;
  a->size = (t_atom_long)(n < 0 ? 0 : n);
  return nullptr;
}
void *attr_offset_array_getsize(t_attr_offset_array *a) { return (void *)(t_ptr_int)(a ? a->size : 0); }

/* The owner's count field, kept inside 0..size so a bad count never
   reads or writes past the array. */
long current_count(t_attr_offset_array *a, const void *owner) {
  if (!a->countoffset) return a->size;
  // The field is read as 32 bits whatever the width of a long. With size 8, a stored 12 is taken
  // as 8 and a stored -1 as 0.
  long n = load<int32_t>((const char *)owner + a->countoffset);
  return n < 0 ? 0 : n > a->size ? a->size : n;
}

// The class gets no constructor: instances come from attribute_new and its two siblings, which
// allocate from the class pointer directly. The caller still adds the kind's own methods and
// registers the class.
t_class *make_kind(const char *name, long size, method mfree) {
  t_class *c = class_new(name, nullptr, mfree, size, nullptr, 0);
  if (!c) return nullptr;
  attr_setup_class(c);
  return c;
}

}  // namespace

namespace {
/* Whether a class keeps the kernel's own function for a selector: asked on
   every attribute get and set, of a few classes.  Each thread keeps its
   last answers with the class's method list as it stood (address, count,
   table) and the kernel's count of method changes; any change asks again. */
struct KeptAnswer {
  t_class *c;
  t_symbol *sel;
  t_messlist *list;
  long count;
  t_hashtab *methods;
  uint64_t changes;
  bool keeps;
};
// Must stay a power of two, as class_keeps masks with KEPT - 1 to find a slot.
constexpr size_t KEPT = 16;
// Being per thread, the table needs no lock. Entries start zeroed and cannot match, since
// class_keeps turns away a null class before looking.
thread_local KeptAnswer t_kept[KEPT] __attribute__((tls_model("initial-exec")));

/* Out of line, so that a kept answer costs no saved registers. */
__attribute__((noinline)) bool class_keeps_ask(KeptAnswer &k, t_class *c, t_symbol *sel, method fn,
                                               uint64_t changes) {
  // The entry is overwritten as a whole, so two classes or selectors that share a slot merely
  // replace each other and cost another lookup.
  bool keeps = class_method(c, sel) == fn;
  k = {c, sel, c->c_messlist, (long)c->c_messcount, c->c_methods, changes, keeps};
  return keeps;
}

// fn is not part of the stored key. A selector must therefore be asked with one and the same
// function throughout, as the callers below do; a second function for the same selector could be
// given the first one's answer.
inline bool class_keeps(t_class *c, t_symbol *sel, method fn) {
  if (!c) return false;
  // Read before the lookup: if a method changes while class_keeps_ask runs, the entry carries the
  // older count and the next call asks again.
  uint64_t changes = class_method_changes();
  // The shifts drop low address bits that alignment leaves mostly equal, so that nearby classes
  // and selectors spread over the 16 slots.
  KeptAnswer &k = t_kept[(((uintptr_t)c >> 4) ^ ((uintptr_t)sel >> 3)) & (KEPT - 1)];
  if (k.c == c && k.sel == sel && k.changes == changes && k.list == c->c_messlist && k.count == c->c_messcount &&
      k.methods == c->c_methods)
    return k.keeps;
  return class_keeps_ask(k, c, sel, fn, changes);
}
}  // namespace

bool zek::attr_class_keeps_getmethod(t_class *c) {
  return class_keeps(c, attr_syms().getmethod, (method)(void (*)(void))attr_getmethod);
}

// Reads the field directly when the class still answers "getflags" with the kernel's function. A
// class that replaced the method is sent the message, so its own answer counts.
long zek::attr_flags_of(t_object *attr) {
  t_class *c = object_class(attr);
  static t_symbol *const getflags = gensym("getflags");
  if (class_keeps(c, getflags, (method)(void (*)(void))attr_getflags)) return ((t_attr *)attr)->flags;
  return (long)(t_ptr_int)object_method(attr, getflags);
}

// The same shortcut as attr_flags_of, for "getname".
t_symbol *zek::attr_name_get(t_object *attr) {
  t_class *c = object_class(attr);
  if (class_keeps(c, attr_syms().getname, (method)(void (*)(void))attr_getname))
    return ((t_attr *)attr)->name;
  return (t_symbol *)object_method(attr, attr_syms().getname);
}

// Makes an attribute that already holds the given atoms and uses the default accessors. An empty
// or null list leaves it with no value and count 0, unlike attribute_new, which starts with one
// zeroed element.
t_object *zek::attribute_new_valued(const char *name, t_symbol *type, long flags, long ac, t_atom *av) {
  if (!g_attribute_class) return nullptr;
  /* what attribute_new and a "set" would leave, when "set" is the kernel's
     own and so stores through the default setter: the value is allocated
     once, for the atoms given, and written whole */
  if (!class_keeps(g_attribute_class, attr_syms().set, (method)(void (*)(void))attr_set)) {
    // If the class has its own "set", the attribute is built normally and the atoms are sent as a
    // message, so that the replacement takes part.
    t_object *attr = attribute_new(name, type, flags, nullptr, nullptr);
    if (attr) object_method(attr, attr_syms().set, nullptr, ac, av);
    return attr;
  }
  t_attr_simple *a = (t_attr_simple *)object_alloc(g_attribute_class);
  if (!a) return nullptr;
  if (!type || type == ps_nothing) type = attr_syms().ty_atom;
  attr_fill_common(&a->attr, name, type, flags, (method)(void (*)(void))attribute_method_get,
                   (method)(void (*)(void))attribute_method_set);
  a->value = nullptr;
  a->count = 0;
  long size = attr_elemsize(type);
  if (ac > 0 && av && !size) attr_elemsize(type); /* the "set" posts the unknown type again */
  if (ac > 0 && av && size) {
    // The block need not be cleared, because the loop below writes the full width of each element.
    a->value = sysmem_newptr(ac * size);
    if (!a->value) return (t_object *)a; /* as a set that could not allocate: empty */
    a->count = (t_atom_long)ac;
    for (long i = 0; i < ac; i++) attr_writeelem(type, (char *)a->value + i * size, av + i);
  }
  return (t_object *)a;
}

// Calls attr_set directly if the class kept it, and attr_set still goes through filters and custom
// setters; the shortcut saves the message lookup, not the checks.
void zek::attr_value_set(t_object *attr, void *owner, long ac, t_atom *av) {
  t_class *c = object_class(attr);
  if (class_keeps(c, attr_syms().set, (method)(void (*)(void))attr_set)) {
    attr_set((t_attr *)attr, owner, ac, av);
    return;
  }
  object_method(attr, attr_syms().set, owner, ac, av);
}

/* ---- published ---- */

extern "C" void attr_setup_class(t_class *c) {
  // These messages use only the shared t_attr part, so a class qualifies if its record begins with
  // one. "getsize" and "object_clone" depend on the kind and are added by each init function.
  addm(c, (void *)attr_getname, "getname");
  addm(c, (void *)attr_gettype, "gettype");
  addm(c, (void *)attr_getflags, "getflags");
  addm(c, (void *)attr_setflags, "setflags");
  addm(c, (void *)attr_canget, "canget");
  addm(c, (void *)attr_canset, "canset");
  addm(c, (void *)attr_usercanget, "usercanget");
  addm(c, (void *)attr_usercanset, "usercanset");
  addm(c, (void *)attr_getmethod, "getmethod");
  addm(c, (void *)attr_getmethodtype, "getmethodtype");
  addm(c, (void *)attr_setmethod, "setmethod");
  addm(c, (void *)attr_filterget, "filterget");
  addm(c, (void *)attr_filterset, "filterset");
  addm(c, (void *)attr_get, "get");
  addm(c, (void *)attr_set, "set");
  addm(c, (void *)attr_gettext_method, "gettext");
  addm(c, (void *)attr_getformat_method, "getformat");
  addm(c, (void *)attr_setname, "setname");
  addm(c, (void *)attr_settype, "settype");
  addm(c, (void *)attr_register, "register");
  // Marks the class: its instances answer this message with true.
  addm(c, (void *)method_true, "class_attribute");
}

extern "C" long attribute_sizeof(t_symbol *type) { return attr_elemsize(type); }

// Creates an attribute that stores its own value, starting with one zeroed element. A missing or
// empty type becomes atom, and null accessors are replaced by the default pair. An unknown type
// gets no storage.
extern "C" t_object *attribute_new(const char *name, t_symbol *type, long flags, method get, method set) {
  if (!g_attribute_class) return nullptr;
  t_attr_simple *a = (t_attr_simple *)object_alloc(g_attribute_class);
  if (!a) return nullptr;
  if (!type || type == ps_nothing) type = attr_syms().ty_atom;
  attr_fill_common(&a->attr, name, type, flags, get ? get : (method)(void (*)(void))attribute_method_get,
                   set ? set : (method)(void (*)(void))attribute_method_set);
  long size = attr_elemsize(type);
  a->value = size ? sysmem_newptrclear(size) : nullptr;
  a->count = 1;
  return (t_object *)a;
}

// Creates an attribute for one field of its owner. The owner is not known here: the offset is
// added to the owner passed with each get or set, so one attribute serves all instances of a
// class.
extern "C" t_object *attr_offset_new(const char *name, t_symbol *type, long flags, method get, method set,
                                     long offset) {
  if (!g_attr_offset_class) return nullptr;
  t_attr_offset *a = (t_attr_offset *)object_alloc(g_attr_offset_class);
  if (!a) return nullptr;
  attr_fill_common(&a->attr, name, type, flags, get ? get : (method)(void (*)(void))attr_offset_get,
                   set ? set : (method)(void (*)(void))attr_offset_set);
  a->offset = offset;
  return (t_object *)a;
}

// Note the order of the last two arguments: countoffset comes before offset. size is the capacity
// in elements, not bytes, and a negative one becomes 0.
extern "C" t_object *attr_offset_array_new(const char *name, t_symbol *type, long size, long flags, method get,
                                           method set, long countoffset, long offset) {
  if (!g_attr_offset_array_class) return nullptr;
  t_attr_offset_array *a = (t_attr_offset_array *)object_alloc(g_attr_offset_array_class);
  if (!a) return nullptr;
  attr_fill_common(&a->attr, name, type, flags, get ? get : (method)(void (*)(void))attr_offset_array_get,
                   set ? set : (method)(void (*)(void))attr_offset_array_set);
  a->offset = offset;
  a->size = (t_atom_long)(size < 0 ? 0 : size);
  a->countoffset = countoffset;
  return (t_object *)a;
}

// The owner is ignored, as the value lives in the attribute itself.
extern "C" t_zek_err attribute_method_get(void *, void *attr, long *ac, t_atom **av) {
  t_attr_simple *a = (t_attr_simple *)attr;
  if (!a || !ac || !av) return -2;
  return read_elems(a->attr.type, (const char *)a->value, a->count, ac, av);
}

// Replaces the whole value, including its length. The old block is freed before the atoms are
// read, so av must not point into it. If the new block cannot be had the attribute is left empty
// and -4 returned, whereas attribute_size keeps the old value in that case.
extern "C" t_zek_err attribute_method_set(void *, void *attr, long ac, t_atom *av) {
  t_attr_simple *a = (t_attr_simple *)attr;
  if (!a) return -2;
  sysmem_freeptr(a->value);
  a->value = nullptr;
  a->count = 0;
  if (ac <= 0 || !av) return 0;
  long size = attr_elemsize(a->attr.type);
  a->value = size ? sysmem_newptrclear(ac * size) : nullptr;
  if (!a->value) return -4;
  a->count = (t_atom_long)ac;
  for (long i = 0; i < ac; i++) attr_writeelem(a->attr.type, (char *)a->value + i * size, av + i);
  return 0;
}

// Writes exactly one atom, into the caller's buffer if there is one, and sets the count to 1
// however large that buffer is.
extern "C" t_zek_err attr_offset_get(void *owner, void *attr, long *ac, t_atom **av) {
  t_attr_offset *a = (t_attr_offset *)attr;
  if (!a || !owner || !ac || !av) return -2;
  if (!caller_buffer(ac, av) && alloc_atoms(1, ac, av)) return -4;
  *ac = 1;
  attr_readelem(a->attr.type, (const char *)owner + a->offset, *av);
  return 0;
}

// Only the first atom is used. An empty list is refused with -2 and leaves the field as it was,
// while the other two kinds accept one and become empty or zeroed.
extern "C" t_zek_err attr_offset_set(void *owner, void *attr, long ac, t_atom *av) {
  t_attr_offset *a = (t_attr_offset *)attr;
  if (!a || !owner || ac <= 0 || !av) return -2;
  attr_writeelem(a->attr.type, (char *)owner + a->offset, av);
  return 0;
}

extern "C" t_zek_err attr_offset_array_get(void *owner, void *attr, long *ac, t_atom **av) {
  t_attr_offset_array *a = (t_attr_offset_array *)attr;
  if (!a || !owner || !ac || !av) return -2;
  // Without a count field this reads all size elements, including those zeroed by a shorter set.
  return read_elems(a->attr.type, (const char *)owner + a->offset, current_count(a, owner), ac, av);
}

extern "C" t_zek_err attr_offset_array_set(void *owner, void *attr, long ac, t_atom *av) {
  t_attr_offset_array *a = (t_attr_offset_array *)attr;
  if (!a || !owner) return -2;
  long n = (ac < 0 || !av) ? 0 : ac;
  // Atoms beyond the capacity are dropped: 10 given to an array of 8 store 8, and the result is
  // still 0.
  if (n > a->size) n = a->size;
  long size = attr_elemsize(a->attr.type);
  char *base = (char *)owner + a->offset;
  for (long i = 0; i < n; i++) attr_writeelem(a->attr.type, base + i * size, av + i);
  // With a count field the new length is recorded and the elements past it stay as they were,
  // since reads stop at the count. Without one the rest is zeroed: 3 float32 values in an array of
  // 8 clear bytes 12 to 31. Arrays of atoms are exempt and keep their old tail.
  if (a->countoffset) store<int32_t>((char *)owner + a->countoffset, (int32_t)n);
  else if (a->attr.type != attr_syms().ty_atom && n < a->size)
    memset(base + n * size, 0, (size_t)((a->size - n) * size));
  return 0;
}

// The free function releases the filters alone, because the value belongs to the owner.
extern "C" void attr_offset_init(void) {
  g_attr_offset_class =
      make_kind("attr_offset", sizeof(t_attr_offset), as_method(free_with_filters<t_attr_offset>));
  if (!g_attr_offset_class) return;
  addm(g_attr_offset_class, (void *)attr_offset_getsize, "getsize");
  addm(g_attr_offset_class, (void *)attr_offset_offset, "offset");
  addm(g_attr_offset_class, (void *)attr_offset_getoffset, "getoffset");
  addm(g_attr_offset_class, (void *)clone_with_filters<t_attr_offset>, "object_clone");
  class_register(attr_syms().nobox, g_attr_offset_class);
}

// Unlike "attr_offset", this kind also takes "size" and "offsetcount", so capacity and count field
// can be changed after creation.
extern "C" void attr_offset_array_init(void) {
  t_class *c = make_kind("attr_offset_array", sizeof(t_attr_offset_array),
                         as_method(free_with_filters<t_attr_offset_array>));
  g_attr_offset_array_class = c;
  if (!c) return;
  addm(c, (void *)attr_offset_array_offset, "offset");
  addm(c, (void *)attr_offset_array_getoffset, "getoffset");
  addm(c, (void *)attr_offset_array_offsetcount, "offsetcount");
  addm(c, (void *)attr_offset_array_getoffsetcount, "getoffsetcount");
  addm(c, (void *)attr_offset_array_size, "size");
  addm(c, (void *)attr_offset_array_getsize, "getsize");
  addm(c, (void *)clone_with_filters<t_attr_offset_array>, "object_clone");
  class_register(attr_syms().nobox, c);
}

// This kind brings its own clone and free functions, as it has a value block to copy and release
// besides the filters.
extern "C" void attribute_init(void) {
  g_attribute_class = make_kind("attribute", sizeof(t_attr_simple), as_method(attribute_free));
  if (!g_attribute_class) return;
  addm(g_attribute_class, (void *)attribute_getsize, "getsize");
  addm(g_attribute_class, (void *)attribute_size, "size");
  addm(g_attribute_class, (void *)attribute_clone, "object_clone");
  class_register(attr_syms().nobox, g_attribute_class);
}

// A repeated call returns at once when the first class exists. The order matters:
// attr_filter_clip_init describes its fields with attr_offset_new, which returns null until
// attr_offset_init has run.
extern "C" void attr_init(void) {
  if (g_attribute_class) return;
  attr_syms();
  attribute_init();
  attr_offset_init();
  attr_offset_array_init();
  attr_filter_clip_init();
  attr_filter_proc_init();
}
