/* The plug-in API shim: publishing every setter, a cold load of 30
   bundles, and one call through the shim against the direct call. */
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <string>

#include "app/zekapi/zekapi.h"
#include "kernel/objects/classic.h"
#include "zek/zek.h"

namespace {
void init() { zek_kernel_init(); }

void BM_PublishAllSetters(benchmark::State &state) {
  init();
  void *shim = machoglue_shim();
  long n = 0;
  for (auto _ : state) n = zekapi_publish(shim);
  state.counters["names"] = (double)n;
  state.SetLabel("us per publication");
}
BENCHMARK(BM_PublishAllSetters)->Unit(benchmark::kMicrosecond);

/* each bundle loads once per process, so the whole set is one iteration */
void BM_ColdLoad30Bundles(benchmark::State &state) {
  init();
  int loaded = 0;
  for (auto _ : state) {
    for (int i = 1; i <= 30; i++) {
      std::string name = "benchplug" + std::to_string(i) + ".qzo";
      if (install_bundle(ZEK_BENCH_BUNDLES, name.c_str(), 1, nullptr) == 0) loaded++;
    }
  }
  state.counters["bundles"] = loaded;
  state.counters["per_bundle_us"] =
      benchmark::Counter((double)loaded, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ColdLoad30Bundles)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CallThroughShim(benchmark::State &state) {
  init();
  t_atom_long (*getlong)(const t_atom *) = nullptr;
  *(void **)&getlong = dlsym(machoglue_shim(), "atom_getlong");
  t_atom a;
  atom_setlong(&a, 7);
  for (auto _ : state) {
    benchmark::DoNotOptimize(&a);
    benchmark::DoNotOptimize(getlong(&a));
  }
}
BENCHMARK(BM_CallThroughShim);

void BM_CallDirect(benchmark::State &state) {
  init();
  t_atom_long (*volatile getlong)(const t_atom *) = atom_getlong;
  t_atom a;
  atom_setlong(&a, 7);
  for (auto _ : state) {
    benchmark::DoNotOptimize(&a);
    benchmark::DoNotOptimize(getlong(&a));
  }
}
BENCHMARK(BM_CallDirect);
}  // namespace
