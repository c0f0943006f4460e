/* Thread layer over POSIX threads: threads with -30..+30 priorities,
   mutexes, conditions, keys, recursive critical regions (region 0 is the
   global timer region) and the 64-slot table of polling-thread stacks. */
#include "kernel/threads/systhread.h"
#include "kernel/threads/main_thread.h"
#include "kernel/threads/invariant.h"

#include "kernel/memory/critical_region.h"
#include "kernel/memory/wordlock.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <cstdlib>
#include <memory>

#ifdef ZEK_THREAD_CHECKS
#include <sanitizer/common_interface_defs.h>
#endif

/* A plain mutex is its lock word alone (0 free, 1 held, 2 held and a
   thread may sleep on it); the kinds that check their owner keep a
   pthread mutex behind it. */
struct _systhread_mutex {
  // The plain path uses this word through zek::word_lock and zek::word_unlock; trylock moves it
  // from 0 to 1 itself.
  std::atomic<uint32_t> state;
  // Set once in systhread_mutex_new and read by each operation to choose the path. When it is 0
  // the memory for m was not allocated, so m must not be touched.
  uint32_t checked; /* nonzero: the pthread mutex below does the locking */
  pthread_mutex_t m;
};
/* A sequence word: a waiter sleeps while it is unchanged. */
struct _systhread_cond {
  // Waiters compare it for equality alone, so wrapping past the 32-bit maximum does no harm by
  // itself.
  std::atomic<uint32_t> seq;
};

namespace {

// Bytes held back at the low end of a stack, so that a check reports trouble while there is still
// room to handle it.
constexpr long STACK_MARGIN = 20000;

/* Slot fields are atomic: the stack guard scans them without the table
   mutex, which guards only taking and freeing slots. */
struct StackSlot {
  std::atomic<bool> used{false};
  std::atomic<pthread_t> thread{0};
  std::atomic<uintptr_t> top{0};
  std::atomic<uintptr_t> limit{0};
};
// Slot 0 belongs to the thread that ran systhread_init; systhread_timerstacksetup hands out the
// slots from 1 upward.
StackSlot g_slots[SYSTHREAD_MAX_SLOTS];
// Upper bound for the scan in systhread_stackcheckfast. Slots below it may be free, but no slot in
// use lies above it.
std::atomic<long> g_highest{0};
pthread_mutex_t g_table_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_mutex_t g_creation_lock = PTHREAD_MUTEX_INITIALIZER; /* serialises systhread_mutex_newlock */
// Holds the stack limit of a thread that ran systhread_timerstacksetup. A non-null value is also
// what marks the thread as a timer thread.
pthread_key_t g_timer_key;
std::atomic<bool> g_timer_key_made{false};
// 0 until systhread_init runs; zek_thread_ismain relies on that to know that start-up has not
// happened yet.
std::atomic<pthread_t> g_main_thread{0};
std::atomic<uintptr_t> g_main_limit{0};

std::atomic<long> g_isr_enter, g_isr_exit, g_ext_enter, g_ext_exit;

// The address of a local stands for the current stack depth; volatile keeps the variable in
// memory. Stacks grow downward here, so a deeper call gives a smaller number.
uintptr_t stack_position() {
  volatile char here = 0;
  return (uintptr_t)&here;
}

/* The calling thread's limit (the lowest address it may safely reach) and
   top (the end of its stack), asked of the system once per thread. */
struct StackBounds {
  uintptr_t limit = 0, top = 0;
};
// The limit is counted down from the frame of the first call on each thread and then kept. With a
// size of 8388608 bytes the limit is that position minus 8388608 plus 20000, that is 8368608 bytes
// below it. A limit of 0 means the system has not been asked yet.
const StackBounds &current_stack_bounds() {
  thread_local StackBounds cached;
  if (!cached.limit) {
    size_t size = 0;
    void *addr = nullptr;
    systhread_stackextent(&addr, &size);
    uintptr_t here = stack_position();
    cached.limit = here - (uintptr_t)size + STACK_MARGIN;
    /* the stack's own end: a frame shallower than the one registering the
       thread still lies inside its slot */
    cached.top = addr && size ? (uintptr_t)addr + size : here;
  }
  return cached;
}

uintptr_t current_stack_limit() { return current_stack_bounds().limit; }

}  // namespace


namespace {

// Carries the arguments of systhread_create over to the new thread. The creator allocates it, and
// thread_start frees it once the thread exists.
struct StartRecord {
  method fn;
  void *arg;
  long priority;
};

void *thread_start(void *p) {
  // Copied to the new thread's own stack first, so the heap record can go before fn runs; fn may
  // not return for a long time, or may leave through systhread_exit.
  StartRecord rec = *(StartRecord *)p;
  std::free(p);
  // Priority 0 leaves the scheduling the thread was started with untouched.
  if (rec.priority) systhread_setpriority(systhread_self(), rec.priority);
  return rec.fn(rec.arg);
}

}  // namespace

t_critical g_critical_clock;

// Linear mapping, truncated toward zero. On a range of 1..99, -30 gives 1, 0 gives 50, 30 gives
// 99, and 15 gives 74 (x is 0.75, the sum 74.5). p is not clamped, so a value outside -30..+30
// lands outside the policy's range.
extern "C" long systhread_priority_toplatform(long p, long minimum, long maximum) {
  double x = (p + 30) / 60.0;
  return (long)std::trunc(maximum * x + minimum * (1.0 - x));
}

// Inverse of the mapping above, also truncated, so a round trip can lose a step: 15 becomes 74 on
// 1..99, and 74 comes back as 14 (14.69 before truncation).
extern "C" long systhread_priority_fromplatform(long prio, long minimum, long maximum) {
  if (maximum == minimum) return 0; /* a policy without a range sits at the midpoint */
  double x = (double)(prio - minimum) / (double)(maximum - minimum);
  return (long)std::trunc(30.0 * x + -30.0 * (1.0 - x));
}

/* ---- start-up and the stack table ---- */

extern "C" void systhread_init(void) {
  bool expected = false;
  // The exchange lets one call through, so a repeated start-up keeps the existing key and the
  // values threads have stored under it.
  if (g_timer_key_made.compare_exchange_strong(expected, true)) pthread_key_create(&g_timer_key, nullptr);
  pthread_mutex_lock(&g_table_mutex);
  for (auto &s : g_slots) {
    s.used = false;
    s.thread = 0;
    s.top = 0;
    s.limit = 0;
  }
  g_main_thread = pthread_self();
  g_main_limit = current_stack_limit();
  g_slots[0].thread = pthread_self();
  g_slots[0].top = current_stack_bounds().top;
  g_slots[0].limit = g_main_limit.load();
  g_slots[0].used = true;
  g_highest = 0;
  pthread_mutex_unlock(&g_table_mutex);
}

extern "C" long systhread_ismainthread(void) {
  return pthread_equal(pthread_self(), g_main_thread.load()) ? 1 : 0;
}

extern "C" long zek_thread_ismain(void) {
  pthread_t main = g_main_thread.load();
  if (main) return pthread_equal(pthread_self(), main) ? 1 : 0;
  // On Linux the process's first thread has a thread id equal to the process id, which answers the
  // question before start-up has named a main thread.
  return syscall(SYS_gettid) == getpid() ? 1 : 0;
}

extern "C" void zek_thread_offmain(const char *where) {
  fprintf(stderr, "%s: called off the main thread\n", where ? where : "?");
#ifdef ZEK_THREAD_CHECKS
  __sanitizer_print_stack_trace();
#endif
  abort();
}

extern "C" void zek_invariant_broken(const char *where, const char *what) {
  fprintf(stderr, "%s: %s does not hold\n", where ? where : "?", what ? what : "?");
#ifdef ZEK_THREAD_CHECKS
  __sanitizer_print_stack_trace();
#endif
  abort();
}

// True for a thread that has stored its limit under the key, so the answer needs neither the slot
// table nor its lock.
extern "C" long systhread_istimerthread(void) {
  if (!g_timer_key_made) return 0;
  return pthread_getspecific(g_timer_key) ? 1 : 0;
}

extern "C" void *systhread_getstackbase(void) { return (void *)current_stack_limit(); }

// Runs on the timer thread itself, since both the key and the bounds belong to the caller. Returns
// the slot to pass to systhread_timerstackcleanup, or -1 when the table is full. The key is set
// before a slot is sought, so a thread without a slot still counts as a timer thread.
extern "C" long systhread_timerstacksetup(void) {
  uintptr_t limit = current_stack_limit();
  if (g_timer_key_made) pthread_setspecific(g_timer_key, (void *)limit);
  long slot = -1;
  pthread_mutex_lock(&g_table_mutex);
  for (long i = 1; i < SYSTHREAD_MAX_SLOTS; i++) {
    if (!g_slots[i].used) {
      slot = i;
      g_slots[i].used = true;
      g_slots[i].thread = pthread_self();
      if (i > g_highest) g_highest = i;
      break;
    }
  }
  pthread_mutex_unlock(&g_table_mutex);
  if (slot < 0) {
    cpost("systhread_timerstacksetup: no slot available!\n");
    return -1;
  }
  // The slot is already marked used, yet a scan running meanwhile finds nothing in it: top is
  // still 0, and no stack address lies at or below 0.
  g_slots[slot].top = current_stack_bounds().top;
  g_slots[slot].limit = limit;
  return slot;
}

extern "C" void systhread_timerstackcleanup(long slot) {
  // Slot 0 is refused because it is the main thread's, and so is the -1 of a failed setup; a
  // caller may pass on what setup returned without testing it.
  if (slot < 1 || slot >= SYSTHREAD_MAX_SLOTS) return;
  pthread_mutex_lock(&g_table_mutex);
  if (g_slots[slot].used) {
    g_slots[slot].used = false;
    g_slots[slot].thread = 0;
    g_slots[slot].top = 0;
    g_slots[slot].limit = 0;
    // One step down is enough, as the scan skips free slots. With slots 1 and 3 in use, freeing 3
    // leaves the bound at 2, which is free and passed over.
    if (slot == g_highest) g_highest = slot - 1;
  }
  pthread_mutex_unlock(&g_table_mutex);
}

// Returns 0 when the current position lies between the limit and top of some slot in use, else 1.
// A thread that has no slot therefore gets 1 as well, however much stack it has left.
extern "C" long systhread_stackcheckfast(void) {
  uintptr_t here = stack_position();
  long highest = g_highest;
  for (long i = 0; i <= highest && i < SYSTHREAD_MAX_SLOTS; i++) {
    if (!g_slots[i].used) continue;
    uintptr_t limit = g_slots[i].limit, top = g_slots[i].top;
    if (here >= limit && here <= top) return 0;
  }
  return 1;
}

// Compares with one limit instead of scanning: the caller's own under the timer key, or the main
// thread's for every thread without that key.
extern "C" long systhread_stackcheck(void) {
  uintptr_t limit = g_main_limit;
  if (systhread_istimerthread()) limit = (uintptr_t)pthread_getspecific(g_timer_key);
  return stack_position() < limit ? 1 : 0;
}

/* ---- threads ---- */

extern "C" long systhread_create(method fn, void *arg, long stacksize, long priority, long flags,
                                 t_systhread *out) {
  (void)stacksize;
  (void)flags;
  auto *rec = (StartRecord *)std::malloc(sizeof(StartRecord));
  if (!rec) return -1;
  rec->fn = fn;
  rec->arg = arg;
  rec->priority = priority;
  pthread_t t;
  int err = pthread_create(&t, nullptr, thread_start, rec);
  // No thread was started, so thread_start will not free the record and it is still ours. The
  // pthread error number goes back to the caller.
  if (err) {
    std::free(rec);
    return err;
  }
  if (out) *out = (t_systhread)t;
  return 0;
}

extern "C" long systhread_terminate(t_systhread t) {
  (void)t;
  return 0;
}

extern "C" long systhread_join(t_systhread t, unsigned int *result) {
  if (!t) return -1;
  void *ret = nullptr;
  int err = pthread_join((pthread_t)t, &ret);
  // Keeps the low 32 bits of the thread's result: systhread_exit(-1) arrives as 4294967295. On an
  // error *result is left as it was.
  if (!err && result) *result = (unsigned int)(uintptr_t)ret;
  return err;
}

extern "C" long systhread_detach(t_systhread t) {
  if (!t) return -1;
  return pthread_detach((pthread_t)t);
}

// Positive values are milliseconds, negative ones microseconds, and 0 returns at once without
// yielding. 1500 sleeps 1 s and 500000000 ns; -1500 sleeps 1500000 ns.
extern "C" void systhread_sleep(long ms) {
  struct timespec ts;
  if (ms > 0) {
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = (ms % 1000) * 1000000L;
  } else if (ms < 0) {
    long us = -ms;
    ts.tv_sec = us / 1000000;
    ts.tv_nsec = (us % 1000000) * 1000L;
  } else {
    return;
  }
  // When a signal interrupts it, nanosleep writes the time still left into ts, so each retry
  // sleeps the remainder and not the whole span again.
  while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
  }
}

extern "C" void systhread_exit(long result) { pthread_exit((void *)(intptr_t)result); }

extern "C" t_systhread systhread_self(void) { return (t_systhread)pthread_self(); }

// Changes the priority within the thread's present policy and never the policy itself. Where
// minimum equals maximum, every p maps to that one value.
extern "C" void systhread_setpriority(t_systhread t, long p) {
  if (!t) return;
  int policy;
  struct sched_param param;
  if (pthread_getschedparam((pthread_t)t, &policy, &param)) return;
  param.sched_priority = (int)systhread_priority_toplatform(p, sched_get_priority_min(policy),
                                                            sched_get_priority_max(policy));
  pthread_setschedparam((pthread_t)t, policy, &param);
}

extern "C" long systhread_getpriority(t_systhread t) {
  if (!t) return 0;
  int policy;
  struct sched_param param;
  if (pthread_getschedparam((pthread_t)t, &policy, &param)) return 0;
  return systhread_priority_fromplatform(param.sched_priority, sched_get_priority_min(policy),
                                         sched_get_priority_max(policy));
}

/* ---- mutexes and conditions ---- */

namespace {
// No timeout is passed, so a wait lasts until a wake, a signal, or a word that already differs
// from value.
long futex(std::atomic<uint32_t> *word, int op, uint32_t value) {
  return syscall(SYS_futex, (uint32_t *)word, op, value, nullptr, nullptr, 0);
}
}  // namespace

extern "C" long systhread_mutex_new(t_systhread_mutex *out, long flags) {
  if (!out) return -1;
  bool checked = flags & (SYSTHREAD_MUTEX_RECURSIVE | SYSTHREAD_MUTEX_ERRORCHECK);
  /* every list and table makes one: malloc keeps its per-thread cache
     (calloc does not); a plain mutex takes only its lock word */
  size_t size = checked ? sizeof(struct _systhread_mutex) : offsetof(struct _systhread_mutex, m);
  auto m = (t_systhread_mutex)std::malloc(size);
  if (!m) return ENOMEM;
  new (&m->state) std::atomic<uint32_t>(0);
  m->checked = checked ? 1 : 0;
  if (checked) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // Recursive wins when both flags are given.
    if (flags & SYSTHREAD_MUTEX_RECURSIVE) pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    else pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
    int err = pthread_mutex_init(&m->m, &attr);
    pthread_mutexattr_destroy(&attr);
    if (err) {
      std::free(m);
      *out = nullptr;
      return err;
    }
  }
  *out = m;
  return 0;
}

extern "C" long systhread_mutex_free(t_systhread_mutex m) {
  if (m) {
    if (m->checked) pthread_mutex_destroy(&m->m);
    std::free(m);
  }
  return 0;
}

extern "C" long systhread_mutex_lock(t_systhread_mutex m) {
  if (!m) return -1;
  if (m->checked) return pthread_mutex_lock(&m->m);
  zek::word_lock(&m->state);
  return 0;
}

extern "C" long systhread_mutex_unlock(t_systhread_mutex m) {
  if (!m) return -1;
  if (m->checked) return pthread_mutex_unlock(&m->m);
  zek::word_unlock(&m->state);
  return 0;
}

extern "C" long systhread_mutex_trylock(t_systhread_mutex m) {
  if (!m) return -1;
  if (m->checked) return pthread_mutex_trylock(&m->m);
  uint32_t c = 0;
  // Goes from free to held without sleeping. Ownership is not tracked, so the holder of a plain
  // mutex gets EBUSY too.
  return m->state.compare_exchange_strong(c, 1, std::memory_order_acquire, std::memory_order_relaxed) ? 0 : EBUSY;
}

// Returns with the mutex held, creating it in *slot on first use. The flags count only for the
// call that creates it; later calls take the mutex as it is.
extern "C" long systhread_mutex_newlock(t_systhread_mutex *slot, long flags) {
  if (!slot) return -1;
  /* double-checked: the acquire load pairs with the release store below,
     so a thread that sees the mutex also sees it initialised */
  t_systhread_mutex m = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
  if (!m) {
    pthread_mutex_lock(&g_creation_lock);
    m = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
    // Another thread may have filled the slot while this one waited for the creation lock; without
    // the second look its mutex would be replaced while in use.
    if (!m) {
      long err = systhread_mutex_new(&m, flags);
      if (err) {
        pthread_mutex_unlock(&g_creation_lock);
        return err;
      }
      __atomic_store_n(slot, m, __ATOMIC_RELEASE);
    }
    pthread_mutex_unlock(&g_creation_lock);
  }
  return systhread_mutex_lock(m);
}

extern "C" long systhread_cond_new(t_systhread_cond *out, long flags) {
  (void)flags;
  if (!out) return -1;
  auto c = (t_systhread_cond)std::calloc(1, sizeof(struct _systhread_cond));
  if (!c) return ENOMEM;
  *out = c;
  return 0;
}

extern "C" long systhread_cond_free(t_systhread_cond c) {
  std::free(c);
  return 0;
}

/* The word is read while the mutex is held, so a signal given after the
   unlock changes it and the wait returns at once: no wake is lost.  A
   wait may return without a signal, as a condition wait may. */
extern "C" long systhread_cond_wait(t_systhread_cond c, t_systhread_mutex m) {
  if (!c || !m) return -1;
  uint32_t seen = c->seq.load(std::memory_order_relaxed);
  systhread_mutex_unlock(m);
  // The kernel compares the word with seen before sleeping. If seen is 7 and a signal has already
  // made it 8, the call returns at once.
  futex(&c->seq, FUTEX_WAIT_PRIVATE, seen);
  systhread_mutex_lock(m);
  return 0;
}

extern "C" long systhread_cond_signal(t_systhread_cond c) {
  if (!c) return -1;
  // The count must change before the wake: a waiter between its unlock and its sleep is not yet
  // there to be woken, and the changed word is what stops it from sleeping.
  c->seq.fetch_add(1, std::memory_order_release);
  futex(&c->seq, FUTEX_WAKE_PRIVATE, 1);
  return 0;
}

extern "C" long systhread_cond_broadcast(t_systhread_cond c) {
  if (!c) return -1;
  c->seq.fetch_add(1, std::memory_order_release);
  futex(&c->seq, FUTEX_WAKE_PRIVATE, INT32_MAX);
  return 0;
}

/* ---- keys ---- */

extern "C" long systhread_key_create(t_systhread_key *out, void (*destructor)(void *)) {
  if (destructor) {
    error("systhread_key_create: destructor must be NULL!");
    return -1;
  }
  if (!out) return -1;
  pthread_key_t k;
  int err = pthread_key_create(&k, nullptr);
  if (!err) *out = (t_systhread_key)k;
  return err;
}

extern "C" long systhread_key_delete(t_systhread_key key) { return pthread_key_delete((pthread_key_t)key); }
extern "C" void *systhread_getspecific(t_systhread_key key) { return pthread_getspecific((pthread_key_t)key); }
extern "C" long systhread_setspecific(t_systhread_key key, const void *value) {
  return pthread_setspecific((pthread_key_t)key, value);
}

/* ---- critical regions ---- */

extern "C" void critical_new(t_critical *out) {
  if (!out) return;
  auto r = (t_critical)std::calloc(1, sizeof(struct _critical));
  if (!r) {
    *out = nullptr;
    return;
  }
  *out = r;
}

extern "C" void critical_enter(t_critical r) { zek::critical_lock(zek::critical_region_of(r)); }
extern "C" void critical_exit(t_critical r) { zek::critical_unlock(zek::critical_region_of(r)); }
// Follows the pthread convention: 0 means entered and needs a critical_exit, EBUSY means not
// entered.
extern "C" long critical_tryenter(t_critical r) {
  return zek::critical_trylock(zek::critical_region_of(r)) ? 0 : EBUSY;
}

extern "C" void critical_free(t_critical r) {
  // Null, the boot region and -1 are handles that critical_new did not allocate, so they must not
  // reach free.
  if (!r || r == &zek::g_timer_boot_region || r == (t_critical)(intptr_t)-1) return;
  std::free(r);
}

// Counts before it locks, so a thread still waiting is already counted and the counters have to be
// atomic. An enter count above the exit count means regions held or waited for.
extern "C" void critical_debug_enter(t_critical r) {
  (systhread_istimerthread() ? g_isr_enter : g_ext_enter)++;
  critical_enter(r);
}

extern "C" void critical_debug_exit(t_critical r) {
  (systhread_istimerthread() ? g_isr_exit : g_ext_exit)++;
  critical_exit(r);
}

extern "C" void critical_print(void) {
  post("i-ent %ld i-ex %ld", g_isr_enter.load(), g_isr_exit.load());
  post("e-ent %ld e-ex %ld", g_ext_enter.load(), g_ext_exit.load());
}

/* ---- exception hooks: kept callable, nothing to do on this platform ---- */

extern "C" void sysexception_set(void) {}
extern "C" long sysexception_save(void) { return 0; }
extern "C" void sysexception_restore(void) {}
extern "C" void *sysexception_currentthreadbuf(void) { return nullptr; }
