/* The engine: a 100-object chain per 64-sample vector against a memcpy of
   100 vectors, offline speed as a multiple of real time, and the null
   device's period jitter (p50/p99 in microseconds). */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/audio/engine_support.h"
#include "zek/zek.h"
#include "zek/zek_dsp.h"

using namespace audiotest;

namespace {

// Kept between benchmarks: build() frees the last chain before it makes the next, so at most one
// exists.
t_object *s_patcher;

/* tconst~ into 99 tgain~ in a row, the last into tout~ */
void build(long objects) {
  // A static initialiser runs once per program, so calling build() again does not register the
  // classes a second time.
  static bool once = [] {
    zek_kernel_init();
    register_classes();
    dsp_engine();
    return true;
  }();
  (void)once;
  if (s_patcher) object_free(s_patcher);
  s_patcher = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  t_jbox *prev = box(s_patcher, "tconst~ 0.5");
  // The count includes both ends: for 100, i runs from 1 to 98, which makes 98 gains between the
  // source and the output.
  for (long i = 1; i < objects - 1; ++i) {
    t_jbox *g = box(s_patcher, "tgain~ 1");
    connect(s_patcher, prev, 0, g, 0);
    prev = g;
  }
  t_jbox *o = box(s_patcher, "tout~ 1");
  connect(s_patcher, prev, 0, o, 0);
}

void BM_Chain100Objects(benchmark::State &state) {
  build(100);
  dsp_setdevice(DSP_DEVICE_OFFLINE);
  dsp_offline_start(44100, 64, 2);
  for (auto _ : state) {
    dsp_offline_run(1);
    // This call is inside the timed loop, so its cost is part of the figure for each vector.
    clear_order_log();
  }
  benchmark::DoNotOptimize(dsp_output(0)[0]);
  dsp_offline_stop();
}
BENCHMARK(BM_Chain100Objects);

void BM_Memcpy100Vectors(benchmark::State &state) {
  // One vector more than the copies: copy i reads vector i and writes vector i + 1, so each copy
  // reads what the one before it wrote, as in a chain.
  std::vector<float> a(64 * 101, 0.5f);
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) std::memcpy(&a[(size_t)(i + 1) * 64], &a[(size_t)i * 64], 64 * sizeof(float));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy100Vectors);

/* Times real time: seconds of audio rendered per second of work. */
void BM_OfflineSpeed(benchmark::State &state) {
  build(100);
  dsp_setdevice(DSP_DEVICE_OFFLINE);
  dsp_offline_start(44100, 64, 2);
  long vectors = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // 690 vectors of 64 are 44160 samples, 1.001 s at 44100. The sum takes the returned count
    // rather than assuming 690.
    vectors += dsp_offline_run(690);  // about 1 s of audio
    clear_order_log();
  }
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  state.counters["x_realtime"] = took > 0 ? (vectors * 64 / 44100.0) / took : 0;
  dsp_offline_stop();
}
BENCHMARK(BM_OfflineSpeed)->Unit(benchmark::kMillisecond);

void BM_NullDeviceJitter(benchmark::State &state) {
  build(100);
  dsp_setdevice(DSP_DEVICE_NULL);
  dsp_setformat(44100, 64, 2);
  // The cast passes through void (*)(void), which GCC exempts from its function-type warning. The
  // final type must match the method's real signature, since nothing checks it.
  auto start = (void (*)(t_object *, long))(void (*)(void))zgetfn(dsp_engine(), gensym("start"));
  auto stop = (void (*)(t_object *))(void (*)(void))zgetfn(dsp_engine(), gensym("stop"));
  std::vector<double> dev;
  for (auto _ : state) {
    z_patcher_for_dsp(nullptr);
    start(dsp_engine(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    stop(dsp_engine());
    // Half a second at 1.45 ms a period is about 345 entries, so 4096 leaves ample room.
    std::vector<int64_t> ns(4096);
    long n = dsp_null_periods(ns.data(), (long)ns.size());
    const double period_us = 64 / 44100.0 * 1e6;
    // Starts at 1 because a period needs two stamps. A gap of 1,500,000 ns is 1500 us against
    // 1451.2, so 48.8 is stored; early and late count alike.
    for (long i = 1; i < n; ++i) dev.push_back(std::abs((ns[(size_t)i] - ns[(size_t)i - 1]) / 1e3 - period_us));
    clear_order_log();
  }
  std::sort(dev.begin(), dev.end());
  if (!dev.empty()) {
    state.counters["p50_us"] = dev[dev.size() / 2];
    state.counters["p99_us"] = dev[std::min(dev.size() - 1, dev.size() * 99 / 100)];
  }
  // The device setting is global, so the offline one is put back for whatever runs next.
  dsp_setdevice(DSP_DEVICE_OFFLINE);
}
BENCHMARK(BM_NullDeviceJitter)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
