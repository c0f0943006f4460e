/* Scheduler hot paths: clock set/unset against lists of pending clocks,
   an empty poll and a poll running 20 due clocks, against a plain call. */
#include <benchmark/benchmark.h>

#include <vector>

#include "scheduling/sched_internal.h"
#include "scheduling/timesource.h"
#include "zek/zek.h"

namespace {
void nothing(void *) { benchmark::ClobberMemory(); }

void setup() {
  static bool once = [] {
    zek_kernel_init();
    return true;
  }();
  (void)once;
  sched_reset();
  timesource_simulate(0);
}

void BM_DirectCall(benchmark::State &state) {
  void (*volatile fn)(void *) = nothing;
  for (auto _ : state) fn(nullptr);
}
BENCHMARK(BM_DirectCall);

/* One clock set into the middle of n pending clocks, then unset. */
void BM_ClockSetUnset(benchmark::State &state) {
  setup();
  long n = state.range(0);
  std::vector<t_clock *> pending;
  for (long i = 0; i < n; i++) {
    pending.push_back(clock_new(nullptr, as_method(nothing)));
    clock_fset(pending.back(), (double)i);
  }
  t_clock *c = clock_new(nullptr, as_method(nothing));
  for (auto _ : state) {
    clock_fset(c, (double)n / 2);
    clock_unset(c);
  }
  clock_free(c);
  for (t_clock *p : pending) clock_free(p);
  state.SetComplexityN(n);
}
BENCHMARK(BM_ClockSetUnset)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oLogN);

void BM_EmptyPoll(benchmark::State &state) {
  setup();
  for (auto _ : state) sched_poll();
}
BENCHMARK(BM_EmptyPoll);

/* 20 clocks due: set them all, then one poll runs them. */
void BM_PollTwentyDue(benchmark::State &state) {
  setup();
  std::vector<t_clock *> clocks;
  for (int i = 0; i < 20; i++) clocks.push_back(clock_new(nullptr, as_method(nothing)));
  for (auto _ : state) {
    state.PauseTiming();
    for (t_clock *c : clocks) clock_fset(c, 0);
    state.ResumeTiming();
    sched_poll();
  }
  for (t_clock *c : clocks) clock_free(c);
}
BENCHMARK(BM_PollTwentyDue);
}  // namespace
