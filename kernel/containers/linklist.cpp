/* Linked list: a doubly linked list of things with its own lock word
   (skipped while read-only), a one-element lookup cache and one cursor
   that keeps iterations valid when callbacks remove elements. */
#include "kernel/objects/obex_private.h"
#include "kernel/containers/dictionary_internal.h"
#include "kernel/memory/wordlock.h"
#include "kernel/objects/upcalls.h"

#include <cstdlib>

// Keeps pointers to things in a chain of small elements. Insertions and removals go through
// link_before and unlink_elem, which keep head, tail, count, cache and cursor in agreement. Visits
// that may change the list go through iterate, which gives up the lock around each callback, while
// searches and sorts call back with it held. When an element goes, free_elem decides from the
// flags of the list and of the element whether its thing is freed too. linklist_init has to make
// the class before linklist_addmethods can fill it.
t_class *zek::g_linklist_class;

namespace {

/* The list's lock is a word in its own lock field (no mutex from the
   heap, nothing to make or free); read-only lists skip it. */
struct Lock {
  t_linklist *x;
  // Whether this guard took the lock. The release goes by this and not by readonly, which may have
  // changed in between.
  bool held;
  // With always set, the lock is taken even on a read-only list; the calls that read or write
  // flags and readonly need that.
  explicit Lock(t_linklist *l, bool always = false) : x(l), held(always || !l->readonly) {
    if (held) zek::word_lock(&x->lock);
  }
  void unlock() {
    if (held) zek::word_unlock(&x->lock);
    held = false;
  }
  // Reads readonly afresh, since a callback may have switched it while the lock was free.
  void relock() {
    if (!x->readonly) {
      zek::word_lock(&x->lock);
      held = true;
    }
  }
  ~Lock() { unlock(); }
};

/* Writers hold the lock; linklist_getsize reads without it, so the count
   is stored and loaded atomically (plain moves on this machine). */
void count_set(t_linklist *x, long n) { __atomic_store_n(&x->count, (int32_t)n, __ATOMIC_RELAXED); }

// The caller holds the lock. If a thing is in the list twice, the cached element wins, otherwise
// the one nearest the head. The cache is checked against the thing itself, so an element whose
// thing was replaced gives no false hit.
t_llelem *find_elem(t_linklist *x, void *thing) {
  if (x->cache && x->cache->thing == thing) return x->cache;
  for (t_llelem *e = x->head; e; e = e->next)
    if (e->thing == thing) return e;
  return nullptr;
}

// The range check against count is what lets the walk follow next without testing for the end.
t_llelem *elem_at(t_linklist *x, long index) {
  if (index < 0 || index >= x->count) return nullptr;
  t_llelem *e = x->head;
  while (index-- > 0) e = e->next;
  return e;
}

t_llelem *new_elem(void *thing) {
  /* every field written here: the block is not cleared first.  Elements
   are made and freed here only, so they come from the 16-byte heap
   without a block header: 32 bytes, not 48. */
  t_llelem *e = (t_llelem *)getbytes16((short)sizeof(t_llelem));
  if (e) *e = t_llelem{thing, nullptr, nullptr, 0};
  return e;
}

// A null before means the end of the list. The caller holds the lock or is the sole user of the
// list.
void link_before(t_linklist *x, t_llelem *e, t_llelem *before) {
  if (!before) {
    e->prev = x->tail;
    e->next = nullptr;
    if (x->tail) x->tail->next = e;
    else x->head = e;
    x->tail = e;
  } else {
    e->next = before;
    e->prev = before->prev;
    if (before->prev) before->prev->next = e;
    else x->head = e;
    before->prev = e;
  }
  count_set(x, x->count + 1);
}

// Takes the element out of the chain without freeing it or its thing.
void unlink_elem(t_linklist *x, t_llelem *e) {
  if (e->prev) e->prev->next = e->next;
  else x->head = e->next;
  if (e->next) e->next->prev = e->prev;
  else x->tail = e->prev;
  if (x->cache == e) x->cache = nullptr;
  // Moves the cursor past the leaving element, and must run before next is cleared. With A, B, C
  // and a callback on A that removes B, pending goes from B to C and the walk goes on there.
  if (x->pending == e) x->pending = e->next;
  e->next = e->prev = nullptr;
  count_set(x, x->count - 1);
}

/* A table's entry carries the element of its own slot list after its
   record (hashtab.cpp): that element is freed with the entry, never on
   its own.  It is known by its place: no block of the element heap lies
   inside a live entry. */
bool inside_entry(const t_llelem *e) {
  // Steps back by the size of an entry, to where the owner would begin if this element lay right
  // behind one, as linklist_append_entry places it.
  const void *owner = (const char *)e - sizeof(t_hashtab_entry);
  return zek::valid(owner) && zek::class_of_live(owner) == zek::g_hashtab_entry_class;
}

/* An entry's own element holds only that entry: before its thing changes
   it is replaced by an element of the heap.  Null when none can be had. */
t_llelem *detach_inside(t_linklist *x, t_llelem *e) {
  // An element from the heap can change its thing where it stands, so it is returned as it is.
  if (!inside_entry(e)) return e;
  t_llelem *n = new_elem(e->thing);
  if (!n) return nullptr;
  n->flags = e->flags;
  n->prev = e->prev;
  n->next = e->next;
  if (e->prev) e->prev->next = n;
  else x->head = n;
  if (e->next) e->next->prev = n;
  else x->tail = n;
  if (x->cache == e) x->cache = n;
  if (x->pending == e) x->pending = n;
  e->next = e->prev = nullptr;
  return n;
}

// The element must be unlinked already. The thing is kept when with_thing is false, or when the
// list or this element carries OBJ_FLAG_REF or OBJ_FLAG_DATA.
void free_elem(t_linklist *x, t_llelem *e, bool with_thing) {
  // Thing and flags are read first, because the element's memory is gone after the next step.
  void *thing = e->thing;
  long flags = x->flags | e->flags;
  if (!inside_entry(e)) freebytes16(e, (short)sizeof(t_llelem));
  if (!with_thing || !thing || (flags & (OBJ_FLAG_REF | OBJ_FLAG_DATA))) return;
  // Whether a thing is plain memory or an object is a property of the whole list, so the element's
  // own flags are not asked.
  if (x->flags & OBJ_FLAG_MEMORY) sysmem_freeptr(thing);
  else freeobject(thing);
}

void clear_locked(t_linklist *x, bool with_things) {
  // The head is read anew on each turn and unlinked before it is freed, so the chain is whole
  // whenever a thing's own free code runs.
  while (x->head) {
    t_llelem *e = x->head;
    unlink_elem(x, e);
    free_elem(x, e, with_things);
  }
  x->cache = x->pending = nullptr;
}

/* Visits every element with the lock released during each call; the
   cursor follows removals, and is restored for an enclosing iteration. */
template <class F>
bool iterate(t_linklist *x, F &&visit) {
  Lock lock(x);
  t_llelem *saved = x->pending;
  t_llelem *e = x->head;
  bool stopped = false;
  while (e) {
    // The successor is noted before the lock is released, so visit may remove the current element.
    // An element inserted right after the current one is not visited, nor is one appended during
    // the visit of the last.
    x->pending = e->next;
    void *thing = e->thing;
    lock.unlock();
    bool stop = visit(e, thing);
    lock.relock();
    if (stop) {
      stopped = true;
      break;
    }
    e = x->pending;
  }
  x->pending = saved;
  return stopped;
}

t_linklist *make_list(bool readonly) {
  // A list may be asked for before the class exists.
  if (!zek::g_linklist_class) zek::up::kernel_init(); /* the model starts the class */
  t_linklist *x = (t_linklist *)object_alloc(zek::g_linklist_class);
  if (!x) return nullptr;
  // The class is marked CLASS_FLAG_NOZERO, so the fields have to be set here one by one.
  count_set(x, 0);
  x->head = x->tail = x->cache = x->pending = nullptr;
  x->readonly = readonly ? 1 : 0;
  x->flags = 0;
  x->lock = nullptr;
  return x;
}
}  // namespace

extern "C" t_linklist *linklist_new(void) {
  return make_list(false);
}

t_linklist *zek::linklist_new_readonly() { return make_list(true); }

// The class's free function: it empties the list, and the list's own memory is left to
// object_free.
extern "C" void linklist_free(t_linklist *x) {
  if (!x) return;
  linklist_clear(x);
}

extern "C" void linklist_clear(t_linklist *x) {
  if (!x) return;
  Lock lock(x);
  clear_locked(x, true);
}

// Frees the list but keeps the things. The chain is emptied first, so that linklist_free, run by
// object_free, finds nothing to free.
extern "C" void linklist_chuck(t_linklist *x) {
  if (!x) return;
  {
    // The inner scope ends the guard before object_free, since its release writes to the list's
    // memory.
    Lock lock(x);
    clear_locked(x, false);
  }
  object_free(x);
}

extern "C" long linklist_getsize(t_linklist *x) { return x ? __atomic_load_n(&x->count, __ATOMIC_RELAXED) : 0; }

// Null stands for an index out of range as well as for a stored null.
extern "C" void *linklist_getindex(t_linklist *x, long index) {
  if (!x) return nullptr;
  Lock lock(x);
  t_llelem *e = elem_at(x, index);
  return e ? e->thing : nullptr;
}

extern "C" long linklist_objptr2index(t_linklist *x, void *p) {
  if (!x || !p) return -1;
  Lock lock(x);
  long i = 0;
  for (t_llelem *e = x->head; e; e = e->next, i++)
    if (e->thing == p) return i;
  return -1;
}

extern "C" long linklist_makearray(t_linklist *x, void **a, long max) {
  if (!x || !a) return -1;
  Lock lock(x);
  // An empty list gives -1, not 0. Otherwise the result is the number of pointers written, at most
  // max.
  if (!x->count) return -1;
  long n = 0;
  for (t_llelem *e = x->head; e && n < max; e = e->next) a[n++] = e->thing;
  return n;
}

// The result is 0 in every case; the end of the list or an unknown p shows as a null in out. A
// null p does not ask for the first element: it matches only an element that holds null.
static long step(t_linklist *x, void *p, void **out, bool forward) {
  if (!out) return 0;
  *out = nullptr;
  if (!x) return 0;
  Lock lock(x);
  /* A walk whose body looked one step ahead meanwhile left the cache on the
     element after (or before) p: it is found there, not from the head. */
  t_llelem *c = x->cache, *behind = !c ? nullptr : forward ? c->prev : c->next;
  // In A, B, C, after a walk has reached B, a look ahead from B caches C. When the walk itself
  // then asks for what follows B, C's prev is B and no search is needed.
  t_llelem *e = c && c->thing != p && behind && behind->thing == p ? behind : find_elem(x, p);
  if (!e) return 0;
  t_llelem *n = forward ? e->next : e->prev;
  // Caching the neighbour makes a walk cheap: the next call passes that thing as p and hits at
  // once.
  x->cache = n;
  if (n) *out = n->thing;
  return 0;
}
extern "C" long linklist_next(t_linklist *x, void *p, void **next) { return step(x, p, next, true); }
extern "C" long linklist_prev(t_linklist *x, void *p, void **prev) { return step(x, p, prev, false); }

extern "C" long linklist_last(t_linklist *x, void **item) {
  if (!item) return 0;
  *item = nullptr;
  if (!x) return 0;
  Lock lock(x);
  // Lets a backward walk with linklist_prev start without a search from the head.
  x->cache = x->tail;
  if (x->tail) *item = x->tail->thing;
  return 0;
}

extern "C" long linklist_substitute(t_linklist *x, void *p, void *newp) {
  if (!x) return 0;
  Lock lock(x);
  // The old thing is not freed. If a table entry's own element cannot be replaced, the list stays
  // unchanged, and the result is 0 either way.
  if (t_llelem *e = find_elem(x, p))
    if (e->thing == newp || (e = detach_inside(x, e))) e->thing = newp;
  return 0;
}

extern "C" long linklist_append(t_linklist *x, void *o) {
  if (!x) return -1;
  // Made before the lock is taken, which keeps the allocation out of the locked stretch.
  t_llelem *e = new_elem(o);
  if (!e) return -1;
  Lock lock(x);
  link_before(x, e, nullptr);
  return x->count;
}

// Takes no lock and does not test x, so the list must exist and be out of other threads' reach.
long zek::linklist_append_unshared(t_linklist *x, void *o) {
  t_llelem *e = new_elem(o);
  if (!e) return -1;
  link_before(x, e, nullptr);
  return x->count;
}

// The caller's block must have room for a t_llelem right behind the entry. Nothing is allocated,
// so this cannot fail.
long zek::linklist_append_entry(t_linklist *x, t_hashtab_entry *entry, bool shared) {
  t_llelem *e = (t_llelem *)(entry + 1);
  *e = t_llelem{entry, nullptr, nullptr, 0};
  if (!shared) {
    link_before(x, e, nullptr);
    return x->count;
  }
  Lock lock(x);
  link_before(x, e, nullptr);
  return x->count;
}

/* An index at or past the count appends; the result is then the new
   element's own index. */
extern "C" long linklist_insertindex(t_linklist *x, void *o, long index) {
  if (!x) return -1;
  t_llelem *e = new_elem(o);
  if (!e) return -1;
  Lock lock(x);
  if (index <= 0) {
    link_before(x, e, x->head);
    return 0;
  }
  if (index >= x->count) {
    link_before(x, e, nullptr);
    return x->count - 1;
  }
  // Here the index lies between 1 and count - 1, so elem_at finds an element; a null would append.
  link_before(x, e, elem_at(x, index));
  return index;
}

// Inserts before the first element for which cmp(o, thing) is nonzero, so the list should already
// be in that order. With a "less than" cmp, 3 put into 1, 3, 5 goes behind the equal 3 and the
// result is 2.
extern "C" long linklist_insert_sorted(t_linklist *x, void *o, t_llcmp cmp) {
  if (!x || !cmp) return -1;
  t_llelem *e = new_elem(o);
  if (!e) return -1;
  Lock lock(x);
  long i = 0;
  t_llelem *at = x->head;
  for (; at; at = at->next, i++)
    if (cmp(o, at->thing)) break;
  link_before(x, e, at);
  return i;
}

// The anchor is looked up before anything is allocated, so an unknown objptr costs nothing. The
// returned element still belongs to the list.
static t_llelem *insert_near(t_linklist *x, void *o, void *objptr, bool after) {
  if (!x) return nullptr;
  Lock lock(x);
  t_llelem *at = find_elem(x, objptr);
  if (!at) return nullptr;
  t_llelem *e = new_elem(o);
  if (!e) return nullptr;
  link_before(x, e, after ? at->next : at);
  return e;
}
extern "C" t_llelem *linklist_insertafterobjptr(t_linklist *x, void *o, void *objptr) {
  return insert_near(x, o, objptr, true);
}
extern "C" t_llelem *linklist_insertbeforeobjptr(t_linklist *x, void *o, void *objptr) {
  return insert_near(x, o, objptr, false);
}

static t_llelem *move_near(t_linklist *x, void *o, void *objptr, bool after) {
  if (!x) return nullptr;
  Lock lock(x);
  t_llelem *e = find_elem(x, o);
  t_llelem *at = find_elem(x, objptr);
  if (!e || !at) return nullptr;
  // An element cannot be its own anchor once unlinked, so this case ends here.
  if (e == at) return e;
  unlink_elem(x, e);
  // at->next is read after the unlinking. Moving B after A in A, B would otherwise name B itself
  // as its successor; now it is null and B is appended.
  link_before(x, e, after ? at->next : at);
  return e;
}
extern "C" t_llelem *linklist_moveafterobjptr(t_linklist *x, void *o, void *objptr) {
  return move_near(x, o, objptr, true);
}
extern "C" t_llelem *linklist_movebeforeobjptr(t_linklist *x, void *o, void *objptr) {
  return move_near(x, o, objptr, false);
}

extern "C" long linklist_deleteindex(t_linklist *x, long index) {
  if (!x) return -1;
  t_llelem *e;
  {
    Lock lock(x);
    e = elem_at(x, index);
    if (!e) return -1;
    unlink_elem(x, e);
  }
  // Freed after the lock is released, so the thing's free code may use the list.
  free_elem(x, e, true);
  return index;
}

extern "C" long linklist_chuckindex(t_linklist *x, long index) {
  if (!x) return -1;
  Lock lock(x);
  t_llelem *e = elem_at(x, index);
  if (!e) return -1;
  unlink_elem(x, e);
  free_elem(x, e, false);
  return index;
}

// Removes the first match and keeps the thing. A null o gives -1, because linklist_findfirst
// passes over null things.
extern "C" long linklist_chuckobject(t_linklist *x, void *o) {
  if (!x) return -1;
  void *found = nullptr;
  long i = linklist_findfirst(x, &found, (t_llfn)linklist_match, o);
  if (i < 0) return -1;
  return linklist_chuckindex(x, i);
}

// The array ends with a null. Its first pointer alone is looked up; the others just count how many
// following elements go, so the array has to name a run in list order.
extern "C" void linklist_deleteobjrange(t_linklist *x, void **things) {
  if (!x || !things || !things[0]) return;
  Lock lock(x);
  t_llelem *e = find_elem(x, things[0]);
  for (long i = 0; e && things[i]; i++) {
    t_llelem *next = e->next;
    unlink_elem(x, e);
    free_elem(x, e, true);
    e = next;
  }
}

/* A true answer removes the element just tested. */
extern "C" void linklist_prune(t_linklist *x, t_llfn fn, void *data, long flags) {
  if (!x || !fn) return;
  // Each visit answers false, so the walk goes on to the end whatever fn says.
  iterate(x, [&](t_llelem *e, void *thing) {
    if (!fn(thing, data)) return false;
    // iterate released the lock for this visit, so it is taken again for the removal.
    Lock lock(x);
    /* the callback may itself have removed it */
    for (t_llelem *f = x->head; f; f = f->next)
      if (f == e) {
        unlink_elem(x, e);
        lock.unlock();
        // Bit 0 of flags keeps the thing and frees the element alone.
        free_elem(x, e, !(flags & 1));
        break;
      }
    return false;
  });
}

extern "C" void linklist_reverse(t_linklist *x) {
  if (!x) return;
  Lock lock(x);
  // The links are exchanged in the body, so prev now holds the old successor and the walk still
  // goes from old head to old tail.
  for (t_llelem *e = x->head; e; e = e->prev) {
    t_llelem *t = e->next;
    e->next = e->prev;
    e->prev = t;
  }
  t_llelem *t = x->head;
  x->head = x->tail;
  x->tail = t;
}

// A positive n moves elements from tail to head, a negative one from head to tail: A, B, C becomes
// C, A, B for 1 and B, C, A for -1.
extern "C" void linklist_rotate(t_linklist *x, long n) {
  if (!x) return;
  Lock lock(x);
  // An empty list has no tail to move, and a single element has nowhere to go.
  if (x->count < 2) return;
  for (; n > 0; n--) {
    t_llelem *e = x->tail;
    unlink_elem(x, e);
    link_before(x, e, x->head);
  }
  for (; n < 0; n++) {
    t_llelem *e = x->head;
    unlink_elem(x, e);
    link_before(x, e, nullptr);
  }
}

extern "C" void linklist_swap(t_linklist *x, long a, long b) {
  if (!x) return;
  Lock lock(x);
  t_llelem *ea = elem_at(x, a), *eb = elem_at(x, b);
  if (!ea || !eb || ea == eb) return;
  // The things trade places while the elements stay linked, so a table entry's own element must
  // first give way to one from the heap.
  if (!(ea = detach_inside(x, ea)) || !(eb = detach_inside(x, eb))) return;
  void *t = ea->thing;
  ea->thing = eb->thing;
  eb->thing = t;
}

extern "C" void linklist_shuffle(t_linklist *x) {
  if (!x) return;
  long n = x->count;
  for (long i = 0; i < n; i++) {
    long r = rerand();
    // The unsigned remainder keeps the position in 0 to n - 1 even for a negative r. Each swap
    // locks for itself, and ignores a position the list no longer has.
    linklist_swap(x, i, (long)((unsigned long)r % (unsigned long)n));
  }
}

/* Bottom-up merge sort over the chain; a nonzero cmp takes the left. */
extern "C" void linklist_sort(t_linklist *x, t_llcmp cmp) {
  // Elements are relinked, not copied, so pointers to them stay good. Equal things keep their
  // order only if cmp is nonzero for them, as "less or equal" is.
  if (!x || !cmp) return;
  Lock lock(x);
  if (!x->head) return;
  // w is the length of the runs already sorted. Five elements take three passes: w = 1 makes 3
  // merges, w = 2 makes 2, and w = 4 makes 1, which ends the sort.
  for (long w = 1;; w *= 2) {
    t_llelem *rest = x->head;
    t_llelem *head = nullptr, *tail = nullptr;
    long merges = 0;
    auto push = [&](t_llelem *e) {
      e->prev = tail;
      if (tail) tail->next = e;
      else head = e;
      tail = e;
    };
    while (rest) {
      merges++;
      t_llelem *l = rest;
      long ln = 0;
      while (rest && ln < w) rest = rest->next, ln++;
      t_llelem *r = rest;
      long rn = 0;
      while (rest && rn < w) rest = rest->next, rn++;
      while (ln && rn) {
        if (cmp(l->thing, r->thing)) {
          t_llelem *n = l->next;
          push(l), l = n, ln--;
        } else {
          t_llelem *n = r->next;
          push(r), r = n, rn--;
        }
      }
      while (ln--) {
        t_llelem *n = l->next;
        push(l), l = n;
      }
      while (rn--) {
        t_llelem *n = r->next;
        push(r), r = n;
      }
    }
    // The last element pushed may still point to its old successor. Sorting 2, 1 upwards pushes 1
    // and then 2, whose next is still 1; without this the chain would be a ring.
    tail->next = nullptr;
    x->head = head;
    x->tail = tail;
    if (merges <= 1) break;
  }
}

// Compares the pointer stored offset bytes into each thing with key, so each thing that is not
// null must be a block reaching that far.
void *zek::linklist_find_keyed(t_linklist *x, const void *key, size_t offset) {
  if (!x || !key) return nullptr;
  Lock lock(x);
  for (t_llelem *e = x->head; e; e = e->next)
    if (e->thing && *(const void *const *)((const char *)e->thing + offset) == key) return e->thing;
  return nullptr;
}

extern "C" long linklist_findfirst(t_linklist *x, void **o, t_llfn fn, void *data) {
  if (o) *o = nullptr;
  if (!x || !fn) return -1;
  Lock lock(x);
  // Null things are not shown to fn but still count, so the index agrees with linklist_getindex.
  long i = 0;
  for (t_llelem *e = x->head; e; e = e->next, i++)
    if (e->thing && fn(e->thing, data)) {
      if (o) *o = e->thing;
      return i;
    }
  return -1;
}

extern "C" void linklist_findall(t_linklist *x, t_linklist **out, t_llfn fn, void *data) {
  if (!out) return;
  *out = nullptr;
  if (!x || !fn) return;
  Lock lock(x);
  for (t_llelem *e = x->head; e; e = e->next)
    if (e->thing && fn(e->thing, data)) {
      // Made at the first match, so out stays null when nothing matches. The new list has no flags
      // and shares its things with x: linklist_chuck drops it without freeing them.
      if (!*out) *out = linklist_new();
      if (*out) linklist_append(*out, e->thing);
    }
}

extern "C" long linklist_match(void *a, void *b) { return a == b; }

extern "C" void linklist_funall(t_linklist *x, t_llfn fn, void *data) {
  if (!x || !fn) return;
  // Null things are passed to fn too, and its result is ignored.
  iterate(x, [&](t_llelem *, void *thing) {
    fn(thing, data);
    return false;
  });
}

extern "C" long linklist_funall_break(t_linklist *x, t_llfn fn, void *data) {
  if (!x || !fn) return 0;
  // 1 means that fn ended the walk with a nonzero answer, 0 that the end was reached.
  return iterate(x, [&](t_llelem *, void *thing) { return fn(thing, data) != 0; }) ? 1 : 0;
}

extern "C" long linklist_funindex(t_linklist *x, long i, t_llfn fn, void *data) {
  if (!x || !fn) return 0;
  void *thing;
  {
    Lock lock(x);
    t_llelem *e = elem_at(x, i);
    if (!e) return 0;
    thing = e->thing;
  }
  // Called with the lock released, so fn may change the list. A result of 0 can also mean that
  // there was no such index.
  return fn(thing, data);
}

void linklist_methodall_words(t_linklist *x, t_symbol *s, const uint64_t *words,
                              const uint64_t *xmm) {
  // With either flag the things are no objects and cannot take a message.
  if (!x || (x->flags & (OBJ_FLAG_DATA | OBJ_FLAG_MEMORY))) return;
  iterate(x, [&](t_llelem *, void *thing) {
    if (thing) zek::object_method_words(thing, s, words, xmm);
    return false;
  });
}

void *linklist_methodindex_words(t_linklist *x, long i, t_symbol *s, const uint64_t *words,
                                 const uint64_t *xmm) {
  if (!x || (x->flags & (OBJ_FLAG_DATA | OBJ_FLAG_MEMORY))) return nullptr;
  void *thing;
  {
    Lock lock(x);
    t_llelem *e = elem_at(x, i);
    if (!e) return nullptr;
    thing = e->thing;
  }
  return zek::object_method_words(thing, s, words, xmm);
}

extern "C" void linklist_flags(t_linklist *x, long flags) {
  if (!x) return;
  Lock lock(x, true);
  // Replaces the whole set of flags; free_elem reads them at each removal, so elements already in
  // the list are affected as well.
  x->flags = (int32_t)flags;
}

extern "C" long linklist_getflags(t_linklist *x) {
  if (!x) return 0;
  Lock lock(x, true);
  return x->flags;
}

extern "C" void linklist_readonly(t_linklist *x, long readonly) {
  if (!x) return;
  Lock lock(x, true);
  // Set under the lock, so a thread holding it finishes first. This call's own guard still
  // releases afterwards, as it remembers having taken the lock.
  __atomic_store_n(&x->readonly, (int32_t)readonly, __ATOMIC_RELEASE);
}

extern "C" void linklist_objptrflags(t_linklist *x, void *p, long flags) {
  if (!x) return;
  Lock lock(x);
  // These flags are joined with the list's in free_elem: OBJ_FLAG_REF here keeps this one thing
  // while the others are freed.
  if (t_llelem *e = find_elem(x, p)) e->flags = (int32_t)flags;
}

extern "C" long linklist_getobjptrflags(t_linklist *x, void *p) {
  if (!x) return 0;
  Lock lock(x);
  t_llelem *e = find_elem(x, p);
  return e ? e->flags : 0;
}

/* Messages of the class: the operations, reachable through object_method. */
static void *ll_insert(t_linklist *x, void *o, long i) { return (void *)(t_ptr_int)linklist_insertindex(x, o, i); }
static void *ll_sizew(t_linklist *x) { return (void *)(t_ptr_int)linklist_getsize(x); }

void zek::linklist_addmethods() {
  t_class *c = g_linklist_class;
  struct Row { method fn; const char *name; };
  const Row rows[] = {
      {(method)linklist_chuck, "chuck"},
      {(method)ll_sizew, "getsize"},
      {(method)linklist_getindex, "getindex"},
      {(method)linklist_objptr2index, "objptr2index"},
      {(method)linklist_append, "append"},
      {(method)ll_insert, "insert"},
      {(method)linklist_deleteindex, "delete"},
      {(method)linklist_clear, "clear"},
      {(method)linklist_makearray, "makearray"},
      {(method)linklist_reverse, "reverse"},
      {(method)linklist_rotate, "rotate"},
      {(method)linklist_shuffle, "shuffle"},
      {(method)linklist_swap, "swap"},
      {(method)linklist_findfirst, "findfirst"},
      {(method)linklist_findall, "findall"},
      {(method)linklist_methodall, "methodall"},
      {(method)linklist_methodindex, "methodindex"},
      {(method)linklist_sort, "sort"},
      {(method)linklist_funall, "funall"},
      {(method)linklist_funall_break, "funall_break"},
      {(method)linklist_funindex, "funindex"},
      {(method)linklist_substitute, "substitute"},
      {(method)linklist_prev, "prev"},
      {(method)linklist_next, "next"},
      {(method)linklist_last, "last"},
      {(method)linklist_readonly, "readonly"},
      {(method)linklist_flags, "flags"},
      {(method)linklist_getflags, "getflags"},
      {(method)linklist_objptrflags, "objptrflags"},
      {(method)linklist_getobjptrflags, "getobjptrflags"},
  };
  for (const Row &r : rows) class_addmethod(c, r.fn, r.name, ATOM_UNTYPED, 0);
}

extern "C" void linklist_init(void) {
  // A second call changes nothing, so the class is not made twice in a row of calls.
  if (zek::g_linklist_class) return;
  zek::g_linklist_class = class_new("linklist", (method)linklist_new, (method)linklist_free,
                                    sizeof(t_linklist), nullptr, ATOM_UNTYPED, 0);
  zek::g_linklist_class->c_flags |= CLASS_FLAG_NOZERO;
}
