/* The slider box: painting 32,767 sliders as Bars and as Thin Lines and
   one scroll step, each against the same rectangles filled directly with
   jgraphics_rectangle_fill_fast in the same run; the longest paint (the
   lock is held for all of it); and a 32,767-value list output, which
   must allocate nothing (the counting allocator of bench_util.h). */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "bench/bench_util.h"
#include "bench/box_bench_support.h"
#include "plugins/barfield/barfield.h"

namespace {

constexpr long kSliders = 32767;
constexpr long kHeight = 64;

using boxbench::view;

t_object *patcher() { return boxbench::patcher({"barfield"}); }

/* one pixel per slider, every value set */
barfield::t_barfield *make_field(long style) {
  auto *x = (barfield::t_barfield *)newobject_sprintf(
      patcher(), "@zekclass barfield @patching_rect 0 0 %ld %ld @size %ld @setstyle %ld @setminmax 0 1 @echo 0",
      kSliders, kHeight, kSliders, style);
  if (!x) return nullptr;
  std::vector<t_atom> av((size_t)kSliders);
  for (long i = 0; i < kSliders; i++) atom_setfloat(&av[(size_t)i], (float)((i * 37) % 101) / 100.0f);
  typedmess((t_object *)x, gensym("list"), kSliders, av.data());
  return x;
}

/* one device pixel per slider */
struct Surface : boxbench::Surface {
  Surface() : boxbench::Surface(kSliders, kHeight) {}
};

void paint(benchmark::State &state, long style) {
  auto *x = make_field(style);
  if (!x) {
    state.SkipWithError("no barfield");
    return;
  }
  Surface s;
  boxbench::paint_fn m = boxbench::paint_method(x);
  double longest = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    m((t_object *)x, view());
    longest = std::max(longest, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["lock_hold_max_us"] = longest;
  freeobject((t_object *)x);
}

/* the rectangles the box fills, filled directly: inner rect 1..kSliders-1
   wide, 1..kHeight-1 high, a bar or a 2-pixel line per slider */
void direct(benchmark::State &state, bool bars) {
  patcher();
  Surface s;
  std::vector<double> tops((size_t)kSliders);
  double e = kHeight - 2;
  for (long i = 0; i < kSliders; i++) {
    double v = (double)((i * 37) % 101) / 100.0;
    tops[(size_t)i] = (kHeight - 1) - std::floor(e * v + 0.5);
  }
  double w = (double)(kSliders - 2) / kSliders;
  t_jrgba c = {0, 0, 0, 1};
  for (auto _ : state) {
    jgraphics_set_source_jrgba(s.g, &c);
    double prev = -1;
    for (long i = 0; i < kSliders; i++) {
      double s0 = 1 + w * i, s1 = 1 + w * (i + 1);
      if (s1 <= prev) continue;
      prev = s1;
      double top = tops[(size_t)i];
      if (bars) jgraphics_rectangle_fill_fast(s.g, (long)s0, top, (long)s1 - (long)s0, (kHeight - 1) - top);
      else jgraphics_rectangle_fill_fast(s.g, (long)s0, std::min(top, (double)kHeight - 3), (long)s1 - (long)s0, 2);
    }
  }
}

void BM_BarfieldPaintBar(benchmark::State &s) { paint(s, 1); }
void BM_DirectFillBar(benchmark::State &s) { direct(s, true); }
void BM_BarfieldPaintThinLine(benchmark::State &s) { paint(s, 0); }
void BM_DirectFillThinLine(benchmark::State &s) { direct(s, false); }
BENCHMARK(BM_BarfieldPaintBar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectFillBar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarfieldPaintThinLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectFillThinLine)->Unit(benchmark::kMillisecond);

/* one scroll step: a new list, then the paint that adds its row; the
   horizontal box gives each of the sliders its own column */
void BM_BarfieldScrollStep(benchmark::State &state) {
  auto *x = make_field(3);
  if (!x) {
    state.SkipWithError("no barfield");
    return;
  }
  object_attr_setlong(x, gensym("orientation"), 0);
  Surface s;
  boxbench::paint_fn m = boxbench::paint_method(x);
  m((t_object *)x, view());
  for (auto _ : state) {
    x->newdata = 1;
    m((t_object *)x, view());
  }
  freeobject((t_object *)x);
}
BENCHMARK(BM_BarfieldScrollStep)->Unit(benchmark::kMillisecond);

/* the same step drawn directly: scroll the image one row, fill the
   columns, copy the image into the view */
void BM_DirectScrollStep(benchmark::State &state) {
  patcher();
  Surface s, image;
  t_jsurface *img = image.s;
  t_jgraphics *ig = image.g;
  t_jrgba c = {0, 0, 0, 1}, bg = {1, 1, 1, 1};
  double e = kSliders - 2;
  t_rect whole = {0, 0, (double)kSliders, (double)kHeight};
  for (auto _ : state) {
    jgraphics_image_surface_scroll(img, 1, 1, kSliders - 1, kHeight - 1, 0, 1, nullptr);
    jgraphics_set_source_jrgba(ig, &bg);
    jgraphics_rectangle_fill_fast(ig, 1, 1, kSliders - 1, 1);
    jgraphics_set_source_jrgba(ig, &c);
    for (long i = 0; i < kSliders; i++) {
      long t = (long)(e / kSliders * i + 1), u = (long)(e / kSliders * (i + 1) + 1 - 1);
      double v = (double)((i * 37) % 101) / 100.0;
      long p = (long)std::floor((u - t) * v + 0.5);
      jgraphics_rectangle_fill_fast(ig, (double)t, 1, (double)(p ? p : 1), 1);
    }
    jgraphics_image_surface_draw(s.g, img, whole, whole);
  }
}
BENCHMARK(BM_DirectScrollStep)->Unit(benchmark::kMillisecond);

struct Sink {
  t_object ob;
  long got;
};
void sink_list(Sink *x, t_symbol *, long ac, t_atom *) { x->got += ac; }

t_class *sink_class() {
  static t_class *c = [] {
    t_class *k = class_new("uibox2benchsink", (method)object_alloc, nullptr, (long)sizeof(Sink), nullptr, 0, 0);
    class_addmethod(k, (method)sink_list, "list", ATOM_VARIABLE, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

/* the baseline: the same 32,767 atoms from a bare outlet to the same sink */
void BM_BareOutletList(benchmark::State &state) {
  patcher();
  static t_object *owner = [] {
    t_class *c = class_new("uibox2benchowner", (method)object_alloc, nullptr, (long)sizeof(t_object), nullptr, 0, 0);
    class_register(gensym("nobox"), c);
    return (t_object *)object_alloc(c);
  }();
  static t_outlet *o = outlet_new(owner, nullptr);
  auto *sink = (Sink *)object_alloc(sink_class());
  outlet_add(o, &sink->ob);
  std::vector<t_atom> av((size_t)kSliders);
  for (auto &a : av) atom_setfloat(&a, 0.5f);
  long before = bench::allocs();
  for (auto _ : state) outlet_anything(o, gensym("list"), (short)kSliders, av.data());
  long allocated = bench::allocs() - before;
  state.counters["allocs_per_output"] = benchmark::Counter((double)allocated, benchmark::Counter::kAvgIterations);
  outlet_rm(o, &sink->ob);
  freeobject(&sink->ob);
}
BENCHMARK(BM_BareOutletList);

void BM_BarfieldListOutput(benchmark::State &state) {
  auto *x = make_field(1);
  if (!x) {
    state.SkipWithError("no barfield");
    return;
  }
  auto *sink = (Sink *)object_alloc(sink_class());
  outlet_add(outlet_nth((t_object *)x, 0), &sink->ob);
  method bang = zgetfn((t_object *)x, gensym("bang"));
  long before = bench::allocs();
  for (auto _ : state) ((void (*)(t_object *))bang)((t_object *)x);
  long allocated = bench::allocs() - before;
  state.counters["allocs_per_output"] = benchmark::Counter((double)allocated, benchmark::Counter::kAvgIterations);
  if (allocated) state.SkipWithError("the list output allocated");
  freeobject((t_object *)x);
  freeobject(&sink->ob);
}
BENCHMARK(BM_BarfieldListOutput);

}  // namespace
