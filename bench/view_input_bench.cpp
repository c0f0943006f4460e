/* Playing boxes: a drag event routed to one of 200 live boxes (through
   the view's handler to the box's "mousedrag") against the same event on
   a bare toolkit component (within 3x), with p50 and p99 per event; and
   the cord search of one mouse move over 5,000 cords against a plain loop
   over their rectangles (within 3x); and how late a 1 ms tick runs on the
   main thread while those 200 boxes repaint every 33 ms, against the same
   loop with no boxes (p50 and p99 lateness in microseconds). */
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "bench/view_bench_support.h"
#include "view/box/BoxComponent.h"
#include "view/patcher/PatcherComponent.h"
#include "view/cords/PatchlineComponent.h"
#include "view/patcherview_record.h"
#include "zek/zek.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jpatchline.h"
#include "zek/zek_patcherview.h"

namespace {

// Measures input handling and repainting in a view by calling the components' handlers directly
// with made-up mouse events, so no display or event loop is involved. A small box class,
// registered once by start(), fills the patchers; a view is then opened on each patcher and its
// component is driven by the timed loop. Drags and ticks gather individual samples for
// percentiles, while the cord searches rely on the library's average. Patchers must be filled
// before their view is made, and the view is freed before its patcher.
enum { BOXES = 200, CORD_BOXES = 101, CORDS = 5000 };

t_symbol *S(const char *s) { return gensym(s); }

// The t_jbox has to stay the first member: the same pointer is used as the object, the box and
// this struct.
struct t_livebox {
  t_jbox box;
  long drags;
};
// Does next to nothing, so the drag timing shows the cost of routing and not of the box's own
// work.
void livebox_mousedrag(t_livebox *x, t_object *, double, double, long, double, double) { x->drags++; }
void livebox_mousedown(t_livebox *, t_object *, double, double, long, double, double) {}
void livebox_paint(t_livebox *, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  t_jrgba c = {0.2, 0.4, 0.8, 1};
  jgraphics_set_source_jrgba(g, &c);
  jgraphics_rectangle(g, 2, 2, 20, 12);
  jgraphics_fill(g);
}
// The order matters: the box is set up first, then its outlet, then the attributes from the
// dictionary (the rectangle among them), and jbox_ready comes last, once the box is complete. The
// outlet is what the cords of the search benchmarks start from.
void *livebox_new(t_symbol *, long argc, t_atom *argv) {
  t_livebox *x = (t_livebox *)object_alloc(class_findbyname(S("box"), S("benchlivebox")));
  jbox_new(&x->box, JBOX_DRAWFIRSTIN, argc, argv);
  x->box.b_firstin = (t_object *)x;
  outlet_new(x, nullptr);
  if (t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv)) attr_dictionary_process(x, d);
  jbox_ready(&x->box);
  return x;
}
void livebox_free(t_livebox *x) { jbox_free(&x->box); }

void start() {
  // Every benchmark calls start(), and the library may enter one several times, so the static
  // guards against registering the class twice.
  static bool done = [] {
    viewbench::start_views();
    t_class *c = class_new("benchlivebox", (method)livebox_new, (method)livebox_free, sizeof(t_livebox), nullptr,
                           ATOM_VARIABLE, 0);
    jbox_initclass(c, JBOX_DRAWFIRSTIN);
    class_addmethod(c, (method)livebox_mousedrag, "mousedrag", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)livebox_mousedown, "mousedown", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)livebox_paint, "paint", ATOM_UNTYPED, 0);
    class_register(S("box"), c);
    return true;
  }();
  (void)done;
}

using viewbench::new_box;

t_object *new_view(t_object *p) {
  t_atom a;
  atom_setobj(&a, p);
  return (t_object *)object_new_typed(S("nobox"), S("patcherview"), 1, &a);
}

// Builds a left-button event whose press position equals its current position, with c as both the
// event's component and its originator. The last two arguments say one click, and that the mouse
// has been dragged.
juce::MouseEvent event_on(juce::Component *c, float x, float y) {
  auto now = juce::Time::getCurrentTime();
  return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y},
                          juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                          juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, c, c, now, {x, y}, now, 1, true);
}

using viewbench::report;

// Runs step once per iteration and times it separately. Space for 65,536 samples is reserved up
// front, so push_back does not reallocate during the loop; later steps still run but are not
// sampled, and the percentiles then describe the first 65,536.
template <typename F> void timed(benchmark::State &state, F step) {
  std::vector<double> us;
  us.reserve(1 << 16);
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    step();
    auto t1 = std::chrono::steady_clock::now();
    if (us.size() < (1u << 16)) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  report(state, us);
}

/* the baseline: a toolkit component that reads the event's position */
struct Bare : juce::Component {
  // Both fields exist to give the handler a visible result, so that its work is not optimized
  // away.
  long drags = 0;
  double sum = 0;
  void mouseDrag(const juce::MouseEvent &e) override {
    juce::MouseEvent me = e.getEventRelativeTo(this);
    sum += me.position.x + me.position.y;
    drags++;
  }
};

void BM_Drag_BareComponent(benchmark::State &state) {
  start();
  juce::Component parent;
  Bare bare;
  parent.setBounds(0, 0, 400, 300);
  parent.addAndMakeVisible(bare);
  bare.setBounds(50, 50, 36, 26);
  float x = 5;
  timed(state, [&] {
    // Building the event is inside the timed step here and in the live box benchmark, so it weighs
    // on both sides of the ratio.
    bare.mouseDrag(event_on(&bare, x, 10));
    // Walks x from 5 to 30 and then back to 5, which stays inside the 36-pixel width.
    x = x < 30 ? x + 1 : 5;
  });
  benchmark::DoNotOptimize(bare.sum);
}
BENCHMARK(BM_Drag_BareComponent);

void BM_Drag_LiveBoxAmong200(benchmark::State &state) {
  start();
  t_object *p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 0, nullptr);
  std::vector<t_object *> boxes;
  for (int i = 0; i < BOXES; i++) boxes.push_back(new_box(p, "benchlivebox", (i % 20) * 40, (i / 20) * 30));
  t_object *view = new_view(p);
  auto *pc = ((t_patcherview *)view)->component;
  pc->setSize(800, 600);
  // Box 100 of 200, at x = 0, y = 150 in the grid of twenty per row.
  auto *c = dynamic_cast<zek::view::BoxComponent *>(pc->boxComponentFromBox(boxes[BOXES / 2]));
  // The press comes before the loop and the release after it, so the timed drags all belong to one
  // gesture and neither end is measured.
  c->mouseDown(event_on(c, 10, 10));
  float x = 5;
  timed(state, [&] {
    c->mouseDrag(event_on(c, x, 10));
    x = x < 30 ? x + 1 : 5;
  });
  c->mouseUp(event_on(c, 10, 10));
  object_free(view);
  object_free(p);
}
BENCHMARK(BM_Drag_LiveBoxAmong200);

struct Cords {
  t_object *p, *view;
  zek::view::PatcherComponent *pc;
  Cords() {
    start();
    p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 0, nullptr);
    std::vector<t_object *> boxes;
    for (int i = 0; i < CORD_BOXES; i++) boxes.push_back(new_box(p, "benchlivebox", (i % 10) * 80, (i / 10) * 60));
    int made = 0;
    // Joins ordered pairs of different boxes. 101 boxes offer 101 * 100 = 10,100 pairs, so the
    // limit of 5,000 is reached after the first 50 source boxes if every cord is made.
    for (int a = 0; a < CORD_BOXES && made < CORDS; a++)
      for (int b = 0; b < CORD_BOXES && made < CORDS; b++) {
        if (a == b) continue;
        t_atom av[5];
        atom_setobj(av, p);
        atom_setobj(av + 1, boxes[a]);
        atom_setlong(av + 2, 0);
        atom_setobj(av + 3, boxes[b]);
        atom_setlong(av + 4, 0);
        // Counts a cord when the constructor returns one; a refused pair is passed over and the
        // loops go on to the next.
        if (object_new_typed(S("nobox"), S("jpatchline"), 5, av)) made++;
      }
    view = new_view(p);
    pc = ((t_patcherview *)view)->component;
    pc->setSize(800, 600);
  }
  ~Cords() {
    object_free(view);
    object_free(p);
  }
};

void BM_CordSearch_RectLoop(benchmark::State &state) {
  Cords k;
  juce::Component *content = k.pc->getPatcherContentComponent();
  juce::Component *world = k.pc->getWorldComponent();
  int x = 0;
  long hits = 0;
  for (auto _ : state) {
    // Scatters the pointer over the 800 x 600 view in a repeatable pattern: (0, 0), (13, 91), (26,
    // 182) and so on. The view search uses the same sequence.
    juce::MouseEvent e = event_on(content, (float)(x % 800), (float)((x * 7) % 600));
    juce::Point<int> w = world->getLocalPoint(e.eventComponent, e.getPosition());
    // Tests all the rectangles without stopping at a hit, so the cost does not depend on where the
    // pointer is.
    for (zek::view::SelectableComponent *c : k.pc->getLineComponents()) hits += c->getBounds().contains(w);
    x += 13;
  }
  benchmark::DoNotOptimize(hits);
  // Reports how many cord components the view really holds, which shows whether both searches ran
  // over the same number.
  state.counters["cords"] = (double)k.pc->getLineComponents().size();
}
BENCHMARK(BM_CordSearch_RectLoop);

void BM_CordSearch_View(benchmark::State &state) {
  Cords k;
  juce::Component *content = k.pc->getPatcherContentComponent();
  int x = 0;
  long hits = 0;
  for (auto _ : state) {
    // Reset on each move because the search is handed its address.
    int segment = 1;
    hits += k.pc->getPatchLineForMouseEvent(event_on(content, (float)(x % 800), (float)((x * 7) % 600)), &segment) !=
            nullptr;
    x += 13;
  }
  benchmark::DoNotOptimize(hits);
  state.counters["cords"] = (double)k.pc->getLineComponents().size();
}
BENCHMARK(BM_CordSearch_View);

/* The main loop in small: a tick due every millisecond and, every 33 ms,
   a repaint of the view (its boxes painting themselves); each iteration
   of the benchmark is one second of that loop. */
void tick_lateness(benchmark::State &state, int boxes) {
  start();
  t_object *p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 0, nullptr);
  for (int i = 0; i < boxes; i++) new_box(p, "benchlivebox", (i % 20) * 40, (i / 20) * 30);
  t_object *view = new_view(p);
  auto *pc = ((t_patcherview *)view)->component;
  pc->setSize(800, 600);
  using clk = std::chrono::steady_clock;
  std::vector<double> late;
  for (auto _ : state) {
    // All three start together, so the first pass repaints before its first tick, and that tick is
    // late by the whole snapshot.
    auto begin = clk::now(), due = begin, redraw = begin;
    while (clk::now() - begin < std::chrono::seconds(1)) {
      auto now = clk::now();
      if (now >= redraw) {
        benchmark::DoNotOptimize(pc->createPatcherSnapshot(nullptr));
        redraw += std::chrono::microseconds(33333);
      }
      // The clock is read again so that time spent in the snapshot counts towards the tick's
      // lateness.
      now = clk::now();
      if (now >= due) {
        late.push_back(std::chrono::duration<double, std::micro>(now - due).count());
        // Steps from the previous due time and not from now, so ticks held up by a repaint are
        // caught up one per pass and each records its own delay. If a snapshot ends 4.3 ms after a
        // tick was due, the next samples are about 4.3, 3.3, 2.3 ms and so on.
        due += std::chrono::milliseconds(1);
      }
    }
  }
  report(state, late);
  object_free(view);
  object_free(p);
}
void BM_TickLateness_NoBoxes(benchmark::State &state) { tick_lateness(state, 0); }
void BM_TickLateness_200BoxesRedrawing(benchmark::State &state) { tick_lateness(state, BOXES); }
// Each iteration lasts a second, so two give roughly 2,000 lateness samples.
BENCHMARK(BM_TickLateness_NoBoxes)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickLateness_200BoxesRedrawing)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
