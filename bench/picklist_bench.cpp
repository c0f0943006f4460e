/* The pop-up menu box: a 200-character item painted at 30 widths (each
   paint fits the text anew) against one text layout of the text at each
   width; populating a 10,000-file folder against a bare readdir of it;
   and opening a 1,000-item menu (built and handed to the menu, which
   answers at once without a display) against building a bare toolkit
   menu of the same items. */
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <dirent.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/box_bench_support.h"

namespace {

using boxbench::view;

// Six benchmarks form three pairs, a picklist box against the bare work beneath it. The picklist
// ones make a box in the shared patcher, give it its items or folder before the loop, drive it in
// the loop and delete it at the end. That deletion relies on this function returning the patcher
// the box was made in. The text, the widths and the big folder come from common helpers, so both
// sides of a pair get the same input.
t_object *patcher() { return boxbench::patcher({"picklist"}); }

// Built once, then shared by reference. Ten words of 6 characters ("item0 ") and twenty of 7
// ("item10 ") come to exactly 200, so resize cuts nothing with this wording; it holds the length
// if the words change.
const std::string &long_text() {
  static const std::string t = [] {
    std::string s;
    for (int i = 0; s.size() < 200; i++) s += "item" + std::to_string(i) + " ";
    s.resize(200);
    return s;
  }();
  return t;
}

// Runs from 40 at i = 0 to 388 at i = 29, which stays inside the 400 wide surface.
double width_at(long i) { return 40 + i * 12; }

void BM_PicklistFitAt30Widths(benchmark::State &state) {
  t_jbox *b = (t_jbox *)newobject_sprintf(patcher(), "@zekclass picklist");
  t_atom a;
  atom_setsym(&a, gensym(long_text().c_str()));
  typedmess((t_object *)b, gensym("append"), 1, &a);
  object_attr_setlong(b, gensym("truncate"), state.range(0));
  boxbench::Surface s(400, 20);
  boxbench::paint_fn paint = boxbench::paint_method(b);
  for (auto _ : state)
    for (long i = 0; i < 30; i++) {
      t_rect r = {0, 0, width_at(i), 20};
      jbox_set_patching_rect((t_object *)b, &r);
      paint((t_object *)b, view());
    }
  jpatcher_deleteobj((t_jpatcher *)patcher(), b);
}

void BM_LayoutAt30Widths(benchmark::State &state) {
  patcher();
  boxbench::Surface s(400, 20);
  t_jgraphics *g = s.g;
  t_jrgba bg = {1, 1, 1, 1}, text = {0, 0, 0, 1};
  for (auto _ : state)
    for (long i = 0; i < 30; i++) {
      t_jfont *f = jfont_create("Arial", 0, 0, 12);
      t_jtextlayout *l = jtextlayout_withbgcolor(g, &bg);
      // The text gets 24 less than the box width, so 16 to 364. Font and layout are made and
      // destroyed for each width, and that cost is part of the figure.
      jtextlayout_set(l, long_text().c_str(), f, 3.8, 0, width_at(i) - 24, 20, 0x21, 1);
      jtextlayout_settextcolor(l, &text);
      jtextlayout_draw(l, g);
      jtextlayout_destroy(l);
      jfont_destroy(f);
    }
}

/* made on first use, removed when the program ends */
struct BigFolder {
  // The process id in the name keeps two runs at the same time out of each other's folder.
  std::string path;
  BigFolder() {
    path = (std::filesystem::temp_directory_path() / ("picklist_bench_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(path);
    // Each stream is a temporary that closes at the end of the statement, so the loop holds one
    // file open at a time.
    for (int i = 0; i < 10000; i++) std::ofstream(path + "/file" + std::to_string(i) + ".txt") << "x";
  }
  ~BigFolder() {
    // With an error code remove_all reports failure instead of throwing; an exception leaving a
    // destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

std::string big_folder() {
  static BigFolder folder;
  return folder.path;
}

void BM_PicklistPopulate10000(benchmark::State &state) {
  t_jbox *b = (t_jbox *)newobject_sprintf(patcher(), "@zekclass picklist");
  object_attr_setsym(b, gensym("prefix"), gensym(big_folder().c_str()));
  for (auto _ : state) object_method(b, gensym("populate"));
  jpatcher_deleteobj((t_jpatcher *)patcher(), b);
}

void BM_Readdir10000(benchmark::State &state) {
  std::string d = big_folder();
  for (auto _ : state) {
    long n = 0;
    // A directory stream is used up by one walk, hence a new one in each pass. Names with a
    // leading dot, "." and ".." among them, are not counted.
    DIR *dir = opendir(d.c_str());
    while (dirent *e = readdir(dir)) n += e->d_name[0] != '.';
    closedir(dir);
    benchmark::DoNotOptimize(n);
  }
}

void BM_PicklistMenu1000(benchmark::State &state) {
  t_jbox *b = (t_jbox *)newobject_sprintf(patcher(), "@zekclass picklist");
  for (int i = 0; i < 1000; i++) {
    t_atom a;
    atom_setsym(&a, gensym(("entry " + std::to_string(i)).c_str()));
    typedmess((t_object *)b, gensym("append"), 1, &a);
  }
  // Looked up once, so the loop calls the mousedown method directly and the lookup is not timed.
  method down = zgetfn((t_object *)b, gensym("mousedown"));
  for (auto _ : state) ((void (*)(t_object *, t_object *, t_pt, long))down)((t_object *)b, view(), {5, 5}, 16);
  jpatcher_deleteobj((t_jpatcher *)patcher(), b);
}

void BM_ToolkitMenu1000(benchmark::State &state) {
  patcher();
  for (auto _ : state) {
    juce::PopupMenu m;
    // Ids start at 1 because the toolkit keeps 0 for "nothing chosen".
    for (int i = 0; i < 1000; i++) m.addItem(i + 1, juce::String("entry ") + juce::String(i));
    benchmark::DoNotOptimize(m.getNumItems());
  }
}

}  // namespace

BENCHMARK(BM_PicklistFitAt30Widths)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_LayoutAt30Widths);
BENCHMARK(BM_PicklistPopulate10000);
BENCHMARK(BM_Readdir10000);
BENCHMARK(BM_PicklistMenu1000);
BENCHMARK(BM_ToolkitMenu1000);
