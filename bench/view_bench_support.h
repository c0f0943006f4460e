/* What the view benchmarks share: the toolkit and the view class started
   once without a display, boxes from their class and place, cords, and
   the p50 and p99 counters of timed steps. */
#ifndef ZEK_BENCH_VIEW_BENCH_SUPPORT_H
#define ZEK_BENCH_VIEW_BENCH_SUPPORT_H

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_patcher.h"
#include "zek/zek.h"
#include "zek/zek_patcherview.h"

namespace viewbench {

/* never torn down: the toolkit's shutdown list outlives static destructors */
inline void start_views() {
  static bool done = [] {
    unsetenv("DISPLAY");
    new juce::ScopedJuceInitialiser_GUI;
    zek_kernel_init();
    patcherview_initclass();
    return true;
  }();
  (void)done;
}

/* a 30 x 20 box of the class at (x, y), the box */
inline t_object *new_box(t_object *p, const char *cls, double x, double y) {
  char text[160];
  snprintf(text, sizeof text, "@zekclass %s @patching_rect %g %g 30 20", cls, x, y);
  return bench_box(p, text);
}

/* a cord from outlet 0 of a to inlet 0 of b, or null */
inline t_object *new_cord(t_object *p, t_object *a, t_object *b) { return bench_cord(p, a, b); }

inline void report(benchmark::State &state, std::vector<double> &us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

}  // namespace viewbench

#endif
