/* The main-thread queue: a FIFO with a stub head and a tail pointer,
   under one plain lock that is never held while an element runs.  Holds
   the queue service and the purge of a freed owner's elements. */
#include "scheduling/sched_internal.h"

#include <mutex>

extern std::atomic<char> g_sched_inqueue;
long sched_queuethrottle();
extern "C" void spawn_exec(void *task);
extern "C" void spawn_purgefree(void *task);
void spawn_purgerunning(t_object *owner);

namespace {
t_qelem g_stub;            /* only its link is used */
t_qelem *g_tail = &g_stub; /* the stub when empty */
t_systhread_mutex g_qlock;
std::once_flag g_qlock_once;

void qelem_freeroutine(void *x) { qelem_unset((t_qelem *)x); }
sched_kind k_qelem = {"qelem", qelem_freeroutine, sizeof(t_qelem), true, nullptr, nullptr};

/* Caller holds the lock. */
void unlink_locked(t_qelem *q) {
  if (!q->q_queued) return;
  q->q_queued = 0;
  for (t_qelem *p = &g_stub; p->q_next; p = p->q_next) {
    if (p->q_next == q) {
      p->q_next = q->q_next;
      if (g_tail == q) g_tail = p;
      break;
    }
  }
  q->q_next = nullptr;
}
}  // namespace

void qelem_lock() {
  std::call_once(g_qlock_once, [] { systhread_mutex_new(&g_qlock, 0); });
  systhread_mutex_lock(g_qlock);
}
void qelem_unlock() { systhread_mutex_unlock(g_qlock); }

extern "C" void qelem_critical_enter(void) { qelem_lock(); }
extern "C" void qelem_critical_exit(void) { qelem_unlock(); }

/* Bound at start-up: emptying the queue on the first qelem_new would lose
   whatever was queued before it. */
void qelem_init() { gensym("qelem_setowner")->s_thing = (t_object *)(void *)qelem_setowner; }

extern "C" t_qelem *qelem_new(void *arg, method fn) {
  t_qelem *q = (t_qelem *)schedobj_new(&k_qelem);
  if (!q) return nullptr;
  q->q_arg = arg;
  q->q_fn = fn;
  return q;
}

extern "C" void qelem_set(t_qelem *q) {
  short old = sched_lockout_on();
  qelem_lock();
  if (!q->q_queued) {
    q->q_queued = 1;
    q->q_next = nullptr;
    g_tail->q_next = q;
    g_tail = q;
  }
  qelem_unlock();
  sched_lockout_restore(old);
  sched_wake();
}

bool qelem_pending() {
  qelem_lock();
  bool any = g_tail != &g_stub;
  qelem_unlock();
  return any;
}

extern "C" void qelem_front(t_qelem *q) {
  short old = sched_lockout_on();
  qelem_lock();
  unlink_locked(q);
  q->q_queued = 1;
  q->q_next = g_stub.q_next;
  g_stub.q_next = q;
  if (g_tail == &g_stub) g_tail = q;
  qelem_unlock();
  sched_lockout_restore(old);
  sched_wake();
}

extern "C" void qelem_unset_nolock(t_qelem *q) { unlink_locked(q); }

extern "C" void qelem_unset(t_qelem *q) {
  short old = sched_lockout_on();
  qelem_lock();
  unlink_locked(q);
  qelem_unlock();
  sched_lockout_restore(old);
}

extern "C" void qelem_free(t_qelem *q) {
  if (q) schedobj_free(q);
}

extern "C" void qelem_setowner(t_qelem *q, t_object *owner) {
  q->q_purgeowner = owner;
  sched_purge_set(owner);
}

extern "C" void qelem_idleset(t_qelem *q) { qelem_set(q); }
extern "C" void qelem_idlefront(t_qelem *q) { qelem_front(q); }
extern "C" void qelem_idleunset(t_qelem *q) { qelem_unset(q); }
extern "C" void qelem_idleunset_nolock(t_qelem *q) { qelem_unset_nolock(q); }
extern "C" void qelem_idlefree(t_qelem *q) { qelem_free(q); }

extern "C" void sched_dequeue(void) {
  short n = (short)sched_queuethrottle();
  g_sched_inqueue.store(1);
  sched_evnum_incr();
  short old = sched_lockout_on();
  qelem_lock();
  long runs = 0;
  for (t_qelem *p = g_stub.q_next; p && runs < n; p = p->q_next) runs++;
  for (long i = 0; i < runs && g_stub.q_next; i++) {
    t_qelem *q = g_stub.q_next;
    q->q_queued = 0;
    g_stub.q_next = q->q_next;
    q->q_next = nullptr;
    if (g_tail == q) g_tail = &g_stub;
    method fn = q->q_fn;
    void *arg = q->q_arg;
    qelem_unlock();
    sched_lockout_restore(old);
    as_fn<void (*)(void *)>(fn)(arg);
    old = sched_lockout_on();
    qelem_lock();
  }
  qelem_unlock();
  sched_lockout_restore(old);
  g_sched_inqueue.store(0);
}

/* An element goes with x when x is its purge owner, or when it carries a
   deferred call or spawned task made for x: those would otherwise call
   (or test the magic word of) a freed owner. */
static bool belongs_to(t_qelem *q, t_object *x) {
  if (q->q_purgeowner == x) return true;
  if (q->q_fn == as_method(defer_exec)) return ((t_defer *)q->q_arg)->d_owner == x;
  if (q->q_fn == as_method(spawn_exec)) return ((t_spawn *)q->q_arg)->sp_owner == x;
  return false;
}

extern "C" void sched_purgeqelems(t_object *x) {
  if (!sched_purge_get(x)) return;
  short old = sched_lockout_on();
  qelem_lock();
  for (;;) {
    t_qelem *q = g_stub.q_next;
    while (q && !belongs_to(q, x)) q = q->q_next;
    if (!q) break;
    unlink_locked(q);
    method fn = q->q_fn;
    /* The record's free routine frees its element, which takes the lock. */
    qelem_unlock();
    if (fn == as_method(defer_exec)) schedobj_free(q->q_arg);
    else if (fn == as_method(spawn_exec)) spawn_purgefree(q->q_arg);
    qelem_lock();
  }
  qelem_unlock();
  spawn_purgerunning(x);
  sysqelem_purge(x);
  sched_lockout_restore(old);
}

extern "C" void sched_printqueue(void) {
  qelem_lock();
  long i = 0;
  for (t_qelem *q = g_stub.q_next; q; q = q->q_next) post("%ld: %p", i++, (void *)q);
  qelem_unlock();
}

/* A deferred call or spawned task dropped here belongs to no one but the
   queue, so it is freed; other elements stay their owners'. */
void qelem_reset() {
  qelem_lock();
  t_qelem *q = g_stub.q_next;
  g_stub.q_next = nullptr;
  g_tail = &g_stub;
  qelem_unlock();
  while (q) {
    t_qelem *next = q->q_next;
    q->q_queued = 0;
    q->q_next = nullptr;
    if (q->q_fn == as_method(defer_exec)) schedobj_free(q->q_arg);
    else if (q->q_fn == as_method(spawn_exec)) spawn_purgefree(q->q_arg);
    q = next;
  }
}
