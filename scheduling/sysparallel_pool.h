/* Thread pools behind parallel tasks: 64 slots, each a persistent thread
   made on first use that waits for one worker at a time.  A pool serves
   one execution at a time. */
#ifndef ZEK_SCHEDULING_SYSPARALLEL_POOL_H
#define ZEK_SCHEDULING_SYSPARALLEL_POOL_H

#include <pthread.h>

#include <atomic>

#include "zek/zek.h"

enum { POOL_NEW = 0, POOL_ASSIGNED = 1, POOL_DONE = 2, POOL_QUIT = 3 };

struct sysparallel_pool;

struct sysparallel_slot {
  pthread_t thread;
  bool started = false;           /* written by the executing caller only */
  pthread_mutex_t mutex;
  pthread_cond_t cond;
  t_sysparallel_worker *worker = nullptr; /* guarded by mutex */
  int state = POOL_NEW;                   /* guarded by mutex */
  sysparallel_pool *pool = nullptr;
};

struct sysparallel_pool {
  sysparallel_slot slots[SYSPARALLEL_MAXWORKERS];
  /* true from the busy check to the end of an execution: the check and
     the claim are one atomic step, so two callers never share slots */
  std::atomic<bool> claimed{false};
  int busy = 0;                   /* workers handed out and not finished; guarded by mutex */
  pthread_mutex_t mutex;
  pthread_cond_t cond;
  bool realtime = false;          /* threads take the stored time-constraint policy */
};

void sysparallel_pool_init(sysparallel_pool *p, bool realtime);
/* The busy check and the claim in one step: false when another execution
   holds the pool.  Everything between claim and release is the caller's
   alone. */
bool sysparallel_pool_claim(sysparallel_pool *p);
void sysparallel_pool_release(sysparallel_pool *p);
/* With the pool claimed: runs workers 0..count-2 on pool threads and the
   last on the caller, and returns when all have finished. */
void sysparallel_pool_run(sysparallel_pool *p, t_sysparallel_worker **workers, long count);
/* Joins every thread and frees the pool's locks; for a task's own pool. */
void sysparallel_pool_shutdown(sysparallel_pool *p);

/* The caller's scheduling policy, read once from the first thread that
   executes a high-priority task. */
void sysparallel_capture_policy();

#endif
