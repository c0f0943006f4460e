/* Parallel task round trip: wake the pool's workers, run one share on the
   caller and join, against the same shares called in a plain loop.
   "block_share" is the round trip as a share of a 1.45 ms audio block
   (64 samples at 44.1 kHz); "allocs_per_execute" counts every malloc
   after warm-up and must stay 0. */
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>

#include "zek/zek.h"

/* Counting allocator: every malloc of the process passes here. */
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);
namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocs{0};
inline void count() {
  if (g_counting.load(std::memory_order_relaxed)) g_allocs.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace
extern "C" void *malloc(size_t n) {
  count();
  return __libc_malloc(n);
}
extern "C" void *calloc(size_t n, size_t m) {
  count();
  return __libc_calloc(n, m);
}
extern "C" void *realloc(void *p, size_t n) {
  count();
  return __libc_realloc(p, n);
}

namespace {
constexpr double kAudioBlockSeconds = 1.45e-3;

std::atomic<long> g_sink{0};
void *small_share(t_sysparallel_worker *w) {
  long acc = 0;
  for (long i = 0; i < 64; i++) acc += i ^ w->id;
  g_sink.fetch_add(acc, std::memory_order_relaxed);
  return nullptr;
}

/* One iteration's wall time as a share of an audio block. */
void report(benchmark::State &state, std::chrono::steady_clock::time_point begin, long workers) {
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  double per = state.iterations() ? secs / (double)state.iterations() : 0;
  state.counters["workers"] = (double)workers;
  state.counters["block_share"] = per / kAudioBlockSeconds;
}

long worker_count() {
  long n = sysparallel_processorcount();
  return n < 2 ? 2 : n;
}

void BM_Baseline_SharesInALoop(benchmark::State &state) {
  zek_kernel_init();
  long n = worker_count();
  t_sysparallel_worker w[SYSPARALLEL_MAXWORKERS] = {};
  for (long i = 0; i < n; i++) w[i].id = (t_atom_long)i;
  auto begin = std::chrono::steady_clock::now();
  for (auto _ : state)
    for (long i = 0; i < n; i++) small_share(&w[i]);
  report(state, begin, n);
}
BENCHMARK(BM_Baseline_SharesInALoop);

void BM_TaskExecuteRoundTrip(benchmark::State &state) {
  zek_kernel_init();
  long n = worker_count();
  t_sysparallel_task *x = sysparallel_task_new(nullptr, (method)(void *)small_share, n);
  x->priority = (char)state.range(0);
  for (int i = 0; i < 100; i++) sysparallel_task_execute(x); /* threads made here */
  g_allocs.store(0);
  g_counting.store(true);
  long refused = 0;
  auto begin = std::chrono::steady_clock::now();
  for (auto _ : state)
    if (sysparallel_task_execute(x) != 0) refused++;
  g_counting.store(false);
  report(state, begin, n);
  state.counters["refused"] = (double)refused;
  state.counters["allocs_per_execute"] =
      (double)g_allocs.load() / (double)(state.iterations() ? state.iterations() : 1);
  object_free(x);
}
BENCHMARK(BM_TaskExecuteRoundTrip)->Arg(SYSPARALLEL_PRIORITY_LOW)->Arg(SYSPARALLEL_PRIORITY_HIGH)->UseRealTime();
}  // namespace
