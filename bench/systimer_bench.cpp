/* Lateness of a 1 ms periodic clock against its logical time, with the
   real 1 ms timer thread in overdrive, over 10 s of real time.  The
   baseline is the lateness of a bare clock_nanosleep loop on the same
   machine in the same run. */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <vector>

#include "scheduling/sched_internal.h"
#include "scheduling/timesource.h"
#include "zek/zek.h"

namespace {
constexpr double kRunMs = 10000.0;

struct Periodic {
  t_clock *clock;
  std::vector<double> lateness;
  std::atomic<bool> done{false};
  double start;
};
Periodic *g_p;

void tick(void *) {
  Periodic *p = g_p;
  double logical = clock_gettime_ms();
  p->lateness.push_back(systimer_gettime() - logical);
  if (logical - p->start < kRunMs) clock_fdelay(p->clock, 1.0);
  else p->done = true;
}

void report(benchmark::State &state, std::vector<double> &v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return;
  state.counters["p50_ms"] = v[v.size() / 2];
  state.counters["p99_ms"] = v[(size_t)((double)v.size() * 0.99)];
  state.counters["max_ms"] = v.back();
  state.counters["samples"] = (double)v.size();
}

double now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec * 1000.0 + (double)ts.tv_nsec * 1e-6;
}

void BM_SleepLoopLateness(benchmark::State &state) {
  std::vector<double> late;
  for (auto _ : state) {
    struct timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    double due = now_ms();
    for (int i = 0; i < 10000; i++) {
      next.tv_nsec += 1000000;
      if (next.tv_nsec >= 1000000000) {
        next.tv_nsec -= 1000000000;
        next.tv_sec++;
      }
      due += 1.0;
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
      late.push_back(now_ms() - due);
    }
  }
  report(state, late);
}
BENCHMARK(BM_SleepLoopLateness)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OverdriveClockLateness(benchmark::State &state) {
  zek_kernel_init();
  sched_reset();
  timesource_use_real();
  Periodic p;
  g_p = &p;
  p.lateness.reserve(20000);
  for (auto _ : state) {
    sched_overdrive_set(1);
    p.clock = clock_new(nullptr, as_method(tick));
    systimer_start();
    /* start from the timer's own time once it runs */
    while (systimer_currenttime() == 0.0) {
    }
    critical_enter(nullptr);
    p.start = systimer_currenttime();
    clock_fset(p.clock, p.start + 1.0);
    critical_exit(nullptr);
    while (!p.done) {
      struct timespec ts = {0, 10000000};
      nanosleep(&ts, nullptr);
    }
    systimer_stop();
    clock_free(p.clock);
  }
  report(state, p.lateness);
  sched_reset();
}
BENCHMARK(BM_OverdriveClockLateness)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace
