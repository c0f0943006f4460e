/* The tool windows: jed opening a 5 MB text file against a bare toolkit
   TextEditor::setText of the same text (the ratio is the figure); jed
   opening a 16 KB text with no white space against a bare editor of the
   same size, font and wrapping given it once (the toolkit lays a word
   wider than a line out again for each line it fills, so this is the
   case where a second layout would show); and
   reading a clue file of 2,000 elements (ms), against reading the same
   bytes into a dictionary alone. */
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "dialogs/dialogs_private.h"
#include "kernel/text/console_sink.h"
#include "zek/zek.h"
#include "graphics/text/nativetext.h"
#include "graphics/text/utf8text.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_preferences.h"

extern "C" void jpatcher_api_init(void);

namespace {

struct Setup {
  std::string dir;
  short id = 0;
  std::string text;
  std::string word;
  Setup() {
    static auto *gui = new juce::ScopedJuceInitialiser_GUI;  // never ended: statics go first
    (void)gui;
    unsetenv("DISPLAY");
    zek_kernel_init();
    zek_console_setcapture([](void *, t_object *, long, const char *) {}, nullptr);
    jpatcher_api_init();
    char tmpl[] = "/tmp/zekdialogsbenchXXXXXX";
    dir = mkdtemp(tmpl);
    t_pathobject *p = pathobject_newfromstring(dir.c_str());
    id = pathobject_genpath(p);
    pathobject_free(p);
    std::string line = "a line of text for the editor, with some words and numbers 12345\n";
    while (text.size() < 5u << 20) text += line;
    write("big.txt", text);
    word.assign(16u << 10, 'w');
    write("word.txt", word);
    std::string clues = "{\"clues\": [";
    for (int c = 0; c < 20; c++) {
      clues += std::string(c ? "," : "") + "{\"class\": \"class" + std::to_string(c) + "\", \"elements\": [";
      for (int e = 0; e < 100; e++)
        clues += std::string(e ? "," : "") + "{\"id\": \"e" + std::to_string(e) +
                 "\", \"head\": \"Head line\", \"text\": \"What the mouse points at, explained.\"}";
      clues += "]}";
    }
    write("zekclues.json", clues + "]}");
  }
  void write(const char *name, const std::string &bytes) const {
    FILE *f = fopen((dir + "/" + name).c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
};

Setup &setup() {
  static Setup s;
  return s;
}

void BM_JedOpen5MB(benchmark::State &state) {
  Setup &s = setup();
  for (auto _ : state) {
    jed_openfile("big.txt", s.id);
    state.PauseTiming();
    object_free(jed_last());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_JedOpen5MB)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BareTextEditorSetText5MB(benchmark::State &state) {
  Setup &s = setup();
  juce::String text = zek::fromUTF8(s.text.data(), (int)s.text.size());
  for (auto _ : state) {
    juce::TextEditor ed;
    ed.setMultiLine(true, true);
    ed.setText(text, false);
    benchmark::DoNotOptimize(ed.getTotalNumChars());
  }
}
BENCHMARK(BM_BareTextEditorSetText5MB)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_JedOpenLongWord(benchmark::State &state) {
  Setup &s = setup();
  for (auto _ : state) {
    jed_openfile("word.txt", s.id);
    state.PauseTiming();
    object_free(jed_last());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_JedOpenLongWord)->Unit(benchmark::kMillisecond);

void BM_BareTextEditorSetTextLongWord(benchmark::State &state) {
  Setup &s = setup();
  juce::String text = zek::fromUTF8(s.word.data(), (int)s.word.size());
  for (auto _ : state) {
    state.PauseTiming();
    auto ed = std::make_unique<juce::TextEditor>();
    ed->setMultiLine(true, true);
    ed->setSize(640, 480);
    /* the font jed's defaults give */
    char found = 0;
    t_symbol *family = fontmap_getmapping(gensym("Lucida Grande"), &found);
    ed->applyFontToAllText(juce::Font(zek::installedFamilyName(zek::fromUTF8(family->s_name)),
                                      (float)(12 * jgraphics_getfontscale()), juce::Font::plain),
                           true);
    state.ResumeTiming();
    ed->setText(text, false);
    benchmark::DoNotOptimize(ed->getTotalNumChars());
  }
}
BENCHMARK(BM_BareTextEditorSetTextLongWord)->Unit(benchmark::kMillisecond);

void BM_ClueFile2000Elements(benchmark::State &state) {
  Setup &s = setup();
  for (auto _ : state) {
    jclue_forgetclasses();
    jclue_readfile("zekclues.json", s.id);
  }
}
BENCHMARK(BM_ClueFile2000Elements)->Unit(benchmark::kMillisecond);

void BM_DictionaryReadSameFile(benchmark::State &state) {
  Setup &s = setup();
  for (auto _ : state) {
    t_dictionary *d = nullptr;
    dictionary_read("zekclues.json", s.id, &d);
    if (d) object_free(d);
  }
}
BENCHMARK(BM_DictionaryReadSameFile)->Unit(benchmark::kMillisecond);

}  // namespace
