/* gensym where every name shares its first 8 characters, so all of them
   fall in one bucket of the 8-character hash: a name already there, and
   a new one, with 100,000 such names interned first. */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "zek/zek.h"

namespace {
constexpr long PREFIXED = 100000;

std::vector<t_symbol *> &prefixed() {
  static std::vector<t_symbol *> names = [] {
    zek_kernel_init();
    std::vector<t_symbol *> v;
    char text[48];
    for (long i = 0; i < PREFIXED; i++) {
      std::snprintf(text, sizeof text, "parameter_%ld", i);
      v.push_back(gensym(text));
    }
    return v;
  }();
  return names;
}

void BM_GensymPrefixed_Existing(benchmark::State &state) {
  auto &names = prefixed();
  long i = 0;
  for (auto _ : state) {
    /* a different name each time: they share one per-thread recent slot */
    benchmark::DoNotOptimize(gensym(names[(size_t)i]->s_name));
    i = (i + 7919) % PREFIXED;
  }
}
BENCHMARK(BM_GensymPrefixed_Existing);

void BM_GensymPrefixed_New(benchmark::State &state) {
  prefixed();
  static long fresh = 0;
  char text[48];
  for (auto _ : state) {
    std::snprintf(text, sizeof text, "parameter_new_%ld", fresh++);
    benchmark::DoNotOptimize(gensym(text));
  }
}
BENCHMARK(BM_GensymPrefixed_New)->Iterations(5000);

}  // namespace
