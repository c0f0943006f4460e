/* The system timer: a periodic task on a thread of its own, measured
   from a drift-free wake-up anchor, keeping the timer's current time in
   exact steps of the increment until it drifts past one increment from
   real time.  In overdrive the task polls the scheduler.  While the
   main loop rests the task sleeps until woken, and the current time is
   the real time (where a resynchronisation would put it). */
#include "scheduling/sched_internal.h"
#include "scheduling/timesource.h"

#include <pthread.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>
#include <condition_variable>

void takeover_resetstate();

namespace {
/* Timer state; every field is read by the main thread and the task. */
std::atomic<double> g_current{0.0};
std::atomic<double> g_increment{0.0};
constexpr double kMinIncrement = 1.0;
std::atomic<char> g_started{0};
std::atomic<char> g_ininterrupt{0};
std::atomic<char> g_repoll{0};

/* Real-time source. */
std::atomic<bool> g_source_ready{false};
std::atomic<double> g_source_start{0.0};

/* The periodic task. */
struct Task {
  pthread_t thread;
  std::atomic<bool> acquired{false};
  std::atomic<bool> running{false};
  std::atomic<bool> anchor_cleared{true};
  std::atomic<bool> manual{false};
  bool threaded = false;
} g_task;

std::mutex g_restlock;
std::condition_variable g_restcv;

void sleep_while_resting() {
  std::unique_lock<std::mutex> lk(g_restlock);
  g_restcv.wait(lk, [] { return !g_sched_resting.load() || !g_task.running.load(); });
}

/* Until the anchor (monotonic), or until the task is stopped: a stop need
   not wait out the rest of a period. */
void sleep_until(const struct timespec &anchor) {
  using clock = std::chrono::steady_clock;
  static_assert(clock::is_steady, "the anchor is read from the monotonic clock");
  const clock::time_point due{std::chrono::seconds(anchor.tv_sec) + std::chrono::nanoseconds(anchor.tv_nsec)};
  std::unique_lock<std::mutex> lk(g_restlock);
  g_restcv.wait_until(lk, due, [] { return !g_task.running.load(std::memory_order_acquire); });
}

void timespec_add_ms(struct timespec &ts, double ms) {
  long long ns = (long long)ts.tv_nsec + (long long)std::llround(ms * 1e6);
  ts.tv_sec += (time_t)(ns / 1000000000LL);
  ts.tv_nsec = (long)(ns % 1000000000LL);
}

void *task_main(void *) {
  struct timespec anchor;
  clock_gettime(CLOCK_MONOTONIC, &anchor);
  while (g_task.running.load(std::memory_order_acquire)) {
    if (g_sched_resting.load()) {
      sleep_while_resting();
      g_task.anchor_cleared.store(true);
      continue;
    }
    bool resync = false;
    double period = mactimer_tick(mactimer_gettime(), &resync);
    if (resync || g_task.anchor_cleared.exchange(false)) clock_gettime(CLOCK_MONOTONIC, &anchor);
    timespec_add_ms(anchor, period);
    sleep_until(anchor);
  }
  return nullptr;
}
}  // namespace

/* ---- real-time source ------------------------------------------------------ */

extern "C" void mactimer_init(void) {
  g_source_start.store(timesource_simulated() ? 0.0 : timesource_now());
  g_source_ready.store(true);
}

extern "C" double mactimer_gettime(void) {
  if (!g_source_ready.load()) mactimer_init();
  /* a simulated source already counts from the test's origin */
  if (timesource_simulated()) return timesource_now();
  return timesource_now() - g_source_start.load();
}

extern "C" void mactimer_statsclear(void) {}
extern "C" void mactimer_statsprint(void) {}

/* ---- the periodic task ------------------------------------------------------ */

double mactimer_tick(double now, bool *resync) {
  double inc = g_increment.load();
  double cur = g_current.load();
  bool cleared = false;
  if (now - cur > inc || now - cur < -inc) {
    cur = now;
    g_current.store(cur);
    cleared = true;
  }
  if (sched_overdrive() && !sched_flag(g_sched_timerpoll_flag).load()) systimer_pollaction();
  /* the poll may have moved the time (a "set" message); step from there */
  g_current.store(g_current.load() + inc);
  if (resync) *resync = cleared;
  double period = std::floor(inc);
  return period < 1.0 ? 1.0 : period;
}

extern "C" void mactimer_isr(void) {
  bool resync = false;
  mactimer_tick(mactimer_gettime(), &resync);
  if (resync) g_task.anchor_cleared.store(true);
}

extern "C" void mactimer_start(void) {
  if (g_task.acquired.load()) return;
  if (!g_source_ready.load()) mactimer_init();
  g_task.anchor_cleared.store(true);
  if (g_increment.load() == 0.0) systimer_setinterval(1.0);
  g_task.running.store(true, std::memory_order_release);
  g_task.threaded = !g_task.manual.load();
  if (g_task.threaded && pthread_create(&g_task.thread, nullptr, task_main, nullptr) != 0) {
    g_task.running.store(false);
    error("mactimer: can't start the timer task");
    return;
  }
  g_task.acquired.store(true);
}

extern "C" void mactimer_stop(void) {
  if (!g_task.acquired.exchange(false)) return;
  {
    std::lock_guard<std::mutex> lk(g_restlock);
    g_task.running.store(false, std::memory_order_release);
  }
  g_restcv.notify_all();
  if (!g_task.threaded) return;
  if (pthread_equal(pthread_self(), g_task.thread)) pthread_detach(g_task.thread);
  else pthread_join(g_task.thread, nullptr);
}

/* ---- system timer ------------------------------------------------------------- */

extern "C" void systimer_start(void) {
  if (g_started.load()) return;
  g_current.store(0.0);
  mactimer_start();
  g_started.store(1);
}

extern "C" void systimer_stop(void) {
  if (!g_started.load()) return;
  mactimer_stop();
  g_started.store(0);
}

extern "C" long systimer_started(void) { return g_started.load(); }
extern "C" void systimer_settime(double ms) { g_current.store(ms); }
extern "C" void systimer_reset(void) { g_current.store(0.0); }
extern "C" double systimer_gettime(void) { return mactimer_gettime(); }
double systimer_currenttime(void) {
  if (g_sched_resting.load(std::memory_order_relaxed)) return mactimer_gettime();
  return g_current.load();
}

void systimer_resync(void) {
  /* what the task's first tick would find: drifted, so resynchronised */
  double now = mactimer_gettime();
  g_current.store(now);
  std::atomic_ref<double>(g_takeover.t_schedtime).store(now, std::memory_order_release);
}

void systimer_resume(void) {
  /* the lock orders this after a task that saw the rest and is going to sleep */
  { std::lock_guard<std::mutex> lk(g_restlock); }
  g_restcv.notify_all();
}

extern "C" void systimer_setinterval(double ms) { g_increment.store(ms < kMinIncrement ? kMinIncrement : ms); }
extern "C" double systimer_getinterval(void) { return g_increment.load(); }

extern "C" void systimer_pollaction(void) {
  if (critical_tryenter(nullptr) != 0) return; /* the main thread is connecting or freeing */
  sched_flag(g_sched_timerpoll_flag).store(1);
  sched_exception_save();
  sched_poll();
  critical_exit(nullptr);
  sched_flag(g_sched_timerpoll_flag).store(0);
}

extern "C" void systimer_takeaction(void) {
  unsigned char idle = 0;
  if (!sched_flag(g_sched_timerpoll_flag).compare_exchange_strong(idle, 1)) {
    g_repoll.store(1);
    return;
  }
  do {
    g_repoll.store(0);
    if (sched_overdrive()) {
      if (critical_tryenter(nullptr) == 0) {
        if (critical_tryenter(g_critical_clock) == 0) {
          sched_exception_save();
          sched_takepoll(); /* keeps the time the engine wrote */
          critical_exit(g_critical_clock);
        }
        critical_exit(nullptr);
      }
    }
  } while (g_repoll.load());
  sched_flag(g_sched_timerpoll_flag).store(0);
}

extern "C" short isr_set(short v) { return sched_flag(g_sched_timerpoll_flag).exchange((unsigned char)v); }
extern "C" short inisr_set(short v) { return g_ininterrupt.exchange((char)v); }
extern "C" long isr(void) { return sched_overdrive() && sched_isinpoll() && sched_istimerthread(); }
extern "C" long substack2(void) { return 0; }

extern "C" void systimer_setmanual(long manual) { g_task.manual.store(manual != 0); }

void systimer_resetstate() {
  systimer_stop();
  g_current.store(0.0);
  g_increment.store(0.0);
  g_ininterrupt.store(0);
  g_repoll.store(0);
  sched_flag(g_sched_overdrive_flag).store(0);
  sched_flag(g_sched_timerpoll_flag).store(0);
  takeover_resetstate();
}
