/* Private: state and helpers the scheduler's files share, the weak
   stack-overflow alert, and the test hooks (reset, injected MIDI and
   keyboard probes). */
#ifndef ZEK_SCHEDULING_SCHED_INTERNAL_H
#define ZEK_SCHEDULING_SCHED_INTERNAL_H

#include "kernel/objects/method_cast.h"
#include "zek/zek.h"

#include <atomic>

#include "scheduling/schedrest.h"

template <class F>
inline F as_fn(method m) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(m));
}

/* ---- the stack-overflow alert ------------------------------------------ */
extern "C" {
/* no module of this edition defines it, so an abort alerts nobody; weak,
   so that one that does is called */
void stackouch(void) __attribute__((weak));
}

/* Lockout around scheduler bookkeeping; restored with the value returned. */
inline short sched_lockout_on() { return lockout_set(1); }
inline void sched_lockout_restore(short old) {
  lockout_set(old);
}
inline void sched_evnum_incr() {
  evnum_incr();
}
inline long sched_istimerthread() { return systhread_istimerthread(); }
inline void sched_exception_save() {
  sysexception_save();
}

/* ---- records: objects of the scheduler's classes ------------------------ */
/* Every scheduler record but the clock is made through schedobj_new, and
   all are freed through schedobj_free.  A
   kind names its class, made on first use: small header or not, and the
   namespace it is registered in (none for the private classes). */
struct sched_kind {
  const char *name;
  void (*free)(void *x); /* the class's free routine, or null */
  size_t size;
  bool tiny;
  const char *name_space;
  t_class *cls;
};
t_class *schedobj_class(sched_kind *kind);
void *schedobj_new(sched_kind *kind);
void schedobj_free(void *x);
/* Owners may have been freed since they were recorded: ask the live set. */
inline bool sched_isobject(const void *x) { return object_valid(x) != 0; }

/* ---- shared state ---------------------------------------------------- */
/* Flags whose addresses the takeover record publishes; read and written
   through std::atomic_ref only. */
extern unsigned char g_sched_overdrive_flag;
extern unsigned char g_sched_timerpoll_flag;
inline std::atomic_ref<unsigned char> sched_flag(unsigned char &f) {
  return std::atomic_ref<unsigned char>(f);
}
/* The global scheduler time lives in the takeover record; every thread
   reads and writes it atomically. */
/* At rest nothing sets it, so it follows the timer's real time. */
extern std::atomic<char> g_sched_resting;
double systimer_currenttime(void);
inline double sched_time() {
  if (g_sched_resting.load(std::memory_order_relaxed)) return systimer_currenttime();
  return std::atomic_ref<double>(g_takeover.t_schedtime).load(std::memory_order_acquire);
}
inline void sched_settime_to(double t) {
  std::atomic_ref<double>(g_takeover.t_schedtime).store(t, std::memory_order_release);
}
inline bool sched_overdrive() { return sched_flag(g_sched_overdrive_flag).load() != 0; }

/* Global clock list, guarded by g_critical_clock. */
extern t_clock *g_sched_clocks;
/* The list a clock belongs to, and its region. */
t_clock **clock_listhead(t_clock *c);
/* Empties a list without running its clocks; caller holds its region. */
void clock_dropall(t_clock **head);
/* Unlinks and answers the first clock of a list (state -1), or null;
   caller holds its region. */
t_clock *clock_pophead(t_clock **head);
/* Removes from one list every clock purged with x; caller holds the region. */
void clock_purgelist(t_clock **head, t_object *x);

/* For every freed object, with the class the caller has found (null for
   none): detaches a freed clock from its scheduler. */
void clock_forget_class(t_object *x, t_class *c);
/* freeobject's purge of x's clocks and elements, x's class found */
void sched_purge_for_free(t_object *x, t_class *c);

/* Schedulers alive, for the purge and for detaching their clocks. */
void scheduler_purgeclocks(t_object *x);
void scheduler_track_clock(t_scheduler *s, t_clock *c);
void scheduler_untrack_clock(t_clock *c);

/* The timer's own current time (advanced by its ticks). */
double systimer_currenttime(void);
/* The timer task's body at real time `now`: resynchronises, polls in
   overdrive, advances; returns the next period in whole milliseconds and
   sets *resync when the wake-up anchor was cleared. */
double mactimer_tick(double now, bool *resync);

/* The timer's task sleeps at rest; this wakes it, resynchronised to now. */
void systimer_resume(void);
void systimer_resync(void);
/* Whether a queue holds anything (main thread, rest check). */
bool qelem_pending();
bool sysqelem_pending();

/* Queue-lock order: timer region, clock region, then this lock. */
void qelem_lock();
void qelem_unlock();

/* Sysqueue purge of deferred calls made for x. */
void sysqelem_purge(t_object *x);

/* ---- debugger state the tick reads ------------------------------------ */
extern "C" ZEK_API long msg_debug_intraceloop(void);

/* Per-file parts of sched_reset. */
void qelem_reset();
void qelem_init();
void sysqelem_reset();
void systimer_resetstate();
void midi_resetstate();

/* ---- test hooks ------------------------------------------------------- */
/* MIDI input side of the poll and the decoded output, replaceable. */
struct sched_midiio {
  long (*usingdriver)(void);
  long (*rcvpacket)(t_midiportinfo **port, unsigned char **data, double *stamp, long *len);
  /* Decoded output: kind 0..6 as in the status table; d2 unused for the
     one-byte kinds. */
  void (*channel)(int kind, t_midiportinfo *port, long d1, long d2, long channel);
  void (*realtime)(t_midiportinfo *port, unsigned char *byte);
  long (*hasraw)(void);
  void (*raw)(t_midiportinfo *port, unsigned char *data, long len);
  long (*hassysex)(void);
  void (*sysex)(t_midiportinfo *port, unsigned char *data, long len);
};
extern "C" {
/* With manual set, the timer task starts no thread: the test calls
   mactimer_tick itself. */
ZEK_API void systimer_setmanual(long manual);
ZEK_API long takeover_isactive(void);
/* Null restores the default, which reaches the MIDI system when present. */
ZEK_API void sched_setmidiio(const sched_midiio *io);
/* The MIDI system's own decoding output, which sched_setmidiio(null)
   restores; the MIDI system registers it while loading. */
ZEK_API void sched_setmidiio_default(const sched_midiio *io);
ZEK_API void sched_setcmdperiodprobe(long (*probe)(void));
/* Empties every queue and list and restores every setting to its start
   value (tests run one scheduler state after another). */
ZEK_API void sched_reset(void);
}


#endif
