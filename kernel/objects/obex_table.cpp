/* Extension table: a 7-slot hash table per object with a side record
   (registration state, notify method, retain count, quick keys).  Kept at
   the class's offset, or in the first inlet record of objects whose
   class keeps no place, or nowhere for small-header objects.  An object
   whose side state is only the patcher and box it sits in ("#P", "#B") and
   the self-attached flag keeps them in a shared table of bare records
   instead, until its own table is made (and takes them over) or it is
   freed: nearly every object of a patcher keeps no more, and the table
   with its record would be the larger part of its side cost.  The place
   still holds nothing or a table. */
#include "kernel/objects/obex_private.h"
#include "kernel/attributes/attr_internal.h"
#include "kernel/cords/inlet_layout.h"
#include "kernel/memory/spinlock.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

using namespace zek;

namespace {
t_class *s_container_class;
t_symbol *ps_P, *ps_B, *ps_attributes, *ps_time, *ps_dumpout, *ps_methods, *ps_sticky_method,
    *ps_all;

void syms() {
  if (ps_P) return;
  ps_P = gensym("#P");
  ps_B = gensym("#B");
  ps_attributes = gensym("attributes");
  ps_time = gensym("time");
  ps_dumpout = gensym("dumpout");
  ps_methods = gensym("methods");
  ps_sticky_method = gensym("sticky_method");
  ps_all = gensym("all");
}

enum Place { NONE, OFFSET, INLET };

/* Callers have found x valid. */
Place place_of(void *x, t_class **cls = nullptr) {
  t_class *c = class_of_live(x);
  if (cls) *cls = c;
  if (!c) return NONE;
  if (c->c_obexoffset > 0) return OFFSET;
  return c->c_tiny ? NONE : INLET;
}

/* The placeholder frees its slot and takes itself out of its owner's list. */
void container_free(zek_inlet_layout *x) {
  if (x->i_obex) {
    t_hashtab *t = x->i_obex;
    x->i_obex = nullptr;
    object_obex_free(x->i_owner);
    (void)t;
  }
  t_object *owner = x->i_owner;
  if (!owner) return;
  zek_inlet_layout **link = (zek_inlet_layout **)&owner->o_inlet;
  while (*link && *link != x) link = &(*link)->i_next;
  if (*link) *link = x->i_next;
}

zek_inlet_layout *make_container(t_object *owner) {
  if (!s_container_class) {
    s_container_class = class_new("obex_container", nullptr, (method)container_free,
                                  sizeof(zek_inlet_layout), nullptr, 0);
    if (!s_container_class) return nullptr;
    s_container_class->c_tiny = 1;
    class_register(gensym("nobox"), s_container_class);
  }
  zek_inlet_layout *x = (zek_inlet_layout *)object_alloc(s_container_class);
  if (!x) return nullptr;
  x->i_owner = owner;
  x->i_cached = (method)nullfn;
  x->i_next = (zek_inlet_layout *)owner->o_inlet;
  owner->o_inlet = (struct inlet *)x;
  return x;
}

t_hashtab *obex_new() {
  t_hashtab *t = hashtab_new(7);
  if (!t) return nullptr;
  t_mobex *m = (t_mobex *)sysmem_newptrclear(sizeof(t_mobex));
  if (!m) {
    object_free(t);
    return nullptr;
  }
  m->mb_notify = OBEX_NOTIFY_UNKNOWN;
  m->mb_refcount = 1;
  t->reserved = m;
  return t;
}

void obex_release(t_hashtab *t) {
  syms();
  hashtab_chuckkey(t, ps_dumpout);
  hashtab_chuckkey(t, ps_P);
  hashtab_chuckkey(t, ps_B);
  sysmem_freeptr(t->reserved);
  t->reserved = nullptr;
  object_free(t);
}

}  // namespace

/* Bare records: open addressing keyed by the object (its self-attached
   flag in the key's low bit), linear probing, deletion by shifting back,
   growth by a quarter, so that the table is never far emptier than it
   needs to be.  Under s_bare_lock. */
namespace {
struct Bare {
  uintptr_t key; /* the object, OBEX_SELFATTACHED in bit 0 */
  t_object *patcher, *box;
  void *obj() const { return (void *)(key & ~(uintptr_t)7); }
  int32_t flags() const { return (int32_t)(key & OBEX_SELFATTACHED); }
};
static_assert(OBEX_SELFATTACHED == 1, "the flag fits the key's low bit");
zek::SpinLock s_bare_lock;
Bare *s_bare;
size_t s_bare_slots;
long s_bare_count;

/* A bit for each group of addresses that ever held a bare record: most
   objects asked about (freed, told of a change) never had one, and the
   bit answers for them without the lock or a probe. */
constexpr size_t SEEN_BITS = 1 << 16;
std::atomic<uint64_t> s_bare_seen[SEEN_BITS / 64];
size_t seen_bit(const void *x) { return (size_t)((((uintptr_t)x >> 3) * 0x9E3779B97F4A7C15ull) >> 48); }
void bare_mark_seen(const void *x) {
  size_t b = seen_bit(x);
  s_bare_seen[b / 64].fetch_or((uint64_t)1 << (b % 64), std::memory_order_release);
}
/* whether x may have a bare record */
inline bool bare_maybe(const void *x) {
  size_t b = seen_bit(x);
  return (s_bare_seen[b / 64].load(std::memory_order_acquire) >> (b % 64)) & 1;
}


size_t bare_home(const void *x) {
  uint64_t h = ((uint64_t)(uintptr_t)x >> 3) * 0x9E3779B97F4A7C15ull;
  return (size_t)(((unsigned __int128)h * s_bare_slots) >> 64);
}
size_t bare_next(size_t i) { return i + 1 == s_bare_slots ? 0 : i + 1; }

/* the slot of x, or the empty slot where it would go; the table made */
Bare *bare_slot(const void *x) {
  for (size_t i = bare_home(x);; i = bare_next(i))
    if (!s_bare[i].key || s_bare[i].obj() == x) return &s_bare[i];
}

Bare *bare_find_locked(const void *x) {
  if (!s_bare) return nullptr;
  Bare *b = bare_slot(x);
  return b->key ? b : nullptr;
}

/* The arrays are mapped pages of their own: one outgrown goes back whole,
   where a freed heap block would stay resident beside its successor. */
size_t bare_bytes(size_t slots) {
  size_t page = (size_t)sysconf(_SC_PAGESIZE);
  return (slots * sizeof(Bare) + page - 1) / page * page;
}

bool bare_grow_locked() {
  size_t slots = s_bare ? s_bare_slots + s_bare_slots / 4 : 1024;
  void *mem = mmap(nullptr, bare_bytes(slots), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) return false;
  Bare *old = s_bare;
  size_t oldslots = old ? s_bare_slots : 0;
  s_bare = (Bare *)mem;
  s_bare_slots = slots;
  for (size_t i = 0; i < oldslots; i++)
    if (old[i].key) *bare_slot(old[i].obj()) = old[i];
  if (old) munmap(old, bare_bytes(oldslots));
  return true;
}

/* x's record, made empty when missing; null when none can be made */
Bare *bare_make_locked(void *x) {
  if (Bare *b = bare_find_locked(x)) return b;
  long n = s_bare_count;
  /* at most 85% full: a miss, which only a new record (or an address that
     once held one) meets, stays about ten slots long */
  if ((!s_bare || (size_t)(n + 1) * 20 > s_bare_slots * 17) && !bare_grow_locked()) return nullptr;
  Bare *b = bare_slot(x);
  bare_mark_seen(x);
  *b = Bare{(uintptr_t)x, nullptr, nullptr};
  s_bare_count = n + 1;
  return b;
}

void bare_erase_locked(Bare *b) {
  size_t i = (size_t)(b - s_bare), n = s_bare_slots;
  for (size_t j = bare_next(i); s_bare[j].key; j = bare_next(j)) {
    size_t home = bare_home(s_bare[j].obj());
    /* j's entry moves back to i unless its home lies in (i, j] */
    if ((j + n - home) % n >= (j + n - i) % n) {
      s_bare[i] = s_bare[j];
      i = j;
    }
  }
  s_bare[i].key = 0;
  s_bare_count--;
}

/* x's bare record moves into the side record m of the table being made */
void bare_take_locked(void *x, t_mobex *m) {
  Bare *b = bare_find_locked(x);
  if (!b) return;
  if (m) {
    m->mb_patcher = b->patcher;
    m->mb_box = b->box;
    m->mb_flags |= b->flags();
  }
  bare_erase_locked(b);
}
}  // namespace

/* For x already found valid: the table as it stands, without giving a
   method object the sticky attributes it owes (freeing, the side record). */
static t_hashtab *obex_of_live_raw(void *x, t_class **cls = nullptr) {
  t_class *c;
  Place p = place_of(x, &c);
  if (cls) *cls = c;
  switch (p) {
    case OFFSET: return *(t_hashtab **)((char *)x + c->c_obexoffset);
    case INLET: {
      zek_inlet_layout *in = (zek_inlet_layout *)((t_object *)x)->o_inlet;
      return in ? in->i_obex : nullptr;
    }
    default: return nullptr;
  }
}

static inline bool owes_sticky(t_class *c) {
  return c == g_method_object_class && g_sticky_owing.load(std::memory_order_acquire) > 0;
}

/* For x already found valid: every read sees what an eager clone of the
   sticky attributes would have made.  While any method object owes them,
   a method object's table is read only after the giving lock, which
   orders the read after a table given on another thread. */
static t_hashtab *obex_of_live(void *x) {
  if (owes_sticky(class_of_live(x))) sticky_give(x);
  return obex_of_live_raw(x);
}

static t_hashtab *obex_enforce_live(void *x);
static bool has_bare(void *x);

/* A class that keeps a place for the table has it from its first use on:
   a getter, which may write into it, is given an empty one. */
extern "C" t_hashtab *object_obex_get(void *x) {
  if (!zek::valid(x)) return nullptr;
  t_hashtab *t = obex_of_live(x);
  if (!t && (place_of(x) == OFFSET || has_bare(x))) t = obex_enforce_live(x);
  return t;
}

static t_zek_err obex_set_raw(void *x, t_hashtab *obex);

extern "C" t_zek_err object_obex_set(void *x, t_hashtab *obex) {
  if (!zek::valid(x)) return -1;
  if (owes_sticky(class_of_live(x))) sticky_give(x);
  if (bare_maybe(x)) {
    /* the table set takes over what the bare record held */
    std::lock_guard<zek::SpinLock> lock(s_bare_lock);
    if (obex) bare_take_locked(x, (t_mobex *)obex->reserved);
    return obex_set_raw(x, obex);
  }
  return obex_set_raw(x, obex);
}

/* x found valid. */
static t_zek_err obex_set_raw(void *x, t_hashtab *obex) {
  t_class *c;
  switch (place_of(x, &c)) {
    case OFFSET:
      *(t_hashtab **)((char *)x + c->c_obexoffset) = obex;
      return 0;
    case INLET: {
      t_object *o = (t_object *)x;
      zek_inlet_layout *in = (zek_inlet_layout *)o->o_inlet;
      if (!obex) {
        if (in) in->i_obex = nullptr;
        return 0;
      }
      if (in && in->i_obex) {
        error("object_obex_set_sneaky: already existing outlet object %s for %s",
                     object_classname(in->i_obex)->s_name, object_classname(x)->s_name);
        return -1;
      }
      if (!in) in = make_container(o);
      if (!in) return -1;
      in->i_obex = obex;
      return 0;
    }
    default: return -1;
  }
}

extern "C" struct hashtab *object_obex_enforce(void *x) { return zek::obex_enforce(x); }

/* For x found valid. */
static t_hashtab *obex_enforce_live(void *x) {
  t_hashtab *t = obex_of_live(x);
  if (t || place_of(x) == NONE) return t;
  t = obex_new();
  if (!t) return nullptr;
  t_zek_err err;
  if (bare_maybe(x)) {
    /* placed with what the bare record held, so a reader finds one or the
       other */
    std::lock_guard<zek::SpinLock> lock(s_bare_lock);
    bare_take_locked(x, (t_mobex *)t->reserved);
    err = obex_set_raw(x, t);
  } else {
    err = obex_set_raw(x, t);
  }
  if (err != 0) {
    obex_release(t);
    return nullptr;
  }
  return t;
}

/* The side record of x as a reader would find it: its own, or a copy of
   its bare record in *spare, or null. */
t_mobex *zek::mobex_view(void *x, t_mobex *spare) {
  if (t_mobex *m = mobex_of_live(x)) return m;
  if (!bare_maybe(x)) return nullptr;
  std::lock_guard<zek::SpinLock> lock(s_bare_lock);
  if (t_mobex *m = mobex_of_live(x)) return m;
  Bare *b = bare_find_locked(x);
  if (!b) return nullptr;
  *spare = t_mobex{};
  spare->mb_flags = b->flags();
  spare->mb_notify = OBEX_NOTIFY_UNKNOWN;
  spare->mb_patcher = b->patcher;
  spare->mb_box = b->box;
  spare->mb_refcount = 1;
  return spare;
}

/* Side state a bare record can hold, for x found valid: false when x has
   a table (or no place), which the caller then writes as before. */
static bool bare_store(void *x, t_symbol *key, t_object *val, long flag_bits, bool on) {
  /* the only flag a bare record holds */
  if (flag_bits & ~(long)OBEX_SELFATTACHED) return false;
  if (owes_sticky(class_of_live(x))) return false;
  if (place_of(x) == NONE) return false;
  syms();
  const bool sets = val || (flag_bits && on);
  std::lock_guard<zek::SpinLock> lock(s_bare_lock);
  if (obex_of_live_raw(x)) return false;
  Bare *b = sets ? bare_make_locked(x) : bare_find_locked(x);
  /* clearing what nothing holds leaves it as an empty table would */
  if (!b) return !sets;
  if (key == ps_P) b->patcher = val;
  else if (key == ps_B) b->box = val;
  if (flag_bits) b->key = on ? (b->key | OBEX_SELFATTACHED) : (b->key & ~(uintptr_t)OBEX_SELFATTACHED);
  return true;
}

bool zek::obex_bare_flag_set(void *x, long bits, bool on) {
  return zek::valid(x) && bare_store(x, nullptr, nullptr, bits, on);
}

t_hashtab *zek::obex_enforce(void *x) { return zek::valid(x) ? obex_enforce_live(x) : nullptr; }

static bool has_bare(void *x) {
  if (!bare_maybe(x)) return false;
  std::lock_guard<zek::SpinLock> lock(s_bare_lock);
  return bare_find_locked(x) != nullptr;
}

namespace {
/* The "attributes" table of side table t, as look-ups find it (the side
   record's quick key); with make, a missing one is made and stored. */
t_hashtab *attributes_of(t_hashtab *t, bool make) {
  t_mobex *m = (t_mobex *)t->reserved;
  t_object *found = nullptr;
  if (m) found = m->mb_attributes;
  else hashtab_lookup(t, ps_attributes, &found);
  if (found || !make) return (t_hashtab *)found;
  t_hashtab *attrs = hashtab_new(13);
  if (!attrs) return nullptr;
  if (hashtab_storeflags(t, ps_attributes, (t_object *)attrs, 0) != 0) {
    object_free(attrs);
    return nullptr;
  }
  if (m) m->mb_attributes = (t_object *)attrs;
  return attrs;
}
}  // namespace

t_mobex *zek::mobex_get(void *x) {
  t_hashtab *t = object_obex_get(x);
  return t ? (t_mobex *)t->reserved : nullptr;
}

/* A method object still owing its sticky attributes has no side record:
   one made for them would hold nothing set (no flags, one reference). */
t_mobex *zek::mobex_of_live(void *x) {
  t_hashtab *t = obex_of_live_raw(x);
  return t ? (t_mobex *)t->reserved : nullptr;
}

long zek::obex_flags_get(void *x) {
  /* a table not made yet has no flags set: none is made to say so */
  t_hashtab *t = zek::valid(x) ? obex_of_live(x) : nullptr;
  t_mobex *m = t ? (t_mobex *)t->reserved : nullptr;
  t_mobex spare;
  if (!t && zek::valid(x)) m = mobex_view(x, &spare);
  return m ? m->mb_flags : 0;
}

void zek::obex_flags_set(void *x, long bits, bool on) {
  if (on) obex_enforce(x);
  if (t_mobex *m = mobex_get(x)) m->mb_flags = on ? (m->mb_flags | (int32_t)bits) : (m->mb_flags & ~(int32_t)bits);
}

void zek::obex_regname_set(void *x, t_symbol *ns, t_symbol *name) {
  if (t_mobex *m = mobex_get(x)) {
    m->mb_regnamespace = ns;
    m->mb_regname = name;
  }
}

method zek::obex_notify_get(void *x) {
  /* kept in a side record that exists: none is made to keep it (the
     caller looks the method up itself) */
  t_mobex *m = zek::valid(x) ? mobex_of_live(x) : nullptr;
  if (!m) return nullptr;
  if (m->mb_notify == OBEX_NOTIFY_UNKNOWN) {
    static t_symbol *s = gensym("notify");
    method f = object_getmethod(x, s);
    m->mb_notify = (f == (method)method_false || f == (method)nullfn) ? nullptr : f;
  }
  return m->mb_notify;
}

namespace {
/* x found valid; *val cleared */
inline t_zek_err lookup_in_live(void *x, t_symbol *key, t_object **val) {
  t_hashtab *t = obex_of_live(x);
  syms();
  if (!t) {
    /* a table not made yet answers as an empty one: the quick keys are
       found empty, any other key is missing; a bare record answers as the
       table's record would */
    const bool who = key == ps_P || key == ps_B;
    if (!who && key != ps_attributes && key != ps_time) return -1;
    const bool offset = place_of(x) == OFFSET;
    /* an object with a place answers the other two alike either way */
    if ((who || !offset) && bare_maybe(x)) {
      std::lock_guard<zek::SpinLock> lock(s_bare_lock);
      t = obex_of_live_raw(x);
      if (Bare *b = t ? nullptr : bare_find_locked(x)) {
        *val = key == ps_P ? b->patcher : key == ps_B ? b->box : nullptr;
        return 0;
      }
    }
    if (!t) return offset ? 0 : -1;
  }
  t_mobex *m = (t_mobex *)t->reserved;
  if (m) {
    if (key == ps_attributes) return *val = m->mb_attributes, 0;
    if (key == ps_P) return *val = m->mb_patcher, 0;
    if (key == ps_B) return *val = m->mb_box, 0;
    if (key == ps_time) return *val = m->mb_time, 0;
  }
  return hashtab_lookup(t, key, val);
}
}  // namespace

extern "C" t_zek_err object_obex_lookup(void *x, t_symbol *key, t_object **val) {
  if (!val) return -1;
  *val = nullptr;
  return zek::valid(x) ? lookup_in_live(x, key, val) : -1;
}

t_zek_err zek::obex_lookup_live(void *x, t_symbol *key, t_object **val) {
  *val = nullptr;
  return lookup_in_live(x, key, val);
}

extern "C" t_zek_err object_obex_store(void *x, t_symbol *key, t_object *val) {
  return object_obex_storeflags(x, key, val, 0);
}

extern "C" t_zek_err object_obex_storeflags(void *x, t_symbol *key, t_object *val, long flags) {
  syms();
  if ((key == ps_P || key == ps_B) && zek::valid(x) && bare_store(x, key, val, 0, false)) return 0;
  t_hashtab *t = obex_enforce(x);
  if (!t) return -1;
  t_mobex *m = (t_mobex *)t->reserved;
  if (key != ps_P && key != ps_B) {
    t_zek_err err = hashtab_storeflags(t, key, val, flags);
    if (err) return err;
  }
  if (m) {
    if (key == ps_attributes) m->mb_attributes = val;
    else if (key == ps_P) m->mb_patcher = val;
    else if (key == ps_B) m->mb_box = val;
    else if (key == ps_time) m->mb_time = val;
  }
  return 0;
}

extern "C" t_zek_err object_obex_chuck(void *x, t_symbol *key) {
  t_hashtab *t = object_obex_get(x);
  if (!t) return -1;
  syms();
  if (t_mobex *m = (t_mobex *)t->reserved) {
    if (key == ps_attributes) m->mb_attributes = nullptr;
    else if (key == ps_P) m->mb_patcher = nullptr;
    else if (key == ps_B) m->mb_box = nullptr;
    else if (key == ps_time) m->mb_time = nullptr;
  }
  hashtab_chuckkey(t, key);
  return 0;
}

extern "C" void object_obex_free(void *x) {
  if (zek::valid(x)) zek::obex_free_live(x);
}

void zek::obex_free_live(void *x) {
  t_class *c;
  t_hashtab *t = obex_of_live_raw(x, &c);
  if (!t) {
    if (owes_sticky(c)) sticky_forget(x);
    if (bare_maybe(x)) {
      std::lock_guard<zek::SpinLock> lock(s_bare_lock);
      if (Bare *b = bare_find_locked(x)) bare_erase_locked(b);
    }
    return;
  }
  if (!zek::valid(t)) {
    char line[96];
    snprintf(line, sizeof line, "object_obex_free: %lx: bad obex object\n", (unsigned long)(uintptr_t)t);
    ssize_t r = write(1, line, strlen(line));
    (void)r;
    return;
  }
  /* clear the place first: freeing the values must not find it again */
  if (place_of(x) == OFFSET) *(t_hashtab **)((char *)x + c->c_obexoffset) = nullptr;
  else if (zek_inlet_layout *in = (zek_inlet_layout *)((t_object *)x)->o_inlet) in->i_obex = nullptr;
  obex_release(t);
}

extern "C" t_zek_err object_obex_dumpout(void *x, t_symbol *s, long ac, t_atom *av) {
  syms();
  t_object *out = nullptr;
  t_zek_err err = object_obex_lookup(x, ps_dumpout, &out);
  if (!out) return err;
  outlet_anything((struct outlet *)out, s, (short)ac, av);
  return 0;
}

extern "C" t_zek_err object_sendbox(void *x, t_symbol *, long ac, t_atom *av) {
  syms();
  t_object *box = nullptr;
  object_obex_lookup(x, ps_B, &box);
  if (!box || ac < 1 || !av || av[0].a_type != ATOM_SYMBOL || av[0].a_w.w_sym == ps_nothing) return -1;
  return object_method_typed(box, av[0].a_w.w_sym, ac - 1, av + 1, nullptr);
}

extern "C" t_zek_err object_addmethod(void *x, method m, const char *name, ...) {
  if (!x) return -2;
  t_messlist e;
  va_list ap;
  va_start(ap, name);
  messlist_fill(&e, gensym(name), m, ap);
  va_end(ap);
  t_method_object *mo = method_object_new_messlist(&e);
  if (!mo) return -1;
  syms();
  t_hashtab *t = obex_enforce(x);
  if (!t) {
    object_free(mo);
    return -1;
  }
  if (t_hashtab *sticky = hashtab_subtable(t, ps_sticky_method, 0, false)) object_attrhash_apply((t_object *)mo, sticky);
  t_hashtab *methods = hashtab_subtable(t, ps_methods, 13, true);
  if (!methods) {
    object_free(mo);
    return -1;
  }
  hashtab_store(methods, e.m_sym, (t_object *)mo);
  return 0;
}

extern "C" t_zek_err object_addmethod_object(void *x, t_object *mo) {
  if (!x || !mo) return -2;
  t_symbol *name = method_object_getname((t_method_object *)mo);
  if (!name) return -2;
  syms();
  t_hashtab *t = obex_enforce(x);
  t_hashtab *methods = t ? hashtab_subtable(t, ps_methods, 13, true) : nullptr;
  if (!methods) return -1;
  hashtab_store(methods, name, mo);
  return 0;
}

static t_zek_err remove_from(void *x, t_symbol *key, t_symbol *name, bool free_it) {
  if (!x || !name) return -2;
  t_hashtab *t = object_obex_get(x);
  t_hashtab *table = t ? hashtab_subtable(t, key, 0, false) : nullptr;
  if (!table) return -1;
  return free_it ? hashtab_delete(table, name) : hashtab_chuckkey(table, name);
}

extern "C" t_zek_err object_chuckmethod(void *x, t_symbol *name) {
  syms();
  return remove_from(x, ps_methods, name, false);
}
extern "C" t_zek_err object_deletemethod(void *x, t_symbol *name) {
  syms();
  return remove_from(x, ps_methods, name, true);
}

extern "C" t_zek_err object_addattr(void *x, t_object *attr) {
  if (!x || !attr) return -2;
  syms();
  t_symbol *name = attr_name_get(attr);
  if (!name) return -2;
  t_hashtab *t = obex_enforce(x);
  t_hashtab *attrs = t ? attributes_of(t, true) : nullptr;
  if (!attrs) return -1;
  hashtab_store(attrs, name, attr);
  return 0;
}

void zek::obex_give_attributes(void *x, t_object **attrs, long n) {
  syms();
  t_hashtab *t = obex_of_live_raw(x);
  bool made = !t;
  if (made && !(t = obex_new())) return;
  t_hashtab *table = attributes_of(t, true);
  for (long i = 0; i < n; i++) {
    t_symbol *name = table ? attr_name_get(attrs[i]) : nullptr;
    if (name) hashtab_store(table, name, attrs[i]);
    else object_free(attrs[i]);
  }
  /* placed whole, so that a reader on another thread finds it complete */
  if (made && obex_set_raw(x, t) != 0) obex_release(t);
}

extern "C" t_zek_err object_chuckattr(void *x, t_symbol *name) {
  syms();
  return remove_from(x, ps_attributes, name, false);
}
extern "C" t_zek_err object_deleteattr(void *x, t_symbol *name) {
  syms();
  return remove_from(x, ps_attributes, name, true);
}

extern "C" t_method_object *object_getmethod_object(void *x, t_symbol *s) {
  syms();
  if (t_hashtab *t = object_obex_get(x))
    if (t_hashtab *methods = hashtab_subtable(t, ps_methods, 0, false)) {
      t_object *mo = nullptr;
      if (hashtab_lookup(methods, s, &mo) == 0 && mo) return (t_method_object *)mo;
    }
  return class_getmethod_object(class_of(x), s);
}

extern "C" t_zek_err object_sticky(void *x, t_symbol *key, t_symbol *name, t_object *val) {
  if (!x || !key || !name || !val) return -2;
  t_hashtab *t = obex_enforce(x);
  t_hashtab *table = t ? hashtab_subtable(t, key, 0, true) : nullptr;
  if (!table) return -1;
  hashtab_store(table, name, val);
  return 0;
}

extern "C" t_zek_err object_sticky_clear(void *x, t_symbol *key, t_symbol *name) {
  syms();
  t_hashtab *t = object_obex_get(x);
  if (!t || !key) return -1;
  if (!name || name == ps_all) {
    /* the side record must not keep a value the table frees */
    if (t_mobex *m = (t_mobex *)t->reserved) {
      if (key == ps_attributes) m->mb_attributes = nullptr;
      else if (key == ps_time) m->mb_time = nullptr;
    }
    return hashtab_delete(t, key);
  }
  t_hashtab *table = hashtab_subtable(t, key, 0, false);
  return table ? hashtab_delete(table, name) : -1;
}
