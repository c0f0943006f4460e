/* Preferences: metadata of the zek object's preferences, the file read at
   start-up and written at shutdown (unknown keys kept, declared order,
   wrong-typed values skipped, failed writes keeping the old file), the
   define functions and the unit conversions. */
#include <gtest/gtest.h>

#include <signal.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/app/prefs_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/replace_seam.h"
#include "zek/zek_jgraphics_text.h"

using namespace prefs_test;

namespace {

const char *const FILE_NAME = "zekpreferences.zekpref";

long meta_long(const char *attr, const char *meta) { return object_attr_attr_getlong(zek(), gensym(attr), gensym(meta)); }

// Answers null both when the lookup fails and when the value is not exactly one atom. With ac and
// av passed in empty the call allocates the atoms, and they are freed here; the symbol itself
// stays valid after that.
t_symbol *meta_sym(const char *attr, const char *meta) {
  long ac = 0;
  t_atom *av = nullptr;
  t_symbol *s = nullptr;
  if (object_attr_attr_getvalueof(zek(), gensym(attr), gensym(meta), &ac, &av) == 0 && ac == 1) s = atom_getsym(av);
  if (av) sysmem_freeptr(av);
  return s;
}

void *meta_ptr(const char *attr, const char *meta) {
  long ac = 0;
  t_atom *av = nullptr;
  void *p = nullptr;
  if (object_attr_attr_getvalueof(zek(), gensym(attr), gensym(meta), &ac, &av) == 0 && ac == 1) p = atom_getobj(av);
  if (av) sysmem_freeptr(av);
  return p;
}

/* The keys of the written file's "preferences" dictionary, in file order. */
std::vector<std::string> written_keys() {
  // Depth counts braces and brackets from the dictionary's opening one, so only strings at depth 1
  // can be keys. A colon must follow as well: in {"a" : "x", "b" : { "c" : 1 }} the word x is
  // dropped for its comma and c for its depth 2, which leaves a and b.
  std::string text = read_file(FILE_NAME);
  std::vector<std::string> keys;
  size_t at = text.find("\"preferences\"");
  if (at == std::string::npos) return keys;
  at = text.find('{', at);
  int depth = 0;
  for (size_t i = at; i < text.size(); i++) {
    char c = text[i];
    if (c == '{' || c == '[') depth++;
    else if (c == '}' || c == ']') depth--;
    else if (c == '"' && depth == 1) {
      size_t end = text.find('"', i + 1);
      std::string word = text.substr(i + 1, end - i - 1);
      size_t colon = text.find_first_not_of(" \t", end + 1);
      if (colon != std::string::npos && text[colon] == ':') keys.push_back(word);
      // Continue from the closing quote; otherwise it would be taken for the start of the next
      // string.
      i = end;
    }
    if (depth == 0 && i > at) break;
  }
  return keys;
}

}  // namespace

TEST(Preferences, MetadataOfTheZekClass) {
  zek();
  EXPECT_EQ(meta_sym("autofixwidth", "label"), gensym("Auto Fix Width"));
  EXPECT_EQ(meta_sym("overdrive", "label"), gensym("Overdrive"));
  EXPECT_EQ(meta_sym("overdrive", "category"), gensym("Scheduler"));
  EXPECT_EQ(meta_sym("overdrive", "style"), gensym("onoff"));
  EXPECT_EQ(meta_sym("default_fontname", "style"), gensym("font"));
  // setsleep is neither shown nor saved; the start-up windows are saved but hidden
  EXPECT_EQ(meta_long("setsleep", "invisible"), 1);
  EXPECT_EQ(meta_long("setsleep", "save"), 0);
  EXPECT_EQ(meta_long("zekatstartup", "invisible"), 1);
  EXPECT_EQ(meta_long("zekatstartup", "save"), 1);
  EXPECT_EQ(meta_long("export_dpi", "invisible"), 0);
  EXPECT_EQ(meta_long("fallback_fontname", "clearitem"), 1);
  // Only the address is compared: the attribute must point at the very byte the program reads, not
  // at a copy of its value.
  EXPECT_EQ(meta_ptr("overdrive", "optionpointer"), (void *)&g_zek_wantpreempt);
  EXPECT_NE(meta_ptr("overdrive", "notifier"), nullptr);
  EXPECT_EQ(meta_ptr("autofixwidth", "notifier"), nullptr);

  // the Preferences window's hooks
  t_symbol *title = nullptr;
  object_method(zek(), gensym("inspector_title"), &title);
  EXPECT_EQ(title, gensym("Preferences"));
  // The hook writes through these pointers. Width and height start at 0 so that 640 and 360 can
  // only come from it, while x keeps its 5 because the hook gives a size and leaves that
  // coordinate to the caller.
  double x = 5, y = 6, w = 0, h = 0;
  object_method(zek(), gensym("inspector_rect"), &x, &y, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 360);
  EXPECT_EQ(x, 5);

  // option getters and setters go through the bound byte
  preferences_setchar("autofixwidth", 0);
  EXPECT_EQ(g_zek_autowidth, 0);
  g_zek_autowidth = 1;
  EXPECT_EQ(preferences_getlong("autofixwidth"), 1);
}

TEST(Preferences, UnitsAndConversions) {
  zek();
  // Fractions are cut off, not rounded: 2.9 is stored as 2, and 11.5 below reads back as 11.
  preferences_setfloat("setsleep", 2.9f);
  EXPECT_EQ(g_zek_sleep, 2);
  jgraphics_setmaxcharheightforsubpixelantialiasing(11.5f);
  EXPECT_EQ(preferences_getfloat("maxcharheightforsubpixelantialiasing"), 11.0);
  preferences_setfloat("refreshrate", 20.f);
  EXPECT_EQ(g_zek_flushrate, 20.0);
  // The globals live as long as the test process, so the rate is put back by hand for the tests
  // that follow.
  g_zek_flushrate = 33.333333;

  t_atom one;
  atom_setfloat(&one, 30);
  // Too few values change nothing, not even the first: reading back still gives two atoms, with 15
  // and not 30 in front.
  preferences_setatoms("gridsizedefault", 1, &one);  // needs two values
  long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(preferences_getatoms("gridsizedefault", &ac, &av), 0);
  ASSERT_EQ(ac, 2);
  EXPECT_EQ(atom_getfloat(av), 15.0);
  sysmem_freeptr(av);

  preferences_setlong("setpollthrottle", 35);
  EXPECT_EQ(preferences_getlong("setpollthrottle"), 35);
  preferences_setlong("setpollthrottle", 20);
}

namespace {

/* The file's modification time, and setting it far into the past so that
   any rewrite shows. */
long long mtime_of(const std::string &name) {
  // Whole nanoseconds, so that two writes within one second still differ. A missing file gives -1,
  // which never equals the old time set by make_old.
  struct stat st;
  if (stat((folder() + "/" + name).c_str(), &st) != 0) return -1;
  return (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}
void make_old(const std::string &name) {
  struct timespec t[2] = {{1000000, 0}, {1000000, 0}};
  utimensat(AT_FDCWD, (folder() + "/" + name).c_str(), t, 0);
}

}  // namespace

/* Before any test leaves a dictionary-valued key on the zek object: such a
   value always counts as changed. */
TEST(Preferences, QuittingRewritesTheFileOnlyWhenSomethingChanged) {
  zek();
  write_file(FILE_NAME, "{\"preferences\": {\"export_dpi\": 96}}");
  preferences_startup();
  // From here on each startup is paired with a shutdown: the first loads the file, the second
  // compares and perhaps writes. This round turns the one-key file into a complete one, the base
  // for the table below.
  preferences_shutdown();  // the file lacked keys: written whole
  const std::string whole = read_file(FILE_NAME);
  ASSERT_NE(whole.find("\"export_dpi\" : 96"), std::string::npos) << whole;
  ASSERT_NE(whole.find("\"overdrive\""), std::string::npos) << whole;
  // values the setters put in range (the scheduler interval's lower bound)
  // settle after one more round
  preferences_startup();
  preferences_shutdown();

  struct Case {
    const char *what;
    void (*during)();
    bool rewritten;
    const char *holds;
  };
  // The rows run in order on one file and build on each other: the second leaves 150 behind, which
  // is why setting 96 in the third is a change. A null in the last field means that only the
  // rewrite is checked, not the text.
  const Case cases[] = {
      {"nothing changed", [] {}, false, "\"export_dpi\" : 96"},
      {"a preference changed", [] { preferences_setlong("export_dpi", 150); }, true, "\"export_dpi\" : 150"},
      {"changed back", [] { preferences_setlong("export_dpi", 96); }, true, "\"export_dpi\" : 96"},
      {"an option byte written directly", [] { g_zek_assist = !g_zek_assist; }, true, nullptr},
      {"the option byte put back", [] { g_zek_assist = !g_zek_assist; }, true, nullptr},
      {"nothing changed again", [] {}, false, "\"export_dpi\" : 96"},
      {"the file written by someone else meanwhile",
       [] { write_file(FILE_NAME, "{\"preferences\": {\"export_dpi\": 300}}"); }, true, "\"export_dpi\" : 96"},
  };
  for (const Case &c : cases) {
    make_old(FILE_NAME);
    long long old = mtime_of(FILE_NAME);
    preferences_startup();
    c.during();
    // Read after the row's own action and before the shutdown, so the comparison covers the
    // shutdown alone. In the last row that action itself already moves the file's time; there it
    // is the text, 96 instead of 300, that shows the shutdown wrote.
    std::string before = read_file(FILE_NAME);
    preferences_shutdown();
    EXPECT_EQ(mtime_of(FILE_NAME) != old, c.rewritten) << c.what;
    if (!c.rewritten) EXPECT_EQ(read_file(FILE_NAME), before) << c.what;
    if (c.holds) EXPECT_NE(read_file(FILE_NAME).find(c.holds), std::string::npos) << c.what << "\n" << read_file(FILE_NAME);
  }

  // the file gone meanwhile: written again
  preferences_startup();
  std::filesystem::remove(folder() + "/" + FILE_NAME);
  preferences_shutdown();
  EXPECT_NE(read_file(FILE_NAME).find("\"export_dpi\" : 96"), std::string::npos);

  // a dictionary value can change behind the same object: always written
  write_file(FILE_NAME, "{\"preferences\": {\"keptdict\": {\"a\": 1}}}");
  // The first round brings the file to its full form with keptdict in it. Only then is it aged, so
  // the rewrite seen after the second round, in which nothing is set, comes from the dictionary
  // value and not from missing keys.
  preferences_startup();
  preferences_shutdown();
  make_old(FILE_NAME);
  long long old = mtime_of(FILE_NAME);
  preferences_startup();
  preferences_shutdown();
  EXPECT_NE(mtime_of(FILE_NAME), old);
  EXPECT_NE(read_file(FILE_NAME).find("\"keptdict\""), std::string::npos);
  preferences_setlong("export_dpi", 72);
}

TEST(Preferences, UnknownKeysSurviveAndTheFileKeepsDeclaredOrder) {
  zek();
  // One key of each kind: foo is declared nowhere, export_dpi is good, default_fontsize and
  // seteventinterval have the wrong type, and setsleep is a preference that is not saved.
  write_file(FILE_NAME,
             "{\"preferences\": {\"foo\": [1, 2, 3], \"export_dpi\": 96, \"default_fontsize\": \"big\","
             " \"setsleep\": 5, \"seteventinterval\": [1, 2, 3]}}");
  ConsoleCapture cap;
  preferences_startup();
  long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(preferences_getatoms("foo", &ac, &av), 0);
  ASSERT_EQ(ac, 3);
  EXPECT_EQ(atom_getlong(av + 2), 3);
  sysmem_freeptr(av);
  EXPECT_EQ(preferences_getlong("export_dpi"), 96);

  // a symbol where a number belongs is skipped with one warning naming it
  EXPECT_EQ(preferences_getfloat("default_fontsize"), 12.0);
  int warned = 0;
  for (const std::string &t : cap.texts()) warned += t.find("default_fontsize") != std::string::npos;
  EXPECT_EQ(warned, 1);
  // an array where one number belongs is skipped the same way
  EXPECT_NE(preferences_getfloat("seteventinterval"), 1.0);
  warned = 0;
  for (const std::string &t : cap.texts()) warned += t.find("\"seteventinterval\" has the wrong type") != std::string::npos;
  EXPECT_EQ(warned, 1);

  // the raw dictionary answers, not the current values
  preferences_setlong("export_dpi", 150);
  t_atom a;
  ASSERT_EQ(preferences_getatomforkey("export_dpi", &a), 0);
  EXPECT_EQ(atom_getlong(&a), 96);

  preferences_shutdown();
  EXPECT_EQ(preferences_getatomforkey("export_dpi", &a), -1);
  std::vector<std::string> keys = written_keys();
  // Guards the slice below, which would run past the end of a shorter list. The count is an
  // assertion because going on would be undefined behaviour.
  ASSERT_GE(keys.size(), 8u);
  std::vector<std::string> head(keys.begin(), keys.begin() + 8);
  EXPECT_EQ(head, (std::vector<std::string>{"default_fontname", "default_fontsize", "system_fontname",
                                            "fallback_fontname", "export_dpi", "twobytesourcemode", "overdrive",
                                            "allwindowsactive"}));
  EXPECT_EQ(keys.back(), "foo");
  // Whether a key is written depends on its save flag, not on its presence in the old file:
  // setsleep was there and is dropped, zekatstartup was not and is added.
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "setsleep"), 0);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "zekatstartup"), 1);
  EXPECT_NE(read_file(FILE_NAME).find("\"export_dpi\" : 150"), std::string::npos);
  EXPECT_NE(read_file(FILE_NAME).find("\"foo\" : [ 1, 2, 3 ]"), std::string::npos) << read_file(FILE_NAME);

  // and the next start reads it back
  preferences_startup();
  ASSERT_EQ(preferences_getatomforkey("foo", &a), 0);
  preferences_shutdown();
  preferences_setlong("export_dpi", 72);
}

TEST(Preferences, ADictionaryValueOutlivesItsFile) {
  zek();
  write_file(FILE_NAME, "{\"preferences\": {\"nested\": {\"a\": 1}}}");
  preferences_startup();
  preferences_shutdown();
  EXPECT_NE(read_file(FILE_NAME).find("\"nested\""), std::string::npos);
  // The new file has no "nested" key, so the "a" found after the next shutdown can only come from
  // the value the zek object has held since the first round.
  write_file(FILE_NAME, "{\"preferences\": {}}");
  preferences_startup();
  preferences_shutdown();
  // still held, still written, never read from a freed file
  EXPECT_NE(read_file(FILE_NAME).find("\"a\" : 1"), std::string::npos) << read_file(FILE_NAME);
}

TEST(Preferences, BadFilesGiveTheDefaultsAndTheNextShutdownWritesAGoodOne) {
  zek();
  std::string bad = folder() + "/" + FILE_NAME + ".bad";
  // In turn: an empty file, broken JSON, valid JSON without the "preferences" key, an array at the
  // top level, and, for nullptr, no file at all. The last also falls back to the defaults, but
  // there is nothing to keep or warn about.
  for (const char *text : std::vector<const char *>{"", "{not json", "{\"other\": {}}", "[1, 2]", nullptr}) {
    if (text) write_file(FILE_NAME, text);
    else std::filesystem::remove(folder() + "/" + FILE_NAME);
    std::filesystem::remove(bad);
    // A value other than the default, so that finding Arial afterwards shows that the startup
    // really reset the preference and did not just leave it alone.
    preferences_setsym("default_fontname", gensym("Courier"));
    ConsoleCapture cap;
    preferences_startup();
    // what the user wrote is kept beside the new file, with one warning
    int warned = 0;
    for (const std::string &t : cap.texts()) warned += t.find("cannot be read; it is kept as " + std::string(FILE_NAME) + ".bad") != std::string::npos;
    EXPECT_EQ(warned, text ? 1 : 0) << (text ? text : "(none)");
    EXPECT_EQ(std::filesystem::exists(bad), text != nullptr);
    if (text) {
      std::ifstream in(bad, std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      EXPECT_EQ(s.str(), text);
    }
    EXPECT_EQ(preferences_getsym("default_fontname"), gensym("Arial")) << (text ? text : "(none)");
    t_atom a;
    // The default comes from the attribute, not from a dictionary: with no usable file the raw
    // lookup has nothing to answer from.
    EXPECT_EQ(preferences_getatomforkey("default_fontname", &a), -1);
    preferences_shutdown();
    t_dictionary *d = nullptr;
    ASSERT_EQ(preferences_readdictionary(FILE_NAME, &d), 0);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(dictionary_hasentry(d, gensym("preferences")));
    // The dictionary read back belongs to the caller, separate from the one that startup and
    // shutdown manage.
    object_free(d);
  }
}

extern "C" long install_bundle(const char *folder, const char *filename, short path, t_symbol *classname);

namespace {
// An option is bound to the address of this byte and stays defined after its test ends, so the
// byte needs static storage; a local would leave the preference pointing into a dead stack frame.
char g_plug_byte = 0;
}  // namespace

TEST(Preferences, APlugInDefiningAKeyRestoredFromTheFile) {
  zek();
  // Neither key is declared yet when the file is read. Both are held as restored values, 7 and 1,
  // until something defines them.
  write_file(FILE_NAME, "{\"preferences\": {\"plugpref\": 7, \"clueoption\": 1}}");
  preferences_startup();
  ConsoleCapture cap;
  ASSERT_EQ(install_bundle(ZEK_TEST_PLUGIN_DIR, "prefplug.qzo", 0, gensym("prefplug")), 0);
  // the setter ran once, with the stored value; reads now reach the getter
  EXPECT_EQ(cap.texts(), std::vector<std::string>{"prefplug set 7"});
  // The plug-in's getter gives 42 whatever was stored, so this answer, and not 7, shows that its
  // definition has taken over from the restored value.
  EXPECT_EQ(preferences_getlong("plugpref"), 42);
  EXPECT_EQ(meta_sym("plugpref", "label"), gensym("Plug Preference"));
  preferences_setlong("plugpref", 9);
  EXPECT_EQ(cap.texts().back(), "prefplug set 9");

  // an option defined later replaces the restored attribute: its byte rules
  preferences_defineoption("clueoption", "Clue Option", "Windows", &g_plug_byte, nullptr, 0);
  EXPECT_EQ(preferences_getlong("clueoption"), 0);
  preferences_setlong("clueoption", 1);
  EXPECT_EQ(g_plug_byte, 1);
  preferences_shutdown();
}

TEST(Preferences, AFailedWriteKeepsTheOldFileByteForByte) {
  zek();
  const std::string old = "{\"preferences\": {\"kept\": 1}}";
  write_file(FILE_NAME, old);
  preferences_startup();
  ConsoleCapture cap;
  struct rlimit was;
  getrlimit(RLIMIT_FSIZE, &was);
  // Writing past the size limit raises SIGXFSZ, whose default action ends the process. Ignored, it
  // lets the write fail with an error instead, which is the disk failure wanted here.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = was;
  // Only the soft limit is lowered; the hard one stays as it was, so the process may raise the
  // limit again afterwards without privileges.
  small.rlim_cur = 16;
  setrlimit(RLIMIT_FSIZE, &small);
  preferences_shutdown();
  t_binbuf *b = textpreferences_open();
  textpreferences_add(b, "sl", gensym("a_long_enough_line_to_pass_sixteen_bytes"), 1L);
  short path = 0;
  ASSERT_EQ(preferences_path("", 1, &path), 0);
  // This old text is 9 bytes and fits under the limit of 16 although the limit is already in
  // force. The line added to the binbuf holds a symbol of 40 characters and cannot fit, so closing
  // has to fail and leave these 9 bytes alone.
  write_file("zektext.txt", "zek old;\n");
  short err = textpreferences_close(b, "zektext.txt", path);
  setrlimit(RLIMIT_FSIZE, &was);
  signal(SIGXFSZ, SIG_DFL);

  EXPECT_EQ(read_file(FILE_NAME), old);
  EXPECT_EQ(read_file("zektext.txt"), "zek old;\n");
  EXPECT_NE(err, 0);
  bool posted = false;
  for (const std::string &t : cap.texts()) posted |= t.rfind("error ", 0) == 0 && t.find("writing zekpreferences.zekpref") != std::string::npos;
  EXPECT_TRUE(posted);
  // Every name containing "zekpreferences" counts, so an unfinished file or a ".bad" copy lying
  // beside the real one would give 2. BadFilesGiveTheDefaults leaves no copy behind, since its
  // last pass removes it and makes no new one.
  int leftovers = 0;
  for (auto &e : std::filesystem::directory_iterator(folder()))
    leftovers += e.path().filename().string().find("zekpreferences") != std::string::npos;
  EXPECT_EQ(leftovers, 1);
}

TEST(Preferences, FolderAndSubfolders) {
  zek();
  short path = 0;
  ASSERT_EQ(preferences_path("", 1, &path), 0);
  EXPECT_EQ(std::filesystem::status(folder()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  short sub = 0;
  // The third argument decides about creation: with 0 a missing subfolder is an error, with 1 it
  // is made, and from then on 0 finds it under the same path number.
  EXPECT_EQ(preferences_subpath("skins", path, 0, &sub), -1);
  EXPECT_EQ(preferences_subpath("skins", path, 1, &sub), 0);
  short again = 0;
  EXPECT_EQ(preferences_subpath("skins", path, 0, &again), 0);
  EXPECT_EQ(again, sub);
  EXPECT_NE(preferences_path("Other Stem", 0, &path), 0);
}

namespace {
struct Saved {
  // The object header must come first, because the kernel handles an instance through a t_object
  // pointer. The obex slot may sit anywhere, since its offset is registered with the class below.
  t_object ob;
  void *obex;
  t_atom_long a, b;
};
}  // namespace

TEST(Preferences, SavingAnyObjectsAttributes) {
  zek();
  t_class *c = class_new("zektest_saved", nullptr, nullptr, sizeof(Saved), nullptr, 0);
  class_obexoffset_set(c, offsetof(Saved, obex));
  class_addattr(c, attr_offset_new("a", gensym("long"), 0, nullptr, nullptr, offsetof(Saved, a)));
  class_addattr(c, attr_offset_new("b", gensym("long"), 0, nullptr, nullptr, offsetof(Saved, b)));
  class_register(gensym("nobox"), c);
  t_dictionary *proto = dictionary_prototypefromclass(c);
  // The class's prototype is locked against changes, so it is opened just long enough to set the
  // defaults, a = 1 and b = 2, and then closed again.
  dictionary_readonly(proto, 0);
  dictionary_appendlong(proto, gensym("a"), 1);
  dictionary_appendlong(proto, gensym("b"), 2);
  dictionary_readonly(proto, 1);
  Saved *x = (Saved *)object_alloc(c);
  // One value equals its default and one does not, which is what tells the flags apart. Flag 1
  // writes both, 3 leaves out a because 1 is its default but keeps b, 5 against 2, and 0 writes
  // neither.
  x->a = 1;
  x->b = 5;
  short path = 0;
  ASSERT_EQ(preferences_path("", 1, &path), 0);
  struct Case {
    long flags;
    bool has_a, has_b;
  };
  for (Case k : {Case{3, false, true}, Case{1, true, true}, Case{0, false, false}}) {
    ASSERT_EQ(preferences_savefile((t_object *)x, gensym("saved"), "saved.json", path, k.flags), 0);
    std::string text = read_file("saved.json");
    EXPECT_EQ(text.find("\"a\"") != std::string::npos, k.has_a) << k.flags << text;
    EXPECT_EQ(text.find("\"b\" : 5") != std::string::npos, k.has_b) << k.flags << text;
  }
  // and the file restores into another object of the class
  Saved *y = (Saved *)object_alloc(c);
  // The loop's last pass saved with flags 0, so its file holds neither value; it has to be written
  // again before there is anything to restore.
  preferences_savefile((t_object *)x, gensym("saved"), "saved.json", path, 1);
  t_dictionary *file = nullptr, *sub = nullptr;
  ASSERT_EQ(preferences_restore((t_object *)y, "saved.json", gensym("saved"), path, &file, &sub), 0);
  EXPECT_EQ(y->b, 5);
  EXPECT_NE(sub, nullptr);
  // sub is a part of file, so freeing file ends both and sub must not be freed or used afterwards.
  object_free(file);
  EXPECT_EQ(preferences_restore((t_object *)y, "saved.json", gensym("other"), path, &file, &sub), -1);
  // file still held the address freed above, so null here shows that a failed restore clears the
  // caller's pointer and leaves nothing to free.
  EXPECT_EQ(file, nullptr);
  object_free(x);
  object_free(y);
}

/* The preferences file is replaced whole: under a full, read-only or
   failing disk the old one stays, the error is answered and posted. */
TEST(Preferences, AFailedSaveKeepsTheOldFile) {
  zek();
  short path = 0;
  ASSERT_EQ(preferences_path("", 1, &path), 0);
  // The function handed over answers true for a successful save, so the error code is compared
  // with 0. It saves under a name of its own, which keeps the failures provoked here away from the
  // real preferences file.
  seam_check(folder() + "/zekkept.zekpref", [&] {
    return preferences_savefile(zek(), gensym("preferences"), "zekkept.zekpref", path, 0) == 0;
  }, "writing zekkept.zekpref", false);
}
