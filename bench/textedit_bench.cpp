/* Text in boxes: a key typed into an object box being edited (with the box
   widening to its text) against a key typed into a bare toolkit editor in
   the same font (the ratio should stay within 3x); a completion query over
   2,000 names against a plain prefix loop; and 1 MB of text set by xclip
   and read through our X clipboard against xclip reading it back (with a
   display and xclip only). */
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/text/jfont_internal.h"
#include "platform/x11_clipboard.h"
#include "view/box/AutoCompletionComponent.h"
#include "view/box/BoxComponent.h"
#include "view/patcher/PatcherComponent.h"
#include "view/box/TextfieldComponent.h"
#include "view/patcherview_record.h"
#include "zek/zek.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_preferences.h"

namespace {

// KEYS is how many keys are typed before the text is reset, so an edited text stays within 201
// characters: the "t" and 200 keys.
enum { KEYS = 200, NAMES = 2000 };

t_symbol *S(const char *s) { return gensym(s); }

// Runs its body once per process, so only the first caller's display argument has an effect.
// DISPLAY has to be unset before JUCE starts, since JUCE looks for the display as it initialises.
void start(bool display) {
  static bool done = [&] {
    if (!display) unsetenv("DISPLAY");
    // JUCE shuts down when the last of these objects is destroyed, so this one is kept for the
    // life of the process.
    new juce::ScopedJuceInitialiser_GUI;
    zek_kernel_init();
    patcherview_initclass();
    return true;
  }();
  (void)done;
}

struct Typing {
  t_object *patcher = nullptr, *view = nullptr, *box = nullptr;
  zek::view::BoxComponent *bc = nullptr;
  Typing() {
    start(false);
    // With autofixwidth on, each key also pays for widening the box; with autocompletion off, no
    // query is mixed into the key's time.
    preferences_setlong("autofixwidth", 1);
    preferences_setlong("autocompletion", 0);
    patcher = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 0, nullptr);
    t_dictionary *d = dictionary_sprintf("@zekclass newobj @text \"t\" @patching_rect 20 20 60 22");
    t_atom a, rv;
    atom_setobj(&a, d);
    object_method_typed(patcher, S("newobject"), 1, &a, &rv);
    // The dictionary is still the caller's after "newobject" and is freed here; the new box comes
    // back in rv.
    object_free(d);
    box = (t_object *)atom_getobj(&rv);
    atom_setobj(&a, patcher);
    view = (t_object *)object_new_typed(S("nobox"), S("patcherview"), 1, &a);
    auto *pc = ((t_patcherview *)view)->component;
    pc->setSize(800, 600);
    bc = dynamic_cast<zek::view::BoxComponent *>(pc->boxComponentFromBox(box));
  }
};

void BM_TypeKey_ObjectBox(benchmark::State &state) {
  // Static because the library may call this function several times while it settles on an
  // iteration count; the patcher and its view are built once. The count n restarts at 0, so each
  // call begins with a fresh edit.
  static Typing t;
  long n = 0;
  for (auto _ : state) {
    // True at n = 0, 200, 400 and so on. The reset runs with the timer paused, so only key presses
    // are measured.
    if (n++ % KEYS == 0) {
      state.PauseTiming();
      if (t.bc->isEditing()) t.bc->endEdit();
      // The component is looked up again from the patcher's first box, so nothing here relies on
      // the old box or component outliving endEdit.
      t.bc = dynamic_cast<zek::view::BoxComponent *>(
          ((t_patcherview *)t.view)->component->boxComponentFromBox(jpatcher_get_firstobject(t.patcher)));
      t.bc->beginEdit(nullptr);
      t.bc->getTextfieldComponent()->getTextEditor()->setText("t", false);
      state.ResumeTiming();
    }
    // n has already been incremented, so the first key is 'b', and 'a' comes at n = 26.
    char c = (char)('a' + n % 26);
    // The key goes straight to the editor's handler, with no window or event queue in the measured
    // time.
    t.bc->getTextfieldComponent()->getTextEditor()->keyPressed(juce::KeyPress(c, 0, (juce::juce_wchar)c));
  }
}
BENCHMARK(BM_TypeKey_ObjectBox);

void BM_TypeKey_BareEditor(benchmark::State &state) {
  start(false);
  juce::TextEditor editor;
  editor.setMultiLine(true, true);
  // A fixed size: unlike the object box, this editor never widens as text is added.
  editor.setBounds(0, 0, 600, 200);
  editor.setFont(jfont_make("Arial", 0, 0, 12));
  long n = 0;
  for (auto _ : state) {
    if (n++ % KEYS == 0) {
      state.PauseTiming();
      editor.setText("t", false);
      state.ResumeTiming();
    }
    char c = (char)('a' + n % 26);
    editor.keyPressed(juce::KeyPress(c, 0, (juce::juce_wchar)c));
  }
}
BENCHMARK(BM_TypeKey_BareEditor);

/* a completion source over 2,000 names */
std::vector<std::string> &all_names() {
  static std::vector<std::string> n = [] {
    std::vector<std::string> v;
    for (int i = 0; i < NAMES; i++) v.push_back("name" + std::to_string(i));
    return v;
  }();
  return n;
}
// Collects the names that start with text; "name1" finds 1,111 of them (name1, 10 to 19, 100 to
// 199, 1000 to 1999), and an empty text matches them all. With no match the count is 0 and list is
// left untouched, so a caller must set it to null beforehand. Otherwise the caller owns the array
// and frees it with sysmem_freeptr.
void src_query(t_object *, const char *text, long *count, t_symbol ***list) {
  *count = 0;
  size_t len = strlen(text);
  std::vector<t_symbol *> found;
  for (const std::string &n : all_names())
    if (n.compare(0, len, text) == 0) found.push_back(gensym(n.c_str()));
  if (found.empty()) return;
  *list = (t_symbol **)sysmem_newptrclear((long)(found.size() * sizeof(t_symbol *)));
  memcpy(*list, found.data(), found.size() * sizeof(t_symbol *));
  *count = (long)found.size();
}
t_object *source() {
  static t_object *s = [] {
    t_class *c = class_new("benchsource", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    // Untyped, because the arguments are raw C pointers rather than atoms.
    class_addmethod(c, (method)src_query, "autocompletion_query", ATOM_UNTYPED, 0);
    class_register(S("nobox"), c);
    return (t_object *)object_alloc(c);
  }();
  return s;
}

void BM_CompletionQuery_2000(benchmark::State &state) {
  start(false);
  juce::TextEditor editor;
  // The list keeps working on the editor it is given, so the editor is declared first and
  // destroyed last.
  zek::view::AutoCompletionComponent list(&editor, source());
  for (auto _ : state) {
    editor.setText("name1", false);
    list.tryToComplete();
    benchmark::DoNotOptimize(list.getCount());
  }
}
BENCHMARK(BM_CompletionQuery_2000);

void BM_CompletionQuery_PlainLoop(benchmark::State &state) {
  start(false);
  for (auto _ : state) {
    long n = 0;
    t_symbol **names = nullptr;
    // The receiver is unused, so null will do. This baseline includes the symbol lookups and the
    // array allocation; the gap to the run above is the component's own work.
    src_query(nullptr, "name1", &n, &names);
    benchmark::DoNotOptimize(n);
    if (names) sysmem_freeptr(names);
  }
}
BENCHMARK(BM_CompletionQuery_PlainLoop);

bool xclip_ready() {
  return getenv("DISPLAY") && system("command -v xclip > /dev/null 2>&1") == 0;
}
std::string megabyte_file() {
  static std::string path = [] {
    std::string p = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/zek_clip_bench.txt";
    std::string text;
    while (text.size() < (1 << 20)) text += "la \xC3\xA9t\xC3\xA9 \xE2\x82\xAC ";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // xclip is given the path.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }();
  return path;
}

void BM_XClipboard_1MB_Ours(benchmark::State &state) {
  if (!xclip_ready()) return state.SkipWithError("needs a display and xclip");
  std::string path = megabyte_file();
  for (auto _ : state) {
    if (system(("xclip -selection clipboard -i < " + path).c_str()) != 0) return state.SkipWithError("xclip");
    std::string out;
    // Up to 100 tries, sleeping 1 ms after each failure. The sleeps are part of the measured time:
    // success on the third try includes two of them.
    for (int i = 0; i < 100 && !zek::platform::sysclip_get(zek::platform::ClipKind::Text, out); i++) usleep(1000);
    benchmark::DoNotOptimize(out.size());
  }
}
BENCHMARK(BM_XClipboard_1MB_Ours)->Unit(benchmark::kMillisecond);

void BM_XClipboard_1MB_XclipRoundTrip(benchmark::State &state) {
  if (!xclip_ready()) return state.SkipWithError("needs a display and xclip");
  std::string path = megabyte_file();
  for (auto _ : state) {
    // Setting the clipboard is timed here as in the run above, so the two differ only in who reads
    // it back. With &&, a failure of either command ends the run with an error.
    if (system(("xclip -selection clipboard -i < " + path + " && xclip -selection clipboard -o > /dev/null").c_str()))
      return state.SkipWithError("xclip");
  }
}
BENCHMARK(BM_XClipboard_1MB_XclipRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
