/* Thread pools of parallel tasks.  The busy count under the pool mutex is
   the only hand-off back to the caller; each slot's state changes only
   under its own mutex.  Nothing is allocated once the threads exist. */
#include "scheduling/sysparallel_pool.h"

#include <sched.h>

#include <mutex>


namespace {
/* The time-constraint policy copied from the first high-priority caller. */
std::once_flag g_policy_once;
int g_policy = SCHED_OTHER;
struct sched_param g_param;
bool g_policy_valid = false;
std::atomic<bool> g_policy_warned{false};

bool debugging() { return g_zek_debug != 0; }

void apply_policy() {
  if (!g_policy_valid) return;
  int err = pthread_setschedparam(pthread_self(), g_policy, &g_param);
  /* without the right to real-time scheduling the thread keeps its normal
     priority, which is what ordinary users get; say so only when asked */
  if (err && debugging() && !g_policy_warned.exchange(true))
    post("set_threadpolicy() time constraint failed. %d", err);
}

void *slot_main(void *arg) {
  sysparallel_slot *s = (sysparallel_slot *)arg;
  if (s->pool->realtime) apply_policy();
  pthread_mutex_lock(&s->mutex);
  for (;;) {
    if (s->state == POOL_QUIT) break;
    if (s->state == POOL_ASSIGNED) {
      t_sysparallel_worker *w = s->worker;
      pthread_mutex_unlock(&s->mutex);
      sysparallel_worker_execute(w);
      pthread_mutex_lock(&s->mutex);
      if (s->state == POOL_ASSIGNED) s->state = POOL_DONE;
      sysparallel_pool *p = s->pool;
      pthread_mutex_lock(&p->mutex);
      if (--p->busy == 0) pthread_cond_broadcast(&p->cond);
      pthread_mutex_unlock(&p->mutex);
      continue;
    }
    pthread_cond_wait(&s->cond, &s->mutex);
  }
  pthread_mutex_unlock(&s->mutex);
  return nullptr;
}
}  // namespace

void sysparallel_capture_policy() {
  std::call_once(g_policy_once, [] {
    int err = pthread_getschedparam(pthread_self(), &g_policy, &g_param);
    if (err) {
      error("get_threadpolicy() time constraint failed. %d", err);
      return;
    }
    g_policy_valid = true;
  });
}

void sysparallel_pool_init(sysparallel_pool *p, bool realtime) {
  p->realtime = realtime;
  pthread_mutex_init(&p->mutex, nullptr);
  pthread_cond_init(&p->cond, nullptr);
  for (sysparallel_slot &s : p->slots) {
    pthread_mutex_init(&s.mutex, nullptr);
    pthread_cond_init(&s.cond, nullptr);
    s.pool = p;
  }
}

bool sysparallel_pool_claim(sysparallel_pool *p) {
  bool expected = false;
  return p->claimed.compare_exchange_strong(expected, true, std::memory_order_acquire);
}

void sysparallel_pool_release(sysparallel_pool *p) {
  p->claimed.store(false, std::memory_order_release);
}

void sysparallel_pool_run(sysparallel_pool *p, t_sysparallel_worker **workers, long count) {

  /* workers whose thread could not start run here, after our own share */
  long orphans[SYSPARALLEL_MAXWORKERS];
  long norphans = 0;
  for (long i = 0; i < count - 1; i++) {
    sysparallel_slot &s = p->slots[i];
    if (!s.started) {
      if (pthread_create(&s.thread, nullptr, slot_main, &s) != 0) {
        orphans[norphans++] = i;
        continue;
      }
      s.started = true;
    }
    pthread_mutex_lock(&p->mutex);
    p->busy++;
    pthread_mutex_unlock(&p->mutex);
    pthread_mutex_lock(&s.mutex);
    s.worker = workers[i];
    s.state = POOL_ASSIGNED;
    pthread_cond_signal(&s.cond);
    pthread_mutex_unlock(&s.mutex);
  }
  sysparallel_worker_execute(workers[count - 1]);
  for (long k = 0; k < norphans; k++) sysparallel_worker_execute(workers[orphans[k]]);
  if (count > 1) {
    pthread_mutex_lock(&p->mutex);
    while (p->busy != 0) pthread_cond_wait(&p->cond, &p->mutex);
    pthread_mutex_unlock(&p->mutex);
  }
  if (norphans) error("sysparallel: %ld worker threads could not start", norphans);
}

void sysparallel_pool_shutdown(sysparallel_pool *p) {
  for (sysparallel_slot &s : p->slots) {
    if (s.started) {
      pthread_mutex_lock(&s.mutex);
      s.state = POOL_QUIT;
      pthread_cond_signal(&s.cond);
      pthread_mutex_unlock(&s.mutex);
      pthread_join(s.thread, nullptr);
      s.started = false;
    }
    pthread_mutex_destroy(&s.mutex);
    pthread_cond_destroy(&s.cond);
  }
  pthread_mutex_destroy(&p->mutex);
  pthread_cond_destroy(&p->cond);
  cpost("sysparallel_thread_pool_free_resources(leaving): pool=%p\n", (void *)p);
}
