/* Menus from a 300-command interface file (read and built, per file), and
   the enable pass of a 100-item menu before it opens, beside the JSON
   read alone and a plain loop over the same items as baselines. */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/jmenu_internal.h"
#include "zek/zek.h"

namespace {

// Generates interface files in the temporary directory and times reading them as plain
// dictionaries and building menus from them. A second pair of benchmarks shares one 100-item menu,
// made on first use and kept until exit, and compares its update message with a bare walk over the
// items. The round number goes into every command and menu id, so files from different rounds do
// not clash.
std::string interface_text(int round) {
  std::string s = "{\"interface\":{\"commands\":[";
  for (int i = 0; i < 300; i++) {
    char c[200];
    // Shortcut letters repeat after 26 commands: command 27 gets "shift B" again.
    std::snprintf(c, sizeof c, "%s{\"message\":\"b%d_c%d\",\"label\":\"Command %d\",\"shortcut\":\"shift %c\"}",
                  i ? "," : "", round, i, i, 'A' + i % 26);
    s += c;
  }
  s += "],\"menus\":[";
  for (int m = 0; m < 10; m++) {
    s += m ? ",{" : "{";
    s += "\"id\":\"b" + std::to_string(round) + "_m" + std::to_string(m) + "\",\"label\":\"Menu\",\"commands\":[";
    for (int i = 0; i < 30; i++)
      s += (i ? ",\"" : "\"") + std::string(i % 10 == 9 ? "-" : "b" + std::to_string(round) + "_c" + std::to_string(m * 30 + i)) + "\"";
    s += "]}";
  }
  s += "]}}";
  return s;
}

// Returns the name of a new file, which the caller has to remove. The 5 is the length of ".json",
// the part of the template that mkstemps leaves in place.
std::string write_file(const std::string &text) {
  char name[] = "/tmp/zekmenubench-XXXXXX.json";
  int fd = mkstemps(name, 5);
  FILE *f = fdopen(fd, "w");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return name;
}

void BM_ReadOnly(benchmark::State &state) {
  zek_kernel_init();
  std::string file = write_file(interface_text(0));
  for (auto _ : state) {
    t_dictionary *d = nullptr;
    dictionary_read(file.c_str(), 0, &d);
    object_free(d);
  }
  std::remove(file.c_str());
}
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond);

void BM_BuildFromFile(benchmark::State &state) {
  zek_kernel_init();
  jmenu_init();
  std::vector<std::string> files;
  // Rounds start at 1 because round 0 belongs to the read-only benchmark. All files are written
  // before the timing starts.
  for (int r = 1; r <= 64; r++) files.push_back(write_file(interface_text(r)));
  size_t k = 0;
  for (auto _ : state) {
    /* each round names its own commands: rebuilding one would only add duplicates */
    jmenu_interface_fromjsonfile(files[k % files.size()].c_str(), 0);
    k++;
  }
  for (auto &f : files) std::remove(f.c_str());
}
// The fixed count equals the number of files, so each file is built once. With more iterations the
// index would wrap round to files already built.
BENCHMARK(BM_BuildFromFile)->Unit(benchmark::kMillisecond)->Iterations(64);

struct Answering {
  t_object ob;
};
// Returns 1 whatever it is asked, which keeps the receiver's share of the enable pass small.
void *answer(Answering *, t_symbol *) { return (void *)(t_ptr_int)1; }

t_jmenu *hundred_items() {
  static t_jmenu *m = [] {
    zek_kernel_init();
    jmenu_init();
    t_class *c = class_new("menubenchreceiver", nullptr, nullptr, sizeof(Answering), nullptr, 0);
    class_addmethod(c, (method)(void (*)(void))answer, "updatecommand", ATOM_UNTYPED, 0);
    // The commands below name their target by this symbol, so the receiver is bound to it before
    // they are created.
    gensym("menubenchtarget")->s_thing = (t_object *)object_alloc(c);
    t_jmenu *menu = jmenu_new(gensym("benchenable"), gensym("B"), nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, 0, nullptr);
    for (int i = 0; i < 100; i++) {
      std::string n = "enable_c" + std::to_string(i);
      t_jcommand *cmd = jcommand_new(gensym(n.c_str()), gensym(n.c_str()), gensym("menubenchtarget"), nullptr,
                                     nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, 0, nullptr);
      jmenu_add(menu, cmd);
    }
    return menu;
  }();
  return m;
}

void BM_EnablePass(benchmark::State &state) {
  t_jmenu *m = hundred_items();
  // The symbol lookup for "update" is inside the loop, so it is part of the time.
  for (auto _ : state) object_method(m, gensym("update"), nullptr);
  state.counters["items"] = (double)m->items->size();
}
BENCHMARK(BM_EnablePass)->Unit(benchmark::kMicrosecond);

void BM_PlainLoopOverItems(benchmark::State &state) {
  t_jmenu *m = hundred_items();
  for (auto _ : state) {
    long n = 0;
    // Reads the enabled flag of every item without sending messages, which gives the cost of the
    // walk alone.
    for (t_jmenuitem *i : *m->items) n += i->enabled;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_PlainLoopOverItems)->Unit(benchmark::kMicrosecond);

} // namespace


