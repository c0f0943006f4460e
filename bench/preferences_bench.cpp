/* Preference files: restoring and saving a preferences file of 500 keys,
   and reading a text preference file of 1,000 lines. */
#include <benchmark/benchmark.h>

#include <string>

#include "tests/app/prefs_fixture.h"

namespace {

// Times the reading and writing of preference files that the test fixture puts in place. This
// function writes the 500-key file on its first call only, so the restore and save benchmarks can
// each ask for it in either order. Both look up the folder before their loops; the text benchmark
// writes a file of its own.
void prefs_file() {
  static bool once = [] {
    std::string text = "{\"preferences\": {";
    for (int i = 0; i < 500; i++) {
      if (i) text += ", ";
      text += "\"benchkey" + std::to_string(i) + "\": ";
      // Three kinds of value take turns: i = 0 gives an array, 1 a number, 2 a word, making 167,
      // 167 and 166 of them.
      text += i % 3 == 0 ? "[1, 2, 3]" : i % 3 == 1 ? "0.5" : "\"word\"";
    }
    text += "}}";
    prefs_test::zek();
    prefs_test::write_file("zekpreferences.zekpref", text);
    return true;
  }();
  (void)once;
}

void BM_PreferencesRestore(benchmark::State &state) {
  prefs_file();
  short path = 0;
  preferences_path("", 1, &path);
  for (auto _ : state) {
    t_dictionary *file = nullptr, *sub = nullptr;
    preferences_restore(prefs_test::zek(), "zekpreferences.zekpref", gensym("preferences"), path, &file, &sub);
    if (file) object_free(file);
  }
}
BENCHMARK(BM_PreferencesRestore)->Unit(benchmark::kMillisecond);

void BM_PreferencesSave(benchmark::State &state) {
  prefs_file();
  short path = 0;
  preferences_path("", 1, &path);
  t_dictionary *file = nullptr, *sub = nullptr;
  // This untimed restore comes first because the save below is handed no dictionary, only the zek
  // object and a name. The save goes to another file name, so the restore benchmark's input stays
  // as written.
  preferences_restore(prefs_test::zek(), "zekpreferences.zekpref", gensym("preferences"), path, &file, &sub);
  if (file) object_free(file);
  for (auto _ : state) preferences_savefile(prefs_test::zek(), gensym("preferences"), "benchsave.zekpref", path, 0);
}
BENCHMARK(BM_PreferencesSave)->Unit(benchmark::kMillisecond);

void BM_TextPreferencesRead(benchmark::State &state) {
  prefs_test::zek();
  std::string text;
  // The number after "boxcolor" cycles through 1 to 15: i = 14 gives 15 and i = 15 gives 1 again.
  for (int i = 0; i < 1000; i++) text += "zek boxcolor " + std::to_string(1 + i % 15) + " 10 20 30 0;\n";
  prefs_test::write_file("benchlines.txt", text);
  for (auto _ : state) textpreferences_read("benchlines.txt", 0, 0);
}
BENCHMARK(BM_TextPreferencesRead)->Unit(benchmark::kMillisecond);

}  // namespace
