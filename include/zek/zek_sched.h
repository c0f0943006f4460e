/* The scheduler: the global scheduler time and clock list, the main
   thread's queue service and the poll, the tunables, stopping, the MIDI
   packet dispatch, the purge of freed owners, and per-object schedulers.
   Defined in libzekhost. */
#ifndef ZEK_SCHED_H
#define ZEK_SCHED_H

#include "zek_types.h"
#include "zek_systhread.h"
#include "zek_clock.h"

ZEK_EXTERN_C_BEGIN

struct _midiportinfo;
struct outlet;

enum {
  SCHED_POLL_THROTTLE = 20,   /* default cycles per poll */
  SCHED_QUEUE_THROTTLE = 10,  /* default queue elements per service */
  SCHED_RUN_THROTTLE = 20,    /* clocks per scheduler_run */
  SCHED_PURGE_BIT = 0x40      /* class flag: instances may own clocks or elements */
};
#define SCHED_SLOP 25.0
#define SCHED_STALE_STAMP 1000.0 /* MIDI stamps older than this become "now" */

/* Start-up and shutdown. */
ZEK_API void sched_init(void);
ZEK_API void sched_midiinit(void);
ZEK_API void sched_start(void);
ZEK_API void sched_close(void);

/* What the main tick calls. */
ZEK_API void sched_settime(void);
ZEK_API void sched_dequeue(void);
ZEK_API void sched_poll(void);
ZEK_API void sched_takepoll(void);

/* Tunables: -1 keeps the value; the old one comes back through old. */
ZEK_API void sched_setpollthrottle(long n, long *old);
ZEK_API void sched_setqueuethrottle(long n, long *old);
ZEK_API void sched_setslop(double ms, double *old);
/* The "disableschedstop" preference: Command-period no longer stops. */
ZEK_API void sched_setdisablestop(short flag);

/* Control. */
ZEK_API void sched_stop(void);
ZEK_API void sched_restart(void);
ZEK_API long sched_isstopped(void);
ZEK_API void sched_suspend(void);
ZEK_API void sched_resume(void);
ZEK_API short sched_ignorecancel(short flag);
ZEK_API void sched_abort(void);

/* Queries. */
ZEK_API long sched_isinpoll(void);
ZEK_API long sched_isinqueue(void);

/* Overdrive flag, as the application's "overdrive" message stores it
   after calling sched_preempt. */
ZEK_API short sched_overdrive_set(short flag);
ZEK_API short sched_overdrive_get(void);

/* MIDI packet dispatch. */
ZEK_API void sched_midipacket(struct _midiportinfo *port, unsigned char *data, double stamp,
                              long len);
ZEK_API void sched_midipacket_scheduler(struct _midiportinfo *port, unsigned char *data,
                                        double stamp, long len, struct _scheduler *s);

/* Purge of a freed object's pending clocks and queue elements; called by
   freeobject inside the timer region, after the free method. */
ZEK_API void sched_purge_set(t_object *x);
ZEK_API long sched_purge_get(t_object *x);
ZEK_API void sched_purgeclocks(t_object *x);
ZEK_API void sched_purgeqelems(t_object *x);

/* Diagnostics. */
ZEK_API void sched_takedump(void);
ZEK_API void sched_printqueue(void);
ZEK_API void sched_printthreads(void);
ZEK_API void sched_ouch(void);

/* The slot for an outlet that gets 0 on suspend and 1 on resume; bound to
   "##suspend##". */
ZEK_API extern struct outlet *g_sched_suspendoutlet;

/* Per-object schedulers: a private time base with its own clock list,
   advanced by its owner with scheduler_run. */
typedef struct _scheduler {
  t_object s_ob;
  t_clock *s_clocks;      /* pending clocks, sorted by due time */
  double s_time;          /* the scheduler's current time */
  t_critical s_critical;  /* recursive; guards the list */
  /* private: the upper levels of the list's index and the next set order */
  t_clock *s_up[ZEK_CLOCK_LEVELS - 1];
  uint64_t s_order;
} t_scheduler;

ZEK_API void scheduler_initclass(void);
ZEK_API t_scheduler *scheduler_new(void);
ZEK_API void scheduler_free(t_scheduler *s);
ZEK_API void scheduler_settime(t_scheduler *s, double t);
ZEK_API void scheduler_gettime(t_scheduler *s, double *out);
ZEK_API void scheduler_shift(t_scheduler *s, double delta);
ZEK_API t_scheduler *scheduler_get(void);
ZEK_API t_scheduler *scheduler_set(t_scheduler *s);
ZEK_API void scheduler_run(t_scheduler *s, double t);
ZEK_API t_scheduler *scheduler_fromobject(t_object *x);

ZEK_EXTERN_C_END

#endif
