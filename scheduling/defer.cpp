/* Deferred calls, one-shot scheduled calls and spawned tasks: records
   holding a call and a copy of its atoms, run later on the main thread
   or on the owner's scheduler.  A record never calls a freed owner: the
   owner's purge drops it first. */
#include "scheduling/sched_internal.h"

#include <cstring>

namespace {
// Kept in d_flags. DEFER_SYSQUEUE tells defer_free which kind of element the record holds.
enum { DEFER_IDLE = 1, DEFER_SYSQUEUE = 2 };

t_symbol *g_idlepriority;

void defer_freeroutine(void *x) { defer_free((t_defer *)x); }
void schedule_freeroutine(void *x) { schedule_free((t_schedule *)x); }
extern "C" void spawn_free(void *task);
void spawn_freeroutine(void *x) { spawn_free(x); }

sched_kind k_defer = {"defer", defer_freeroutine, sizeof(t_defer), true, nullptr, nullptr};
sched_kind k_schedule = {"schedule", schedule_freeroutine, sizeof(t_schedule), false, nullptr, nullptr};
sched_kind k_spawn = {"spawn", spawn_freeroutine, sizeof(t_spawn), true, nullptr, nullptr};

// The copy lets the caller's atoms go away before the call runs. It is shallow: symbols and
// objects inside the atoms are shared, not duplicated. Null comes back for an empty list as well
// as for a failed allocation.
t_atom *copy_atoms(short argc, const t_atom *argv) {
  if (argc <= 0 || !argv) return nullptr;
  t_atom *copy = (t_atom *)sysmem_newptr((long)argc * (long)sizeof(t_atom));
  if (copy) std::memcpy(copy, argv, (size_t)argc * sizeof(t_atom));
  return copy;
}

// A null owner counts as alive, so a call made without an owner still runs, with null as its first
// argument.
bool owner_alive(t_object *owner) { return !owner || sched_isobject(owner); }

t_symbol *idlepriority() {
  if (!g_idlepriority) g_idlepriority = gensym("idlepriority");
  return g_idlepriority;
}

enum class Where { tail, head, sysqueue };

// Builds the record and queues it. The record frees itself once its call has run, so the returned
// pointer is good only until then.
t_defer *defer_make(void *owner, method fn, t_symbol *s, short argc, t_atom *argv, Where where) {
  t_defer *d = (t_defer *)schedobj_new(&k_defer);
  if (!d) return nullptr;
  d->d_argc = argc > 0 ? argc : 0;
  d->d_argv = copy_atoms(argc, argv);
  d->d_owner = (t_object *)owner;
  d->d_sel = s;
  d->d_fn = fn;
  if (where == Where::sysqueue) {
    d->d_flags = DEFER_SYSQUEUE;
    t_sysqelem *e = sysqelem_new(d, as_method(defer_exec), 0, 0);
    d->d_element = e;
    /* so that freeing the owner drops the call (see sysqelem_purge) */
    sched_purge_set((t_object *)owner);
    // Arming comes last: from here the main thread may run defer_exec and free d, so the record
    // must be complete.
    sysqelem_set(e);
    return d;
  }
  t_qelem *q = qelem_new(d, as_method(defer_exec));
  d->d_element = q;
  // The selector picks how the call is tied to its owner: an ordinary one hands the owner to the
  // qelem, while "idlepriority" leaves the qelem without one.
  if (s != idlepriority()) {
    qelem_setowner(q, (t_object *)owner);
  } else {
    if (where == Where::head) d->d_flags |= DEFER_IDLE;
    /* Not purged with the owner's class, but still dropped with the owner
       itself, before its memory goes. */
    sched_purge_set((t_object *)owner);
  }
  if (where == Where::head) qelem_front(q);
  else qelem_set(q);
  return d;
}
}  // namespace

extern "C" void defer_init(void) { idlepriority(); }

// Runs at most once per record. The free at the end also releases the queue element that brought
// control here, so nothing may touch d after it.
extern "C" void defer_exec(t_defer *d) {
  if (d->d_fn && owner_alive(d->d_owner))
    as_fn<defer_fn>(d->d_fn)(d->d_owner, d->d_sel, d->d_argc, d->d_argv);
  schedobj_free(d);
}

// Free routine of the "defer" kind: it lets go of what the record holds, and the record's own
// block is left to schedobj_free. It also serves a record dropped before its turn.
extern "C" void defer_free(t_defer *d) {
  if (d->d_argv) sysmem_freeptr(d->d_argv);
  d->d_argv = nullptr;
  if (d->d_element) {
    if (d->d_flags & DEFER_SYSQUEUE) schedobj_free(d->d_element);
    else qelem_free((t_qelem *)d->d_element);
  }
  d->d_element = nullptr;
}

extern "C" void *defer_low(void *owner, method fn, t_symbol *s, short argc, t_atom *argv) {
  return defer_make(owner, fn, s, argc, argv, Where::tail);
}

extern "C" void *defer_front(void *owner, method fn, t_symbol *s, short argc, t_atom *argv) {
  return defer_make(owner, fn, s, argc, argv, Where::head);
}

// On the main thread the function runs before this returns, with the caller's own atoms and no
// record, and the answer is null. Elsewhere the call goes to the front of the queue, so several
// calls made in a row can run in reverse order.
extern "C" void *defer(void *owner, method fn, t_symbol *s, short argc, t_atom *argv) {
  if (systhread_ismainthread()) {
    as_fn<defer_fn>(fn)((t_object *)owner, s, argc, argv);
    return nullptr;
  }
  return defer_front(owner, fn, s, argc, argv);
}

// Off the main thread this differs from defer only in joining the tail of the queue, behind calls
// already waiting.
extern "C" void *defer_medium(void *owner, method fn, t_symbol *s, short argc, t_atom *argv) {
  if (systhread_ismainthread()) return defer(owner, fn, s, argc, argv);
  return defer_low(owner, fn, s, argc, argv);
}

extern "C" void *defer_sys_low(void *owner, method fn, t_symbol *s, short argc, t_atom *argv) {
  return defer_make(owner, fn, s, argc, argv, Where::sysqueue);
}

/* ---- one-shot scheduled calls ------------------------------------------ */

static t_schedule *schedule_make(void *owner, method fn, t_symbol *s, short argc, t_atom *argv,
                                 bool defer_form) {
  t_schedule *x = (t_schedule *)schedobj_new(&k_schedule);
  if (!x) return nullptr;
  x->s_owner = (t_object *)owner;
  x->s_sel = s;
  x->s_fn = fn;
  x->s_argc = argc > 0 ? argc : 0;
  x->s_argv = copy_atoms(argc, argv);
  // The clock's owner is the record x, not the object, so clock_new cannot be relied on to choose
  // the object's scheduler. It is looked up here and compared below.
  t_scheduler *sched = scheduler_fromobject((t_object *)owner);
  x->s_clock = clock_new(x, defer_form ? as_method(schedule_execdefer) : as_method(schedule_exec));
  if (!x->s_clock) {
    schedobj_free(x);
    return nullptr;
  }
  /* the call runs on the owner's scheduler, whatever is current now */
  if (x->s_clock->c_scheduler != sched) {
    // The clock is still unset here, which the move depends on: c_scheduler chooses both the list
    // and its region, so changing it on a pending clock would make a later unset search the wrong
    // list.
    scheduler_untrack_clock(x->s_clock);
    x->s_clock->c_scheduler = sched;
    if (sched) scheduler_track_clock(sched, x->s_clock);
  }
  // Marks the clock with the real owner, so that clock_purgelist finds it when the owner is freed
  // and drops the whole record.
  clock_setowner(x->s_clock, (t_object *)owner);
  return x;
}

extern "C" void *schedulef(void *owner, method fn, double time, t_symbol *s, short argc, t_atom *argv) {
  t_schedule *x = schedule_make(owner, fn, s, argc, argv, false);
  if (!x) return nullptr;
  double now;
  if (x->s_clock->c_scheduler) scheduler_gettime(x->s_clock->c_scheduler, &now);
  else clock_getftime(&now);
  // Turns an absolute time into a delay on the same scheduler's time. With now at 1200, a time of
  // 1500 waits 300 ms, and a time of 1000 gives -200, which becomes 0 and runs as soon as it can.
  double delay = time - now;
  clock_fdelay(x->s_clock, delay < 0 ? 0.0 : delay);
  return x;
}

extern "C" void *schedule(void *owner, method fn, long time, t_symbol *s, short argc, t_atom *argv) {
  return schedulef(owner, fn, (double)time, s, argc, argv);
}

extern "C" void *schedule_delay(void *owner, method fn, long delay, t_symbol *s, short argc, t_atom *argv) {
  t_schedule *x = schedule_make(owner, fn, s, argc, argv, false);
  if (x) clock_delay(x->s_clock, delay);
  return x;
}

// Unlike schedule_delay, whose clock_delay raises a negative delay to 0, a negative value passes
// through here: -5 gives a due time 5 ms before now, which sorts ahead of clocks due now.
extern "C" void *schedule_fdelay(void *owner, method fn, double delay, t_symbol *s, short argc, t_atom *argv) {
  t_schedule *x = schedule_make(owner, fn, s, argc, argv, false);
  if (x) clock_fdelay(x->s_clock, delay);
  return x;
}

extern "C" void *schedule_defer(void *owner, method fn, long delay, t_symbol *s, short argc, t_atom *argv) {
  t_schedule *x = schedule_make(owner, fn, s, argc, argv, true);
  if (x) clock_delay(x->s_clock, delay);
  return x;
}

extern "C" void *schedule_fdefer(void *owner, method fn, double delay, t_symbol *s, short argc, t_atom *argv) {
  t_schedule *x = schedule_make(owner, fn, s, argc, argv, true);
  if (x) clock_fdelay(x->s_clock, delay);
  return x;
}

extern "C" void schedule_exec(t_schedule *x) {
  if (x->s_fn && owner_alive(x->s_owner))
    as_fn<defer_fn>(x->s_fn)(x->s_owner, x->s_sel, x->s_argc, x->s_argv);
  schedobj_free(x);
}

// The wait is over on the scheduler and the call now moves to the main thread. Defer either runs
// it at once or copies the atoms again, so x can be freed straight after.
extern "C" void schedule_execdefer(t_schedule *x) {
  if (x->s_fn && owner_alive(x->s_owner)) defer(x->s_owner, x->s_fn, x->s_sel, x->s_argc, x->s_argv);
  schedobj_free(x);
}

extern "C" void schedule_free(t_schedule *x) {
  if (x->s_argv) sysmem_freeptr(x->s_argv);
  x->s_argv = nullptr;
  if (x->s_clock) clock_free(x->s_clock);
  x->s_clock = nullptr;
}

// Reached from free_owning_record when a list is purged or emptied. Clearing s_clock keeps
// schedule_free from freeing the clock a second time.
extern "C" void schedule_purgefree(t_schedule *x) {
  /* its clock is already out of the list */
  if (x->s_clock) clock_free(x->s_clock);
  x->s_clock = nullptr;
  schedobj_free(x);
}

/* ---- spawned tasks -------------------------------------------------------- */

extern "C" void spawn_exec(void *task);
extern "C" void spawn_tick(void *task);
extern "C" void spawn_purgefree(void *task);

static void spawn_requeue(t_spawn *t) {
  if (t->sp_front) qelem_front(t->sp_qelem);
  else qelem_set(t->sp_qelem);
}

extern "C" void *spawn_new(void *owner, method fn, method freefn, t_symbol *s, short argc,
                           t_atom *argv, short front) {
  t_spawn *t = (t_spawn *)schedobj_new(&k_spawn);
  if (!t) return nullptr;
  t->sp_owner = (t_object *)owner;
  t->sp_sel = s;
  t->sp_fn = fn;
  t->sp_freefn = freefn;
  t->sp_argc = argc > 0 ? argc : 0;
  t->sp_argv = copy_atoms(argc, argv);
  t->sp_front = front ? 1 : 0;
  // One qelem and one clock serve the task for its whole life: the qelem gives it a turn, the
  // clock holds it between turns.
  t->sp_qelem = qelem_new(t, as_method(spawn_exec));
  t->sp_clock = clock_new(t, as_method(spawn_tick));
  /* freeing the owner frees the task, wherever it waits */
  clock_setowner(t->sp_clock, (t_object *)owner);
  spawn_requeue(t);
  return t;
}

// Only marks the task. A call in progress finishes, and the record is freed at its next turn, so a
// task waiting on a 1000 ms clock stays until that clock fires.
extern "C" void spawn_kill(void *task) {
  if (task) ((t_spawn *)task)->sp_killed = 1;
}

/* The tasks whose functions are running (main thread only), innermost
   first: an owner freed by its own task is in no list for the purge to
   find, and its block may already hold another object by the next turn. */
namespace {
// One frame per active spawn_exec, living on its stack. Nested runs link through outer.
struct spawn_running {
  t_spawn *task;
  spawn_running *outer;
};
spawn_running *g_spawn_running;
}  // namespace

void spawn_purgerunning(t_object *owner) {
  for (spawn_running *r = g_spawn_running; r; r = r->outer)
    if (r->task->sp_owner == owner) r->task->sp_killed = 1;
}

extern "C" void spawn_exec(void *task) {
  t_spawn *t = (t_spawn *)task;
  // The killed mark is tested first because the owner's address may by now belong to a new object,
  // which owner_alive would accept.
  if (t->sp_killed || !owner_alive(t->sp_owner) || !t->sp_fn) {
    schedobj_free(t);
    return;
  }
  spawn_running frame{t, g_spawn_running};
  g_spawn_running = &frame;
  long r = as_fn<spawn_fn>(t->sp_fn)(t->sp_owner, t->sp_sel, t->sp_argc, t->sp_argv);
  g_spawn_running = frame.outer;
  // The function's answer decides what follows: negative ends the task, 0 queues another turn, and
  // a positive number waits that many milliseconds. An answer of 250 sets the clock, whose
  // spawn_tick then queues the next turn.
  if (r < 0) {
    schedobj_free(t);
    return;
  }
  t->sp_result = r;
  if (r > 0) clock_delay(t->sp_clock, r);
  else spawn_requeue(t);
}

// The clock does not call the task's function itself. It only requeues, so the function keeps
// running from the qelem.
extern "C" void spawn_tick(void *task) { spawn_requeue((t_spawn *)task); }

// The qelem and clock go first, so no further turn can start. The free function then receives the
// task itself, not the owner, along with the atoms, which is why these are released last.
extern "C" void spawn_free(void *task) {
  t_spawn *t = (t_spawn *)task;
  if (t->sp_qelem) qelem_free(t->sp_qelem);
  t->sp_qelem = nullptr;
  if (t->sp_clock) clock_free(t->sp_clock);
  t->sp_clock = nullptr;
  if (t->sp_freefn) as_fn<spawn_freefn>(t->sp_freefn)(t, t->sp_sel, t->sp_argc, t->sp_argv);
  if (t->sp_argv) sysmem_freeptr(t->sp_argv);
  t->sp_argv = nullptr;
}

extern "C" void spawn_purgefree(void *task) { schedobj_free(task); }
