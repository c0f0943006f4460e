/* Parallel tasks: one piece of work split over up to 64 workers; all but
   the last run on a persistent pool, the last on the caller, who waits.
   Defined in libzekhost. */
#ifndef ZEK_SYSPARALLEL_H
#define ZEK_SYSPARALLEL_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

enum {
  SYSPARALLEL_MAXWORKERS = 64,
  SYSPARALLEL_PRIORITY_LOW = 0,
  SYSPARALLEL_PRIORITY_MEDIUM = 4,
  SYSPARALLEL_PRIORITY_HIGH = 8,
  SYSPARALLEL_PRIORITY_TASK_LOCAL = 160
};

struct _sysparallel_task;

typedef struct _sysparallel_worker {
  t_object w_ob;
  void *w_obex;
  void *data;                      /* the task's data */
  method workerproc;               /* the task's function */
  struct _sysparallel_task *task;  /* owning task */
  t_atom_long id;                  /* "id": 0..count-1 */
  double begintime;                /* "begintime", ms, or 0 */
  double endtime;                  /* "endtime", ms, or 0 */
} t_sysparallel_worker;

typedef struct _sysparallel_task {
  t_object t_ob;
  void *t_obex;
  void *data;
  method workerproc;  /* called as workerproc(worker) */
  long count;         /* 1..64 */
  t_sysparallel_worker *workers[SYSPARALLEL_MAXWORKERS];
  char priority;      /* "priority": 4 medium, 8 high, 160 own pool, else low */
  char benchmark;     /* "benchmark" */
  t_atom_long iteration; /* "iteration" */
  double begintime;   /* "begintime", ms, or 0 */
  double endtime;     /* "endtime", ms, or 0 */
  volatile long cancel; /* for worker functions to consult */
  void *ownpool;      /* private pool, made on first use with priority 160 */
} t_sysparallel_task;

ZEK_API long sysparallel_processorcount(void);
ZEK_API t_sysparallel_task *sysparallel_task_new(void *data, method workerproc, long count);
ZEK_API t_sysparallel_worker *sysparallel_worker_new(void *data, method workerproc,
                                                     t_sysparallel_task *task);
ZEK_API void sysparallel_task_data(t_sysparallel_task *x, void *data);
ZEK_API void sysparallel_task_workerproc(t_sysparallel_task *x, method workerproc);
ZEK_API long sysparallel_task_execute(t_sysparallel_task *x);
ZEK_API long sysparallel_task_cancel(t_sysparallel_task *x);
ZEK_API long sysparallel_worker_execute(t_sysparallel_worker *w);
ZEK_API void sysparallel_task_benchprint(t_sysparallel_task *x);
ZEK_API void sysparallel_task_free(t_sysparallel_task *x);
ZEK_API void sysparallel_worker_free(t_sysparallel_worker *w);

ZEK_EXTERN_C_END

#endif
