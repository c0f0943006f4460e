/* Work for later or for another thread: queue elements run by the main
   thread's queue service, deferred calls, one-shot scheduled calls,
   spawned tasks and the rate-limited system queue.
   Defined in libzekhost. */
#ifndef ZEK_QELEM_H
#define ZEK_QELEM_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

struct clock;

typedef struct qelem {
  t_small_object q_ob;     /* private unnamed class */
  struct qelem *q_next;    /* link in the main-thread queue */
  void *q_arg;             /* passed to q_fn */
  method q_fn;             /* called as q_fn(q_arg) on the main thread */
  short q_queued;          /* 1 while in the queue */
  t_object *q_purgeowner;  /* freeing this object removes the element */
} t_qelem;

/* Deferred-call function: fn(owner, selector, argc, argv). */
typedef void (*defer_fn)(t_object *owner, t_symbol *s, short argc, t_atom *argv);
/* Spawned-task function: <0 ends, 0 runs again at a later queue pass,
   >0 runs again that many ms later. */
typedef long (*spawn_fn)(t_object *owner, t_symbol *s, short argc, t_atom *argv);
typedef void (*spawn_freefn)(void *task, t_symbol *s, short argc, t_atom *argv);

typedef struct _defer {
  t_small_object d_ob;
  t_object *d_owner;
  t_symbol *d_sel;
  method d_fn;
  short d_argc;
  t_atom *d_argv;          /* copy of the caller's atoms, or null */
  void *d_element;         /* its qelem, or its sysqelem for defer_sys_low */
  short d_flags;           /* bit 0: idle priority */
} t_defer;

typedef struct _schedule {
  t_object s_ob;           /* full header: it may carry "#S" */
  t_object *s_owner;
  t_symbol *s_sel;
  method s_fn;
  short s_argc;
  t_atom *s_argv;
  struct clock *s_clock;
} t_schedule;

typedef struct _spawn {
  t_small_object sp_ob;
  t_object *sp_owner;
  t_symbol *sp_sel;
  method sp_fn;            /* a spawn_fn */
  method sp_freefn;        /* a spawn_freefn, or null */
  short sp_argc;
  t_atom *sp_argv;
  t_qelem *sp_qelem;
  short sp_front;          /* re-queue at the head */
  short sp_killed;
  long sp_result;          /* last result of sp_fn */
  struct clock *sp_clock;
} t_spawn;

/* Element of the system queue, class "sysqelem" in "nobox". */
typedef struct _sysqelem {
  t_object sq_ob;
  int32_t sq_word1, sq_word2; /* stored by the constructor, never read */
  method sq_fn;               /* called as sq_fn(sq_arg, element) */
  void *sq_arg;
  char sq_queued;
} t_sysqelem;

/* Queue elements.  The idle forms do what their plain twins do. */
ZEK_API t_qelem *qelem_new(void *arg, method fn);
ZEK_API void qelem_set(t_qelem *q);
ZEK_API void qelem_front(t_qelem *q);
ZEK_API void qelem_unset(t_qelem *q);
ZEK_API void qelem_free(t_qelem *q);
ZEK_API void qelem_setowner(t_qelem *q, t_object *owner);
ZEK_API void qelem_idleset(t_qelem *q);
ZEK_API void qelem_idlefront(t_qelem *q);
ZEK_API void qelem_idleunset(t_qelem *q);
ZEK_API void qelem_idleunset_nolock(t_qelem *q);
ZEK_API void qelem_idlefree(t_qelem *q);
ZEK_API void qelem_unset_nolock(t_qelem *q);
ZEK_API void qelem_critical_enter(void);
ZEK_API void qelem_critical_exit(void);

/* Deferred calls; each returns the record, or null when the call ran at
   once (or could not be made). */
ZEK_API void *defer(void *owner, method fn, t_symbol *s, short argc, t_atom *argv);
ZEK_API void *defer_low(void *owner, method fn, t_symbol *s, short argc, t_atom *argv);
ZEK_API void *defer_medium(void *owner, method fn, t_symbol *s, short argc, t_atom *argv);
ZEK_API void *defer_front(void *owner, method fn, t_symbol *s, short argc, t_atom *argv);
ZEK_API void *defer_sys_low(void *owner, method fn, t_symbol *s, short argc, t_atom *argv);
ZEK_API void defer_init(void);
ZEK_API void defer_exec(t_defer *d);
ZEK_API void defer_free(t_defer *d);

/* One-shot scheduled calls on the owner's scheduler. */
ZEK_API void *schedule(void *owner, method fn, long time, t_symbol *s, short argc, t_atom *argv);
ZEK_API void *schedulef(void *owner, method fn, double time, t_symbol *s, short argc, t_atom *argv);
ZEK_API void *schedule_delay(void *owner, method fn, long delay, t_symbol *s, short argc, t_atom *argv);
ZEK_API void *schedule_fdelay(void *owner, method fn, double delay, t_symbol *s, short argc, t_atom *argv);
ZEK_API void *schedule_defer(void *owner, method fn, long delay, t_symbol *s, short argc, t_atom *argv);
ZEK_API void *schedule_fdefer(void *owner, method fn, double delay, t_symbol *s, short argc, t_atom *argv);
ZEK_API void schedule_exec(t_schedule *x);
ZEK_API void schedule_execdefer(t_schedule *x);
ZEK_API void schedule_free(t_schedule *x);
ZEK_API void schedule_purgefree(t_schedule *x);

/* Spawned tasks. */
ZEK_API void *spawn_new(void *owner, method fn, method freefn, t_symbol *s, short argc,
                        t_atom *argv, short front);
ZEK_API void spawn_kill(void *task);

/* System queue. */
ZEK_API void sysqelem_initclass(void);
ZEK_API t_sysqelem *sysqelem_new(void *arg, method fn, long word1, long word2);
ZEK_API void sysqelem_set(t_sysqelem *x);
ZEK_API void sysqelem_unset(t_sysqelem *x);
ZEK_API void sysqelem_setthrottle(long n, long *old);
/* The drain interval in ms (the application's refresh rate r gives 1000/r);
   -1 keeps the value. */
ZEK_API void sysqelem_setflushinterval(double ms, double *old);
ZEK_API void sysqelem_dequeue(void);

ZEK_EXTERN_C_END

#endif
