/* The system queue: a second main-thread queue of "sysqelem" elements,
   drained at most once per flush interval and at most the throttle of
   elements a drain.  Its list has its own recursive region. */
#include "scheduling/sched_internal.h"

#include <algorithm>
#include <deque>

namespace {
t_critical g_sysq_region;
std::deque<t_sysqelem *> g_sysq; /* guarded by g_sysq_region */
std::atomic<long> g_sysq_throttle{1000};
std::atomic<double> g_sysq_interval{33.333333};
std::atomic<double> g_sysq_last{0.0};

void sysqelem_freeroutine(void *x) { sysqelem_unset((t_sysqelem *)x); }
sched_kind k_sysqelem = {"sysqelem", sysqelem_freeroutine, sizeof(t_sysqelem), false, nullptr, nullptr};

t_critical region() {
  if (!g_sysq_region) sysqelem_initclass();
  return g_sysq_region;
}
}  // namespace

extern "C" void sysqelem_initclass(void) {
  static bool made = [] {
    critical_new(&g_sysq_region);
    t_class *c = class_new("sysqelem", as_method(sysqelem_new), as_method(sysqelem_freeroutine),
                           (long)sizeof(t_sysqelem), nullptr, ATOM_UNTYPED, 0);
    class_addmethod(c, as_method(sysqelem_set), "set", ATOM_UNTYPED, 0);
    class_addmethod(c, as_method(sysqelem_unset), "unset", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), c);
    k_sysqelem.cls = c;
    return true;
  }();
  (void)made;
}

extern "C" t_sysqelem *sysqelem_new(void *arg, method fn, long word1, long word2) {
  sysqelem_initclass();
  t_sysqelem *x = (t_sysqelem *)schedobj_new(&k_sysqelem);
  if (!x) return nullptr;
  x->sq_word1 = (int32_t)word1;
  x->sq_word2 = (int32_t)word2;
  x->sq_fn = fn;
  x->sq_arg = arg;
  return x;
}

extern "C" void sysqelem_set(t_sysqelem *x) {
  critical_enter(region());
  if (!x->sq_queued) {
    x->sq_queued = 1;
    g_sysq.push_back(x);
  }
  critical_exit(region());
  sched_wake();
}

bool sysqelem_pending() {
  critical_enter(region());
  bool any = !g_sysq.empty();
  critical_exit(region());
  return any;
}

extern "C" void sysqelem_unset(t_sysqelem *x) {
  critical_enter(region());
  auto it = std::find(g_sysq.begin(), g_sysq.end(), x);
  if (it != g_sysq.end()) {
    g_sysq.erase(it);
    x->sq_queued = 0;
  }
  critical_exit(region());
}

extern "C" void sysqelem_setthrottle(long n, long *old) {
  if (old) *old = g_sysq_throttle.load();
  if (n != -1) g_sysq_throttle.store(n);
}

extern "C" void sysqelem_setflushinterval(double ms, double *old) {
  if (old) *old = g_sysq_interval.load();
  if (ms != -1.0) g_sysq_interval.store(ms);
}

extern "C" void sysqelem_dequeue(void) {
  double now = systimer_gettime();
  if (!(now - g_sysq_last.load() > g_sysq_interval.load())) return;
  long throttle = g_sysq_throttle.load();
  for (long i = 0; i < throttle; i++) {
    critical_enter(region());
    if (g_sysq.empty()) {
      critical_exit(region());
      break;
    }
    t_sysqelem *x = g_sysq.front();
    g_sysq.pop_front();
    x->sq_queued = 0;
    critical_exit(region());
    as_fn<void (*)(void *, t_sysqelem *)>(x->sq_fn)(x->sq_arg, x);
  }
  g_sysq_last.store(systimer_gettime());
}

/* Deferred calls on this queue test their owner's magic word when they
   run; one made for a freed owner would read freed memory, so it goes
   with its owner. */
void sysqelem_purge(t_object *owner) {
  critical_enter(region());
  for (size_t i = 0; i < g_sysq.size();) {
    t_sysqelem *x = g_sysq[i];
    if (x->sq_fn == as_method(defer_exec) && ((t_defer *)x->sq_arg)->d_owner == owner) {
      g_sysq.erase(g_sysq.begin() + (long)i);
      x->sq_queued = 0;
      schedobj_free(x->sq_arg); /* frees x too */
    } else {
      i++;
    }
  }
  critical_exit(region());
}

void sysqelem_reset() {
  critical_enter(region());
  std::deque<t_sysqelem *> dropped;
  dropped.swap(g_sysq);
  critical_exit(region());
  /* a deferred call's record is the queue's alone (its free frees x) */
  for (t_sysqelem *x : dropped) {
    x->sq_queued = 0;
    if (x->sq_fn == as_method(defer_exec)) schedobj_free(x->sq_arg);
  }
  g_sysq_throttle.store(1000);
  g_sysq_interval.store(33.333333);
  g_sysq_last.store(0.0);
}
