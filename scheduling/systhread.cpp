/* Thread layer over POSIX threads: critical regions are recursive
   mutexes; region 0 is the global timer region. */
#include "zek/zek.h"

#include <pthread.h>
#include <cstdlib>

// Wraps pthread mutexes in heap-allocated handles of two kinds: critical regions, which are
// recursive, and mutexes whose type is chosen by flags. It also remembers which thread is the main
// one. Enter, exit and tryenter go through region_of, so callers can name the global timer region
// with 0; that region has to exist before such a call.
struct _critical {
  pthread_mutex_t m;
};
struct _systhread_mutex {
  pthread_mutex_t m;
};

t_critical g_critical_timer;
t_critical g_critical_clock;

namespace {
pthread_t g_main_thread;
// Null and -1 both select the timer region.
t_critical region_of(t_critical r) {
  return (!r || r == (t_critical)(intptr_t)-1) ? g_critical_timer : r;
}
}  // namespace

// Has to run on the main thread, before systhread_ismainthread is asked.
extern "C" void systhread_init(void) { g_main_thread = pthread_self(); }

extern "C" long systhread_ismainthread(void) {
  return pthread_equal(pthread_self(), g_main_thread) ? 1 : 0;
}

extern "C" void critical_new(t_critical *out) {
  if (!out) return;
  t_critical r = (t_critical)std::calloc(1, sizeof(struct _critical));
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&r->m, &attr);
  pthread_mutexattr_destroy(&attr);
  *out = r;
}
extern "C" void critical_enter(t_critical r) { pthread_mutex_lock(&region_of(r)->m); }
extern "C" void critical_exit(t_critical r) { pthread_mutex_unlock(&region_of(r)->m); }
// Returns 0 when the region was taken and a nonzero error such as EBUSY when it was not.
extern "C" long critical_tryenter(t_critical r) { return pthread_mutex_trylock(&region_of(r)->m); }
extern "C" void critical_free(t_critical r) {
  // Null is ignored here, not mapped to the timer region, so passing 0 cannot destroy the shared
  // one.
  if (!r) return;
  pthread_mutex_destroy(&r->m);
  std::free(r);
}

extern "C" long systhread_mutex_new(t_systhread_mutex *out, long flags) {
  t_systhread_mutex m = (t_systhread_mutex)std::calloc(1, sizeof(struct _systhread_mutex));
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // Bit 2 is tested first, so flags of 3 give a recursive mutex.
  if (flags & 2) pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  else if (flags & 1) pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
  int err = pthread_mutex_init(&m->m, &attr);
  pthread_mutexattr_destroy(&attr);
  *out = m;
  return err;
}
extern "C" long systhread_mutex_free(t_systhread_mutex m) {
  if (m) {
    pthread_mutex_destroy(&m->m);
    std::free(m);
  }
  return 0;
}
extern "C" long systhread_mutex_lock(t_systhread_mutex m) { return pthread_mutex_lock(&m->m); }
extern "C" long systhread_mutex_unlock(t_systhread_mutex m) { return pthread_mutex_unlock(&m->m); }
extern "C" long systhread_mutex_trylock(t_systhread_mutex m) { return pthread_mutex_trylock(&m->m); }
