/* Moving boxes in a view: one drag step (every rectangle set from the
   start values, the cords' geometry following) of a lone box, as the
   baseline, against a box with 100 cords to boxes that stay, and 50 boxes
   with 100 cords among them, whose midpoints move too (p50 and p99 per
   step; the 100-cord step should stay under 2 ms); and snapping 200
   boxes to the grid against a plain loop over their rectangles. */
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "bench/view_bench_support.h"
#include "view/patcher/PatcherComponent.h"
#include "view/patcher/SizingPatcherComponentListener.h"
#include "view/patcherview_record.h"
#include "zek/zek.h"
#include "zek/zek_jpatchline.h"
#include "zek/zek_patcherview.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

void start() {
  static bool done = [] {
    viewbench::start_views();
    bench_outletbox_class<JBOX_DRAWFIRSTIN>("benchlayoutbox", true);
    return true;
  }();
  (void)done;
}

t_object *new_box(t_object *p, double x, double y) { return viewbench::new_box(p, "benchlayoutbox", x, y); }
void connect(t_object *p, t_object *a, t_object *b) { viewbench::new_cord(p, a, b); }
using viewbench::report;

/* a patcher, its view and the boxes that move */
struct Scene {
  t_object *p, *view;
  zek::view::PatcherComponent *pc;
  std::vector<t_object *> moved, all;
  Scene() {
    start();
    p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 0, nullptr);
  }
  void open() {
    t_atom a;
    atom_setobj(&a, p);
    view = (t_object *)object_new_typed(S("nobox"), S("patcherview"), 1, &a);
    pc = ((t_patcherview *)view)->component;
    pc->setSize(800, 600);
    std::vector<t_atom> sel(moved.size());
    for (size_t i = 0; i < moved.size(); i++) atom_setobj(&sel[i], moved[i]);
    pc->setSelectedBoxes((long)sel.size(), sel.data());
  }
  ~Scene() {
    object_free(view);
    object_free(p);
  }
};

void drag_steps(benchmark::State &state, Scene &s) {
  s.pc->beginMoveSelectedBoxes();
  std::vector<double> us;
  us.reserve(1 << 14);
  long i = 0;
  for (auto _ : state) {
    double d = (double)(++i % 40);
    auto t0 = std::chrono::steady_clock::now();
    s.pc->moveBoxes(d, d / 2);
    auto t1 = std::chrono::steady_clock::now();
    if (us.size() < (1u << 14)) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  s.pc->endMoveBoxes();
  report(state, us);
}

void BM_MoveStep_LoneBox(benchmark::State &state) {
  Scene s;
  s.moved.push_back(new_box(s.p, 400, 300));
  s.open();
  drag_steps(state, s);
}
BENCHMARK(BM_MoveStep_LoneBox);

void BM_MoveStep_BoxWith100CordsToUnmovedBoxes(benchmark::State &state) {
  Scene s;
  t_object *hub = new_box(s.p, 400, 300);
  s.moved.push_back(hub);
  for (int i = 0; i < 100; i++) connect(s.p, hub, new_box(s.p, (i % 10) * 70, 400 + (i / 10) * 40));
  s.open();
  drag_steps(state, s);
}
BENCHMARK(BM_MoveStep_BoxWith100CordsToUnmovedBoxes);

void BM_MoveStep_50BoxesWith100CordsAmongThem(benchmark::State &state) {
  Scene s;
  for (int i = 0; i < 50; i++) s.moved.push_back(new_box(s.p, (i % 10) * 70, (i / 10) * 60));
  for (int i = 0; i < 50; i++) {
    connect(s.p, s.moved[(size_t)i], s.moved[(size_t)((i + 1) % 50)]);
    connect(s.p, s.moved[(size_t)i], s.moved[(size_t)((i + 7) % 50)]);
  }
  s.open();
  drag_steps(state, s);
}
BENCHMARK(BM_MoveStep_50BoxesWith100CordsAmongThem);

struct Grid {
  Scene s;
  std::vector<t_atom> boxes;
  Grid() {
    for (int i = 0; i < 200; i++) s.moved.push_back(new_box(s.p, (i % 20) * 37 + 3, (i / 20) * 31 + 2));
    s.open();
    boxes.resize(s.moved.size());
    for (size_t i = 0; i < boxes.size(); i++) atom_setobj(&boxes[i], s.moved[i]);
  }
};

void BM_SnapBoxesToGrid_200(benchmark::State &state) {
  Grid g;
  for (auto _ : state)
    zek::view::SizingPatcherComponentListener::snapBoxesToGrid(g.s.pc, (long)g.boxes.size(), g.boxes.data(),
                                                               g.s.moved[0], 19, true);
}
BENCHMARK(BM_SnapBoxesToGrid_200);

/* the baseline: reading and writing the 200 rectangles directly */
void BM_SnapBaseline_RectLoop200(benchmark::State &state) {
  Grid g;
  for (auto _ : state)
    for (t_object *b : g.s.moved) {
      t_rect r;
      jbox_get_rect_for_view(b, g.s.view, &r);
      jbox_set_rect_for_view(b, g.s.view, &r);
    }
}
BENCHMARK(BM_SnapBaseline_RectLoop200);

}  // namespace
