/* Clocks: insertion into the sorted list of the clock's scheduler (equal
   due times stay in the order set), unset, and the purge of a list.
   Every list change happens inside the list's region with lockout set.
   The list is the lowest level of a skip list: with thousands pending a
   set or unset still costs a few dozen steps, and everything that reads
   the list walks c_next as before. */
#include "scheduling/sched_internal.h"
#include "kernel/memory/critical_region.h"
#include "kernel/objects/upcalls.h"
#include "kernel/threads/invariant.h"
#include "zek/zek_setclock.h"

#include <cmath>
#include <cstddef>
#include <mutex>

t_clock *g_sched_clocks; /* guarded by g_critical_clock */

namespace {
constexpr int LEVELS = ZEK_CLOCK_LEVELS;
t_clock *g_global_up[LEVELS - 1]; /* guarded with g_sched_clocks */
uint64_t g_global_order;

/* One list with its index. */
struct ClockList {
  t_clock **head;
  t_clock **up;
  uint64_t *order;
};

ClockList list_of_head(t_clock **head) {
  if (head == &g_sched_clocks) return {head, g_global_up, &g_global_order};
  t_scheduler *s = (t_scheduler *)((char *)head - offsetof(t_scheduler, s_clocks));
  return {head, s->s_up, &s->s_order};
}

/* The link after x at a level; x null is the head. */
inline t_clock *&link(const ClockList &l, t_clock *x, int level) {
  if (!x) return level ? l.up[level - 1] : *l.head;
  return level ? x->c_up[level - 1] : x->c_next;
}

/* Heights 1.. with chance 1/4 of each step up, drawn from the order so
   that no state is shared between lists. */
int height_for(uint64_t order) {
  uint64_t z = order + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  int h = 1;
  while (h < LEVELS && (z & 3) == 0) {
    h++;
    z >>= 2;
  }
  return h;
}

/* a before b in the list: by due time, then by the order set */
inline bool before(const t_clock *a, const t_clock *b) {
  return a->c_due < b->c_due || (a->c_due == b->c_due && a->c_order < b->c_order);
}

void list_insert(const ClockList &l, t_clock *c) {
  c->c_order = ++*l.order;
  c->c_height = height_for(c->c_order);
  t_clock *x = nullptr;
  for (int level = LEVELS - 1; level >= 0; level--) {
    /* past every clock due at or before c: equal times keep the order set */
    for (t_clock *n; (n = link(l, x, level)) && n->c_due <= c->c_due;) x = n;
    if (level < c->c_height) {
      link(l, c, level) = link(l, x, level);
      link(l, x, level) = c;
    }
  }
}

/* Answers false when c is not in the list (a stop emptied it). */
bool list_remove(const ClockList &l, t_clock *c) {
  t_clock *x = nullptr;
  bool found = false;
  for (int level = LEVELS - 1; level >= 0; level--) {
    for (t_clock *n; (n = link(l, x, level)) && before(n, c);) x = n;
    if (level < c->c_height && link(l, x, level) == c) {
      link(l, x, level) = link(l, c, level);
      found = found || level == 0;
    }
  }
  return found;
}

void forget_links(t_clock *c) {
  c->c_next = nullptr;
  for (t_clock *&u : c->c_up) u = nullptr;
}
}  // namespace

namespace {
/* The classic class "clock", defined on the first clock_new.  The
   definition runs once under the mutex (clocks may be made on any
   thread); later clocks read the class without it. */
t_messlist *g_clock_classvar;
std::mutex g_clock_define;
std::atomic<t_class *> g_clock_class{nullptr};

void clock_define(void *) {
  /* freeing a clock first cancels it */
  c_new(gensym("clock"), as_method(clock_unset), (short)sizeof(t_clock), 1, 0);
  gensym("clock_setowner")->s_thing = (t_object *)(void *)clock_setowner;
}

t_clock *clock_alloc() {
  if (t_class *cls = g_clock_class.load(std::memory_order_acquire)) return (t_clock *)object_alloc(cls);
  std::lock_guard<std::mutex> g(g_clock_define);
  if (!g_clock_classvar) {
    t_clock *c = (t_clock *)obj_new(&g_clock_classvar, clock_define);
    if (g_clock_classvar) g_clock_class.store((t_class *)g_clock_classvar[0].m_sym, std::memory_order_release);
    return c;
  }
  return (t_clock *)object_alloc((t_class *)g_clock_classvar[0].m_sym);
}
}  // namespace

extern "C" t_clock *clock_new(void *owner, method fn) {
  t_clock *c = clock_alloc();
  if (!c) return nullptr;
  c->c_owner = owner;
  c->c_fn = fn;
  c->c_state = -1;
  c->c_scheduler = scheduler_fromobject((t_object *)owner);
  if (c->c_scheduler) scheduler_track_clock(c->c_scheduler, c);
  return c;
}

/* Called by freeobject's purge for every object, after the free routine:
   a clock leaving the world stops being one its scheduler must detach. */
void clock_forget_class(t_object *x, t_class *c) {
  t_class *cls = g_clock_class.load(std::memory_order_acquire);
  if (cls && c == cls) scheduler_untrack_clock((t_clock *)x);
}

extern "C" void clock_free(t_clock *c) { schedobj_free(c); }

extern "C" t_critical clock_getcritical(t_clock *c) {
  if (c->c_scheduler && c->c_scheduler->s_critical) return c->c_scheduler->s_critical;
  return g_critical_clock;
}

t_clock **clock_listhead(t_clock *c) {
  return c->c_scheduler ? &c->c_scheduler->s_clocks : &g_sched_clocks;
}

extern "C" void clock_unset_nolock(t_clock *c) {
  if (c->c_state == 0) {
    list_remove(list_of_head(clock_listhead(c)), c);
    forget_links(c);
    c->c_state = -1;
  } else if (c->c_state > 0) {
    /* a clock on a setclock: the built-ins are there */
    zek::up::setclock_unset((t_setclock *)c->c_state, c);
  }
}

extern "C" void clock_insert2(t_clock *c, double time, double offset) {
  double due = time + offset;
  short old = sched_lockout_on();
  t_critical r = clock_getcritical(c);
  critical_enter(r);
  if (c->c_state >= 0) clock_unset_nolock(c);
  /* a time that is not a number would stop every clock behind it */
  if (std::isnan(due)) due = INFINITY;
  c->c_state = 0;
  c->c_logical = time;
  c->c_due = due;
  list_insert(list_of_head(clock_listhead(c)), c);
  critical_exit(r);
  sched_lockout_restore(old);
  sched_wake();
}

extern "C" void clock_insert(t_clock *c, double time) { clock_insert2(c, time, 0.0); }

extern "C" void clock_unset(t_clock *c) {
  t_critical r = clock_getcritical(c);
  short old = sched_lockout_on();
  critical_enter(r);
  clock_unset_nolock(c);
  sched_lockout_restore(old);
  critical_exit(r);
}

extern "C" void clock_set(t_clock *c, long time) { clock_insert(c, (double)time); }
extern "C" void clock_fset(t_clock *c, double time) { clock_insert(c, time); }
extern "C" void clock_fset2(t_clock *c, double time, double offset) { clock_insert2(c, time, offset); }

extern "C" void clock_fdelay2(t_clock *c, double ms, double offset) {
  double now;
  if (c->c_scheduler) scheduler_gettime(c->c_scheduler, &now);
  else now = sched_time();
  clock_insert2(c, ms + now, offset);
}

extern "C" void clock_fdelay(t_clock *c, double ms) { clock_fdelay2(c, ms, 0.0); }
extern "C" void clock_delay(t_clock *c, long ms) { clock_fdelay2(c, ms < 0 ? 0.0 : (double)ms, 0.0); }

extern "C" double clock_gettime_ms(void) {
  t_scheduler *s = scheduler_get();
  if (!s) return sched_time();
  double t;
  scheduler_gettime(s, &t);
  return t;
}

extern "C" void clock_getftime(double *out) { *out = clock_gettime_ms(); }

extern "C" void clock_setowner(t_clock *c, t_object *owner) {
  c->c_purgeowner = owner;
  sched_purge_set(owner);
}

extern "C" void clock_execute(t_clock *c) { as_fn<void (*)(void *)>(c->c_fn)(c->c_owner); }

void free_owning_record(t_clock *c);

/* the global list is changed only inside its region */
inline bool list_guarded(t_clock **head) {
  return head != &g_sched_clocks || zek::critical_held(zek::critical_region_of(g_critical_clock));
}

void clock_dropall(t_clock **head) {
  ZEK_ASSERT(list_guarded(head));
  for (t_clock *c = *head; c;) {
    t_clock *next = c->c_next;
    forget_links(c);
    c->c_state = -1;
    /* a one-shot call or a spawned task dropped here has no other owner */
    free_owning_record(c);
    c = next;
  }
  ClockList l = list_of_head(head);
  *head = nullptr;
  for (int i = 0; i < LEVELS - 1; i++) l.up[i] = nullptr;
}

t_clock *clock_pophead(t_clock **head) {
  ZEK_ASSERT(list_guarded(head));
  t_clock *c = *head;
  if (!c) return nullptr;
  ClockList l = list_of_head(head);
  /* the first clock is first on every level it reaches */
  for (int level = 0; level < c->c_height; level++) link(l, nullptr, level) = link(l, c, level);
  forget_links(c);
  c->c_state = -1;
  return c;
}

/* Records that own their clock are freed with it: a one-shot schedule
   record, or a spawned task waiting for its next turn. */
extern "C" void spawn_purgefree(void *task);
extern "C" void spawn_tick(void *task);

void clock_purgelist(t_clock **head, t_object *x) {
  ZEK_ASSERT(list_guarded(head));
  ClockList l = list_of_head(head);
  for (t_clock *c = *head, *next; c; c = next) {
    next = c->c_next;
    if (c->c_purgeowner != x) continue;
    list_remove(l, c);
    forget_links(c);
    c->c_state = -1;
    free_owning_record(c);
  }
}

void free_owning_record(t_clock *c) {
  if (c->c_fn == as_method(schedule_exec) || c->c_fn == as_method(schedule_execdefer))
    schedule_purgefree((t_schedule *)c->c_owner);
  else if (c->c_fn == as_method(spawn_tick))
    spawn_purgefree(c->c_owner);
}
