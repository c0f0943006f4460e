/* Drops and bpatcher views: one drop pass per item against a plain
   call per item, bpatchers of one file opening in a view against as many
   plain views of that patcher, and reloading them after the file changes. */
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_patcher.h"
#include "zek/zek.h"
#include "zek/zek_jdrag.h"
#include "zek/zek_patcherview.h"

namespace {

// Measures drag-and-drop dispatch and embedded patcher views, each beside a simpler baseline.
// init() starts the toolkit and kernel once and registers two small classes, one for dragged items
// that can give a name and one for a receiver whose action adds up item numbers. The drop
// benchmarks look these classes up by name, so init() has to come first. The view benchmarks write
// a 200-box patcher file, put bpatcher boxes naming it into a parent patcher, and then time
// opening views or sending update messages.
t_symbol *S(const char *s) { return gensym(s); }

// The object header comes first, so that an Item pointer can be cast to t_object and back.
struct Item {
  t_object ob;
  t_symbol *name;
};
void item_getname(Item *x, t_symbol **out) { *out = x->name; }
long s_taken;
struct Taker {
  t_object ob;
};
// Does next to nothing, so the time measured is mostly dispatch. In the direct baseline one
// iteration adds 0 + 1 + ... + 99 = 4950.
void taker_act(Taker *, t_object *, long item, t_object *, void *) { s_taken += item; }

// Makes a class with no constructor or destructor and one untyped method. Instances therefore come
// from object_alloc, and size must be that of the whole struct, header included.
t_class *cls(const char *name, method m, const char *sel, long size) {
  t_class *c = class_new(name, nullptr, nullptr, size, nullptr, 0);
  class_addmethod(c, m, sel, ATOM_UNTYPED, 0);
  class_register(S("nobox"), c);
  return c;
}

void init() {
  static bool done = [] {
    // Has to precede the toolkit's start, so that it finds no X display to connect to. The change
    // holds for the whole process.
    unsetenv("DISPLAY");
    /* never torn down: its shutdown at exit would reach looks already freed */
    static auto *gui = new juce::ScopedJuceInitialiser_GUI;
    (void)gui;
    zek_kernel_init();
    patcherview_initclass();
    cls("benchitem", (method)item_getname, "getname", sizeof(Item));
    cls("benchtaker", (method)taker_act, "act", sizeof(Taker));
    return true;
  }();
  (void)done;
}

void BM_ProcessDropPerItem(benchmark::State &state) {
  init();
  t_object *drag = jdrag_new();
  t_class *ic = class_findbyname(S("nobox"), S("benchitem"));
  std::vector<t_object *> items;
  for (int i = 0; i < 100; i++) {
    Item *it = (Item *)object_alloc(ic);
    // The names differ, so the items carry 100 distinct symbols.
    it->name = gensym(("/tmp/file" + std::to_string(i) + ".wav").c_str());
    items.push_back((t_object *)it);
    jdrag_addsource(drag, (t_object *)it, nullptr);
  }
  t_object *taker = (t_object *)object_alloc(class_findbyname(S("nobox"), S("benchtaker")));
  jdrag_add(drag, taker, S("act"), "Take %s", nullptr);
  for (auto _ : state) jdrag_process_drop(drag, taker, nullptr, S("dropaction"), 0, 0);
  state.SetItemsProcessed(state.iterations() * 100);
  // The drag object goes before the items and the taker that were registered with it.
  jdrag_free(drag);
  for (t_object *o : items) object_free(o);
  object_free(taker);
}
BENCHMARK(BM_ProcessDropPerItem)->Unit(benchmark::kMicrosecond);

/* the baseline: the same action message sent straight, once per item */
void BM_DirectMessagePerItem(benchmark::State &state) {
  // The arguments sent below line up with taker_act: a null object, the index widened to pointer
  // size, then two nulls.
  init();
  t_object *taker = (t_object *)object_alloc(class_findbyname(S("nobox"), S("benchtaker")));
  for (auto _ : state)
    for (long i = 0; i < 100; i++)
      object_method(taker, S("act"), nullptr, (void *)(t_ptr_int)i, nullptr, nullptr);
  state.SetItemsProcessed(state.iterations() * 100);
  object_free(taker);
}
BENCHMARK(BM_DirectMessagePerItem)->Unit(benchmark::kMicrosecond);

std::string s_dir;
// Lays the boxes out 20 to a row at a pitch of 30: box 47 falls in column 7, row 2, so its
// rectangle is [210,60,25,20]. The last column ends at 595, inside the 600-wide patcher. The
// stream closes on return, so the caller gets the path of a fully written file.
std::string inner_file() {
  if (s_dir.empty()) {
    // The process id keeps two simultaneous runs out of each other's directory.
    s_dir = (std::filesystem::temp_directory_path() / ("jdrag_bench_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(s_dir);
  }
  std::string path = s_dir + "/inner200.zekpat";
  std::ofstream out(path);
  out << "{\"patcher\":{\"rect\":[0,0,600,600],\"boxes\":[";
  for (int i = 0; i < 200; i++)
    out << (i ? "," : "") << "{\"box\":{\"id\":\"obj-" << i << "\",\"zekclass\":\"newobj\",\"text\":\"t b\","
        << "\"patching_rect\":[" << (i % 20) * 30 << "," << (i / 20) * 30 << ",25,20]}}";
  out << "],\"lines\":[]}}";
  return path;
}

// Boxes are 100 wide at a pitch of 110, so they do not overlap: box 3 starts at x = 330. The
// quotes keep a path with spaces together as one name.
t_object *bpatcher_box(t_object *p, const std::string &file, int i) {
  char text[4096];
  snprintf(text, sizeof text, "@zekclass bpatcher @patching_rect %d 0 100 100 @name \"%s\"", i * 110, file.c_str());
  return bench_box(p, text);
}

void BM_TwentyBpatchersInAView(benchmark::State &state) {
  init();
  std::string file = inner_file();
  t_object *p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 0, nullptr);
  for (int i = 0; i < 20; i++) bpatcher_box(p, file, i);
  for (auto _ : state) {
    // The boxes were created before the loop, so an iteration covers opening and freeing one view
    // of the parent.
    t_object *v = bench_view(p);
    object_free(v);
  }
  object_free(p);
}
BENCHMARK(BM_TwentyBpatchersInAView)->Unit(benchmark::kMillisecond);

/* the baseline: twenty plain views of the loaded patcher */
void BM_TwentyViewsOfThePatcher(benchmark::State &state) {
  init();
  std::string file = inner_file();
  t_object *p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 0, nullptr);
  t_object *b = bpatcher_box(p, file, 0);
  // The inner patcher is reached through its box and is not freed here. If the box or its object
  // is null, the loop below opens no views.
  t_object *inner = b ? jbox_get_object(b) : nullptr;
  for (auto _ : state) {
    std::vector<t_object *> vs;
    for (int i = 0; i < 20 && inner; i++) vs.push_back(bench_view(inner));
    for (t_object *v : vs) object_free(v);
  }
  object_free(p);
}
BENCHMARK(BM_TwentyViewsOfThePatcher)->Unit(benchmark::kMillisecond);

void BM_ReloadTwentyBpatchers(benchmark::State &state) {
  init();
  std::string file = inner_file();
  t_object *p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 0, nullptr);
  std::vector<t_object *> boxes;
  for (int i = 0; i < 20; i++) boxes.push_back(bpatcher_box(p, file, i));
  // The view stays open during the loop, so the boxes are updated while on display, and it is
  // freed before its patcher.
  t_object *v = bench_view(p);
  for (auto _ : state)
    for (t_object *b : boxes) object_method(b, S("pupdate"));
  object_free(v);
  object_free(p);
  std::error_code ec;
  std::filesystem::remove_all(s_dir, ec);
}
BENCHMARK(BM_ReloadTwentyBpatchers)->Unit(benchmark::kMillisecond);

}  // namespace
