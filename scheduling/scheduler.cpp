/* Per-object schedulers: private time bases with their own sorted clock
   list and region, advanced by scheduler_run.  Each scheduler knows the
   clocks made for it, so that freeing it leaves none pointing at it. */
#include "scheduling/sched_internal.h"

#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace {
/* Live schedulers and the clocks attached to each.  Recursive: the purge
   walks it and frees records whose clocks detach themselves. */
std::recursive_mutex g_registry_mutex;
// An entry exists from scheduler_new to scheduler_free, even with no clocks, so finding the key
// means the scheduler is alive.
std::unordered_map<t_scheduler *, std::unordered_set<t_clock *>> g_registry;

// Null stands for the global scheduler; each thread has its own.
thread_local t_scheduler *t_current;

void scheduler_freeroutine(void *x) { scheduler_free((t_scheduler *)x); }
sched_kind k_scheduler = {"scheduler", scheduler_freeroutine, sizeof(t_scheduler), false, "nobox", nullptr};

std::atomic_ref<double> timeof(t_scheduler *s) { return std::atomic_ref<double>(s->s_time); }
}  // namespace

extern "C" void scheduler_initclass(void) {}

extern "C" t_scheduler *scheduler_new(void) {
  t_scheduler *s = (t_scheduler *)schedobj_new(&k_scheduler);
  if (!s) return nullptr;
  // Must exist before the scheduler is registered, since a purge enters the region of every
  // registered one.
  critical_new(&s->s_critical);
  std::lock_guard<std::recursive_mutex> g(g_registry_mutex);
  g_registry[s];
  return s;
}

// Pending clocks are unset while the region still exists, then the registry entry goes, then the
// region. The region is left before the registry lock is taken: scheduler_purgeclocks takes them
// in the opposite order, and holding both here could deadlock.
extern "C" void scheduler_free(t_scheduler *s) {
  if (t_current == s) t_current = nullptr;
  critical_enter(s->s_critical);
  while (s->s_clocks) clock_unset_nolock(s->s_clocks);
  critical_exit(s->s_critical);
  {
    std::lock_guard<std::recursive_mutex> g(g_registry_mutex);
    auto it = g_registry.find(s);
    if (it != g_registry.end()) {
      /* they fall back on the global scheduler */
      for (t_clock *c : it->second) c->c_scheduler = nullptr;
      g_registry.erase(it);
    }
  }
  critical_free(s->s_critical);
  s->s_critical = nullptr;
}

void scheduler_track_clock(t_scheduler *s, t_clock *c) {
  std::lock_guard<std::recursive_mutex> g(g_registry_mutex);
  auto it = g_registry.find(s);
  if (it != g_registry.end()) it->second.insert(c);
}

void scheduler_untrack_clock(t_clock *c) {
  // A clock on the global scheduler is in no set. The field must still name the old scheduler when
  // this is called.
  if (!c->c_scheduler) return;
  std::lock_guard<std::recursive_mutex> g(g_registry_mutex);
  auto it = g_registry.find(c->c_scheduler);
  if (it != g_registry.end()) it->second.erase(c);
}

void scheduler_purgeclocks(t_object *x) {
  std::lock_guard<std::recursive_mutex> g(g_registry_mutex);
  for (auto &entry : g_registry) {
    t_scheduler *s = entry.first;
    critical_enter(s->s_critical);
    clock_purgelist(&s->s_clocks, x);
    critical_exit(s->s_critical);
  }
}

extern "C" void scheduler_settime(t_scheduler *s, double t) {
  if (!s) sched_settime_to(t);
  else timeof(s).store(t);
}

extern "C" void scheduler_gettime(t_scheduler *s, double *out) {
  *out = s ? timeof(s).load() : sched_time();
}

// Moves the time and every pending clock together, so the remaining waits and the list order stay
// the same: at time 100 with a clock due at 150, a delta of 20 gives 120 and 170, still 50 apart.
// s must not be null.
extern "C" void scheduler_shift(t_scheduler *s, double delta) {
  critical_enter(s->s_critical);
  timeof(s).store(timeof(s).load() + delta);
  for (t_clock *c = s->s_clocks; c; c = c->c_next) {
    c->c_due += delta;
    c->c_logical += delta;
  }
  critical_exit(s->s_critical);
}

extern "C" t_scheduler *scheduler_get(void) { return t_current; }

extern "C" t_scheduler *scheduler_set(t_scheduler *s) {
  t_scheduler *prev = t_current;
  t_current = s;
  return prev;
}

// Steps the time from clock to clock up to t: with clocks at 10 and 20 and t at 25, the callbacks
// see 10 and 20, and the time ends at 25.
extern "C" void scheduler_run(t_scheduler *s, double t) {
  long slot = -1;
  if (!systhread_ismainthread()) slot = systhread_timerstacksetup();
  sched_evnum_incr();
  t_scheduler *prev = scheduler_set(s);
  critical_enter(s->s_critical);
  // Bounds the run, so a clock that keeps setting itself with no delay cannot hold the thread.
  // Clocks left over stay listed, though the time still moves to t.
  for (int i = 0; i < SCHED_RUN_THROTTLE; i++) {
    t_clock *c = s->s_clocks;
    if (!c || t < c->c_logical) break;
    timeof(s).store(c->c_logical);
    clock_pophead(&s->s_clocks);
    // Left during the callback, which may set or unset clocks; the head is therefore read afresh
    // each round.
    critical_exit(s->s_critical);
    clock_execute(c);
    critical_enter(s->s_critical);
  }
  timeof(s).store(t);
  critical_exit(s->s_critical);
  scheduler_set(prev);
  if (slot >= 0) systhread_timerstackcleanup(slot);
}

// Looks for a scheduler on the object, then on its patcher, and last takes the calling thread's
// current one, so null means the global scheduler.
extern "C" t_scheduler *scheduler_fromobject(t_object *x) {
  static t_symbol *s_S = gensym("#S");
  static t_symbol *s_P = gensym("#P");
  if (x && sched_isobject(x)) {
    t_object *v = nullptr;
    if (object_obex_lookup(x, s_S, &v) == 0 && v) return (t_scheduler *)v;
    t_object *patcher = nullptr;
    if (object_obex_lookup(x, s_P, &patcher) == 0 && patcher && sched_isobject(patcher)) {
      v = nullptr;
      if (object_obex_lookup(patcher, s_S, &v) == 0 && v) return (t_scheduler *)v;
    }
  }
  return scheduler_get();
}
