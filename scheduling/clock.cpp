/* Clocks: insertion into the sorted list of the clock's scheduler (equal
   due times stay in the order set), unset, and the purge of a list.
   Every list change happens inside the list's region with lockout set. */
#include "scheduling/sched_internal.h"
#include "zek/zek_setclock.h"

#include <mutex>

t_clock *g_sched_clocks; /* guarded by g_critical_clock */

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
void clock_forget(t_object *x) {
  t_class *cls = g_clock_class.load(std::memory_order_acquire);
  if (cls && object_class(x) == cls) scheduler_untrack_clock((t_clock *)x);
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
    for (t_clock **pp = clock_listhead(c); *pp; pp = &(*pp)->c_next) {
      if (*pp == c) {
        *pp = c->c_next;
        break;
      }
    }
    c->c_next = nullptr;
    c->c_state = -1;
  } else if (c->c_state > 0) {
    setclock_unset((t_setclock *)c->c_state, c);
  }
}

extern "C" void clock_insert2(t_clock *c, double time, double offset) {
  double due = time + offset;
  short old = sched_lockout_on();
  t_critical r = clock_getcritical(c);
  critical_enter(r);
  if (c->c_state >= 0) clock_unset_nolock(c);
  t_clock **pp = clock_listhead(c);
  while (*pp && (*pp)->c_due <= due) pp = &(*pp)->c_next;
  c->c_next = *pp;
  *pp = c;
  c->c_state = 0;
  c->c_logical = time;
  c->c_due = due;
  critical_exit(r);
  sched_lockout_restore(old);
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

void clock_dropall(t_clock **head) {
  for (t_clock *c = *head; c;) {
    t_clock *next = c->c_next;
    c->c_next = nullptr;
    c->c_state = -1;
    c = next;
  }
  *head = nullptr;
}

/* Records that own their clock are freed with it: a one-shot schedule
   record, or a spawned task waiting for its next turn. */
extern "C" void spawn_purgefree(void *task);
extern "C" void spawn_tick(void *task);

void clock_purgelist(t_clock **head, t_object *x) {
  t_clock **pp = head;
  while (*pp) {
    t_clock *c = *pp;
    if (c->c_purgeowner != x) {
      pp = &c->c_next;
      continue;
    }
    *pp = c->c_next;
    c->c_next = nullptr;
    c->c_state = -1;
    if (c->c_fn == as_method(schedule_exec) || c->c_fn == as_method(schedule_execdefer))
      schedule_purgefree((t_schedule *)c->c_owner);
    else if (c->c_fn == as_method(spawn_tick))
      spawn_purgefree(c->c_owner);
  }
}
