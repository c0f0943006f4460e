/* The console: 100,000 posts from one and from four threads (latency
   p50 and p99 per post) against a bare mutex, allocation and copy into a
   ring; one drain of 10,000 lines on the main thread; and a console of
   100,000 rows painted a page further down each frame against a bare
   toolkit table with a trivial model (allocations per frame counted). */
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/bench_util.h"
#include "scheduling/timesource.h"
#include "toolwindows/ConsoleWindow.h"
#include "toolwindows/DataViewComponent.h"
#include "toolwindows/jzekwindow_private.h"
#include "zek/zek.h"

namespace {

using Clock = std::chrono::steady_clock;

// Everything the console needs is set up on the first call, once per program. The toolkit's
// initialiser is static too, so it lives until the program exits and not just until this function
// returns.
jzekwindow *console() {
  static jzekwindow *x = [] {
    static juce::ScopedJuceInitialiser_GUI gui;
    zek_kernel_init();
    timesource_simulate(0);
    jzekwindow_setdisplay(false);
    jzekwindow_setsink(true);
    jzekwindow_show();
    return jzekwindow_instance();
  }();
  return x;
}

void report(benchmark::State &state, std::vector<double> &ns) {
  // Without this, the indexing below would read from an empty vector.
  if (ns.empty()) return;
  std::sort(ns.begin(), ns.end());
  state.counters["p50_ns"] = ns[ns.size() / 2];
  // Three iterations of 100,000 posts give 300,000 values, so p99 is the one at index 297,000.
  state.counters["p99_ns"] = ns[ns.size() * 99 / 100];
}

/* posters on threads while the main thread drains, as in a run */
template <class Post>
void run_posts(benchmark::State &state, Post post_one, bool drain) {
  const int threads = (int)state.range(0);
  const int total = 100000;
  std::vector<double> all;
  jzekwindow *x = console();
  for (auto _ : state) {
    // Each thread writes only to its own vector, so recording a latency needs no lock that would
    // disturb the posts being timed. They are merged after the join.
    std::vector<std::vector<double>> lat((size_t)threads);
    // Set to the full count before any thread starts, so the loop below cannot see zero early.
    std::atomic<int> running{threads};
    std::vector<std::thread> ts;
    for (int t = 0; t < threads; t++)
      ts.emplace_back([&, t] {
        auto &l = lat[(size_t)t];
        // Reserved before the first post, so that a growing vector does not compete for the
        // allocator with posts timed on other threads.
        l.reserve((size_t)(total / threads));
        // Integer division: four threads post 25,000 each. A thread count that does not divide
        // 100,000 would make the item count below too high.
        for (int i = 0; i < total / threads; i++) {
          auto a = Clock::now();
          post_one(t, i);
          l.push_back((double)std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - a).count());
        }
        running--;
      });
    // Without draining this is a bare spin, so the main thread keeps a core busy in the baseline
    // as well.
    while (running.load() > 0)
      if (drain) jzekwindow_qfn(x);
    for (auto &t : ts) t.join();
    if (drain) {
      // Lines posted after the loop's last pass are still waiting, so one more drain is needed
      // once the threads have ended. The rows are then cleared off the clock, and the next
      // iteration starts from an empty viewer.
      jzekwindow_qfn(x);
      state.PauseTiming();
      zekviewer_clearall((zekviewer *)x->viewer);
      state.ResumeTiming();
    }
    for (auto &l : lat) all.insert(all.end(), l.begin(), l.end());
  }
  state.SetItemsProcessed(state.iterations() * total);
  report(state, all);
}

void BM_ConsolePost(benchmark::State &state) {
  run_posts(state, [](int t, int i) { post("thread %d line %d", t, i); }, true);
}
// Wall-clock time, because the posting happens on other threads and the main thread's CPU time
// would not stand for it.
BENCHMARK(BM_ConsolePost)->Arg(1)->Arg(4)->Iterations(3)->UseRealTime();

/* the baseline: the same text formatted, then a mutex, a copy and a slot */
void BM_BareMutexMallocCopy(benchmark::State &state) {
  // Static, so the lambda can use them without a capture and all threads share one ring.
  static std::mutex m;
  static std::vector<char *> ring(10000, nullptr);
  static size_t w = 0;
  run_posts(
      state,
      [](int t, int i) {
        char buf[2049];
        std::snprintf(buf, sizeof buf, "thread %d line %d", t, i);
        size_t n = std::strlen(buf);
        char *c = (char *)std::malloc(n + 1);
        std::memcpy(c, buf, n + 1);
        // The lock is taken only after formatting and copying, so it covers just the swap of one
        // slot.
        std::lock_guard<std::mutex> g(m);
        // A slot's old text is freed as it is replaced. In the first 10,000 posts the slots are
        // null, which free accepts.
        std::free(ring[w]);
        ring[w] = c;
        w = (w + 1) % ring.size();
      },
      false);
}
BENCHMARK(BM_BareMutexMallocCopy)->Arg(1)->Arg(4)->Iterations(3)->UseRealTime();

void BM_ConsoleDrain10000(benchmark::State &state) {
  jzekwindow *x = console();
  for (auto _ : state) {
    state.PauseTiming();
    zekviewer_clearall((zekviewer *)x->viewer);
    // The posts are made off the clock, so only the drain is measured.
    for (int i = 0; i < 10000; i++) post("line %d", i);
    state.ResumeTiming();
    jzekwindow_qfn(x);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ConsoleDrain10000)->Unit(benchmark::kMillisecond);

/* ---- scrolling a page at a time ---- */

struct TrivialModel : juce::TableListBoxModel {
  int getNumRows() override { return 100000; }
  void paintRowBackground(juce::Graphics &g, int row, int, int, bool) override {
    g.fillAll(row & 1 ? juce::Colour(0xfff5f5f5) : juce::Colours::white);
  }
  void paintCell(juce::Graphics &g, int row, int, int w, int h, bool) override {
    g.setColour(juce::Colours::black);
    g.drawText(juce::String(row), 4, 0, w - 4, h, juce::Justification::centredLeft, true);
  }
};

template <class Table>
void scroll_frames(benchmark::State &state, juce::Component &c, Table *table, int rowHeight) {
  juce::Image img(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
  // 480 pixels at 15 a row make a page of 32 rows.
  int page = c.getHeight() / rowHeight, top = 0;
  long allocs = 0, frames = 0;
  for (auto _ : state) {
    // Wrapping at 99,000 rather than 100,000 keeps a full page below the top row: the highest top,
    // 98,999, shows rows up to 99,030. After 98,976 comes 99,008, which wraps to 8.
    top = (top + page) % 99000;
    table->getViewport()->setViewPosition(0, top * rowHeight);
    // Read after the viewport has moved, so the count covers the painting alone, while the frame's
    // time includes the move.
    long before = bench::allocs();
    juce::Graphics g(img);
    c.paintEntireComponent(g, false);
    allocs += bench::allocs() - before;
    frames++;
  }
  state.counters["allocs_per_frame"] = frames ? (double)allocs / (double)frames : 0;
}

void BM_BareTableScroll(benchmark::State &state) {
  console();
  TrivialModel model;
  juce::TableListBox table({}, &model);
  for (int i = 1; i <= 3; i++) table.getHeader().addColumn(juce::String(i), i, i == 3 ? 300 : 50);
  table.setRowHeight(15);
  table.setSize(475, 480);
  scroll_frames(state, table, &table, 15);
}
BENCHMARK(BM_BareTableScroll);

void BM_ConsoleScroll(benchmark::State &state) {
  jzekwindow *x = console();
  auto *v = (zekviewer *)x->viewer;
  // The library may call this function several times to settle on an iteration count, so the
  // 100,000 rows are added only once. A benchmark that clears the viewer must therefore run before
  // this one.
  static bool filled = [&] {
    zekviewer_clearall(v);
    for (int i = 0; i < 100000; i++) {
      zekviewer_addrow(v, nullptr, gensym("print"), "a line of the console as it is posted", i % 4);
    }
    zekviewer_flushrows(v, true);
    return true;
  }();
  (void)filled;
  auto *c = dynamic_cast<zek::DataViewComponent *>(x->component);
  // The same size as the bare table, so that both paint an equal area.
  c->setSize(475, 480);
  scroll_frames(state, *c, c->table(), (int)c->rowHeight());
}
BENCHMARK(BM_ConsoleScroll);

}  // namespace
