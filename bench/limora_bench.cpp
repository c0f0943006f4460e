/* limora's stereo block: the cost of one 64-sample stereo vector without and
   with a steady gain reduction, against a memcpy of the same 2 x 64 floats
   in the same run, and the cost per stereo sample at 8 (buffered), 64, 512
   and 2048.  "core_pct_48k" is the percentage of one core that one
   instance takes at 48 kHz; it must stay under 1.  Both counters are
   inverted rates, which the report prints with an "s" after the figure. */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plugins/limora/limora.h"

namespace {

/* A record as the host would make it, zeroed, with the default settings
   taken; nothing of the host is needed for the signal side. */
struct Instance {
  t_limora *x;
  Instance() {
    x = (t_limora *)std::calloc(1, sizeof(t_limora));
    limora::Settings s{{0, 50, 0, 50, 50}, 1};
    x->published = limora::settings_pack(s);
    limora_apply_settings(x);
  }
  ~Instance() { std::free(x); }
};

std::vector<float> sine(long n, float amplitude) {
  std::vector<float> v((size_t)n);
  for (long i = 0; i < n; i++) v[(size_t)i] = amplitude * (float)std::sin(0.03 * (double)i);
  return v;
}

void counters(benchmark::State &state, long frames) {
  double total = (double)state.iterations() * (double)frames;
  state.SetItemsProcessed((int64_t)total);
  state.counters["ns_per_sample"] =
      benchmark::Counter(total / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["core_pct_48k"] =
      benchmark::Counter(total / 4.8e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Memcpy2x64(benchmark::State &state) {
  std::vector<float> in = sine(128, 0.5f), out(128);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), 64 * sizeof(float));
    std::memcpy(out.data() + 64, in.data() + 64, 64 * sizeof(float));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  counters(state, 64);
}

/* arg: amplitude over the threshold of 1, in quarters (2: none, 16: 4x) */
void BM_StereoVector64(benchmark::State &state) {
  Instance inst;
  std::vector<float> l = sine(64, (float)state.range(0) / 4), r = l, lo(64), ro(64);
  for (auto _ : state) {
    Process_DeInterleaved(inst.x, l.data(), r.data(), lo.data(), ro.data(), 64);
    benchmark::DoNotOptimize(lo.data());
    benchmark::ClobberMemory();
  }
  counters(state, 64);
}

void BM_PerSample(benchmark::State &state) {
  const long n = state.range(0);
  Instance inst;
  std::vector<float> l = sine(n, 4), r = l, lo((size_t)n), ro((size_t)n);
  intptr_t w[7] = {0, (intptr_t)l.data(), (intptr_t)r.data(), (intptr_t)lo.data(), (intptr_t)ro.data(), n,
                   (intptr_t)inst.x};
  t_perfroutine perform = n < limora::MIN_DIRECT ? limora_bufferedperform : limora_perform;
  for (auto _ : state) {
    perform(w);
    benchmark::DoNotOptimize(lo.data());
    benchmark::ClobberMemory();
  }
  counters(state, n);
}

BENCHMARK(BM_Memcpy2x64);
BENCHMARK(BM_StereoVector64)->Arg(2)->Arg(16);
BENCHMARK(BM_PerSample)->Arg(8)->Arg(64)->Arg(512)->Arg(2048);

}  // namespace
