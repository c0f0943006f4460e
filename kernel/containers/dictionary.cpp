/* Dictionaries: symbol keys, atom values, insertion order kept.  The
   order list owns the entries; the table (none up to SCAN_MAX entries)
   only indexes them and is only ever chucked.  An entry frees the object
   it holds unless flagged as a reference.  Stored strings turn into
   symbols when read as atoms; that change happens under the dictionary's
   lock, so threads that share a read-only dictionary (a class prototype)
   never race on it. */
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "zek/zek_json.h"

#include "kernel/attributes/attr_internal.h"
#include "kernel/containers/dictionary_internal.h"
#include "kernel/memory/wordlock.h"
#include "kernel/objects/obex_private.h"
#include "zek/zek.h"
#include "kernel/objects/upcalls.h"
#include "kernel/symbols/literal_symbol.h"

using namespace zek;

namespace {

// Maps symbols to atoms through entry objects kept in an order list, with a hash index added once
// the list grows past a limit. Stores end in append_absent, which adds to the index and the list
// together and then lets grow_index decide on a larger table. Reads start at find_entry, and those
// that answer atoms pass through convert_entry first. Copies between dictionaries clone what an
// entry owns and share what it refers to. The lock covers string conversion and string reads, not
// storing or deleting, so a dictionary being changed must not be in use by another thread.
enum { SPRINTF_MAX = 4096, BOXTEXT_BUFFER = 4110, BOXTEXT_LIMIT = 4094, BOXTEXT_NEWOBJ_LIMIT = 4096 };

t_class *s_dictionary_class;
t_class *s_entry_class;
std::atomic<long> s_instances{0};
/* set once the class exists: the constructors skip the once-call then */
std::atomic<bool> s_class_ready{false};

struct Syms {
  t_symbol *nobox, *atomarray, *dictionary, *string, *prototype, *attr_offset_array, *style, *onoff, *rgba;
};
// The symbols are interned at the first call, not at program load, and a local static is set up
// once even when threads race to it.
const Syms &syms() {
  static const Syms s = {gensym("nobox"),  gensym("atomarray"), gensym("dictionary"),
                         gensym("string"), gensym("prototype"), gensym("attr_offset_array"),
                         gensym("style"),  gensym("onoff"),     gensym("rgba")};
  return s;
}

// Either flag is enough to mean that the entry does not own its object.
bool is_reference(long flags) { return flags & (DICTIONARY_ENTRY_REFERENCE | DICTIONARY_ENTRY_NOTFREED); }

void report_instances() {
  zek::up::debug_setformat(ZEK_LITERAL_SYMBOL("dictionary_instances"), "l", (long)s_instances.load());
}

/* The lock is a word in the record's own lock field: nothing to make,
   and most dictionaries (a document's wrappers) are never read so. */
struct Locked {
  t_dictionary *d;
  // A null dictionary makes the guard do nothing; dictionary_getstring uses this to skip the lock
  // for values that need none.
  explicit Locked(t_dictionary *dict) : d(dict) {
    if (d) zek::word_lock(&d->lock);
  }
  ~Locked() {
    if (d) zek::word_unlock(&d->lock);
  }
};

t_dictionary_entry *find_entry(t_dictionary *d, t_symbol *key) {
  if (!d || !key) return nullptr;
  // Without an index the order list is scanned, comparing the key field at its offset inside each
  // entry. Keys are symbols, so equality is that of pointers and no text is compared.
  if (!d->table)
    return d->order ? (t_dictionary_entry *)linklist_find_keyed(d->order, key, offsetof(t_dictionary_entry, key))
                    : nullptr;
  t_object *e = nullptr;
  if (hashtab_lookup(d->table, key, &e)) return nullptr;
  return (t_dictionary_entry *)e;
}

/* The entry's own atom: a held string becomes its symbol.  The string
   is freed only when the entry owns it. */
void entry_string_to_symbol(t_dictionary_entry *e) {
  if (e->value.a_type != ATOM_OBJECT || !atomisstring(&e->value)) return;
  // The object is remembered first, because the symbol written below takes its place in the same
  // value word.
  t_object *s = e->value.a_w.w_obj;
  const char *text = string_getptr(s);
  /* the type goes last: convert_entry reads it without the lock */
  e->value.a_w.w_sym = gensym(text ? text : "");
  // This release store pairs with the acquire loads in convert_entry and dictionary_getstring: a
  // thread that sees ATOM_SYMBOL without the lock also sees the symbol written before it.
  __atomic_store_n(&e->value.a_type, (short)ATOM_SYMBOL, __ATOMIC_RELEASE);
  // Freed last, since the text read above belongs to the string.
  if (!is_reference(e->flags)) object_free(s);
}

/* The class name of the object an entry holds, or null. */
t_symbol *held_kind(const t_dictionary_entry *e) {
  if (e->value.a_type != ATOM_OBJECT || !e->value.a_w.w_obj) return nullptr;
  return object_classname(e->value.a_w.w_obj);
}

/* Answers the class name of what the entry holds after the change (null
   for no object), so that callers need not ask again. */
t_symbol *convert_entry(t_dictionary *d, t_dictionary_entry *e, bool inside_arrays) {
  /* only a held object is ever changed in place: a number or a symbol
     is read without taking the lock */
  if (__atomic_load_n(&e->value.a_type, __ATOMIC_ACQUIRE) != ATOM_OBJECT) return nullptr;
  Locked lock(d);
  // The kind is read again under the lock. Another thread may have converted the string between
  // the check above and the lock; held_kind then finds no object and nothing is converted twice.
  t_symbol *kind = held_kind(e);
  if (kind == ZEK_LITERAL_SYMBOL("string")) {
    entry_string_to_symbol(e);
    return nullptr;
  }
  // Only dictionary_getatoms asks for this, as it lends out the array's atoms. Other readers leave
  // the strings inside an array alone.
  if (inside_arrays && kind == ZEK_LITERAL_SYMBOL("atomarray"))
    atomarray_strings_to_symbols((t_atomarray *)e->value.a_w.w_obj);
  return kind;
}

// Copies the atom, not the object it may hold. An entry without a reference flag will free that
// object in entry_free, so a caller that fails to store the entry must take the object back first.
t_dictionary_entry *entry_new(t_symbol *key, const t_atom *value, long flags) {
  if (!s_entry_class) return nullptr;
  t_dictionary_entry *e = (t_dictionary_entry *)object_alloc(s_entry_class);
  if (!e) return nullptr;
  e->key = key;
  e->value = *value;
  e->flags = (t_atom_long)flags;
  return e;
}

// The free method of the entry class. To free an entry and keep its object, callers overwrite the
// value with the long 0 beforehand, as dictionary_chuckentry and the failure paths of
// append_absent do.
void entry_free(t_dictionary_entry *e) {
  if (e->value.a_type == ATOM_OBJECT && !is_reference(e->flags) && object_valid(e->value.a_w.w_obj))
    object_free(e->value.a_w.w_obj);
  e->value.a_type = ATOM_LONG;
  e->value.a_w.w_long = 0;
}

/* The index starts small and grows (grow_index): most dictionaries are a
   document's boxes and cords with a handful of keys, and a 59-slot table
   for each was a large part of a loaded document's memory.  Up to
   SCAN_MAX entries there is no index at all: the order list is scanned,
   which costs less than a table, its entries and slot lists.  An index
   made later has the slots a table made at the start would have by then
   (FIRST_SLOTS while it holds at most SCAN_MAX), and without one the keys
   are handed out in the order such a table would give them. */
enum { FIRST_SLOTS = 7, SCAN_MAX = 28 };

// Makes the empty order list and no index. On failure order stays null, which the storing
// functions test for and answer with -1.
bool make_store(t_dictionary *d, bool readonly = false) {
  d->table = nullptr;
  d->order = readonly ? zek::linklist_new_readonly() : linklist_new();
  return d->order != nullptr;
}

t_hashtab *new_index(long slots, bool readonly) {
  t_hashtab *t = hashtab_new(slots);
  if (!t) return nullptr;
  /* the table indexes what the order list owns: it never frees or tells */
  hashtab_flags(t, OBJ_FLAG_REF | OBJ_FLAG_SILENT);
  // The index takes the same read-only state as the list it serves.
  if (readonly) hashtab_readonly(t, 1);
  return t;
}

// Walks a snapshot of the entries in insertion order, so fn may append to the same dictionary
// without upsetting the walk. It must not delete entries still to come, since the snapshot holds
// plain pointers to them.
template <typename Fn>
void each_entry(t_dictionary *d, Fn fn) {
  if (!d || !d->order) return;
  long n = linklist_getsize(d->order);
  if (n <= 0) return;
  std::vector<t_dictionary_entry *> entries((size_t)n);
  linklist_makearray(d->order, (void **)entries.data(), n);
  for (t_dictionary_entry *e : entries) fn(e);
}

/* The index grows with the dictionary, so that a lookup scans a few
   entries of one slot, not a fixed 59th of all of them.  It only indexes
   what the order list owns, so it can be rebuilt at any time. */
enum { INDEX_LOAD = 4 };
// Makes the first index, or one four times larger when the slots hold more than INDEX_LOAD entries
// on average. The 29th entry passes SCAN_MAX: 29 is more than 4 * 7, so the slots become 28 | 1 =
// 29. It must run after the new entry is in the list, because both the count and the rebuild come
// from there.
void grow_index(t_dictionary *d) {
  long n = linklist_getsize(d->order);
  long slots;
  if (!d->table) {
    if (n <= SCAN_MAX) return;
    /* the slots a table made at the start would have grown to by now */
    for (slots = FIRST_SLOTS; n > INDEX_LOAD * slots;) slots = (slots * INDEX_LOAD) | 1;
  } else {
    if (n <= INDEX_LOAD * (long)d->table->slotcount) return;
    // A table of 29 slots serves up to 116 entries; the 117th asks for 116 slots.
    slots = d->table->slotcount * INDEX_LOAD;
  }
  t_hashtab *t = new_index(slots, d->order->readonly);
  if (!t) return; /* a slower index (or the scan) still works */
  bool ok = true;
  // After the first failed store, ok stays false and the remaining entries are skipped.
  each_entry(d, [&](t_dictionary_entry *e) { ok = ok && hashtab_store(t, e->key, (t_object *)e) == 0; });
  if (!ok) {
    hashtab_chuck(t);
    return;
  }
  // The old index goes only once the new one is complete, so a failure on the way leaves lookups
  // as they were.
  if (d->table) hashtab_chuck(d->table);
  d->table = t;
}

/* The keys of a dictionary without an index, in the slot order of a
   FIRST_SLOTS table: by slot, and within a slot in insertion order. */
long unindexed_keys(t_dictionary *d, long n, t_symbol **k) {
  // Fills at most n keys, the size of the caller's block, and answers how many were written.
  long i = 0;
  each_entry(d, [&](t_dictionary_entry *e) {
    if (i < n) k[i++] = e->key;
  });
  // The slot comes from the low 32 bits of the symbol's address modulo 7, so this order says
  // nothing about the keys' names. Callers that need insertion order use
  // dictionary_getkeys_ordered.
  auto slot = [](t_symbol *s) { return (uint32_t)(uintptr_t)s % (uint32_t)FIRST_SLOTS; };
  /* a stable insertion sort: a handful of keys */
  for (long a = 1; a < i; a++) {
    t_symbol *v = k[a];
    long b = a;
    // The strict comparison keeps keys of one slot in insertion order: keys a, b, c, d in slots 3,
    // 1, 3, 1 come out as b, d, a, c.
    for (; b > 0 && slot(k[b - 1]) > slot(v); b--) k[b] = k[b - 1];
    k[b] = v;
  }
  return i;
}

void release_store(t_dictionary *d) {
  // The index goes first, as it points at entries that are freed along with the list.
  if (d->table) hashtab_chuck(d->table);
  if (d->order) object_free(d->order);
  d->table = nullptr;
  d->order = nullptr;
}

// Also runs for a dictionary whose store could not be made, which is why both store pointers may
// be null here.
void dictionary_freemethod(t_dictionary *d) {
  release_store(d);
  d->lock = nullptr;
  s_instances--;
  report_instances();
}

void *dictionary_construct(void) { return dictionary_new(); }

bool class_is(t_object *o, t_symbol *name) { return o && object_valid(o) && object_classname(o) == name; }

/* The clone rule shared by every copy between dictionaries. */
void copy_by_clone(t_dictionary *dst, t_dictionary_entry *e, const char *who) {
  // Numbers and symbols are copied as they are, references are stored with their flags and share
  // the object, and an owned object is cloned so that the two dictionaries never free the same
  // one. A key already in dst is replaced; callers that must not do so test first.
  t_atom v = e->value;
  if (v.a_type != ATOM_OBJECT) {
    dictionary_appendatom(dst, e->key, &v);
    return;
  }
  if (is_reference(e->flags)) {
    dictionary_appendatom_flags(dst, e->key, &v, e->flags);
    return;
  }
  t_object *o = v.a_w.w_obj;
  t_object *c = o ? (t_object *)object_clone(o) : nullptr;
  if (!c)
    cpost("%s: non-clonable entity for key %s; class is %s\n", who, e->key->s_name,
          o ? object_classname(o)->s_name : "<NULL>");
  // After a failed clone the key is still stored, with a null object, so the copy has the same
  // keys as the source.
  dictionary_appendobject(dst, e->key, c);
}

// Wraps the atoms in a new array that the dictionary owns in any case; owns says whether the array
// in turn frees the objects its atoms hold. The atoms are copied, so av may be lent by another
// entry or freed after the call.
t_zek_err store_atoms_array(t_dictionary *d, t_symbol *key, long ac, t_atom *av, bool owns) {
  t_atomarray *a = atomarray_new(ac, av);
  if (!a) return -1;
  if (owns) atomarray_flags(a, ATOMARRAY_OWNS_OBJECTS);
  t_zek_err err = dictionary_appendobject(d, key, (t_object *)a);
  if (err) {
    /* the array was never stored: it must not take the caller's objects with it */
    atomarray_flags(a, 0);
    object_free(a);
  }
  return err;
}

/* ---- untyped messages ---- */

#define M(name, call) void *name call
// Message wrappers: they widen results to a pointer for the untyped call, and those around
// functions without a result answer null.
M(m_appendlong, (t_dictionary *d, t_symbol *k, long n)) { return (void *)dictionary_appendlong(d, k, (t_atom_long)n); }
M(m_appendfloat, (t_dictionary *d, t_symbol *k, double f)) { return (void *)dictionary_appendfloat(d, k, f); }
M(m_appendsym, (t_dictionary *d, t_symbol *k, t_symbol *s)) { return (void *)dictionary_appendsym(d, k, s); }
M(m_appendatom, (t_dictionary *d, t_symbol *k, t_atom *a)) { return (void *)dictionary_appendatom(d, k, a); }
M(m_appendattribute, (t_dictionary *d, t_symbol *k, t_symbol *n, void *o)) {
  return (void *)dictionary_appendattribute(d, k, n, o);
}
M(m_appendatoms, (t_dictionary *d, t_symbol *k, long ac, t_atom *av)) {
  return (void *)dictionary_appendatoms(d, k, ac, av);
}
M(m_appendatomarray, (t_dictionary *d, t_symbol *k, t_object *o)) { return (void *)dictionary_appendatomarray(d, k, o); }
M(m_appenddictionary, (t_dictionary *d, t_symbol *k, t_object *o)) {
  return (void *)dictionary_appenddictionary(d, k, o);
}
M(m_getlong, (t_dictionary *d, t_symbol *k, t_atom_long *v)) { return (void *)dictionary_getlong(d, k, v); }
M(m_getfloat, (t_dictionary *d, t_symbol *k, double *v)) { return (void *)dictionary_getfloat(d, k, v); }
M(m_getsym, (t_dictionary *d, t_symbol *k, t_symbol **v)) { return (void *)dictionary_getsym(d, k, v); }
M(m_getatom, (t_dictionary *d, t_symbol *k, t_atom *v)) { return (void *)dictionary_getatom(d, k, v); }
M(m_getattribute, (t_dictionary *d, t_symbol *k, t_symbol *n, void *o)) {
  return (void *)dictionary_getattribute(d, k, n, o);
}
M(m_getatoms, (t_dictionary *d, t_symbol *k, long *ac, t_atom **av)) {
  return (void *)dictionary_getatoms(d, k, ac, av);
}
M(m_copyatoms, (t_dictionary *d, t_symbol *k, long *ac, t_atom **av)) {
  return (void *)dictionary_copyatoms(d, k, ac, av);
}
M(m_getatomarray, (t_dictionary *d, t_symbol *k, t_object **o)) { return (void *)dictionary_getatomarray(d, k, o); }
M(m_getdictionary, (t_dictionary *d, t_symbol *k, t_object **o)) { return (void *)dictionary_getdictionary(d, k, o); }
M(m_getentrycount, (t_dictionary *d)) { return (void *)(t_ptr_int)dictionary_getentrycount(d); }
M(m_getkeys, (t_dictionary *d, long *n, t_symbol ***k)) { return (void *)dictionary_getkeys(d, n, k); }
M(m_getorderedkeys, (t_dictionary *d, long *n, t_symbol ***k)) { return (void *)dictionary_getkeys_ordered(d, n, k); }
M(m_freekeys, (t_dictionary *d, long n, t_symbol **k)) {
  dictionary_freekeys(d, n, k);
  return nullptr;
}
M(m_deleteentry, (t_dictionary *d, t_symbol *k)) { return (void *)dictionary_deleteentry(d, k); }
M(m_clear, (t_dictionary *d)) { return (void *)dictionary_clear(d); }
M(m_funall, (t_dictionary *d, method fn, void *data)) {
  dictionary_funall(d, fn, data);
  return nullptr;
}
M(m_clone, (t_dictionary *d)) { return dictionary_clone(d); }
M(m_copyunique, (t_dictionary *d, t_dictionary *src)) { return (void *)dictionary_copyunique(d, src); }
M(m_readonly, (t_dictionary *d, long state)) {
  dictionary_readonly(d, state);
  return nullptr;
}
M(m_serialize, (t_dictionary *d, t_handle *h)) { return (void *)dictionary_serializeblob(d, h); }
M(m_deserialize, (t_dictionary *d, long size, const char *text)) {
  return (void *)dictionary_deserializeblob(d, size, text);
}
M(m_entry_getkey, (t_dictionary_entry *e)) { return dictionary_entry_getkey(e); }
M(m_entry_getvalue, (t_dictionary_entry *e, t_atom *a)) {
  dictionary_entry_getvalue(e, a);
  return nullptr;
}
#undef M

}  // namespace

extern "C" void dictionary_initclass(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    t_class *e = class_new("dictionary_entry", nullptr, as_method(entry_free), sizeof(t_dictionary_entry), nullptr,
                           0);
    // Without the entry class no dictionary class is made either, so dictionary_new answers null
    // instead of giving a dictionary that can't store anything.
    if (!e) return;
    /* entries keep the full header in their record (cleared as the body
       is), but nothing attaches to one: no side record, inlets or outlets
       to look for when one is freed */
    e->c_tiny = 1;
    class_addmethod(e, (method)m_entry_getkey, "getkey", ATOM_UNTYPED, 0);
    class_addmethod(e, (method)m_entry_getvalue, "getvalue", ATOM_UNTYPED, 0);
    class_register(syms().nobox, e);
    s_entry_class = e;
    t_class *c = class_new("dictionary", as_method(dictionary_construct), as_method(dictionary_freemethod),
                           sizeof(t_dictionary), nullptr, 0);
    if (!c) return;
    // Message names mostly match the functions, but getorderedkeys stands for
    // dictionary_getkeys_ordered and object_clone for dictionary_clone.
    struct {
      void *fn;
      const char *name;
    } const ms[] = {
        {(void *)m_appendlong, "appendlong"},       {(void *)m_appendfloat, "appendfloat"},
        {(void *)m_appendsym, "appendsym"},         {(void *)m_appendatom, "appendatom"},
        {(void *)m_appendattribute, "appendattribute"}, {(void *)m_appendatoms, "appendatoms"},
        {(void *)m_appendatomarray, "appendatomarray"}, {(void *)m_appenddictionary, "appenddictionary"},
        {(void *)m_getlong, "getlong"},             {(void *)m_getfloat, "getfloat"},
        {(void *)m_getsym, "getsym"},               {(void *)m_getatom, "getatom"},
        {(void *)m_getattribute, "getattribute"},   {(void *)m_getatoms, "getatoms"},
        {(void *)m_copyatoms, "copyatoms"},         {(void *)m_getatomarray, "getatomarray"},
        {(void *)m_getdictionary, "getdictionary"}, {(void *)m_getentrycount, "getentrycount"},
        {(void *)m_getkeys, "getkeys"},             {(void *)m_getorderedkeys, "getorderedkeys"},
        {(void *)m_freekeys, "freekeys"},           {(void *)m_deleteentry, "deleteentry"},
        {(void *)m_clear, "clear"},                 {(void *)m_funall, "funall"},
        {(void *)m_clone, "object_clone"},          {(void *)m_copyunique, "copyunique"},
        {(void *)m_readonly, "readonly"},           {(void *)m_serialize, "serializeblob"},
        {(void *)m_deserialize, "deserializeblob"},
    };
    for (auto &m : ms) class_addmethod(c, (method)m.fn, m.name, ATOM_UNTYPED, 0);
    class_register(syms().nobox, c);
    s_dictionary_class = c;
    // Published last, after both class pointers are set, for the acquire load in
    // dictionary_new_readonly.
    s_class_ready.store(true, std::memory_order_release);
  });
}

extern "C" t_dictionary *dictionary_new(void) { return zek::dictionary_new_readonly(false); }

t_dictionary *zek::dictionary_new_readonly(bool readonly) {
  if (!s_class_ready.load(std::memory_order_acquire)) dictionary_initclass();
  if (!s_dictionary_class) return nullptr;
  t_dictionary *d = (t_dictionary *)object_alloc(s_dictionary_class);
  if (!d) return nullptr;
  // The fields are cleared before anything can fail, because the free method reads the store
  // pointers.
  d->table = nullptr;
  d->order = nullptr;
  d->lock = nullptr;
  // Counted before the store is made: if that fails, object_free runs the free method, which
  // counts down again.
  s_instances++;
  report_instances();
  if (!make_store(d, readonly)) {
    object_free(d);
    return nullptr;
  }
  return d;
}

// Frees the entries, and with them the objects they own, then starts over with an empty list and
// no index. If the new list can't be made, the dictionary stays without a store and later appends
// answer -1.
extern "C" t_zek_err dictionary_clear(t_dictionary *d) {
  if (!d) return -1;
  release_store(d);
  return make_store(d) ? 0 : -1;
}

extern "C" t_dictionary *dictionary_clone(t_dictionary *d) {
  if (!d) return nullptr;
  t_dictionary *copy = dictionary_new();
  if (!copy) return nullptr;
  each_entry(d, [&](t_dictionary_entry *e) { copy_by_clone(copy, e, "dictionary_clone_cb"); });
  return copy;
}

// Sets the state on the list and on the index if there is one. An index made later copies it from
// the list in grow_index, so the two agree.
extern "C" void dictionary_readonly(t_dictionary *d, long state) {
  if (!d) return;
  if (d->table) hashtab_readonly(d->table, state);
  linklist_readonly(d->order, state);
}

// Answers the class's prototype, making an empty read-only one at the first request. It is kept in
// the class's extra store, so callers must not free it; dictionary_copyunique_defaults keeps track
// of this with own_proto.
extern "C" t_dictionary *dictionary_prototypefromclass(t_class *c) {
  if (!c) return nullptr;
  t_dictionary *proto = (t_dictionary *)class_extra_lookup(c, syms().prototype);
  if (proto) return proto;
  proto = dictionary_new();
  if (!proto) return nullptr;
  dictionary_readonly(proto, 1);
  if (class_extra_store(c, syms().prototype, (t_object *)proto)) {
    object_free(proto);
    return nullptr;
  }
  return proto;
}

/* ---- storing ---- */

namespace {
/* The store of a key the dictionary does not hold. */
t_zek_err append_absent(t_dictionary *d, t_symbol *key, const t_atom *a, long flags) {
  // The caller must know that the key is absent: nothing here looks for it, and a second entry
  // under one key would break the lookup. On failure the caller still owns the object in the atom.
  if (!d->order) return -1;
  t_dictionary_entry *e = entry_new(key, a, flags);
  if (!e) return -1;
  if (d->table && hashtab_store(d->table, key, (t_object *)e)) {
    // Clearing the value keeps entry_free from freeing an object that was never taken over.
    atom_setlong(&e->value, 0);
    object_free(e);
    return -1;
  }
  if (linklist_append(d->order, e) < 0) {
    // The index already names this entry, so it is taken out before the entry is freed; a later
    // lookup would otherwise reach freed memory.
    if (d->table) hashtab_chuckkey(d->table, key);
    atom_setlong(&e->value, 0);
    object_free(e);
    return -1;
  }
  // Comes after the append, so that the count and the rebuilt index include the new entry.
  grow_index(d);
  return 0;
}
}  // namespace

extern "C" t_zek_err dictionary_appendatom_flags(t_dictionary *d, t_symbol *key, t_atom *a, long flags) {
  if (!d || !key || !a || !d->order) return -1;
  // A key that is stored again is deleted and appended anew, so it moves to the end of the
  // insertion order. The atom passed in must not be the old entry's own value, since that entry is
  // freed before the new one copies it.
  if (t_dictionary_entry *old = find_entry(d, key)) {
    /* storing the very object the key holds again must not free it */
    if (a->a_type == ATOM_OBJECT && old->value.a_type == ATOM_OBJECT && old->value.a_w.w_obj == a->a_w.w_obj)
      atom_setlong(&old->value, 0);
    dictionary_deleteentry(d, key);
  }
  return append_absent(d, key, a, flags);
}

extern "C" t_zek_err dictionary_appendatom(t_dictionary *d, t_symbol *key, t_atom *a) {
  return dictionary_appendatom_flags(d, key, a, 0);
}
extern "C" t_zek_err dictionary_appendlong(t_dictionary *d, t_symbol *key, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  return dictionary_appendatom(d, key, &a);
}
extern "C" t_zek_err dictionary_appendfloat(t_dictionary *d, t_symbol *key, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  return dictionary_appendatom(d, key, &a);
}
extern "C" t_zek_err dictionary_appendsym(t_dictionary *d, t_symbol *key, t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s);
  return dictionary_appendatom(d, key, &a);
}
// With no flags the dictionary takes the object over and frees it with the entry. When -1 comes
// back the object still belongs to the caller, which is why dictionary_appendstring frees its
// string in that case.
extern "C" t_zek_err dictionary_appendobject(t_dictionary *d, t_symbol *key, t_object *o) {
  return dictionary_appendobject_flags(d, key, o, 0);
}
extern "C" t_zek_err dictionary_appendobject_flags(t_dictionary *d, t_symbol *key, t_object *o, long flags) {
  t_atom a;
  atom_setobj(&a, o);
  return dictionary_appendatom_flags(d, key, &a, flags);
}
extern "C" t_zek_err dictionary_appendstring(t_dictionary *d, t_symbol *key, const char *text) {
  if (!d || !key) return -1;
  t_object *s = (t_object *)object_new(syms().nobox, syms().string, text);
  if (!s) return -1;
  t_zek_err err = dictionary_appendobject(d, key, s);
  if (err) object_free(s);
  return err;
}
// An object of another class, a null or a freed one is refused before anything is stored, and the
// caller keeps it.
extern "C" t_zek_err dictionary_appendatomarray(t_dictionary *d, t_symbol *key, t_object *a) {
  if (!class_is(a, syms().atomarray)) return -1;
  return dictionary_appendobject(d, key, a);
}
extern "C" t_zek_err dictionary_appenddictionary(t_dictionary *d, t_symbol *key, t_object *sub) {
  if (!class_is(sub, syms().dictionary)) return -1;
  return dictionary_appendobject(d, key, sub);
}
// Even a single atom is stored as an atom array here; use dictionary_appendatom for a plain value.
extern "C" t_zek_err dictionary_appendatoms(t_dictionary *d, t_symbol *key, long ac, t_atom *av) {
  return dictionary_appendatoms_flags(d, key, ac, av, 0);
}
extern "C" t_zek_err dictionary_appendatoms_flags(t_dictionary *d, t_symbol *key, long ac, t_atom *av,
                                                  long flags) {
  if (!d || !key) return -1;
  // A reference flag concerns just the objects inside the atoms. The array that wraps them is made
  // here and belongs to the dictionary either way.
  return store_atoms_array(d, key, ac, av, !is_reference(flags));
}

extern "C" t_zek_err dictionary_appendbinbuf(t_dictionary *d, t_symbol *key, t_binbuf *b) {
  long ac = 0;
  t_atom *av = nullptr;
  atom_setbinbuf(&ac, &av, b);
  // A binbuf that yields no atoms stores nothing and answers -1.
  if (!ac) return -1;
  t_zek_err err = dictionary_appendatoms(d, key, ac, av);
  // The stored array has its own copy of the atoms, so this block can go.
  sysmem_freeptr(av);
  return err;
}

extern "C" t_zek_err dictionary_appendattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, void *obj) {
  return dictionary_appendattribute_frozen(d, key, attrname, 0, obj);
}

extern "C" t_zek_err dictionary_appendattribute_frozen(t_dictionary *d, t_symbol *key, t_symbol *attrname,
                                                       long frozen, void *obj) {
  if (!d || !key) return -1;
  t_object *attr = object_attr_get(obj, attrname);
  if (!attr) return -1;
  long ac = 0;
  t_atom *av = nullptr;
  if (frozen) object_attr_getvalueof_frozen(obj, attrname, 0, &ac, &av);
  else object_attr_getvalueof(obj, attrname, &ac, &av);
  t_zek_err err;
  // A single value is stored as a plain atom, except for an attr_offset_array attribute, which
  // stays an array even when it holds one element. Both paths mark the value as a reference, so
  // freeing the dictionary leaves objects named by the attribute alone.
  if (ac == 1 && av && object_classname(attr) != syms().attr_offset_array)
    err = dictionary_appendatom_flags(d, key, av, DICTIONARY_ENTRY_REFERENCE);
  else
    err = dictionary_appendatoms_flags(d, key, ac, av, DICTIONARY_ENTRY_REFERENCE);
  sysmem_freeptr(av);
  return err;
}

/* ---- reading ---- */

extern "C" t_zek_err dictionary_getatom(t_dictionary *d, t_symbol *key, t_atom *out) {
  // Answers a copy of the atom with a held string already turned into a symbol. An object in it is
  // lent: it still belongs to the entry.
  t_dictionary_entry *e = find_entry(d, key);
  if (!e || !out) return -1;
  convert_entry(d, e, false);
  *out = e->value;
  return 0;
}

extern "C" t_zek_err dictionary_getlong(t_dictionary *d, t_symbol *key, t_atom_long *out) {
  t_atom a;
  if (dictionary_getatom(d, key, &a)) return -1;
  // out may be null, and the call then just tells whether the key is there.
  if (out) *out = atom_getlong(&a);
  return 0;
}

extern "C" t_zek_err dictionary_getfloat(t_dictionary *d, t_symbol *key, double *out) {
  t_atom a;
  if (dictionary_getatom(d, key, &a)) return -1;
  if (out) *out = (double)atom_getfloat(&a);
  return 0;
}

extern "C" t_zek_err dictionary_getsym(t_dictionary *d, t_symbol *key, t_symbol **out) {
  t_atom a;
  if (dictionary_getatom(d, key, &a)) return -1;
  // A value that isn't a symbol gives ps_nothing together with -1, whereas a missing key leaves
  // out untouched.
  bool sym = a.a_type == ATOM_SYMBOL;
  if (out) *out = sym && a.a_w.w_sym ? a.a_w.w_sym : ps_nothing;
  return sym ? 0 : -1;
}

extern "C" t_zek_err dictionary_getstring(t_dictionary *d, t_symbol *key, const char **out) {
  static const char *const kDollars[] = {"$0", "$1", "$2", "$3", "$4", "$5", "$6", "$7", "$8", "$9"};
  // Reads a held string without turning it into a symbol, unlike dictionary_getatom. The text then
  // belongs to the string object and lasts until the entry is converted, replaced or deleted.
  // Numbers, and objects that aren't strings, answer an empty text and still return 0.
  t_dictionary_entry *e = find_entry(d, key);
  if (!e || !out) return -1;
  /* another reader may be turning this string into a symbol: only a held
     object needs the lock */
  bool held = __atomic_load_n(&e->value.a_type, __ATOMIC_ACQUIRE) == ATOM_OBJECT;
  Locked lock(held ? d : nullptr);
  // Copied under the lock, so type and value belong together even if another reader has converted
  // the string since the unlocked check.
  const t_atom a = e->value;
  switch (a.a_type) {
    case ATOM_OBJECT:
      if (atomisstring(&a)) {
        const char *t = (const char *)object_method(a.a_w.w_obj, gensym("getptr"));
        *out = t ? t : "";
      } else {
        *out = "";
      }
      break;
    case ATOM_SYMBOL: *out = a.a_w.w_sym ? a.a_w.w_sym->s_name : ""; break;
    case ATOM_SEMICOLON: *out = ";"; break;
    case ATOM_COMMA: *out = ","; break;
    // A number outside 0 to 9 is shown as $0, which keeps the index inside the table.
    case ATOM_DOLLAR: *out = kDollars[(a.a_w.w_long >= 0 && a.a_w.w_long <= 9) ? a.a_w.w_long : 0]; break;
    // The joined text is interned because the temporary std::string dies at the end of the
    // statement, while the symbol's name stays valid for the caller.
    case ATOM_DOLLAR_SYMBOL:
      *out = gensym((std::string("$") + (a.a_w.w_sym ? a.a_w.w_sym->s_name : "")).c_str())->s_name;
      break;
    default: *out = ""; break;
  }
  return 0;
}

extern "C" t_zek_err dictionary_getobject(t_dictionary *d, t_symbol *key, t_object **out) {
  // Callers must go by the result, not by out. A key that holds the long 5 answers -1 but still
  // sets out to that value word, which is no object; a missing key leaves out as it was.
  t_dictionary_entry *e = find_entry(d, key);
  if (!e || !out) return -1;
  if (e->value.a_type == ATOM_OBJECT) {
    *out = e->value.a_w.w_obj;
    return 0;
  }
  /* not an object: the value word, as the caller asked for it */
  bool narrow = e->value.a_type == ATOM_LONG || e->value.a_type == ATOM_FLOAT || e->value.a_type == ATOM_DOLLAR;
  *out = narrow ? (t_object *)(t_ptr_uint)(uint32_t)e->value.a_w.w_long : e->value.a_w.w_obj;
  return -1;
}

extern "C" t_zek_err dictionary_getatomarray(t_dictionary *d, t_symbol *key, t_object **out) {
  t_object *o = nullptr;
  // The result is tested first, so class_is doesn't see a number posing as a pointer.
  if (dictionary_getobject(d, key, &o) || !class_is(o, syms().atomarray)) return -1;
  if (out) *out = o;
  return 0;
}

extern "C" t_zek_err dictionary_getdictionary(t_dictionary *d, t_symbol *key, t_object **out) {
  t_object *o = nullptr;
  if (dictionary_getobject(d, key, &o) || !class_is(o, syms().dictionary)) return -1;
  if (out) *out = o;
  return 0;
}

// Lends the stored atoms: those of the array, or the entry's own value with a count of 1. They
// must not be freed, and they hold until the key is replaced or deleted or the array changes.
// Strings are converted first, inside an array too, so the caller sees symbols.
extern "C" t_zek_err dictionary_getatoms(t_dictionary *d, t_symbol *key, long *ac, t_atom **av) {
  t_dictionary_entry *e = find_entry(d, key);
  if (!e || !ac || !av) return -1;
  if (convert_entry(d, e, true) == ZEK_LITERAL_SYMBOL("atomarray"))
    return atomarray_getatoms((t_atomarray *)e->value.a_w.w_obj, ac, av);
  *ac = 1;
  *av = &e->value;
  return 0;
}

// As dictionary_getatoms, but with a copy: into the caller's buffer when count and pointer are
// both set, otherwise into a new block that the caller frees. Both must therefore be initialised
// before the call.
extern "C" t_zek_err dictionary_copyatoms(t_dictionary *d, t_symbol *key, long *ac, t_atom **av) {
  long n = 0;
  t_atom *src = nullptr;
  if (!ac || !av || dictionary_getatoms(d, key, &n, &src)) return -1;
  return atoms_copy_out(n, src, ac, av);
}

// Moves a value from the dictionary into the object's attribute. A null dictionary, or one without
// the key, falls back to the prototype of the object's class; if neither has the key, the
// attribute is left alone and -1 comes back.
extern "C" t_zek_err dictionary_getattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, void *obj) {
  if (!obj) return -1;
  long ac = 0;
  t_atom *av = nullptr;
  /* the prototype is looked up only for a key the dictionary lacks */
  if (!d || dictionary_getatoms(d, key, &ac, &av)) {
    t_class *c = object_class(obj);
    t_dictionary *proto = c ? (t_dictionary *)class_extra_lookup(c, syms().prototype) : nullptr;
    if (!proto || dictionary_getatoms(proto, key, &ac, &av)) return -1;
  }
  return object_attr_setvalueof(obj, attrname, ac, av);
}

extern "C" long dictionary_entryisatomarray(t_dictionary *d, t_symbol *key) {
  t_dictionary_entry *e = find_entry(d, key);
  return e && atomisatomarray(&e->value);
}
extern "C" long dictionary_entryisdictionary(t_dictionary *d, t_symbol *key) {
  t_dictionary_entry *e = find_entry(d, key);
  return e && atomisdictionary(&e->value);
}
/* Tests the held value as stored: reading it as atoms would first turn
   the string into a symbol and always answer 0. */
extern "C" long dictionary_entryisstring(t_dictionary *d, t_symbol *key) {
  t_dictionary_entry *e = find_entry(d, key);
  return e && atomisstring(&e->value);
}
extern "C" long dictionary_hasentry(t_dictionary *d, t_symbol *key) { return find_entry(d, key) != nullptr; }
extern "C" long dictionary_getentrycount(t_dictionary *d) { return d ? linklist_getsize(d->order) : 0; }

extern "C" t_zek_err dictionary_getkeys(t_dictionary *d, long *count, t_symbol ***keys) {
  if (!d || !count || !keys) return -1;
  *count = 0;
  *keys = nullptr;
  // With no index the keys come in the order that a small table would give, and with one in the
  // table's own order. In both cases the caller frees the block with dictionary_freekeys, and an
  // empty dictionary gives 0 keys and no block.
  if (!d->table) {
    long n = dictionary_getentrycount(d);
    if (n <= 0) return 0;
    t_symbol **k = (t_symbol **)sysmem_newptr(n * (long)sizeof(t_symbol *));
    if (!k) return -1;
    *count = unindexed_keys(d, n, k);
    *keys = k;
    return 0;
  }
  if (hashtab_getkeys(d->table, count, keys)) return -1;
  return 0;
}

// The keys in insertion order, whether or not there is an index, in a block that the caller frees.
extern "C" t_zek_err dictionary_getkeys_ordered(t_dictionary *d, long *count, t_symbol ***keys) {
  if (!d || !count || !keys) return -1;
  *count = 0;
  *keys = nullptr;
  long n = dictionary_getentrycount(d);
  if (n <= 0) return 0;
  t_symbol **k = (t_symbol **)sysmem_newptr(n * (long)sizeof(t_symbol *));
  if (!k) return -1;
  long i = 0;
  each_entry(d, [&](t_dictionary_entry *e) {
    if (i < n) k[i++] = e->key;
  });
  *count = i;
  *keys = k;
  return 0;
}

extern "C" void dictionary_freekeys(t_dictionary *, long, t_symbol **keys) { sysmem_freeptr(keys); }

// The function is given the entries themselves; dictionary_entry_getkey and
// dictionary_entry_getvalue read them.
extern "C" void dictionary_funall(t_dictionary *d, method fn, void *data) {
  if (!d || !fn || !d->order) return;
  linklist_funall(d->order, (t_llfn)(void (*)(void))fn, data);
}

extern "C" t_symbol *dictionary_entry_getkey(t_dictionary_entry *e) { return e ? e->key : nullptr; }
// Copies the value as stored: a held string stays an object here, where dictionary_getatom would
// give its symbol.
extern "C" void dictionary_entry_getvalue(t_dictionary_entry *e, t_atom *out) {
  if (e && out) *out = e->value;
}

/* ---- defaults ---- */

extern "C" t_zek_err dictionary_getdeflong(t_dictionary *d, t_symbol *key, t_atom_long *out, t_atom_long def) {
  // The functions of this group return the error even when they fill in the default, so a caller
  // can still tell a stored value from a default one.
  t_zek_err err = dictionary_getlong(d, key, out);
  if (err && out) *out = def;
  return err;
}
extern "C" t_zek_err dictionary_getdeffloat(t_dictionary *d, t_symbol *key, double *out, double def) {
  t_zek_err err = dictionary_getfloat(d, key, out);
  if (err && out) *out = def;
  return err;
}
// The default also replaces a value that is there but isn't a symbol, since dictionary_getsym
// answers -1 for it.
extern "C" t_zek_err dictionary_getdefsym(t_dictionary *d, t_symbol *key, t_symbol **out, t_symbol *def) {
  t_zek_err err = dictionary_getsym(d, key, out);
  if (err && out) *out = def;
  return err;
}
extern "C" t_zek_err dictionary_getdefatom(t_dictionary *d, t_symbol *key, t_atom *out, t_atom *def) {
  t_zek_err err = dictionary_getatom(d, key, out);
  if (err && out && def) *out = *def;
  return err;
}
extern "C" t_zek_err dictionary_getdefstring(t_dictionary *d, t_symbol *key, const char **out, const char *def) {
  t_zek_err err = dictionary_getstring(d, key, out);
  if (err && out) *out = def;
  return err;
}
extern "C" t_zek_err dictionary_getdefatoms(t_dictionary *d, t_symbol *key, long *ac, t_atom **av, t_atom *def) {
  t_zek_err err = dictionary_getatoms(d, key, ac, av);
  // Only the pointer is replaced, so a caller that passes a default sets the count to its length
  // beforehand.
  if (err && av) *av = def;
  return err;
}
extern "C" t_zek_err dictionary_copydefatoms(t_dictionary *d, t_symbol *key, long *ac, t_atom **av, t_atom *def) {
  return dictionary_getdefatoms(d, key, ac, av, def);
}

/* ---- removing ---- */

extern "C" t_zek_err dictionary_deleteentry(t_dictionary *d, t_symbol *key) {
  t_dictionary_entry *e = find_entry(d, key);
  if (!e) return -1;
  // The entry leaves the index and the list before it is freed, so neither is left pointing at it.
  if (d->table) hashtab_chuckkey(d->table, key);
  linklist_chuckobject(d->order, e);
  object_free(e);
  return 0;
}

// Removes the key but leaves the object it held alive, even if the entry owned it. The caller
// should already have the pointer, since this call does not hand it back.
extern "C" t_zek_err dictionary_chuckentry(t_dictionary *d, t_symbol *key) {
  t_dictionary_entry *e = find_entry(d, key);
  if (!e) return -1;
  if (d->table) hashtab_chuckkey(d->table, key);
  linklist_chuckobject(d->order, e);
  atom_setlong(&e->value, 0);
  object_free(e);
  return 0;
}

/* ---- copying ---- */

extern "C" t_zek_err dictionary_copyunique(t_dictionary *dst, t_dictionary *src) {
  if (!dst || !src) return -1;
  // Keys that dst already has keep their values; the others are cloned in, in the source's order.
  each_entry(src, [&](t_dictionary_entry *e) {
    if (!dictionary_hasentry(dst, e->key)) copy_by_clone(dst, e, "dictionary_copyunique_cb");
  });
  return 0;
}

// Here the source comes first, the reverse of dictionary_copyunique. The key list ends with a null
// pointer; keys that the source lacks are passed over, and the copies follow the source's order,
// not that of the list.
extern "C" t_zek_err dictionary_copyentries(t_dictionary *src, t_dictionary *dst, t_symbol **keys) {
  if (!dst || !src || !keys) return -1;
  each_entry(src, [&](t_dictionary_entry *e) {
    for (t_symbol **k = keys; *k; k++)
      if (*k == e->key) {
        copy_by_clone(dst, e, "dictionary_clone_cb");
        break;
      }
  });
  return 0;
}

extern "C" t_zek_err dictionary_copyunique_defaults(t_dictionary *d, t_class *c) {
  if (!d || !c) return -1;
  // The patcher in question is whatever the symbol #P is bound to at the moment; if that is no
  // valid object, only the global defaults and the class prototype count.
  t_object *patcher = ZEK_LITERAL_SYMBOL("#P")->s_thing;
  t_object *patcher_defaults = nullptr;
  if (object_valid(patcher)) object_obex_lookup(patcher, ZEK_LITERAL_SYMBOL("defaults"), &patcher_defaults);
  t_dictionary *proto = nullptr;
  bool own_proto = false;
  if (patcher_defaults) {
    // A prototype made by the patcher's defaults is this function's to free at the end, while the
    // one from the class is shared and must stay.
    proto = (t_dictionary *)object_method(patcher_defaults, ZEK_LITERAL_SYMBOL("createoverridenprototype"), c);
    own_proto = proto != nullptr;
  }
  if (!proto) proto = dictionary_prototypefromclass(c);
  if (!proto) return -1;
  t_object *global = zek::up::defaults_getinstance();
  // The patcher's own defaults are asked before the global ones; without them the global ones are
  // the first and only source.
  t_object *first = patcher_defaults ? patcher_defaults : global;
  t_object *second = patcher_defaults ? global : nullptr;
  t_symbol *cname = class_nameget(c);
  /* "rect" is a box's old name of "patching_rect": a box that gives only
     the old name keeps its own place, not the class's default one (a
     patcher's "rect" is its window) */
  if (dictionary_hasentry(proto, ZEK_LITERAL_SYMBOL("patching_rect")) &&
      !dictionary_hasentry(d, ZEK_LITERAL_SYMBOL("patching_rect"))) {
    long ac = 0;
    t_atom *av = nullptr;
    // The lent atoms may be passed on directly, because dictionary_appendatoms copies them before
    // it stores anything.
    if (dictionary_getatoms(d, ZEK_LITERAL_SYMBOL("rect"), &ac, &av) == 0 && ac > 0)
      dictionary_appendatoms(d, ZEK_LITERAL_SYMBOL("patching_rect"), ac, av);
  }
  each_entry(proto, [&](t_dictionary_entry *e) {
    // What the dictionary already says wins over named defaults and prototype alike.
    if (dictionary_hasentry(d, e->key)) return;
    t_atom v = e->value;
    /* a named default replaces the class's value whole: a colour is four atoms */
    long fc = 0;
    t_atom *fv = nullptr;
    if ((first && zek::up::defaults_getatoms(first, cname, e->key, &fc, &fv) == 0) ||
        (second && zek::up::defaults_getatoms(second, cname, e->key, &fc, &fv) == 0)) {
      // One atom takes the place of the prototype's value and goes on through the ordinary path
      // below, which clones it if it is an object. Several atoms are stored as an array at once.
      if (fc == 1) v = fv[0];
      else dictionary_appendatoms(d, e->key, fc, fv);
      sysmem_freeptr(fv);
      if (fc != 1) return;
    }
    /* the key was found absent above, and nothing since stored it */
    if (v.a_type != ATOM_OBJECT) {
      // append_absent skips the lookup that dictionary_appendatom would repeat for each key.
      append_absent(d, e->key, &v, 0);
      return;
    }
    t_object *o = v.a_w.w_obj;
    // The prototype keeps its own object; the dictionary must own a separate one, or both would
    // free it.
    t_object *clone = o ? (t_object *)object_clone(o) : nullptr;
    if (!clone)
      cpost("dictionary_copyunique_defaults_cb: non-clonable entity for key %s; class is %s\n", e->key->s_name,
            o ? object_classname(o)->s_name : "<NULL>");
    t_atom made;
    atom_setobj(&made, clone);
    append_absent(d, e->key, &made, 0);
  });
  if (own_proto) object_free(proto);
  return 0;
}

/* ---- text and boxes ---- */

extern "C" t_dictionary *dictionary_vsprintf(const char *fmt, va_list args) {
  // Text longer than the buffer is cut before it is parsed, so a long description can lose its
  // end.
  char buf[SPRINTF_MAX];
  vsnprintf_zero(buf, sizeof buf, fmt, args);
  return dictionary_fromtext(buf);
}

extern "C" t_dictionary *dictionary_sprintf(const char *fmt, ...) {
  va_list va;
  va_start(va, fmt);
  t_dictionary *d = dictionary_vsprintf(fmt, va);
  va_end(va);
  return d;
}

// Parses the text into atoms and sorts them into a new dictionary by their @ words. The caller
// owns the result.
extern "C" t_dictionary *dictionary_fromtext(const char *text) {
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  long ac = 0;
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, text);
  attr_args_dictionary_n(d, ac, av);
  sysmem_freeptr(av);
  return d;
}

/* Box text becomes one quoted word after "@text": quotes and also
   backslashes take a backslash, since the reader drops an unescaped
   backslash ("a\b" would come back as "ab") and a trailing one would
   escape the closing quote. */
extern "C" t_dictionary *dictionary_fromboxtext(const char *text) {
  if (!text) text = "";
  char buf[BOXTEXT_BUFFER];
  // Text that starts with newobj already names its box class, so it is just put behind "@zekclass
  // " and its quotes are left as they are. Other text, such as cycle~ 440, becomes the quoted
  // @text of a newobj box.
  if (!strncmp(text, "newobj", 6)) {
    strncpy_zero(buf, "@zekclass ", sizeof buf);
    strncat_zero(buf, text, BOXTEXT_NEWOBJ_LIMIT);
    return dictionary_fromtext(buf);
  }
  static const char prefix[] = "@zekclass newobj @text \"";
  // The size leaves out the terminator, so the text starts right after the opening quote.
  size_t n = sizeof prefix - 1;
  memcpy(buf, prefix, n);
  for (const char *p = text; *p; p++) {
    bool esc = *p == '"' || *p == '\\';
    // Stops before the text passes BOXTEXT_LIMIT, counting an escape as two bytes. At n = 4093 a
    // plain character still fits, but a quote would need 4095 and is dropped whole, so a lone
    // backslash never ends up before the closing quote. That quote and the terminator then land at
    // 4094 and 4095 at the latest.
    if (n + 1 + (esc ? 1 : 0) > BOXTEXT_LIMIT) break;
    if (esc) buf[n++] = '\\';
    buf[n++] = *p;
  }
  buf[n++] = '"';
  buf[n] = 0;
  return dictionary_fromtext(buf);
}

// The dictionary is passed as an argument and stays the caller's; newobject_wrapped frees its own
// after the call.
extern "C" t_object *newobject_fromdictionary(t_object *patcher, t_dictionary *d) {
  if (!patcher || !d) return nullptr;
  t_atom arg, rv = {};
  atom_setobj(&arg, d);
  if (object_method_typed(patcher, gensym("newobject"), 1, &arg, &rv)) return nullptr;
  return (t_object *)atom_getobj(&rv);
}

namespace {
// Uses up the box dictionary on all paths, so callers can pass a fresh one and forget it. A null
// box, from text that gave no dictionary, answers null.
t_object *newobject_wrapped(t_object *patcher, t_dictionary *box) {
  if (!box) return nullptr;
  t_dictionary *wrapper = dictionary_new();
  if (!wrapper) {
    object_free(box);
    return nullptr;
  }
  // Until this succeeds, box and wrapper are freed separately. After it the wrapper owns the box,
  // and freeing the wrapper frees both.
  if (dictionary_appenddictionary(wrapper, gensym("box"), (t_object *)box)) {
    object_free(box);
    object_free(wrapper);
    return nullptr;
  }
  t_object *made = newobject_fromdictionary(patcher, wrapper);
  object_free(wrapper);
  return made;
}
}  // namespace

extern "C" t_object *newobject_sprintf(t_object *patcher, const char *fmt, ...) {
  va_list va;
  va_start(va, fmt);
  t_dictionary *box = dictionary_vsprintf(fmt, va);
  va_end(va);
  return newobject_wrapped(patcher, box);
}

extern "C" t_object *newobject_fromboxtext(t_object *patcher, const char *text) {
  return newobject_wrapped(patcher, dictionary_fromboxtext(text));
}

namespace {

std::string atom_words(const t_atom *a) {
  return atom_string(a);
  long size = 0;
  char *text = nullptr;
  atom_gettext(1, (t_atom *)a, &size, &text, ATOM_GETTEXT_NOQUOTE);
  std::string s = text ? text : "";
  sysmem_freeptr(text);
  return s;
}

void dump_line(long console, const std::string &line) {
  // cpost is given its own line end, post is not.
  if (console) cpost("%s\n", line.c_str());
  else post("%s", line.c_str());
}

// Declared ahead because dump and dump_value call each other to descend into nested dictionaries.
void dump(t_dictionary *d, long recurse, long console);

// With recurse at 0 nothing is printed beyond the entry's own line. Inside an array just the
// dictionaries are descended into; a nested array shows as the text of its atom.
void dump_value(const t_atom *a, long recurse, long console) {
  if (!recurse || a->a_type != ATOM_OBJECT) return;
  if (atomisdictionary(a)) {
    dump_line(console, "--begin--");
    dump((t_dictionary *)a->a_w.w_obj, recurse, console);
    dump_line(console, "--end--");
  } else if (atomisatomarray(a)) {
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)a->a_w.w_obj, &ac, &av);
    dump_line(console, "-> atomarray (" + std::to_string(ac) + " items)");
    for (long i = 0; i < ac; i++) {
      dump_line(console, std::to_string(i) + ": " + atom_words(av + i));
      if (atomisdictionary(av + i)) dump_value(av + i, recurse, console);
    }
  }
}

void dump(t_dictionary *d, long recurse, long console) {
  each_entry(d, [&](t_dictionary_entry *e) {
    // The value is shown as stored, with its type number, and printing doesn't convert a held
    // string.
    dump_line(console, std::string("key: ") + e->key->s_name + ", type " + std::to_string(e->value.a_type) +
                           ", value " + atom_words(&e->value));
    dump_value(&e->value, recurse, console);
  });
}

}  // namespace

extern "C" void dictionary_dump(t_dictionary *d, long recurse, long console) {
  if (d) dump(d, recurse, console);
}

/* ---- attribute operations ---- */

extern "C" t_zek_err dictionary_applyattributes(t_dictionary *d, void *obj, t_symbol *attrname) {
  if (!d || !obj || !attrname) return -1;
  long ac = 0;
  t_atom *av = nullptr;
  // An entry named after the attribute settles the matter alone, even if setting it fails. Only
  // without one is the dictionary searched for a value that resembles the attribute's present one.
  if (dictionary_hasentry(d, attrname)) {
    if (dictionary_getatoms(d, attrname, &ac, &av)) return -1;
    return object_attr_setvalueof(obj, attrname, ac, av);
  }
  t_object *attr = object_attr_get(obj, attrname);
  t_symbol *style = attr ? object_attr_getsym(attr, syms().style) : nullptr;
  long cc = 0;
  t_atom *cv = nullptr;
  // The present value serves as the pattern for the search; the block is this function's to free.
  object_attr_getvalueof(obj, attrname, &cc, &cv);
  auto numeric = [](short t) { return t == ATOM_LONG || t == ATOM_FLOAT; };
  // A value fits when it has as many atoms as the present one and the types agree, with longs and
  // floats counting as alike. Two styles are stricter. A lone onoff value must be a long no
  // greater than 1. Four rgba values must begin with a float and none may exceed 1, so 1. 0.5 0 1
  // fits while 255 0 0 1 does not.
  auto fits = [&](long n, t_atom *v) {
    if (n != cc || !n) return false;
    if (style == syms().onoff && n == 1) return v[0].a_type == ATOM_LONG && v[0].a_w.w_long <= 1;
    if (style == syms().rgba && n == 4) {
      if (v[0].a_type != ATOM_FLOAT) return false;
      for (long i = 0; i < 4; i++)
        if (!numeric(v[i].a_type) || atom_getfloat(v + i) > 1) return false;
      return true;
    }
    for (long i = 0; i < n; i++) {
      bool same = v[i].a_type == cv[i].a_type || (numeric(v[i].a_type) && numeric(cv[i].a_type));
      if (!same) return false;
    }
    return true;
  };
  t_zek_err result = -1;
  long kc = 0;
  t_symbol **kv = nullptr;
  // These keys are not in insertion order, so when several values fit, the first in the index's
  // order is taken.
  dictionary_getkeys(d, &kc, &kv);
  for (long i = 0; i < kc; i++) {
    if (dictionary_getatoms(d, kv[i], &ac, &av) || !fits(ac, av)) continue;
    result = object_attr_setvalueof(obj, attrname, ac, av);
    // The first fitting value decides; its result is returned and no other is tried.
    break;
  }
  // Keys and pattern were made for this call, whereas av is lent by the dictionary and must not be
  // freed.
  sysmem_freeptr(kv);
  sysmem_freeptr(cv);
  return result;
}

extern "C" long dictionary_replaceargs(t_dictionary *d, t_symbol *key, long argc, t_atom *argv, char placeholder,
                                       char keepunmatched, long *outcount, t_atom **outatoms) {
  // Answers 1 with a block of atoms that the caller frees, or 0 with a count of 0 and a null
  // pointer.
  if (!outcount || !outatoms) return 0;
  *outcount = 0;
  *outatoms = nullptr;
  t_dictionary_entry *e = find_entry(d, key);
  if (!e) return 0;
  long ac = 1;
  t_atom *stored = &e->value;
  if (atomisatomarray(&e->value)) atomarray_getatoms((t_atomarray *)e->value.a_w.w_obj, &ac, &stored);
  if (ac <= 0) return 0;
  /* only a text that starts with the placeholder and a digit is replaced:
     a value without one is left as it is, without a copy */
  bool any = false;
  for (long i = 0; i < ac && !any; i++) {
    const t_atom *a = stored + i;
    const char *t = nullptr;
    if (a->a_type == ATOM_SYMBOL && a->a_w.w_sym) t = a->a_w.w_sym->s_name;
    else if (a->a_type == ATOM_OBJECT && a->a_w.w_obj && object_valid(a->a_w.w_obj) &&
             object_classname(a->a_w.w_obj) == ZEK_LITERAL_SYMBOL("string"))
      t = string_getptr(a->a_w.w_obj);
    // With '#' as placeholder, "#1" and "#12x" count, while "#x" and "a#1" do not.
    any = t && t[0] == placeholder && t[1] >= '0' && t[1] <= '9';
  }
  if (!any) return 0;
  t_atom *copy = (t_atom *)sysmem_newptr(ac * (long)sizeof(t_atom));
  if (!copy) return 0;
  // Taken before the replacing starts, so that the earlier text of an atom is at hand for the
  // comparison in the loop.
  memcpy(copy, stored, (size_t)ac * sizeof(t_atom));
  bool changed = false;
  for (long i = 0; i < ac; i++) {
    if (!atom_replacearg(stored + i, argc, argv, placeholder, keepunmatched, 1)) continue;
    if (atomisstring(copy + i)) {
      t_object *s = copy[i].a_w.w_obj;
      const char *t = string_getptr(s);
      atom_setsym(copy + i, gensym(t ? t : ""));
      object_free(s);
    }
    const char *now = nullptr;
    if (stored[i].a_type == ATOM_SYMBOL) now = stored[i].a_w.w_sym->s_name;
    else if (atomisstring(stored + i)) now = string_getptr(stored[i].a_w.w_obj);
    // Judged by text: a replacement that spells the same word again is no change, while one that
    // yields a number is, since now stays null.
    bool same = copy[i].a_type == ATOM_SYMBOL && now && !strcmp(copy[i].a_w.w_sym->s_name, now);
    if (!same) changed = true;
  }
  if (!changed) {
    sysmem_freeptr(copy);
    return 0;
  }
  // Strings left in the copy become symbols, so the block handed out shares no string object with
  // the dictionary. They are not freed here, because the stored atoms still hold them.
  for (long i = 0; i < ac; i++)
    if (atomisstring(copy + i)) {
      const char *t = string_getptr(copy[i].a_w.w_obj);
      atom_setsym(copy + i, gensym(t ? t : ""));
    }
  *outcount = ac;
  *outatoms = copy;
  return 1;
}

/* ---- blobs ---- */

extern "C" t_zek_err dictionary_serializeblob(t_dictionary *d, t_handle *out) {
  if (!d || !out) return -1;
  return json_serialize((t_object *)d, out);
}

extern "C" t_zek_err dictionary_deserializeblob(t_dictionary *d, long size, const char *text) {
  if (!d) return -1;
  t_atom result = {};
  t_zek_err err = json_deserialize(text, size, &result);
  t_object *made = (t_object *)atom_getobj(&result);
  if (err == 0 && atomisdictionary(&result)) {
    t_dictionary *parsed = (t_dictionary *)made;
    // List and index are swapped as a pair, since an index is only valid for its own list. The old
    // entries go with the parsed dictionary, and the lock word stays with its record.
    std::swap(d->table, parsed->table);
    std::swap(d->order, parsed->order);
    object_free(parsed);
  } else if (made) {
    // A failed parse, or a text whose value is no dictionary, leaves the contents as they were;
    // what the parser made is freed.
    object_free(made);
  }
  return err;
}

void zek::dictionary_strings_to_symbols(t_dictionary *d, t_atomarray *x) {
  // The array has no lock of its own, so the conversion runs under that of the dictionary, which
  // also guards the one in convert_entry.
  Locked lock(d);
  atomarray_strings_to_symbols(x);
}

t_zek_err zek::json_serialize(t_object *x, t_handle *out) {
  t_object *w = jsonwriter_new();
  if (!w) return -1;
  // Anything that isn't a dictionary is written as an atom array, so callers must pass one of the
  // two.
  t_zek_err err = object_classname(x) == syms().dictionary ? jsonwriter_writedictionary(w, (t_dictionary *)x)
                                                            : jsonwriter_writeatomarray(w, (t_atomarray *)x);
  t_handle h = nullptr;
  if (!err) err = jsonwriter_getoutput(w, &h);
  if (!err) {
    // The output is detached before the writer is freed, which leaves the handle to the caller. On
    // failure out is not touched.
    jsonwriter_detachoutput(w, 1);
    *out = h;
  }
  object_free(w);
  return err;
}

t_zek_err zek::json_deserialize(const char *text, long size, t_atom *result) {
  // The parser is given no length, so a terminator must lie within size: the text {} needs a size
  // of 3, not 2.
  if (!text || size <= 0 || !memchr(text, 0, (size_t)size)) return -1;
  t_object *r = jsonreader_new();
  if (!r) return -1;
  // An object may be left in result even when this fails, so callers must look there and free it,
  // as both deserializeblob functions do.
  t_zek_err err = jsonreader_parse(r, text, result);
  object_free(r);
  /* a text that ends before its value is complete holds no value */
  if (err == 0 && result->a_type != ATOM_OBJECT) err = -1;
  return err;
}
