/* Hash table: identity-compared keys in odd-sized slots of linked lists
   of entry objects.  No lock of its own: each step locks only the slot
   list it touches, so owners serialise writers. */
#include "kernel/objects/obex_private.h"
#include "kernel/memory/wordlock.h"
#include "kernel/objects/upcalls.h"

#include <cstdio>

// Maps symbol keys to object pointers by hashing the key's address to a slot list and comparing
// addresses within it. Stores, look-ups and removals by key start in find_entry; an entry object
// carries the value and its flags, and these joined with the table's flags decide whether a value
// is freed, messaged or left alone. Slot array and slot lists are made on first use and published
// by release stores that pair with the readers' acquire loads. hashtab_init has to create both
// classes before hashtab_addmethods gives them messages.
t_class *zek::g_hashtab_class;
t_class *zek::g_hashtab_entry_class;

namespace {
t_symbol *s_entry_new, *s_entry_free, *s_hashtab_free;

void init_symbols() {
  if (s_entry_new) return;
  s_entry_new = gensym("hashtab_entry_new");
  s_entry_free = gensym("hashtab_entry_free");
  s_hashtab_free = gensym("hashtab_free");
}

/* Slot lists are published whole: a look-up from another thread (a class
   found while a plug-in or a first-use class registers) reads a slot
   without the owner's serialisation, so it sees either no list or a
   filled one. */
/* A table's slot array is made at its first store: most side tables
   stay empty for the object's life.  Until then it reads as this shared
   array of empty slots, which nothing writes. */
constexpr long k_shared_slots = 64;
t_linklist *s_no_slots[k_shared_slots];

t_linklist **slots_of(const t_hashtab *x) { return __atomic_load_n(&x->slots, __ATOMIC_ACQUIRE); }
t_linklist *slot_at(const t_hashtab *x, long i) { return __atomic_load_n(&slots_of(x)[i], __ATOMIC_ACQUIRE); }
// The list and its first entry must be complete before this store, since a look-up on another
// thread may walk the list as soon as it sees the pointer. The array must be the table's own:
// store calls own_slots first, and free_slots writes only where a list was found.
void publish_slot(t_hashtab *x, long i, t_linklist *l) { __atomic_store_n(&x->slots[i], l, __ATOMIC_RELEASE); }

/* Writers are serialised by the table's owner, as for the slot lists. */
bool own_slots(t_hashtab *x) {
  // Swaps the shared empty array for a cleared one of slotcount slots. On failure the table keeps
  // the shared array and still reads as empty; the caller has to give up its store.
  if (x->slots != s_no_slots) return true;
  auto **made = (t_linklist **)sysmem_newptrclear(x->slotcount * (long)sizeof(t_linklist *));
  if (!made) return false;
  __atomic_store_n(&x->slots, made, __ATOMIC_RELEASE);
  return true;
}

// Only the low 32 bits of the address count. With 59 slots, a key at 0x1000 (4096) lands in slot
// 25, since 4096 = 69 * 59 + 25.
long slot_of(const t_hashtab *x, const void *key) {
  return (long)((uint32_t)(uintptr_t)key % (uint32_t)x->slotcount);
}

// The slot's lock covers the walk alone; the entry returned stays good only while the owner keeps
// writers out. The slot index is handed back even when nothing matches, because store needs it to
// place a new entry.
t_hashtab_entry *find_entry(t_hashtab *x, t_symbol *key, long *slot = nullptr) {
  long i = slot_of(x, key);
  if (slot) *slot = i;
  t_linklist *l = slot_at(x, i);
  if (!l) return nullptr;
  /* the slot list's first match, walked here rather than through a
     callback per entry; locked as the list locks itself */
  bool locked = !l->readonly;
  if (locked) zek::word_lock(&l->lock);
  t_hashtab_entry *found = nullptr;
  for (t_llelem *e = l->head; e; e = e->next)
    if (e->thing && ((t_hashtab_entry *)e->thing)->key == key) {
      found = (t_hashtab_entry *)e->thing;
      break;
    }
  if (locked) zek::word_unlock(&l->lock);
  return found;
}

/* A table keeps its extension record in its first inlet record: without
   one, nobody is attached to hear it. */
bool unheard(const t_hashtab *x) { return !x->ob.o_inlet && zek::g_hashtab_class->c_obexoffset <= 0; }

bool silent(const t_hashtab *x, long entryflags) {
  return ((x->flags | entryflags) & OBJ_FLAG_SILENT) != 0 || unheard(x);
}

/* Entry freed: memory flag wins, then references keep the value. */
void free_value_for_entry(long flags, t_object *v) {
  // With both the memory and the reference flag set, the block is freed here, whereas
  // free_value_for_replace would leave it alone. Keep the two orders apart when changing either.
  if (!v) return;
  if (flags & OBJ_FLAG_MEMORY) sysmem_freeptr(v);
  else if (!(flags & (OBJ_FLAG_REF | OBJ_FLAG_DATA)) && zek::valid(v)) freeobject(v);
}

/* Value replaced: references win over the memory flag. */
void free_value_for_replace(long flags, t_object *v) {
  if (!v || (flags & (OBJ_FLAG_REF | OBJ_FLAG_DATA))) return;
  if (flags & OBJ_FLAG_MEMORY) sysmem_freeptr(v);
  else if (zek::valid(v)) object_free(v);
}

t_hashtab_entry *entry_new(t_hashtab *x, t_symbol *key, t_object *val, long flags) {
  t_hashtab_entry *e = (t_hashtab_entry *)object_alloc(zek::g_hashtab_entry_class);
  if (!e) return nullptr;
  /* the class has the small header's handling: the full header's last
     fields are cleared here */
  e->ob.o_inlet = nullptr;
  e->ob.o_outlet = nullptr;
  e->key = key;
  e->value = val;
  e->flags = (int32_t)flags;
  e->parent = x;
  return e;
}

// Free method of the entry class. The value is detached before it is freed, so code run by that
// free finds null if it reaches the entry again. Callers that want the value to survive set
// e->value to null beforehand.
void entry_free(t_hashtab_entry *e) {
  long flags = e->flags | (e->parent ? e->parent->flags : 0);
  t_object *v = e->value;
  e->value = nullptr;
  free_value_for_entry(flags, v);
}

// Common path of the store calls. An ordinary store over an existing key frees the old value and
// replaces the entry's flags; a safe store only swaps the pointer, so the old value is not freed
// and the flags stay, and a new entry gets flags of 0. On -1 the value was not taken and remains
// the caller's.
t_zek_err store(t_hashtab *x, t_symbol *key, t_object *val, long flags, bool safe, bool *found = nullptr) {
  if (!x || !slots_of(x)) return -1;
  long slot;
  t_hashtab_entry *e = find_entry(x, key, &slot);
  if (found) *found = e != nullptr;
  if (e) {
    if (!safe) {
      t_object *old = e->value;
      /* the value it already holds is kept, never freed under itself */
      if (old != val) free_value_for_replace(x->flags | e->flags, old);
      // Set only after the old value is dealt with, because the flags it was stored under decide
      // whether it is freed.
      e->flags = (int32_t)flags;
    }
    e->value = val;
  } else {
    if (!own_slots(x)) return -1;
    t_linklist *l = slot_at(x, slot);
    e = entry_new(x, key, val, safe ? 0 : flags);
    if (!e) return -1;
    if (!l) {
      /* a new slot list gets its first entry before the table shows it, so
         nobody else can be holding it yet */
      l = x->readonly ? zek::linklist_new_readonly() : linklist_new();
      if (!l) {
        // Emptied first, or entry_free would free the caller's value along with the unused entry.
        e->value = nullptr;
        freeobject(e);
        return -1;
      }
      zek::linklist_append_entry(l, e, false);
      publish_slot(x, slot, l);
    } else {
      zek::linklist_append_entry(l, e, true);
    }
  }
  if (!silent(x, e->flags)) object_notify(x, s_entry_new, key);
  return 0;
}

// Each slot is emptied in the table before its list is freed, so code run by freeing a value does
// not find the dying list through the table. On the shared array each slot reads as null, so
// nothing is written there.
void free_slots(t_hashtab *x) {
  for (long i = 0; i < x->slotcount; i++)
    if (t_linklist *l = slot_at(x, i)) {
      publish_slot(x, i, nullptr);
      object_free(l);
    }
}

// Takes no lock and reads the next link after f returns, so f may change an entry but must not
// remove it.
template <class F>
void each_entry(t_hashtab *x, F &&f) {
  for (long i = 0; i < x->slotcount; i++)
    if (t_linklist *l = slot_at(x, i))
      for (t_llelem *e = l->head; e; e = e->next) f((t_hashtab_entry *)e->thing);
}
}  // namespace

// Finds or makes a table kept as a value of another table. slots and flags apply only to one made
// here; one already present keeps its own. Without make, a missing key gives null.
t_hashtab *zek::hashtab_subtable(t_hashtab *owner, t_symbol *key, long slots, bool make, long flags) {
  t_object *v = nullptr;
  hashtab_lookup(owner, key, &v);
  if (!v && make) {
    v = (t_object *)hashtab_new(slots);
    if (v) {
      if (flags) hashtab_flags((t_hashtab *)v, flags);
      hashtab_store(owner, key, v);
    }
  }
  return (t_hashtab *)v;
}

// Gives 1 when the key already had an entry, 0 when one was made and -1 when the store failed.
int zek::hashtab_store_found(t_hashtab *x, t_symbol *key, t_object *val) {
  bool found = false;
  if (store(x, key, val, 0, false, &found) != 0) return -1;
  return found ? 1 : 0;
}

bool zek::hashtab_has_entries(t_hashtab *x) {
  if (!x || !slots_of(x)) return false;
  for (long i = 0; i < x->slotcount; i++)
    if (linklist_getsize(slot_at(x, i))) return true;
  return false;
}

extern "C" t_hashtab *hashtab_new(long slotcount) {
  if (!zek::g_hashtab_class) zek::up::kernel_init();
  init_symbols();
  if (slotcount <= 0) slotcount = HASHTAB_DEFAULT_SLOTS;
  // An odd count spreads aligned addresses: keys at multiples of 8 would reach only 8 of 64 slots,
  // but can reach all 65 once the count is raised.
  if (!(slotcount & 1)) slotcount++;
  t_hashtab *x = (t_hashtab *)object_alloc(zek::g_hashtab_class);
  if (!x) return nullptr;
  x->slotcount = (int32_t)slotcount;
  x->readonly = 0;
  x->flags = 0;
  x->reserved = nullptr;
  // Counts up to 63 start on the shared array. A request for 64 has become 65 by now, more than
  // k_shared_slots, so that table gets its own array at once.
  x->slots = slotcount <= k_shared_slots
                 ? s_no_slots
                 : (t_linklist **)sysmem_newptrclear(slotcount * (long)sizeof(t_linklist *));
  if (!slots_of(x)) {
    object_free(x);
    return nullptr;
  }
  return x;
}

extern "C" t_zek_err hashtab_storeflags(t_hashtab *x, t_symbol *key, t_object *val, long flags) {
  return store(x, key, val, flags, false);
}
extern "C" t_zek_err hashtab_store(t_hashtab *x, t_symbol *key, t_object *val) {
  return store(x, key, val, 0, false);
}
extern "C" t_zek_err hashtab_store_safe(t_hashtab *x, t_symbol *key, t_object *val) {
  return store(x, key, val, 0, true);
}

// An entry may hold a null value, so the return code and not *val tells whether the key is
// present.
extern "C" t_zek_err hashtab_lookup(t_hashtab *x, t_symbol *key, t_object **val) {
  if (!val) return -1;
  *val = nullptr;
  if (!x || !slots_of(x)) return -1;
  t_hashtab_entry *e = find_entry(x, key);
  if (!e) return -1;
  *val = e->value;
  return 0;
}

extern "C" t_zek_err hashtab_lookupflags(t_hashtab *x, t_symbol *key, t_object **val, long *flags) {
  if (val) *val = nullptr;
  if (flags) *flags = 0;
  if (!x || !slots_of(x)) return -1;
  t_hashtab_entry *e = find_entry(x, key);
  if (!e) return -1;
  if (val) *val = e->value;
  if (flags) *flags = e->flags;
  return 0;
}

extern "C" t_zek_err hashtab_lookupentry(t_hashtab *x, t_symbol *key, t_hashtab_entry **entry) {
  if (entry) *entry = nullptr;
  if (!x || !slots_of(x)) return -1;
  t_hashtab_entry *e = find_entry(x, key);
  if (!e) return -1;
  if (entry) *entry = e;
  return 0;
}

// With keep_value the entry is emptied before it goes and the caller answers for the value;
// otherwise entry_free settles it by the flags. A missing key gives -1, but an entry that a
// listener removed during the notification still counts as success.
static t_zek_err remove_key(t_hashtab *x, t_symbol *key, bool keep_value) {
  if (!x || !slots_of(x)) return -1;
  long slot;
  t_hashtab_entry *e = find_entry(x, key, &slot);
  if (!e) return -1;
  /* delete neutralises references before telling; chuck tells first */
  if (!keep_value && ((x->flags | e->flags) & (OBJ_FLAG_REF | OBJ_FLAG_DATA))) e->value = nullptr;
  if (!silent(x, e->flags)) object_notify(x, s_entry_free, key);
  /* the entry may have been removed by a client of the notification */
  t_linklist *l = slot_at(x, slot);
  // The slot is read again and the entry is looked for by address, because a listener may have
  // freed it; e must not be read until it has been found.
  long i = l ? linklist_objptr2index(l, e) : -1;
  if (i < 0) return 0;
  if (keep_value) e->value = nullptr;
  linklist_deleteindex(l, i);
  return 0;
}

extern "C" t_zek_err hashtab_delete(t_hashtab *x, t_symbol *key) { return remove_key(x, key, false); }
extern "C" t_zek_err hashtab_chuckkey(t_hashtab *x, t_symbol *key) { return remove_key(x, key, true); }

extern "C" t_zek_err hashtab_clear(t_hashtab *x) {
  if (!x || !slots_of(x)) return -1;
  free_slots(x);
  if (!(x->flags & OBJ_FLAG_SILENT)) object_notify(x, s_hashtab_free, nullptr);
  return -1;
}

extern "C" t_zek_err hashtab_chuck(t_hashtab *x) {
  if (!x) return -1;
  if (slots_of(x)) each_entry(x, [](t_hashtab_entry *e) { e->value = nullptr; });
  if (!(x->flags & OBJ_FLAG_SILENT)) object_notify(x, s_hashtab_free, nullptr);
  object_free(x);
  return -1;
}

extern "C" void hashtab_free(t_hashtab *x) {
  if (!x) return;
  if (slots_of(x)) {
    free_slots(x);
    // The shared array is static memory used by many tables, so only an array made for this table
    // is given back.
    if (x->slots != s_no_slots) sysmem_freeptr(x->slots);
    x->slots = nullptr;
  }
  if (!(x->flags & OBJ_FLAG_SILENT)) object_notify(x, s_hashtab_free, nullptr);
}

extern "C" long hashtab_getsize(t_hashtab *x) {
  if (!x || !slots_of(x)) return 0;
  long n = 0;
  for (long i = 0; i < x->slotcount; i++) n += linklist_getsize(slot_at(x, i));
  return n;
}

// Fills the caller's array when *kc is positive and *kv is set, else a new one that the caller
// frees with sysmem_freeptr. A short array is filled and the rest left out without an error: room
// for 4 of 10 keys returns 0 with *kc at 4.
extern "C" t_zek_err hashtab_getkeys(t_hashtab *x, long *kc, t_symbol ***kv) {
  if (!kc || !kv) return -1;
  long given = *kc;
  t_symbol **out = *kv;
  long size = hashtab_getsize(x);
  if (!size) {
    *kc = 0;
    if (!(given && out)) *kv = nullptr;
    return 0;
  }
  long limit = (given > 0 && out) ? given : size;
  if (!(given > 0 && out)) {
    out = (t_symbol **)sysmem_newptr(size * (long)sizeof(t_symbol *));
    if (!out) {
      *kc = 0;
      *kv = nullptr;
      return -1;
    }
  }
  long n = 0;
  each_entry(x, [&](t_hashtab_entry *e) {
    if (n < limit) out[n++] = e->key;
  });
  *kc = n;
  *kv = out;
  return 0;
}

// fn is given the value, not the entry. The search goes slot by slot, so which of several matches
// comes first depends on the key addresses, not on the order of storing.
extern "C" t_zek_err hashtab_findfirst(t_hashtab *x, void **o, t_llfn fn, void *data) {
  if (o) *o = nullptr;
  if (!x || !slots_of(x) || !fn) return -1;
  struct Ctx { t_llfn fn; void *data; } ctx = {fn, data};
  for (long i = 0; i < x->slotcount; i++) {
    t_linklist *l = slot_at(x, i);
    if (!l) continue;
    void *found = nullptr;
    if (linklist_findfirst(l, &found, [](void *e, void *c) -> long {
          Ctx *k = (Ctx *)c;
          return k->fn(((t_hashtab_entry *)e)->value, k->data);
        }, &ctx) >= 0) {
      if (o) *o = ((t_hashtab_entry *)found)->value;
      return 0;
    }
  }
  return -1;
}

extern "C" t_zek_err hashtab_funall(t_hashtab *x, t_llfn fn, void *data) {
  if (!x || !slots_of(x) || !fn) return 0;
  for (long i = 0; i < x->slotcount; i++)
    if (t_linklist *l = slot_at(x, i)) linklist_funall(l, fn, data);
  return 0;
}

extern "C" t_zek_err hashtab_objfunall(t_hashtab *x, t_llfn fn, void *data) {
  if (!x || !slots_of(x) || !fn) return 0;
  struct Ctx { t_llfn fn; void *data; } ctx = {fn, data};
  for (long i = 0; i < x->slotcount; i++)
    if (t_linklist *l = slot_at(x, i))
      linklist_funall(l, [](void *e, void *c) -> long {
        Ctx *k = (Ctx *)c;
        t_object *v = ((t_hashtab_entry *)e)->value;
        if (zek::valid(v)) k->fn(v, k->data);
        return 0;
      }, &ctx);
  return 0;
}

// Memory blocks and plain data cannot take a message, so the joined flags are checked before the
// value is touched; references are messaged just as owned objects are.
t_zek_err hashtab_methodall_words(t_hashtab *x, t_symbol *s, const uint64_t *words,
                                  const uint64_t *xmm) {
  if (!x || !slots_of(x)) return 0;
  struct Ctx { t_symbol *s; const uint64_t *w, *xmm; } ctx = {s, words, xmm};
  for (long i = 0; i < x->slotcount; i++)
    if (t_linklist *l = slot_at(x, i))
      linklist_funall(l, [](void *p, void *c) -> long {
        Ctx *k = (Ctx *)c;
        t_hashtab_entry *e = (t_hashtab_entry *)p;
        long flags = e->flags | (e->parent ? e->parent->flags : 0);
        if (!(flags & (OBJ_FLAG_DATA | OBJ_FLAG_MEMORY)) && zek::valid(e->value))
          zek::object_method_words(e->value, k->s, k->w, k->xmm);
        return 0;
      }, &ctx);
  return 0;
}

// The average counts filled slots only: 6 entries in 4 slots print 1.5. An empty table prints 0
// instead of dividing by zero.
extern "C" void hashtab_print(t_hashtab *x) {
  if (!x || !slots_of(x)) return;
  long total = 0, used = 0, maxn = 0;
  for (long i = 0; i < x->slotcount; i++) {
    long n = linklist_getsize(slot_at(x, i));
    if (!n) continue;
    post("slot[%ld] contains %ld entries", i, n);
    total += n;
    used++;
    if (n > maxn) maxn = n;
  }
  post("total size is %ld entries", total);
  post("using %ld out of %ld slots", used, (long)x->slotcount);
  post("average entries per non-empty slot is %f", used ? (double)total / (double)used : 0.0);
  post("maximum entries in a slot is %ld", maxn);
}

// Changes the lists already there; lists made later take the mode from x->readonly in store.
// find_entry does not lock a read-only list, so nobody may write to the table while others read
// it.
extern "C" void hashtab_readonly(t_hashtab *x, long readonly) {
  if (!x) return;
  x->readonly = (int32_t)readonly;
  if (slots_of(x))
    for (long i = 0; i < x->slotcount; i++)
      if (t_linklist *l = slot_at(x, i)) linklist_readonly(l, readonly);
}

extern "C" void hashtab_flags(t_hashtab *x, long flags) {
  if (x) x->flags = (int32_t)flags;
}
extern "C" long hashtab_getflags(t_hashtab *x) { return x ? x->flags : 0; }

extern "C" t_zek_err hashtab_keyflags(t_hashtab *x, t_symbol *key, long flags) {
  if (!x || !slots_of(x)) return -1;
  t_hashtab_entry *e = find_entry(x, key);
  if (!e) return -1;
  e->flags = (int32_t)flags;
  return 0;
}

extern "C" long hashtab_getkeyflags(t_hashtab *x, t_symbol *key) {
  if (!x || !slots_of(x)) return 0;
  t_hashtab_entry *e = find_entry(x, key);
  return e ? e->flags : 0;
}

static void collect_entries(t_hashtab *x, t_linklist *into) {
  if (x && slots_of(x)) each_entry(x, [&](t_hashtab_entry *e) { linklist_append(into, e); });
}

// Either table may be null, and one given twice is visited once. The temporary list only borrows
// the entries, so it is let go with linklist_chuck, which leaves them to their tables. Without
// cmp, fn sees them by slot, a before b.
extern "C" t_zek_err hashtab_merge_funall_sorted(t_hashtab *a, t_hashtab *b, t_llfn fn, void *data,
                                                 t_llcmp cmp) {
  t_linklist *l = linklist_new();
  if (!l) return -1;
  collect_entries(a, l);
  if (b != a) collect_entries(b, l);
  if (cmp) linklist_sort(l, cmp);
  if (fn) linklist_funall(l, fn, data);
  linklist_chuck(l);
  return 0;
}

/* Messages of the classes. */
static void *ht_true(t_hashtab *) { return (void *)1; }
static void *ht_sizew(t_hashtab *x) { return (void *)(t_ptr_int)hashtab_getsize(x); }
static void *ht_funall_sorted(t_hashtab *x, t_llfn fn, void *data, t_llcmp cmp) {
  return (void *)(t_ptr_int)hashtab_merge_funall_sorted(x, x, fn, data, cmp);
}
// The zero count and null array make hashtab_getkeys allocate the key array, which is freed again
// below. The list receives values, not entries.
static void *ht_tolinklist(t_hashtab *x, t_linklist *l) {
  if (!l) l = linklist_new();
  if (!l) return nullptr;
  long n = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(x, &n, &keys);
  for (long i = 0; i < n; i++) {
    t_object *v = nullptr;
    hashtab_lookup(x, keys[i], &v);
    linklist_append(l, v);
  }
  if (keys) sysmem_freeptr(keys);
  return l;
}
static void *entry_forward(t_hashtab_entry *e, t_symbol *s, void *a1, void *a2, void *a3,
                           void *a4) {
  long flags = e->flags | (e->parent ? e->parent->flags : 0);
  if ((flags & (OBJ_FLAG_DATA | OBJ_FLAG_MEMORY)) || !zek::valid(e->value)) return nullptr;
  return object_method(e->value, s, a1, a2, a3, a4);
}
static void *entry_objfun(t_hashtab_entry *e, t_llfn fn, void *data) {
  if (fn && zek::valid(e->value)) return (void *)(t_ptr_int)fn(e->value, data);
  return nullptr;
}

void zek::hashtab_addmethods() {
  struct Row { method fn; const char *name; };
  const Row rows[] = {
      {(method)ht_true, "class_hashtab"},
      {(method)hashtab_store, "store"},
      {(method)hashtab_lookup, "lookup"},
      {(method)hashtab_delete, "delete"},
      {(method)hashtab_clear, "clear"},
      {(method)hashtab_chuckkey, "chuckkey"},
      {(method)hashtab_chuck, "chuck"},
      {(method)ht_sizew, "getsize"},
      {(method)hashtab_print, "print"},
      {(method)hashtab_findfirst, "findfirst"},
      {(method)hashtab_methodall, "methodall"},
      {(method)hashtab_funall, "funall"},
      {(method)ht_funall_sorted, "funall_sorted"},
      {(method)hashtab_objfunall, "objfunall"},
      {(method)hashtab_getkeys, "getkeys"},
      {(method)hashtab_readonly, "readonly"},
      {(method)hashtab_flags, "flags"},
      {(method)hashtab_getflags, "getflags"},
      {(method)hashtab_storeflags, "storeflags"},
      {(method)hashtab_lookupflags, "lookupflags"},
      {(method)hashtab_lookupentry, "lookupentry"},
      {(method)hashtab_keyflags, "keyflags"},
      {(method)hashtab_getkeyflags, "getkeyflags"},
      {(method)ht_tolinklist, "tolinklist"},
  };
  for (const Row &r : rows) class_addmethod(g_hashtab_class, r.fn, r.name, ATOM_UNTYPED, 0);
  class_addmethod(g_hashtab_entry_class, (method)entry_forward, "forward", ATOM_UNTYPED, 0);
  class_addmethod(g_hashtab_entry_class, (method)entry_objfun, "objfun", ATOM_UNTYPED, 0);
}

extern "C" void hashtab_init(void) {
  if (zek::g_hashtab_class) return;
  init_symbols();
  zek::g_hashtab_class = class_new("hashtab", (method)hashtab_new, (method)hashtab_free,
                                   sizeof(t_hashtab), nullptr, ATOM_UNTYPED, 0);
  // Records of this class come back unzeroed, so hashtab_new has to set each field that is read
  // later; the same holds for entry_new below.
  zek::g_hashtab_class->c_flags |= CLASS_FLAG_NOZERO;
  /* the element of its slot list lies after the record: one block */
  static_assert(sizeof(t_hashtab_entry) % alignof(t_llelem) == 0, "the element follows the record aligned");
  zek::g_hashtab_entry_class = class_new("hashtab_entry", nullptr, (method)entry_free,
                                         sizeof(t_hashtab_entry) + sizeof(t_llelem), nullptr, 0);
  zek::g_hashtab_entry_class->c_flags |= CLASS_FLAG_NOZERO;
  /* entries keep the full header in their record, but nothing attaches to
     one: no side record, inlets or outlets to look for when one is freed */
  zek::g_hashtab_entry_class->c_tiny = 1;
}
