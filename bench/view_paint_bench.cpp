/* Patcher view painting: a full repaint of 1,000 boxes and 1,500 cords at
   1600 x 1000 against the same figures drawn straight into one image
   context, and a 10-pixel scroll with the canvas and the cords layer
   buffered against the same scroll with neither; opening 1,000 and 2,000 boxes to their
   first paint, and the memory of 200 boxes painted at zoom 4.  The ratios
   are what matter. */
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/rss.h"
#include "view/patcher/PatcherComponent.h"
#include "view/patcherview_record.h"
#include "zek/zek.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchline.h"
#include "zek/zek_patcherview.h"

namespace {

// Benchmarks of the patcher view without a window on screen: a patcher of boxes and cords is built
// through the object API, a view is made on it, and its component paints into plain images.
// Building a patcher also registers the test box class, so every path starts there. The repaint,
// baseline and scroll runs share one lazily built world; a run that resizes its view puts the full
// size back before it ends. The opening and memory runs build and free patchers of their own.
constexpr int W = 1600, H = 1000, BOXES = 1000, CORDS = 1500;

struct BenchBox {
  t_jbox box;
};
void *bb_new(t_symbol *s, long argc, t_atom *argv) {
  t_class *c = class_findbyname(gensym("box"), s);
  auto *x = (BenchBox *)object_alloc(c);
  jbox_new(&x->box, JBOX_DRAWFIRSTIN, argc, argv);
  x->box.b_firstin = (t_object *)x;
  outlet_append((t_object *)x, nullptr, nullptr);
  jbox_ready(&x->box);
  return x;
}
void bb_free(BenchBox *x) { jbox_free(&x->box); }
// Used both by the box's paint method and by the straight baseline, so the two fill the same area.
// A 30 x 18 box gets a 26 x 14 rectangle.
void figure(t_jgraphics *g, double w, double h) {
  jgraphics_set_source_rgba(g, 0.2, 0.5, 0.8, 1);
  jgraphics_rectangle(g, 2, 2, w - 4, h - 4);
  jgraphics_fill(g);
}
void bb_paint(BenchBox *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (g) figure(g, x->box.b_patching_rect.width, x->box.b_patching_rect.height);
}
// The baseline repeats these numbers by hand (grey 0.3, line width 1, corner 4), so a change here
// must be made there too or the two runs stop drawing the same thing.
void bb_getdrawparams(BenchBox *, t_object *, t_jboxdrawparams *p) {
  p->d_borderthickness = 1;
  p->d_cornersize = 4;
  p->d_bordercolor = {0.3, 0.3, 0.3, 1};
}

void register_classes() {
  static bool done = false;
  if (done) return;
  done = true;
  // DISPLAY goes before JUCE is initialised on the next line, so no X display is named in the
  // environment when it starts. The static initialiser then lives until the process exits.
  unsetenv("DISPLAY");
  static juce::ScopedJuceInitialiser_GUI gui;
  zek_kernel_init();
  patcherview_initclass();
  t_class *c = class_new("viewbenchbox", (method)bb_new, (method)bb_free, sizeof(BenchBox), nullptr, ATOM_VARIABLE, 0);
  jbox_initclass(c, JBOX_DRAWFIRSTIN);
  class_addmethod(c, (method)bb_paint, "paint", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)bb_getdrawparams, "getdrawparams", ATOM_UNTYPED, 0);
  class_register(gensym("box"), c);
}

/* a patcher of boxes on a 40-column grid, each cord two rows down */
t_object *make_patcher(int nboxes, int ncords, std::vector<t_rect> *rects,
                       std::vector<std::pair<t_pt, t_pt>> *lines) {
  register_classes();
  auto *patcher = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  std::vector<t_jbox *> boxes;
  for (int i = 0; i < nboxes; i++) {
    // Box 41 lands in column 1 of row 1, at (49, 49). A thousand boxes make 25 rows whose far
    // corner is (1561, 964), inside the 1600 x 1000 view, so a full repaint covers them all.
    t_rect r = {10.0 + (i % 40) * 39, 10.0 + (i / 40) * 39, 30, 18};
    if (rects) rects->push_back(r);
    t_dictionary *d = dictionary_sprintf("@zekclass viewbenchbox @patching_rect %g %g %g %g", r.x, r.y, r.width,
                                         r.height);
    t_atom a, rv = {};
    atom_setobj(&a, d);
    jpatcher_newobject((t_jpatcher *)patcher, gensym("newobject"), 1, &a, &rv);
    // The dictionary is only the recipe for the box; it is freed here, after the call that reads
    // it.
    object_free(d);
    boxes.push_back((t_jbox *)atom_getobj(&rv));
  }
  // The bound on the box count keeps the modulus below above zero: with 41 boxes it would divide
  // by zero.
  for (int i = 0; i < ncords && nboxes > 41; i++) {
    // Even cords go 40 boxes on, odd ones 41: cord 0 joins box 0 to box 40, cord 1 joins box 1 to
    // box 42. The highest source is nboxes - 42, so the target never passes nboxes - 1. With 1,000
    // boxes cord 959 starts at box 0 again but, being odd, ends at box 41, so it does not double
    // cord 0.
    t_jbox *from = boxes[i % (nboxes - 41)], *to = boxes[i % (nboxes - 41) + 40 + (i % 2)];
    t_atom av[5];
    atom_setobj(av, patcher);
    atom_setobj(av + 1, from);
    atom_setlong(av + 2, 0);
    atom_setobj(av + 3, to);
    atom_setlong(av + 4, 0);
    auto *l = (t_jpatchline *)object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av);
    // A refused cord is left out, so the list can be shorter than the number asked for. Callers
    // with no use for the end points pass null.
    if (!l || !lines) continue;
    t_pt s, e;
    jpatchline_getstartpoint(l, &s);
    jpatchline_getendpoint(l, &e);
    lines->push_back({s, e});
  }
  return patcher;
}

// Hands back the component and, through the pointer, the view object that owns it in these runs:
// callers free the view and never delete the component. The size is set first and the bounds
// worked out from it, a pair repeated wherever the view is resized.
zek::view::PatcherComponent *make_view(t_object *patcher, t_object **view, int w, int h) {
  t_atom a;
  atom_setobj(&a, patcher);
  *view = (t_object *)object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a);
  auto *pc = ((t_patcherview *)*view)->component;
  pc->setSize(w, h);
  pc->doUpdateBounds();
  return pc;
}

// The rectangles and cord ends are recorded while the patcher is built, so the baseline draws from
// the same coordinates as the view.
struct World {
  t_object *patcher = nullptr, *view = nullptr;
  zek::view::PatcherComponent *pc = nullptr;
  std::vector<t_rect> rects;
  std::vector<std::pair<t_pt, t_pt>> lines;
  World() {
    patcher = make_patcher(BOXES, CORDS, &rects, &lines);
    pc = make_view(patcher, &view, W, H);
  }
};

World &world() {
  // Built on the first call and kept for the whole process. The benchmarks call this ahead of
  // their timed loops, so the building is not measured.
  static World w;
  return w;
}

void render(juce::Image &im) {
  juce::Graphics g(im);
  world().pc->paintEntireComponent(g, true);
}

void BM_FullRepaintOfTheView(benchmark::State &state) {
  World &w = world();
  juce::Image im(juce::Image::ARGB, W, H, true);
  for (auto _ : state) {
    // Drops the cords' kept image each frame; otherwise a repaint could copy the old picture
    // instead of drawing 1,500 cords again.
    w.pc->getCordsLayer()->invalidateBufferedImage();
    w.pc->getCordsLayer()->repaint();
    render(im);
  }
}
BENCHMARK(BM_FullRepaintOfTheView)->Unit(benchmark::kMillisecond);

/* the baseline: the same frames, figures and lines in one context */
void BM_SameFiguresDrawnStraight(benchmark::State &state) {
  World &w = world();
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, W, H);
  for (auto _ : state) {
    // A new context for each frame over one lasting surface, matching the view's run, which makes
    // a new Graphics over one image.
    t_jgraphics *g = jgraphics_create(s);
    jgraphics_set_source_rgba(g, 1, 1, 1, 1);
    jgraphics_rectangle(g, 0, 0, W, H);
    jgraphics_fill(g);
    for (const t_rect &r : w.rects) {
      jgraphics_translate(g, r.x, r.y);
      jgraphics_set_source_rgba(g, 0.3, 0.3, 0.3, 1);
      jgraphics_set_line_width(g, 1);
      // The half-pixel inset centres the one-pixel line on a pixel: for a width of 30 the path
      // runs from 0.5 to 29.5 and the stroke covers 0 to 30.
      jgraphics_rectangle_rounded(g, 0.5, 0.5, r.width - 1, r.height - 1, 4, 4);
      jgraphics_stroke(g);
      figure(g, r.width, r.height);
      // Undoes the shift at the top of the loop; without it the offsets would add up from box to
      // box.
      jgraphics_translate(g, -r.x, -r.y);
    }
    // The last figure left its blue as the source colour, so the grey is set again for the cords.
    jgraphics_set_source_rgba(g, 0.3, 0.3, 0.3, 1);
    for (auto &l : w.lines) {
      jgraphics_move_to(g, l.first.x, l.first.y);
      jgraphics_line_to(g, l.second.x, l.second.y);
      jgraphics_stroke(g);
    }
    jgraphics_destroy(g);
  }
  jgraphics_surface_destroy(s);
}
BENCHMARK(BM_SameFiguresDrawnStraight)->Unit(benchmark::kMillisecond);

// Switches the cords layer and the canvas together, since the comparison is both buffered against
// neither.
void setBuffered(zek::view::PatcherComponent *pc, bool buffered) {
  pc->getCordsLayer()->setBufferComponentAndChildrenToImage(buffered);
  pc->getPatcherContentComponent()->setBufferedToCanvasImage(buffered);
}

/* one step sideways, painted as the toolkit would; the next goes back */
void scrollOnce(zek::view::PatcherComponent *pc, juce::Image &im, int &step) {
  auto *vp = pc->getViewport();
  vp->setViewPosition(vp->getViewPositionX() + step, vp->getViewPositionY());
  // The step is the caller's variable, so its sign lasts between frames: +10, -10, +10, and the
  // view swings between two places instead of running to the edge.
  step = -step;
  juce::Graphics g(im);
  pc->paintEntireComponent(g, true);
}

// CPU time of the calling thread alone, so time spent waiting for a processor does not count. 2 s
// and 500,000,000 ns give 2.5.
double threadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

void scroll(benchmark::State &state, bool buffered) {
  World &w = world();
  juce::Image im(juce::Image::ARGB, W / 2, H / 2, true);
  // At 800 x 500 the grid, which reaches 1561 x 964, is larger than the window, so there is room
  // to scroll.
  w.pc->setSize(W / 2, H / 2);
  w.pc->doUpdateBounds();
  int step = 10;
  for (auto _ : state) {
    // The view is shared between runs and keeps its last setting, so each run has to set its own.
    setBuffered(w.pc, buffered);
    scrollOnce(w.pc, im, step);
  }
  // Later benchmarks expect the shared view at full size.
  w.pc->setSize(W, H);
  w.pc->doUpdateBounds();
}
void BM_Scroll10Buffered(benchmark::State &state) { scroll(state, true); }
void BM_Scroll10Unbuffered(benchmark::State &state) { scroll(state, false); }
BENCHMARK(BM_Scroll10Buffered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scroll10Unbuffered)->Unit(benchmark::kMillisecond);

/* The same two scrolls taken in turns on two views of one patcher, each
   timed on this thread's CPU clock, so that a loaded machine slows both
   alike: "ratio" is buffered over unbuffered. */
void BM_Scroll10BufferedOverUnbuffered(benchmark::State &state) {
  World &w = world();
  t_object *plainView = nullptr;
  // A second view has its own component, and so its own scroll position and buffers; switching one
  // view back and forth would disturb the very buffers being measured.
  auto *plain = make_view(w.patcher, &plainView, W / 2, H / 2);
  w.pc->setSize(W / 2, H / 2);
  w.pc->doUpdateBounds();
  juce::Image a(juce::Image::ARGB, W / 2, H / 2, true), b(juce::Image::ARGB, W / 2, H / 2, true);
  int stepA = 10, stepB = 10;
  double buffered = 0, unbuffered = 0;
  for (auto _ : state) {
    // Both settings are made before the first clock reading, so only the scroll and its paint are
    // timed.
    setBuffered(w.pc, true);
    setBuffered(plain, false);
    double t0 = threadSeconds();
    scrollOnce(w.pc, a, stepA);
    double t1 = threadSeconds();
    scrollOnce(plain, b, stepB);
    double t2 = threadSeconds();
    buffered += t1 - t0;
    unbuffered += t2 - t1;
  }
  state.counters["buffered_ms"] = buffered * 1e3 / (double)state.iterations();
  state.counters["unbuffered_ms"] = unbuffered * 1e3 / (double)state.iterations();
  // 2 ms buffered against 8 ms unbuffered gives 0.25; below 1 the buffers pay. A zero divisor
  // reports 0.
  state.counters["ratio"] = unbuffered > 0 ? buffered / unbuffered : 0;
  // Only the extra view is freed; the patcher belongs to the shared world.
  object_free(plainView);
  w.pc->setSize(W, H);
  w.pc->doUpdateBounds();
}
BENCHMARK(BM_Scroll10BufferedOverUnbuffered)->Unit(benchmark::kMillisecond);

/* Opening: a patcher of n boxes and 1.5 n cords built, viewed and
   painted once.  Twice the boxes should cost at most 2.3 times as much. */
void BM_OpenToFirstPaint(benchmark::State &state) {
  int n = (int)state.range(0);
  juce::Image im(juce::Image::ARGB, W, H, true);
  for (auto _ : state) {
    t_object *patcher = make_patcher(n, n * 3 / 2, nullptr, nullptr), *view = nullptr;
    auto *pc = make_view(patcher, &view, W, H);
    {
      // The inner block ends the drawing context before the view it painted is freed.
      juce::Graphics g(im);
      pc->paintEntireComponent(g, true);
    }
    // The view goes before the patcher it shows. Both frees are inside the loop, so taking the
    // patcher down is part of the measured time.
    object_free(view);
    object_free(patcher);
  }
}
BENCHMARK(BM_OpenToFirstPaint)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);


/* What 200 boxes cost in memory once painted at zoom 4, where every box
   keeps its layers at four times the pixels. */
void BM_MemoryOf200BoxesAtZoom4(benchmark::State &state) {
  juce::Image im(juce::Image::ARGB, W, H, true);
  long before = 0, peak = 0;
  for (auto _ : state) {
    before = bench::rss_kb();
    t_object *patcher = make_patcher(200, 300, nullptr, nullptr), *view = nullptr;
    auto *pc = make_view(patcher, &view, W, H);
    pc->ZoomTo(4);
    // Sixteen window-sized steps span 6400 x 4000 pixels, the 1600 x 1000 view at four times its
    // size, so boxes beyond the first screen are painted too.
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 4; x++) {
        pc->getViewport()->setViewPosition(x * W, y * H);
        juce::Graphics g(im);
        pc->paintEntireComponent(g, true);
      }
    // Read while the patcher and view are still alive, because the layers being weighed go with
    // them.
    peak = std::max(peak, bench::rss_kb() - before);
    object_free(view);
    object_free(patcher);
  }
  state.counters["rss_kb"] = (double)peak;
  // The divisor must match the 200 boxes asked for above. The 300 cords and the view itself are
  // spread over the boxes in this figure.
  state.counters["kb_per_box"] = (double)peak / 200;
}
BENCHMARK(BM_MemoryOf200BoxesAtZoom4)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
