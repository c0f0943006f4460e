/* sysmem_newptr / sysmem_freeptr pairs against malloc / free pairs. */
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "zek/zek.h"

namespace {
void BM_Baseline_MallocFree(benchmark::State &state) {
  const size_t n = (size_t)state.range(0);
  for (auto _ : state) {
    void *p = std::malloc(n);
    // A compiler may drop a malloc and free pair whose pointer goes unused, so DoNotOptimize makes
    // p count as used and the pair is really timed.
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
}
BENCHMARK(BM_Baseline_MallocFree)->Arg(16)->Arg(256)->Arg(40000);

void BM_Sysmem_NewFree(benchmark::State &state) {
  zek_kernel_init();
  const long n = (long)state.range(0);
  for (auto _ : state) {
    void *p = sysmem_newptr(n);
    benchmark::DoNotOptimize(p);
    sysmem_freeptr(p);
  }
}
// The sizes match the malloc runs, so results compare argument by argument.
BENCHMARK(BM_Sysmem_NewFree)->Arg(16)->Arg(256)->Arg(40000);
}  // namespace
