/* kyvo.gain~'s perform routines: the cost per sample at 64 and 512
   samples, mono and stereo, steady and ramping, against a plain multiply
   loop over the same buffers in the same run (routine / loop must stay at
   or under 2).  The box's paint, against filling its rectangle, and the
   main-thread load of 32 boxes metering noise: each meter tick (the 1 dB
   test, the list, the repaint) for all 32, as a share of the 20 ms
   interval ("load_pct"). */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/box_bench_support.h"
#include "plugins/kyvo.gain~/kyvogain.h"

namespace {

struct Instance {
  t_kyvogain *x;
  explicit Instance(long n) {
    x = (t_kyvogain *)std::calloc(1, sizeof(t_kyvogain));
    x->samplerate = 44100;
    x->vectorsperms = (float)(44100.0 / ((double)n * 1000.0));
    x->invvectorsize = (float)(1.0 / (double)n);
    x->interp = 10;
    x->metering = 1;
    for (int c = 0; c < 2; c++) x->envelope[c] = x->held[c] = -999;
    x->gain = 1;
  }
  ~Instance() { std::free(x); }
};

std::vector<float> noise(long n) {
  std::vector<float> v((size_t)n);
  for (long i = 0; i < n; i++) v[(size_t)i] = (float)std::sin(0.37 * (double)i);
  return v;
}

void per_sample(benchmark::State &state, long frames) {
  state.counters["ns_per_sample"] = benchmark::Counter((double)state.iterations() * (double)frames / 1e9,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/* args: vector size, channels */
void BM_PlainMultiply(benchmark::State &state) {
  const long n = state.range(0), ch = state.range(1);
  std::vector<float> l = noise(n), r = noise(n), lo((size_t)n), ro((size_t)n);
  volatile float g = 0.5f;
  for (auto _ : state) {
    float k = g;
    for (long i = 0; i < n; i++) lo[(size_t)i] = l[(size_t)i] * k;
    if (ch == 2)
      for (long i = 0; i < n; i++) ro[(size_t)i] = r[(size_t)i] * k;
    benchmark::DoNotOptimize(lo.data());
    benchmark::DoNotOptimize(ro.data());
    benchmark::ClobberMemory();
  }
  per_sample(state, n);
}

/* args: vector size, channels, ramping */
void BM_Perform(benchmark::State &state) {
  const long n = state.range(0), ch = state.range(1);
  const bool ramping = state.range(2) != 0;
  Instance inst(n);
  std::vector<float> l = noise(n), r = noise(n), lo((size_t)n), ro((size_t)n);
  intptr_t st[7] = {0, (intptr_t)inst.x, (intptr_t)l.data(), (intptr_t)r.data(), (intptr_t)lo.data(),
                    (intptr_t)ro.data(), n};
  intptr_t one[6] = {0, (intptr_t)inst.x, (intptr_t)l.data(), (intptr_t)lo.data(), (intptr_t)ro.data(), n};
  long k = 0;
  for (auto _ : state) {
    /* a new value every 6 vectors: at 64 samples a ramp always runs */
    if (ramping && ++k % 6 == 0) kyvo_store(inst.x->common.value, (k / 6) & 1 ? -6.0 : 0.0);
    if (ch == 2) kyvogain_perform_st(st);
    else kyvogain_perform_one_channel(one);
    benchmark::DoNotOptimize(lo.data());
    benchmark::ClobberMemory();
  }
  per_sample(state, n);
}

using boxbench::view;

t_object *patcher() { return boxbench::patcher({"kyvo.gain~"}); }

t_kyvogain *gain_box() {
  return (t_kyvogain *)newobject_sprintf(patcher(), "@zekclass kyvo.gain~ @patching_rect 0 0 48 136");
}

void BM_FillBoxRect(benchmark::State &state) {
  boxbench::Surface s(48, 136);
  for (auto _ : state) {
    jgraphics_set_source_rgba(s.g, 0, 0.02, 0.08, 1);
    jgraphics_rectangle(s.g, 0, 0, 48, 136);
    jgraphics_fill(s.g);
  }
}

void BM_PaintBox(benchmark::State &state) {
  t_kyvogain *x = gain_box();
  if (!x) {
    state.SkipWithError("no kyvo.gain~ bundle");
    return;
  }
  for (int c = 0; c < 2; c++) {
    x->envelope[c] = 0.3 + 0.4 * c;
    x->held[c] = 0.9;
    x->holdcount[c] = 1000;
  }
  {
    boxbench::Surface s(48, 136);
    for (auto _ : state) object_method(x, gensym("paint"), view());
  }
  freeobject((t_object *)x);
}

void BM_MeterNoise32(benchmark::State &state) {
  std::vector<t_kyvogain *> boxes;
  for (int i = 0; i < 32; i++)
    if (t_kyvogain *x = gain_box()) boxes.push_back(x);
  if (boxes.size() != 32) {
    state.SkipWithError("no kyvo.gain~ bundle");
    return;
  }
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> level(0.001, 1.0);
  boxbench::Surface s(48, 136);
  for (auto _ : state) {
    for (t_kyvogain *x : boxes) {
      state.PauseTiming();
      for (int c = 0; c < 2; c++) x->envelope[c] = x->held[c] = level(rng);
      state.ResumeTiming();
      kyvogain_clock(x);
      object_method(x, gensym("paint"), view());
    }
  }
  state.counters["load_pct"] = benchmark::Counter((double)state.iterations() / 5000.0,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  for (t_kyvogain *x : boxes) freeobject((t_object *)x);
}

}  // namespace

BENCHMARK(BM_FillBoxRect);
BENCHMARK(BM_PaintBox);
BENCHMARK(BM_MeterNoise32);
BENCHMARK(BM_PlainMultiply)->Args({64, 1})->Args({64, 2})->Args({512, 1})->Args({512, 2});
BENCHMARK(BM_Perform)
    ->Args({64, 1, 0})->Args({64, 2, 0})->Args({512, 1, 0})->Args({512, 2, 0})
    ->Args({64, 1, 1})->Args({64, 2, 1})->Args({512, 1, 1})->Args({512, 2, 1});
