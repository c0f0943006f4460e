/* Watchpoints and cell components: a cord sending 1,000 ints (one
   second at 1 kHz) watched against the same cord unwatched, with the
   main-thread notifications of the row counted per second; and a table
   of 1,000 rows of cell components (check box, label, menu, slider)
   painted a page further down each frame against the same rows as
   painted text cells. */
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "bench/bench_util.h"
#include "scheduling/sched_internal.h"
#include "scheduling/timesource.h"
#include "toolwindows/ConsoleWindow.h"
#include "toolwindows/DataViewComponent.h"
#include "toolwindows/watchpoints/wiretap_private.h"
#include "zek/zek.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jpatchline.h"
#include "zek/zek_outlet.h"

namespace {

// Two comparisons on bare test objects. The first sends integers down one cord, with or without a
// wiretap on it, and counts the change notices that reach a listener attached to the tap. The
// second scrolls a table whose columns ask a client object for each cell, once as painted text and
// once as live components; a global flag picks which. Classes are registered once per process,
// while the objects are made and freed by each run.
t_symbol *S(const char *s) { return gensym(s); }

struct Sink {
  t_object ob;
};
// Does nothing, so the time measured is that of the delivery.
void sink_int(Sink *, long) {}

struct Listener {
  t_object ob;
};
long g_heard;
void listener_notify(Listener *, t_symbol *, t_symbol *msg, void *, void *) {
  // Other notices are ignored, so the count covers attribute changes alone.
  if (msg == S("attr_modified")) g_heard++;
}

/* an outlet with one cord into a sink, watched or not */
struct Cord {
  // The tap and the listener are set together or both left null; the clean-up tests only the tap.
  t_object *owner, *sink, *listener = nullptr;
  t_outlet *out;
  t_object *tap = nullptr;
};
Cord make_cord(bool watched) {
  static juce::ScopedJuceInitialiser_GUI gui;
  zek_kernel_init();
  timesource_simulate(0);
  wiretap_initclass();
  // The lambda runs once however many cords are made, since the benchmark library may call a run
  // several times. It keeps the sink's class; the listener's is looked up by name later.
  static t_class *sc = [] {
    t_class *c = class_new("wiretapbenchsink", nullptr, nullptr, sizeof(Sink), nullptr, 0);
    class_addmethod(c, (method)sink_int, "int", ATOM_LONG, 0);
    class_register(S("nobox"), c);
    t_class *l = class_new("wiretapbenchlistener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(l, (method)listener_notify, "notify", ATOM_UNTYPED, 0);
    class_register(S("nobox"), l);
    return c;
  }();
  Cord c;
  c.owner = (t_object *)object_alloc(sc);
  c.sink = (t_object *)object_alloc(sc);
  c.out = outlet_new(c.owner, nullptr);
  outlet_add(c.out, c.sink);
  if (watched) {
    c.tap = wiretap_new(c.out, c.owner, c.sink, (t_inlet *)c.sink, nullptr, nullptr, 0, 1);
    c.listener = (t_object *)object_alloc(class_findbyname(S("nobox"), S("wiretapbenchlistener")));
    // The listener must be attached to the tap for the tap's notices to reach its notify method.
    object_attach_byptr_register(c.listener, c.tap, S("nobox"));
  }
  return c;
}
void free_cord(Cord &c) {
  // Undone in reverse: the listener lets go of the tap, the tap leaves the cord, and only then are
  // both freed.
  if (c.tap) {
    object_detach_byptr(c.listener, c.tap);
    wiretap_remove(c.tap);
    object_free(c.tap);
    object_free(c.listener);
  }
  // The cord is cut while both of its ends still exist.
  outlet_rm(c.out, c.sink);
  object_free(c.sink);
  object_free(c.owner);
}

void cord_second(benchmark::State &state, bool watched) {
  Cord c = make_cord(watched);
  // The counter is global, so it would otherwise carry over from an earlier run.
  g_heard = 0;
  long seconds = 0;
  for (auto _ : state) {
    for (long i = 0; i < 1000; i++) outlet_int(c.out, i);
    /* the main thread's turn after the second's messages */
    sched_dequeue();
    seconds++;
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  // One iteration stands for one second of messages: 30 notices over 10 iterations give 3. This is
  // simulated time, not the time the loop took.
  state.counters["row_notes_per_second"] = seconds ? (double)g_heard / (double)seconds : 0;
  free_cord(c);
}
void BM_CordUnwatched(benchmark::State &state) { cord_second(state, false); }
void BM_CordWatched(benchmark::State &state) { cord_second(state, true); }
BENCHMARK(BM_CordUnwatched);
BENCHMARK(BM_CordWatched);

/* ---- 1,000 rows scrolled ---- */

struct Client {
  t_object ob;
};
// Read by the client's component callback, which has no other way to know which run it serves.
bool g_components;
// The row pointer is no address but the row number itself. Row 250 answers 250 % 3 = 1 in the menu
// column and 0.25 in the others.
void c_value(Client *, t_symbol *col, void *row, long *argc, t_atom *argv) {
  if (*argc < 1) return;
  if (col == S("menu")) atom_setlong(argv, (t_atom_long)(intptr_t)row % 3);
  else atom_setfloat(argv, (double)(intptr_t)row / 1000.0);
  *argc = 1;
}
void c_text(Client *, t_symbol *, void *row, char *buf, long size) {
  snprintf(buf, (size_t)size, "%.3f", (double)(intptr_t)row / 1000.0);
}
void c_comp(Client *, t_symbol *col, void *, long *kind, long *options) {
  *options = col == S("menu") ? 0x1 : 0;
  // Kind 0 leaves the cell as painted text; the other kinds are chosen by column name, with the
  // slider as what remains.
  if (!g_components) *kind = 0;
  else *kind = col == S("check") ? 1 : col == S("label") ? 2 : col == S("menu") ? 5 : 3;
}
void c_menu(Client *, t_symbol *, void *, long *argc, t_atom *argv, char **) {
  const char *items[] = {"low", "mid", "high"};
  // Three items, to match the 0 to 2 that the value callback gives for the menu column.
  for (int i = 0; i < 3 && i < *argc; i++) atom_setsym(argv + i, S(items[i]));
  *argc = 3;
}

void scroll(benchmark::State &state, bool components) {
  static juce::ScopedJuceInitialiser_GUI gui;
  zek_kernel_init();
  static t_class *cc = [] {
    t_class *c = class_new("cellbenchclient", nullptr, nullptr, sizeof(Client), nullptr, 0);
    class_addmethod(c, (method)c_value, "getcellvalue", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)c_text, "getcelltext", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)c_comp, "comp", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)c_menu, "getcellmenu", ATOM_UNTYPED, 0);
    class_register(S("nobox"), c);
    return c;
  }();
  // Set before the table is built, because the callback reads it when cells are made.
  g_components = components;
  t_object *client = (t_object *)object_alloc(cc);
  t_jdataview *dv = jdataview_new();
  jdataview_setclient(dv, client);
  for (const char *n : {"check", "label", "menu", "slider"}) {
    t_jcolumn *c = jdataview_addcolumn(dv, S(n), nullptr, 1);
    jcolumn_setwidth(c, 110);
    jcolumn_setmaxwidth(c, 200);
    jcolumn_setrowcomponentmsg(c, S("comp"));
  }
  // Numbering from 1 keeps the first row from being a null pointer.
  for (long r = 1; r <= 1000; r++) jdataview_addrow(dv, (void *)r);
  // The factory is in place before the table becomes visible on the next line, where its component
  // is made.
  zek::dataview_setcomponentfactory(zek::console_makecomponent);
  jdataview_patchervis(dv, nullptr);
  auto *comp = dynamic_cast<zek::DataViewComponent *>(dv->d_components->front());
  comp->setSize(460, 480);
  comp->updateContent();
  juce::Image img(juce::Image::ARGB, comp->getWidth(), comp->getHeight(), true);
  int rh = (int)comp->rowHeight(), page = comp->getHeight() / rh, top = 0;
  for (auto _ : state) {
    // With rows 20 pixels high a page is 24 rows, and top goes 24, 48 and so on to 960, then (960
    // + 24) % 976 = 8. The modulus keeps a whole page below top, and the wrap lands on other rows
    // than the first pass.
    top = (top + page) % (1000 - page);
    comp->table()->getViewport()->setViewPosition(0, top * rh);
    comp->table()->updateContent();
    juce::Graphics g(img);
    comp->paintEntireComponent(g, false);
  }
  jdataview_patcherinvis(dv, nullptr);
  // This function deletes the component itself, through the pointer taken before the table was
  // hidden.
  delete comp;
  // The table refers to its client, so the client is freed last.
  object_free(dv);
  object_free(client);
}
void BM_TextCellsScroll(benchmark::State &state) { scroll(state, false); }
void BM_CellComponentsScroll(benchmark::State &state) { scroll(state, true); }
BENCHMARK(BM_TextCellsScroll);
BENCHMARK(BM_CellComponentsScroll);

}  // namespace
