/* Patcher views: canvas-to-world conversion against a bare multiply and
   round (the ratio should stay within 2x), the scrollable-area
   recomputation of a 2,000-box patcher against the model's box span alone
   (within 1.5x), and making and freeing that view, with the resident set
   reported before and after 100 rounds. */
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bench/rss.h"
#include "bench/view_bench_support.h"
#include "view/patcher/PatcherComponent.h"
#include "view/patcherview_record.h"
#include "zek/zek.h"
#include "zek/zek_jpatcher_query.h"

namespace {

// Times coordinate conversion, bounds recomputation and view construction, the first two beside a
// cheaper baseline. The patcher benchmarks share one 2,000-box patcher, built on first use and
// kept for the rest of the run; each makes its own views on it and frees them, leaving the model
// in place for the next. start() has to come before the toolkit components and object classes are
// used, and repeat calls do no further setup.
enum { BOXES = 2000 };

t_symbol *S(const char *s) { return gensym(s); }

void start() { viewbench::start_views(); }

t_object *big_patcher() {
  // The static keeps the boxes from being rebuilt each time the benchmark library re-enters a
  // benchmark function.
  static t_object *p = [] {
    t_object *patcher = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 0, nullptr);
    for (int i = 0; i < BOXES; i++) {
      // Fifty boxes to a row: box 51 lands at x = 60, y = 30.
      char text[160];
      snprintf(text, sizeof text, "@zekclass newobj @text \"+ %d\" @patching_rect %d %d 40 20", i, (i % 50) * 60,
               (i / 50) * 30);
      t_dictionary *d = dictionary_sprintf("%s", text);
      t_atom a, rv;
      atom_setobj(&a, d);
      object_method_typed(patcher, S("newobject"), 1, &a, &rv);
      object_free(d);
    }
    return patcher;
  }();
  return p;
}

t_object *new_view(t_object *p) {
  t_atom a;
  atom_setobj(&a, p);
  return (t_object *)object_new_typed(S("nobox"), S("patcherview"), 1, &a);
}


void BM_CanvasToWorld_Bare(benchmark::State &state) {
  double z = 1.5, x = 0.25;
  for (auto _ : state) {
    // With x = 0.25 and z = 1.5, wx is floor(0.875) + 32768 = 32768 and wy is floor(2.375) + 32768
    // = 32770.
    int wx = (int)std::floor(x * z + 1.5e-8 + 0.5) + 32768;
    int wy = (int)std::floor((x + 1) * z + 1.5e-8 + 0.5) + 32768;
    benchmark::DoNotOptimize(wx);
    benchmark::DoNotOptimize(wy);
    x += 0.125;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CanvasToWorld_Bare);

void BM_CanvasToWorld_View(benchmark::State &state) {
  start();
  juce::Component root, world;
  // Takes the same 32768 and 1.5 that the bare loop uses as constants, so the two timings stay
  // comparable.
  zek::view::ZoomController zc(&root, &world, 32768, 32768);
  zc.ZoomTo(1.5);
  double x = 0.25;
  for (auto _ : state) {
    int wx, wy;
    zc.canvasToWorld(x, x + 1, wx, wy);
    benchmark::DoNotOptimize(wx);
    benchmark::DoNotOptimize(wy);
    x += 0.125;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CanvasToWorld_View);

void BM_BoxSpan2000(benchmark::State &state) {
  start();
  t_object *p = big_patcher();
  t_object *view = new_view(p);
  for (auto _ : state) {
    t_rect r;
    jpatcher_boxspan((t_jpatcher *)p, view, 0, nullptr, &r);
    benchmark::DoNotOptimize(r);
  }
  object_free(view);
}
BENCHMARK(BM_BoxSpan2000);

void BM_DoUpdateBounds2000(benchmark::State &state) {
  start();
  t_object *p = big_patcher();
  t_object *view = new_view(p);
  auto *pc = ((t_patcherview *)view)->component;
  pc->setSize(800, 600);
  for (auto _ : state) pc->doUpdateBounds();
  object_free(view);
}
BENCHMARK(BM_DoUpdateBounds2000);

void BM_MakeAndFreeView2000(benchmark::State &state) {
  start();
  t_object *p = big_patcher();
  // Read after big_patcher(), so that building the boxes does not count as growth caused by the
  // views.
  long before = bench::rss_kb();
  long rounds = 0;
  for (auto _ : state) {
    t_object *view = new_view(p);
    object_free(view);
    rounds++;
  }
  state.counters["rounds"] = (double)rounds;
  state.counters["rss_growth_kb"] = (double)(bench::rss_kb() - before);
}
// A fixed count keeps the growth figure comparable between runs.
BENCHMARK(BM_MakeAndFreeView2000)->Iterations(100);

}  // namespace
