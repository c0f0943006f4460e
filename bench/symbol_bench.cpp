/* gensym of static, existing dynamic and new names, alone and with four
   threads contending; the baseline is a plain strcmp of the same text. */
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <string>

#include "zek/zek.h"

namespace {
void init() { zek_kernel_init(); }

void BM_Baseline_Strcmp(benchmark::State &state) {
  const char *a = "existing_dynamic_name", *b = "existing_dynamic_name";
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(std::strcmp(a, b));
  }
}
BENCHMARK(BM_Baseline_Strcmp)->ThreadRange(1, 4);

void BM_Gensym_Static(benchmark::State &state) {
  init();
  for (auto _ : state) benchmark::DoNotOptimize(gensym("float"));
}
BENCHMARK(BM_Gensym_Static)->ThreadRange(1, 4);

void BM_Gensym_Dynamic(benchmark::State &state) {
  init();
  gensym("existing_dynamic_name");
  for (auto _ : state) benchmark::DoNotOptimize(gensym("existing_dynamic_name"));
}
BENCHMARK(BM_Gensym_Dynamic)->ThreadRange(1, 4);

std::atomic<long> g_fresh{0};

void BM_Gensym_New(benchmark::State &state) {
  init();
  char text[32];
  for (auto _ : state) {
    /* the number first, so that new names spread over the buckets */
    std::snprintf(text, sizeof text, "%ld_fresh_name", g_fresh.fetch_add(1, std::memory_order_relaxed));
    benchmark::DoNotOptimize(gensym(text));
  }
}
BENCHMARK(BM_Gensym_New)->ThreadRange(1, 4)->Iterations(200000);
}  // namespace
