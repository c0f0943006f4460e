/* MIDI hot paths: enqueueing from 1-8 driver threads (p50 and p99 of one
   append, with a reader draining), against an uncontended locked copy;
   and the dispatch of one note to 1, 16 and 128 notein boxes, against a
   plain call per box. */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "builtins/midi/drivers/loopback.h"
#include "builtins/midi/sysmidi_internal.h"
#include "scheduling/sched_internal.h"
#include "scheduling/timesource.h"

namespace {

// Drives the MIDI input side on a simulated clock with the loopback driver in place of real
// devices. BM_Enqueue lets several threads push packets into the shared queue while one reader
// empties it, and BM_DispatchNote bypasses that queue by handing a note straight to
// sched_midipacket. Each has a baseline that needs no MIDI set-up.
void setup() {
  // Benchmark functions are entered again for each argument and trial run; the static initializer
  // keeps the set-up to one run per process. The clock and driver settings are made before
  // sysmidi_init.
  static bool once = [] {
    zek_kernel_init();
    timesource_simulate(0);
    sysmidi_setbuiltins(0);
    loopback_configure(2, 0);
    sysmidi_init();
    return true;
  }();
  (void)once;
}

// Puts only the k-th element in its sorted place, which is cheaper than a full sort but reorders
// the caller's vector. The index is rounded down: with 10 samples and q 0.5, 0.5 * 9 = 4.5 gives
// entry 4.
double percentile(std::vector<double> &v, double q) {
  if (v.empty()) return 0;
  size_t k = (size_t)(q * (double)(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + (long)k, v.end());
  return v[k];
}

using Clock = std::chrono::steady_clock;

void BM_LockedCopyBaseline(benchmark::State &state) {
  std::mutex m;
  unsigned char src[3] = {0x90, 60, 100}, dst[32];
  for (auto _ : state) {
    std::lock_guard<std::mutex> l(m);
    memcpy(dst, src, sizeof src);
    benchmark::DoNotOptimize(dst);
  }
}
BENCHMARK(BM_LockedCopyBaseline);

void BM_Enqueue(benchmark::State &state) {
  setup();
  const int writers = (int)state.range(0);
  constexpr long kEach = 20000;
  t_midiportinfo *port = sysmidi_indextoport(0, 1);
  std::vector<double> all;
  for (auto _ : state) {
    std::atomic<bool> done{false};
    std::thread reader([&] {
      t_midiportinfo *p;
      unsigned char *d;
      double s;
      long l;
      while (!done.load() || sysmidi_queue_used() > 0) sysmidi_rcvpacket(&p, &d, &s, &l);
    });
    // One vector per writer, so recording a sample needs no lock; they are merged after the joins.
    std::vector<std::vector<double>> samples((size_t)writers);
    std::vector<std::thread> ts;
    for (int w = 0; w < writers; w++)
      ts.emplace_back([&, w] {
        unsigned char b[3] = {0x90, 60, 100};
        samples[(size_t)w].reserve(kEach);
        /* each call is one sample; a refused one (queue full) is retried */
        for (long i = 0; i < kEach;) {
          auto t0 = Clock::now();
          long rc = sysmidi_enqbigpacket(port, b, 0, 3, 1);
          samples[(size_t)w].push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
          if (rc == 0) i++;
          else std::this_thread::yield();
        }
      });
    for (std::thread &t : ts) t.join();
    // Set only after all writers have joined: the reader then drains what is left and stops, so
    // the next pass starts with an empty queue.
    done = true;
    reader.join();
    for (auto &s : samples) all.insert(all.end(), s.begin(), s.end());
  }
  state.counters["p50_ns"] = percentile(all, 0.50);
  state.counters["p99_ns"] = percentile(all, 0.99);
  // Refused attempts are samples too, so this counts calls made rather than packets accepted.
  state.SetItemsProcessed((int64_t)all.size());
}
BENCHMARK(BM_Enqueue)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(5)->UseRealTime();

void call_box(void *x, long n) { benchmark::DoNotOptimize(x), benchmark::DoNotOptimize(n); }

void BM_DirectCallPerBox(benchmark::State &state) {
  // The volatile pointer is read again for each call, which keeps the compiler from inlining
  // call_box.
  void (*volatile fn)(void *, long) = call_box;
  const long n = state.range(0);
  for (auto _ : state)
    for (long i = 0; i < n; i++) fn(nullptr, i);
}
BENCHMARK(BM_DirectCallPerBox)->Arg(1)->Arg(16)->Arg(128);

void BM_DispatchNote(benchmark::State &state) {
  setup();
  const long n = state.range(0);
  std::vector<t_object *> boxes;
  t_object *creator = gensym("#N")->s_thing;
  for (long i = 0; i < n; i++) {
    // Cleared first so that a box that was not made cannot be mistaken for the one before it,
    // which would then be freed twice.
    g_zek_newest = nullptr;
    typedmess(creator, gensym("notein"), 0, nullptr);
    boxes.push_back(g_zek_newest);
  }
  t_midiportinfo *port = sysmidi_indextoport(0, 1);
  unsigned char note[3] = {0x90, 60, 100};
  for (auto _ : state) sched_midipacket(port, note, 0, 3);
  state.SetItemsProcessed(state.iterations());
  for (t_object *b : boxes) freeobject(b);
}
BENCHMARK(BM_DispatchNote)->Arg(1)->Arg(16)->Arg(128);

}  // namespace
