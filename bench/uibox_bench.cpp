/* The user-interface boxes: painting each at its default size, at zoom 1
   and 2, against the same shapes and text drawn by direct drawing calls
   in the same run; and ints into a number box against a bare outlet_int
   (a stream of ints costs no redraw unless the value changes). */
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/box_bench_support.h"

namespace {

using boxbench::Surface;

t_object *patcher() { return boxbench::patcher({"toggle", "button", "number", "comment", "panel"}); }

t_jbox *make(const char *text) { return (t_jbox *)newobject_sprintf(patcher(), "@zekclass %s", text); }

void paint_box(benchmark::State &state, const char *text, double w, double h) {
  t_jbox *b = make(text);
  if (!b) {
    state.SkipWithError("no box");
    return;
  }
  /* a button is painted lit; a panel takes no bang */
  if (zgetfn((t_object *)b, gensym("bang"))) typedmess((t_object *)b, gensym("bang"), 0, nullptr);
  Surface s(w, h, (double)state.range(0));
  boxbench::paint_fn paint = boxbench::paint_method(b);
  for (auto _ : state) paint((t_object *)b, boxbench::view());
}

/* the baselines: the same paths filled and stroked directly */
void direct_toggle(t_jgraphics *g, double w, double h) {
  t_jrgba c = {0, 0, 0, 1};
  jgraphics_set_source_jrgba(g, &c);
  jgraphics_set_line_width(g, 1);
  jgraphics_move_to(g, 4, 4);
  jgraphics_line_to(g, w - 4, h - 4);
  jgraphics_stroke(g);
  jgraphics_move_to(g, w - 4, 4);
  jgraphics_line_to(g, 4, h - 4);
  jgraphics_stroke(g);
}
void direct_button(t_jgraphics *g, double w, double h) {
  t_jrgba a = {0.7, 0.7, 0.7, 1}, b = {1, 0.89, 0.09, 1};
  jgraphics_arc(g, w / 2, h / 2, w * 0.4, 0, 2 * M_PI);
  jgraphics_set_source_jrgba(g, &a);
  jgraphics_fill(g);
  jgraphics_arc(g, w / 2, h / 2, w * 0.3, 0, 2 * M_PI);
  jgraphics_set_source_jrgba(g, &b);
  jgraphics_fill(g);
}
void direct_flonum(t_jgraphics *g, double w, double h) {
  t_jrgba tri = {0.75, 0.75, 0.75, 1}, text = {0, 0, 0, 1}, bg = {1, 1, 1, 1};
  jgraphics_move_to(g, 4, (h - 12) / 2);
  jgraphics_line_to(g, 10, h / 2);
  jgraphics_line_to(g, 4, (h + 12) / 2);
  jgraphics_close_path(g);
  jgraphics_set_source_jrgba(g, &tri);
  jgraphics_fill(g);
  t_jfont *f = jfont_create("Arial", 0, 0, 12);
  t_jtextlayout *l = jtextlayout_withbgcolor(g, &bg);
  jtextlayout_set(l, "3.25", f, 12, 3, w - 16, h - 6, 1, 1);
  jtextlayout_settextcolor(l, &text);
  jtextlayout_draw(l, g);
  jtextlayout_destroy(l);
  jfont_destroy(f);
}
void direct_panel(t_jgraphics *g, double w, double h) {
  t_jrgba c = {0.6667, 0.6667, 0.6667, 1};
  jgraphics_rectangle_rounded(g, 0.5, 0.5, w - 1, h - 1, 8, 8);
  jgraphics_set_source_jrgba(g, &c);
  jgraphics_fill_preserve(g);
  jgraphics_stroke(g);
}
void direct(benchmark::State &state, void (*draw)(t_jgraphics *, double, double), double w, double h) {
  patcher();
  Surface s(w, h, (double)state.range(0));
  for (auto _ : state) draw(s.g, w, h);
}

void BM_ToggleBox(benchmark::State &s) { paint_box(s, "toggle", 20, 20); }
void BM_ToggleDirect(benchmark::State &s) { direct(s, direct_toggle, 20, 20); }
void BM_ButtonBox(benchmark::State &s) { paint_box(s, "button", 20, 20); }
void BM_ButtonDirect(benchmark::State &s) { direct(s, direct_button, 20, 20); }
void BM_FlonumBox(benchmark::State &s) { paint_box(s, "flonum @patching_rect 0 0 50 20", 50, 20); }
void BM_FlonumDirect(benchmark::State &s) { direct(s, direct_flonum, 50, 20); }
void BM_PanelBox(benchmark::State &s) { paint_box(s, "panel", 128, 128); }
void BM_PanelDirect(benchmark::State &s) { direct(s, direct_panel, 128, 128); }
BENCHMARK(BM_ToggleBox)->Arg(1)->Arg(2);
BENCHMARK(BM_ToggleDirect)->Arg(1)->Arg(2);
BENCHMARK(BM_ButtonBox)->Arg(1)->Arg(2);
BENCHMARK(BM_ButtonDirect)->Arg(1)->Arg(2);
BENCHMARK(BM_FlonumBox)->Arg(1)->Arg(2);
BENCHMARK(BM_FlonumDirect)->Arg(1)->Arg(2);
BENCHMARK(BM_PanelBox)->Arg(1)->Arg(2);
BENCHMARK(BM_PanelDirect)->Arg(1)->Arg(2);

/* ints into a number box; the same value repeats five times, so most ints
   ask for no redraw */
void BM_NumberInts(benchmark::State &state) {
  t_jbox *b = make("number");
  if (!b) {
    state.SkipWithError("no number box");
    return;
  }
  method m = zgetfn((t_object *)b, gensym("int"));
  long i = 0;
  for (auto _ : state) ((void (*)(t_object *, t_atom_long))m)((t_object *)b, (i++ / 5) & 1023);
}
BENCHMARK(BM_NumberInts);

void BM_BareOutletInt(benchmark::State &state) {
  patcher();
  static t_object *owner = [] {
    t_class *c = class_new("uiboxbenchowner", (method)object_alloc, nullptr, (long)sizeof(t_object), nullptr, 0, 0);
    class_register(gensym("nobox"), c);
    return (t_object *)object_alloc(c);
  }();
  static t_outlet *o = intout(owner);
  long i = 0;
  for (auto _ : state) outlet_int(o, (i++ / 5) & 1023);
}
BENCHMARK(BM_BareOutletInt);

}  // namespace
