/* The pop-up menu box: a 200-character item painted at 30 widths (each
   paint fits the text anew) against one text layout of the text at each
   width; populating a 10,000-file folder against a bare readdir of it;
   and opening a 1,000-item menu (built and handed to the menu, which
   answers at once without a display) against building a bare toolkit
   menu of the same items. */
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/objects/classic.h"
#include "zek/zek.h"
#include "zek/zek_patcherview.h"

namespace {

t_jgraphics *s_context;

struct View {
  t_object ob;
  char locked;
  char presentation;
};

t_jgraphics *view_jgraphics(t_object *) { return s_context; }

t_object *view() {
  static t_object *v = [] {
    t_class *c = class_new("picklistbenchview", (method)object_alloc, nullptr, (long)sizeof(View), nullptr, 0, 0);
    class_addattr(c, attr_offset_new("locked", gensym("char"), 0, nullptr, nullptr, (long)offsetof(View, locked)));
    class_addattr(c, attr_offset_new("presentation", gensym("char"), 0, nullptr, nullptr,
                                     (long)offsetof(View, presentation)));
    class_register(gensym("nobox"), c);
    return (t_object *)object_alloc(c);
  }();
  return v;
}

t_object *patcher() {
  static t_object *p = [] {
    zek_kernel_init();
    if (!class_getifloaded(gensym("box"), gensym("picklist")))
      install_bundle(ZEK_PLUGIN_DIR, "picklist.qzo", 0, gensym("picklist"));
    if (auto set = (void (*)(void *))dlsym(RTLD_DEFAULT, "fset_patcherview_get_jgraphics")) set((void *)&view_jgraphics);
    return (t_object *)object_new(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  }();
  return p;
}

const std::string &long_text() {
  static const std::string t = [] {
    std::string s;
    for (int i = 0; s.size() < 200; i++) s += "item" + std::to_string(i) + " ";
    s.resize(200);
    return s;
  }();
  return t;
}

double width_at(long i) { return 40 + i * 12; }

void BM_PicklistFitAt30Widths(benchmark::State &state) {
  t_jbox *b = (t_jbox *)newobject_sprintf(patcher(), "@zekclass picklist");
  t_atom a;
  atom_setsym(&a, gensym(long_text().c_str()));
  typedmess((t_object *)b, gensym("append"), 1, &a);
  object_attr_setlong(b, gensym("truncate"), state.range(0));
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 400, 20);
  t_jgraphics *g = jgraphics_create(s);
  s_context = g;
  method paint = zgetfn((t_object *)b, gensym("paint"));
  for (auto _ : state)
    for (long i = 0; i < 30; i++) {
      t_rect r = {0, 0, width_at(i), 20};
      jbox_set_patching_rect((t_object *)b, &r);
      ((void (*)(t_object *, t_object *))paint)((t_object *)b, view());
    }
  s_context = nullptr;
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
  jpatcher_deleteobj((t_jpatcher *)patcher(), b);
}

void BM_LayoutAt30Widths(benchmark::State &state) {
  patcher();
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 400, 20);
  t_jgraphics *g = jgraphics_create(s);
  t_jrgba bg = {1, 1, 1, 1}, text = {0, 0, 0, 1};
  for (auto _ : state)
    for (long i = 0; i < 30; i++) {
      t_jfont *f = jfont_create("Arial", 0, 0, 12);
      t_jtextlayout *l = jtextlayout_withbgcolor(g, &bg);
      jtextlayout_set(l, long_text().c_str(), f, 3.8, 0, width_at(i) - 24, 20, 0x21, 1);
      jtextlayout_settextcolor(l, &text);
      jtextlayout_draw(l, g);
      jtextlayout_destroy(l);
      jfont_destroy(f);
    }
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
}

/* made on first use, removed when the program ends */
struct BigFolder {
  std::string path;
  BigFolder() {
    path = (std::filesystem::temp_directory_path() / ("picklist_bench_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(path);
    for (int i = 0; i < 10000; i++) std::ofstream(path + "/file" + std::to_string(i) + ".txt") << "x";
  }
  ~BigFolder() {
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
  method down = zgetfn((t_object *)b, gensym("mousedown"));
  for (auto _ : state) ((void (*)(t_object *, t_object *, t_pt, long))down)((t_object *)b, view(), {5, 5}, 16);
  jpatcher_deleteobj((t_jpatcher *)patcher(), b);
}

void BM_ToolkitMenu1000(benchmark::State &state) {
  patcher();
  for (auto _ : state) {
    juce::PopupMenu m;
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
