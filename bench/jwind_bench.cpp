/* Document windows: from making a window to its first paint, against a bare
   toolkit document window holding the same component (at most 1.5 times),
   and "repaint" sent 1,000 times from four threads between two main-thread
   passes, which must paint once.  Needs a display; without one the
   benchmarks say so and measure nothing. */
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "graphics/desktop/jdesktop_internal.h"
#include "view/window/jwind_record.h"
#include "zek/zek.h"
#include "zek/zek_jwind.h"
#include "zek/zek_sched.h"

namespace {

/* counts its paints, so the loop knows when the window has shown */
struct Content : juce::Component {
  // Never reset, so callers note the count before an action and wait for it to change.
  int paints = 0;
  Content() { setSize(400, 300); }
  void paint(juce::Graphics &g) override {
    g.fillAll(juce::Colours::white);
    ++paints;
  }
};

// The object header must stay first, because the record is allocated and passed around as a
// t_object. The rectangle and title are reached as attributes by offset, the component through a
// method.
struct Owner {
  t_object ob;
  double windowrect[4];
  t_symbol *title;
  juce::Component *content;
};

void o_getcomponent(Owner *x, juce::Component **out) { *out = x->content; }

// The set-up runs once, on the first call, and its answer is kept: a missing display makes each
// later benchmark skip as well. It must come before make_owner, which looks up the class
// registered here.
bool ready() {
  static bool ok = [] {
    // Static, so that the toolkit and its message loop outlive this call and serve every benchmark
    // until the program ends.
    static juce::ScopedJuceInitialiser_GUI gui;
    zek_kernel_init();
    if (!zek::desktop_connected()) return false;
    jwind_initclass();
    t_class *c = class_new("jwbenchowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
    // Attribute access goes straight to the record by offset, so the declared types must match the
    // fields: four float64 for the doubles, symbol for the title.
    class_addattr(c, attr_offset_array_new("windowrect", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           (long)offsetof(Owner, windowrect)));
    class_addattr(c, attr_offset_new("title", gensym("symbol"), 0, nullptr, nullptr, (long)offsetof(Owner, title)));
    class_addmethod(c, (method)o_getcomponent, "getcomponent", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), c);
    return true;
  }();
  return ok;
}

Owner *make_owner(juce::Component *content) {
  // The figures repeat the 100, 100 position and 400 by 300 content size used for the bare window.
  auto *o = (Owner *)object_alloc(class_findbyname(gensym("nobox"), gensym("jwbenchowner")));
  o->windowrect[0] = 100;
  o->windowrect[1] = 100;
  o->windowrect[2] = 400;
  o->windowrect[3] = 300;
  o->title = gensym("bench");
  o->content = content;
  object_register(gensym("nobox"), symbol_unique(), o);
  return o;
}

// Dispatches messages in slices of 1 ms until the count moves away from the given value. After
// 2,000 slices, about two seconds, it gives up and returns in the same way, so a caller that must
// know has to look at the count itself. A measured time includes the rest of the slice in which
// the paint fell.
void pump_until_painted(Content &c, int before) {
  for (int i = 0; i < 2000 && c.paints == before; ++i) juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
}

void BM_JwindCreationToFirstPaint(benchmark::State &state) {
  if (!ready()) {
    state.SkipWithError("no display");
    return;
  }
  Content content;
  Owner *o = make_owner(&content);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    t_atom a;
    atom_setobj(&a, o);
    auto *w = (t_object *)object_new_typed(gensym("nobox"), gensym("jwind"), 1, &a);
    // Content is shared by the iterations, so the count is read afresh just before the window is
    // shown.
    int before = content.paints;
    object_method(w, gensym("vis"));
    pump_until_painted(content, before);
    // The time is taken before the window is freed, which keeps teardown out of the figure. The 5
    // ms of dispatching that follow let leftover messages run before the next window is made.
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    object_free(w);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
  }
  object_free(o);
}
BENCHMARK(BM_JwindCreationToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BareDocumentWindowToFirstPaint(benchmark::State &state) {
  if (!ready()) {
    state.SkipWithError("no display");
    return;
  }
  Content content;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto w = std::make_unique<juce::DocumentWindow>("bench", juce::Colours::white, juce::DocumentWindow::allButtons);
    // The content lives on the stack and is used again by the next window, so this one must not
    // own it. The true argument fits the window to the content's size.
    w->setContentNonOwned(&content, true);
    w->setTopLeftPosition(100, 100);
    int before = content.paints;
    w->setVisible(true);
    pump_until_painted(content, before);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    w->clearContentComponent();
    w.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
  }
}
BENCHMARK(BM_BareDocumentWindowToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

/* ns per "repaint" call; "paints" is how many paints the 1,000 calls
   caused once the main thread ran: one */
void BM_RepaintFromFourThreads(benchmark::State &state) {
  if (!ready()) {
    state.SkipWithError("no display");
    return;
  }
  Content content;
  Owner *o = make_owner(&content);
  t_atom a;
  atom_setobj(&a, o);
  auto *w = (t_object *)object_new_typed(gensym("nobox"), gensym("jwind"), 1, &a);
  object_method(w, gensym("vis"));
  // A fresh Content has painted 0 times, so this waits for the first paint and keeps it out of the
  // counts below.
  pump_until_painted(content, 0);
  double paints = 0, rounds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    // Four threads times 250 calls make the 1,000 by which the time is divided. Starting and
    // joining the threads is included: a round of 400 microseconds reads as 400 ns per call.
    for (int t = 0; t < 4; t++)
      threads.emplace_back([w] {
        for (int i = 0; i < 250; i++) object_method(w, gensym("repaint"));
      });
    for (auto &t : threads) t.join();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 1000);
    // The main thread has been blocked in join and has dispatched nothing, so paints caused by the
    // calls come after this reading.
    int before = content.paints;
    for (int i = 0; i < 4; i++) sched_dequeue();
    pump_until_painted(content, before);
    // The wait above ends at the first paint. These 20 further slices let a second one show up;
    // without them the counter could read 1 even if the calls were not merged.
    for (int i = 0; i < 20; i++) juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    paints += content.paints - before;
    rounds += 1;
  }
  state.counters["paints"] = rounds ? paints / rounds : 0;
  object_free(w);
  object_free(o);
}
BENCHMARK(BM_RepaintFromFourThreads)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(50);

}  // namespace
