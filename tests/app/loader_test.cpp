#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "app/bundle_install.h"
#include "app/loader.h"
#include "app/startupfolders.h"
#include "files/paths/pathcache_private.h"
#include "kernel/objects/live_objects.h"
#include "patcher/records/jpatcher_record.h"
#include "tests/files/file_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_through.h"

namespace fs = std::filesystem;

namespace {
const t_fourcc JSON = ZEK_FOURCC('J', 'S', 'O', 'N');
const t_fourcc ZEKB = ZEK_FOURCC('z', 'e', 'k', 'b');

std::string box(int i, const std::string &text) {
  return "{\"box\":{\"id\":\"obj-" + std::to_string(i) + "\",\"zekclass\":\"newobj\",\"text\":\"" + text +
         "\",\"patching_rect\":[20.0," + std::to_string(20 * i) + ".0,60.0,20.0]}}";
}

/* a patcher document of boxes, the cords given as "a b" pairs (outlet 0
   to inlet 0) */
std::string patcher(const std::vector<std::string> &texts, const std::vector<std::pair<int, int>> &cords = {}) {
  std::string boxes, lines;
  for (size_t i = 0; i < texts.size(); i++) boxes += (i ? "," : "") + box((int)i + 1, texts[i]);
  for (size_t i = 0; i < cords.size(); i++)
    lines += std::string(i ? "," : "") + "{\"patchline\":{\"source\":[\"obj-" + std::to_string(cords[i].first) +
             "\",0],\"destination\":[\"obj-" + std::to_string(cords[i].second) + "\",0]}}";
  return "{\"patcher\":{\"fileversion\":1,\"rect\":[0.0,0.0,400.0,300.0],\"boxes\":[" + boxes +
         "],\"lines\":[" + lines + "]}}";
}

long count_of(const std::vector<std::string> &texts, const std::string &what) {
  return std::count(texts.begin(), texts.end(), what);
}

bool any_starts(const std::vector<std::string> &texts, const std::string &prefix) {
  for (const std::string &t : texts)
    if (t.rfind(prefix, 0) == 0) return true;
  return false;
}

std::vector<t_object *> abstractions_of(t_object *p) {
  std::vector<t_object *> out;
  for (t_object *b = jpatcher_get_firstobject(p); b; b = object_attr_getobj(b, gensym("nextobject"))) {
    t_object *o = jbox_get_object(b);
    if (o && object_classname(o) == gensym("jpatcher")) out.push_back(o);
  }
  return out;
}

short id_of(const std::string &folder) {
  t_pathobject *p = pathobject_newfromstring(folder.c_str());
  short id = p ? pathobject_genpath(p) : 0;
  pathobject_free(p);
  return id;
}

/* patchers in a private folder, the fixture bundles, both searched */
class Loader : public testing::Test {
 protected:
  void SetUp() override {
    zek_kernel_init();
    fileformat_add(gensym(".zekpat"), gensym("JSON"), 0, nullptr, nullptr);
    path_addpath(id_of(ZEK_APP_PLUGINS), 0, 0);
    path_addpath(dir.id(), 1, 0);
    external_forgetfailures();
  }
  void TearDown() override {
    path_removepath(dir.id());
    path_removepath(id_of(ZEK_APP_PLUGINS));
    external_forgetfailures();
  }
  void add(const std::string &name, const std::string &text) {
    dir.write(name, text);
    path_rescan_all();
  }
  static void path_rescan_all() {
    path_freecache();
    path_buildcache();
  }
  TempDir dir;
};
}  // namespace

TEST_F(Loader, UnknownBoxLoadsItsBundleOnceAndAnyCaseFindsTheClass) {
  ConsoleCapture cap;
  t_atom three;
  atom_setlong(&three, 3);
  t_object *x = (t_object *)newload(gensym("hello"), 1, &three);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_classname(x), gensym("hello"));
  t_object *y = (t_object *)newload(gensym("HELLO"), 1, &three);
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(object_classname(y), gensym("hello"));
  freeobject(x);
  freeobject(y);
  EXPECT_TRUE(cap.texts().empty()) << cap.texts()[0];
  /* "#I" named the class while main ran, and nothing since */
  void *plugin = dlopen(ZEK_APP_PLUGINS "/hello.qzo/Contents/Linux-x86_64/hello.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(plugin, nullptr);
  t_symbol *(*installing)(void) = nullptr;
  *(void **)&installing = dlsym(plugin, "hello_installing");
  EXPECT_EQ(installing(), gensym("hello"));
  EXPECT_EQ(gensym("#I")->s_thing, nullptr);
  dlclose(plugin);
}

TEST_F(Loader, BrokenBundleReportsOnceUntilTheMainThreadPass) {
  fs::create_directories(dir.file("broken.qzo/Contents/Linux-x86_64"));
  dir.write("broken.qzo/Contents/Linux-x86_64/broken.so", "not a shared object\n");
  path_rescan_all();
  ConsoleCapture cap;
  for (int i = 0; i < 50; i++) EXPECT_EQ(newload(gensym("broken"), 0, nullptr), nullptr);
  std::vector<std::string> t = cap.texts();
  EXPECT_EQ(count_of(t, "broken: unable to load object bundle executable"), 1);
  /* the loader's own reason, indented */
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[1].rfind(" ", 0), 0u);
  EXPECT_NE(t[1].find("broken.so"), std::string::npos);
  /* one main-thread pass forgets the failure */
  sched_dequeue();
  cap.clear();
  EXPECT_EQ(newload(gensym("broken"), 0, nullptr), nullptr);
  EXPECT_EQ(count_of(cap.texts(), "broken: unable to load object bundle executable"), 1);
}

TEST_F(Loader, RefusalsPostTheirOneLine) {
  fs::create_directories(dir.file("thing.app/Contents"));
  dir.write("plain.txt", "x");
  ConsoleCapture cap;
  /* no main: the bundle's own line, and it is not retried in this burst */
  EXPECT_EQ(newload(gensym("nomain"), 0, nullptr), nullptr);
  EXPECT_EQ(newload(gensym("nomain"), 0, nullptr), nullptr);
  EXPECT_EQ(cap.texts(),
            (std::vector<std::string>{"nomain: unable to load extern, object has no 'main' function"}));
  cap.clear();
  char app[] = "thing.app";
  EXPECT_NE(external_load(app, dir.id(), gensym("thing")), 0);
  EXPECT_TRUE(cap.texts().empty());
  char plain[] = "plain.txt";
  EXPECT_NE(external_load(plain, dir.id(), gensym("plain")), 0);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"plain.txt: unknown external object type"}));
  cap.clear();
  std::string longname(600, 'a');
  EXPECT_NE(external_load(longname.data(), dir.id(), nullptr), 0);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"loader: a name of more than 511 characters is refused"}));
  cap.clear();
  EXPECT_EQ(newload(gensym("nosuchclassanywhere"), 0, nullptr), nullptr);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"nosuchclassanywhere: No such object"}));
  /* a class name never reaches the file layer as a path */
  cap.clear();
  EXPECT_EQ(newload(gensym("../hello"), 0, nullptr), nullptr);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"../hello: No such object"}));
}

/* a posted line is cut at the console's line limit */
bool posted_whole_or_cut(const std::string &line, const std::string &text) {
  return line.size() >= std::min(text.size(), (size_t)2000) && text.compare(0, line.size(), line) == 0;
}

/* Class words longer than any file name, typed or read from a document:
   the one line of an unknown class, nothing overrun.  A table entry that
   maps a class to such a file name is an unknown class too. */
TEST_F(Loader, OverlongClassWordsAreUnknownClasses) {
  ConsoleCapture cap;
  for (size_t n : {511u, 512u, 600u, 2047u, 2048u, 3000u}) {
    std::string word(n, 'w');
    EXPECT_EQ(newload(gensym(word.c_str()), 0, nullptr), nullptr) << n;
    ASSERT_EQ(cap.texts().size(), 1u) << n;
    EXPECT_TRUE(posted_whole_or_cut(cap.texts()[0], word + ": No such object")) << n;
    cap.clear();
  }
  std::string far(3000, 'f');
  nametab_add(gensym("loadertest_farfile"), gensym(far.c_str()), gensym(""));
  EXPECT_EQ(newload(gensym("loadertest_farfile"), 0, nullptr), nullptr);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"loadertest_farfile: No such object"}));
  cap.clear();

  /* the same words from a document opened as a user opens one */
  std::string w600(600, 'x'), w3000(3000, 'y');
  add("longwords.zekpat", patcher({w600, w3000 + " 1 2", "t 1"}, {{3, 1}}));
  t_object *p = (t_object *)fileload("longwords.zekpat", dir.id());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(count_of(cap.texts(), w600 + ": No such object"), 1);
  const std::vector<std::string> posted = cap.texts();
  EXPECT_EQ(std::count_if(posted.begin(), posted.end(),
                          [&](const std::string &t) { return posted_whole_or_cut(t, w3000 + ": No such object"); }),
            1);
  object_free(p);
  cap.clear();

  /* a file name past the limit is cut to it, as a file name never is */
  EXPECT_EQ(fileload(std::string(600, 'n').c_str(), dir.id()), nullptr);
  for (const std::string &t : cap.texts()) EXPECT_EQ(t.find(std::string(512, 'n')), std::string::npos) << t;
}

TEST_F(Loader, SelfIncludingAbstractionIsRefusedAndTheOuterPatcherLoads) {
  add("selfie.zekpat", patcher({"selfie"}));
  add("outer.zekpat", patcher({"selfie", "t 1"}));
  ConsoleCapture cap;
  t_object *p = (t_object *)fileload("outer.zekpat", dir.id());
  ASSERT_NE(p, nullptr);
  std::vector<std::string> t = cap.texts();
  EXPECT_EQ(count_of(t, "perhaps you have mistakenly named a patcher file the same name as an object it "
                        "contains. this is not permitted."),
            1);
  EXPECT_TRUE(any_starts(t, "patcher attempting to load itself: "));
  EXPECT_EQ(abstractions_of(p).size(), 1u);
  object_free(p);
}

TEST_F(Loader, ALoadedPatcherKnowsItsFileAndNoWatcherComplains) {
  add("named.zekpat", patcher({"t 1"}));
  ConsoleCapture cap;
  t_object *p = (t_object *)fileload("named.zekpat", dir.id());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(((t_jpatcher *)p)->filename, gensym("named.zekpat"));
  for (const std::string &t : cap.texts()) EXPECT_EQ(t.find("doesn't appear to exist"), std::string::npos) << t;
  object_free(p);
}

TEST_F(Loader, TwentyInstancesParseOnceAndCountDollarZeroUp) {
  add("myabs.zekpat", patcher({"t 1"}));
  std::vector<std::string> boxes(20, "myabs");
  add("twenty.zekpat", patcher(boxes));
  long parses = loader_parsecount();
  t_object *p = (t_object *)fileload("twenty.zekpat", dir.id());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(loader_parsecount() - parses, 2);
  std::vector<t_object *> subs = abstractions_of(p);
  ASSERT_EQ(subs.size(), 20u);
  std::vector<long> zeros;
  for (t_object *s : subs) {
    t_atom args[10];
    long ac = 10;
    t_atom *av = args;
    ASSERT_EQ(object_attr_getvalueof(s, gensym("arguments"), &ac, &av), 0);
    ASSERT_EQ(ac, 10);
    zeros.push_back((long)atom_getlong(av));
  }
  std::sort(zeros.begin(), zeros.end());
  EXPECT_GE(zeros[0], 1000);
  for (size_t i = 1; i < zeros.size(); i++) EXPECT_EQ(zeros[i], zeros[0] + (long)i);
  object_free(p);
  /* the cache lived for that load only */
  fileload("twenty.zekpat", dir.id());
  EXPECT_EQ(loader_parsecount() - parses, 4);
}

TEST_F(Loader, LoadbangWaitsForTheLastResumeAndSurvivesAFailedBinaryLoad) {
  add("lb.zekpat", patcher({"loadbang", "print lb"}, {{1, 2}}));
  dir.write("bad.bin", "\x01\x02garbage");
  ConsoleCapture cap;
  /* a resume without a suspend changes nothing */
  loadbang_resume();
  EXPECT_EQ(loadbang_suspended(), 0);
  loadbang_suspend();
  loadbang_suspend();
  t_object *p = (t_object *)fileload("lb.zekpat", dir.id());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(count_of(cap.texts(), "bang"), 0);
  loadbang_resume();
  EXPECT_EQ(count_of(cap.texts(), "bang"), 0);
  loadbang_resume();
  EXPECT_EQ(count_of(cap.texts(), "bang"), 1);
  object_free(p);

  cap.clear();
  EXPECT_EQ(lowload_type("bad.bin", dir.id(), ZEKB, 0, nullptr, 0), nullptr);
  EXPECT_EQ(loader_loadunderway(), 0);
  p = (t_object *)fileload("lb.zekpat", dir.id());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(count_of(cap.texts(), "bang"), 1);
  object_free(p);
}

TEST_F(Loader, EmptyOrDamagedJsonGivesTheParseError) {
  add("empty.zekpat", "");
  add("nopatcher.zekpat", "{\"other\":{}}");
  ConsoleCapture cap;
  EXPECT_EQ(fileload("empty.zekpat", dir.id()), nullptr);
  ASSERT_GE(cap.texts().size(), 1u);
  EXPECT_EQ(cap.texts()[0], "error parsing patcher file empty.zekpat");
  for (auto &t : cap.texts()) EXPECT_EQ(t.find("none"), std::string::npos) << t;
  cap.clear();
  /* text that parses to no dictionary: one line, no reader error to add */
  add("array.zekpat", "[1, 2, 3]");
  EXPECT_EQ(fileload("array.zekpat", dir.id()), nullptr);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"error parsing patcher file array.zekpat"}));
  cap.clear();
  add("damaged.zekpat", "{not json");
  EXPECT_EQ(fileload("damaged.zekpat", dir.id()), nullptr);
  ASSERT_EQ(cap.texts().size(), 2u);
  EXPECT_EQ(cap.texts()[0], "error parsing patcher file damaged.zekpat");
  EXPECT_NE(cap.texts()[1].find(": line=1"), std::string::npos) << cap.texts()[1];
  cap.clear();
  EXPECT_EQ(fileload("nopatcher.zekpat", dir.id()), nullptr);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"patcher file nopatcher.zekpat missing patcher!"}));
}

TEST_F(Loader, OneShotPathServesTheNextNewloadOnly) {
  TempDir hidden;
  hidden.write("hiddenabs", patcher({"t 1"}));
  loader_setpath(JSON, hidden.id());
  t_object *p = (t_object *)newload(gensym("hiddenabs"), 0, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(object_classname(p), gensym("jpatcher"));
  object_free(p);
  ConsoleCapture cap;
  EXPECT_EQ(newload(gensym("hiddenabs"), 0, nullptr), nullptr);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"hiddenabs: No such object"}));
}

TEST_F(Loader, StartupFolderInstallsItsExternalAndOpensItsPatcher) {
  fs::create_directories(dir.file("extensions"));
  fs::copy(ZEK_APP_PLUGINS "/hello.qzo", dir.file("extensions/greet.qzo"), fs::copy_options::recursive);
  dir.write("extensions/ext.zekpat", patcher({"loadbang", "print ext"}, {{1, 2}}));
  path_addpath(dir.id(), 1, 0);
  path_rescan_all();
  ConsoleCapture cap;
  startup_load("extensions");
  EXPECT_NE(class_getifloaded_casefree(gensym("box"), gensym("greet")), nullptr);
  EXPECT_EQ(count_of(cap.texts(), "bang"), 1);
  /* a folder that is not there loads nothing */
  cap.clear();
  startup_load("nosuchstartupfolder");
  EXPECT_TRUE(cap.texts().empty());
}

TEST(Version, BundleVersionBecomesTheVersionWord) {
  struct Case {
    const char *text;
    short word;
  } cases[] = {{"5.1.2", 0x512}, {"5.1.12", 0x510}, {"4.6.0", 0x460}, {"5.1.2b3", 0x512}, {"", 0}, {"x", 0}};
  for (const Case &c : cases) EXPECT_EQ(zek_parseversion(c.text), c.word) << c.text;
  TempDir d;
  d.write("Info.plist",
          "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleVersion</key><string>5.1.2</string>"
          "</dict></plist>");
  EXPECT_EQ(zek_versionfromplist(d.file("Info.plist").c_str(), 0), 0x512);
  EXPECT_EQ(zek_versionfromplist(d.file("Info.plist").c_str(), 1), 0x4512);
  EXPECT_EQ(zek_versionfromplist(d.file("none.plist").c_str(), 0), 1120);
}

namespace {
/* a document whose only box is a "p" holding the given boxes */
std::string embedding(const std::vector<std::string> &inner) {
  std::string boxes;
  for (size_t i = 0; i < inner.size(); i++) boxes += (i ? "," : "") + box((int)i + 1, inner[i]);
  return "{\"patcher\":{\"fileversion\":1,\"boxes\":[{\"box\":{\"id\":\"obj-1\",\"zekclass\":\"newobj\","
         "\"text\":\"p inner\",\"patching_rect\":[20.0,20.0,60.0,20.0],\"patcher\":{\"boxes\":[" +
         boxes + "],\"lines\":[]}}}],\"lines\":[]}}";
}
}  // namespace

/* The folder of the document is the default folder while it loads, for
   the boxes of an embedded patcher too. */
TEST_F(Loader, AbstractionBesideTheDocumentIsFoundFromInsideAnEmbeddedPatcher) {
  TempDir other;
  other.write("besideme.zekpat", patcher({"t 1"}));
  other.write("selfish.zekpat", embedding({"selfish"}));
  other.write("holder.zekpat", embedding({"besideme"}));
  short folder = other.id();
  ConsoleCapture cap;
  t_object *p = (t_object *)fileload("holder.zekpat", folder);
  ASSERT_NE(p, nullptr);
  std::vector<t_object *> subs = abstractions_of(p);
  ASSERT_EQ(subs.size(), 1u);
  EXPECT_EQ(abstractions_of(subs[0]).size(), 1u) << "besideme is made from the file beside the document";
  for (const std::string &t : cap.texts()) EXPECT_EQ(t.find("No such object"), std::string::npos) << t;
  object_free(p);

  cap.clear();
  t_object *q = (t_object *)fileload("selfish.zekpat", folder);
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(any_starts(cap.texts(), "patcher attempting to load itself: "));
  object_free(q);
}

namespace {
/* what a box saw of the load under way when it was made, and at its
   loadbang */
struct LoadSeen {
  long underway, nounlock;
  bool operator==(const LoadSeen &o) const { return underway == o.underway && nounlock == o.nounlock; }
};
std::vector<LoadSeen> g_made, g_banged;

void *probe_new(t_symbol *, long, t_atom *);
void probe_loadbang(t_object *) { g_banged.push_back({loader_loadunderway(), loader_nounlock()}); }
t_class *probe_class() {
  static t_class *c = [] {
    t_class *k = class_new("loadprobe", (method)probe_new, nullptr, sizeof(t_object), nullptr, ATOM_VARIABLE, 0);
    class_addmethod(k, (method)probe_loadbang, "loadbang", ATOM_UNTYPED, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}
void *probe_new(t_symbol *, long, t_atom *) {
  g_made.push_back({loader_loadunderway(), loader_nounlock()});
  return object_alloc(probe_class());
}
}  // namespace

/* An abstraction's load has its own record: the document around it finds
   its own again when it returns (its boxes made after it still cannot be
   unlocked, and still may not name a file being read), and the load is
   over by the time loadbang runs. */
TEST_F(Loader, ANestedLoadRestoresTheOuterLoadsContext) {
  probe_class();
  add("inner.zekpat", patcher({"loadprobe"}));
  g_made.clear();
  g_banged.clear();
  std::string text = patcher({"loadprobe", "inner", "loadprobe"});
  t_object *p = (t_object *)lowload_jpatcher_frombuffer(text.c_str(), (long)text.size());
  ASSERT_NE(p, nullptr);
  const std::vector<LoadSeen> made = {{1, 1}, {1, 1}, {1, 1}};
  EXPECT_EQ(g_made, made);
  const std::vector<LoadSeen> banged = {{0, 0}, {0, 0}, {0, 0}};
  EXPECT_EQ(g_banged, banged);
  EXPECT_EQ(loader_loadunderway(), 0);
  EXPECT_EQ(loader_nounlock(), 0);
  object_free(p);

  /* the outer file stays in the self-load check, inside the abstraction
     and after it */
  add("mid.zekpat", patcher({"outer", "t 1"}));
  add("outer.zekpat", patcher({"mid", "outer"}));
  ConsoleCapture cap;
  t_object *q = (t_object *)fileload("outer.zekpat", dir.id());
  ASSERT_NE(q, nullptr);
  long refused = 0;
  for (const std::string &t : cap.texts()) refused += t.rfind("patcher attempting to load itself: ", 0) == 0;
  EXPECT_EQ(refused, 2);
  std::vector<t_object *> subs = abstractions_of(q);
  ASSERT_EQ(subs.size(), 1u);
  EXPECT_TRUE(abstractions_of(subs[0]).empty());
  object_free(q);
}

/* A legacy text patcher runs once loaded: its loadbang fires. */
TEST_F(Loader, LegacyTextPatcherGetsLoadbang) {
  add("old.pat",
      "#N vpatcher 10 10 300 200;\n"
      "#P newex 20 60 40 196617 print old;\n"
      "#P newex 20 20 40 196617 loadbang;\n"
      "#P connect 0 0 1 0;\n"
      "#P pop;\n");
  ConsoleCapture cap;
  t_object *p = (t_object *)fileload("old.pat", dir.id());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(object_classname(p), gensym("jpatcher"));
  EXPECT_EQ(count_of(cap.texts(), "bang"), 1);
  object_free(p);
}

/* A "p" box read before its subpatcher's "pop" would take the patcher that
   is still open around it: made its own parent, that patcher outlived the
   document it came from, and nothing could close it.  The box is a
   placeholder instead; the subpatcher no box took, shown in no window, has
   no owner and goes when the text ends. */
TEST_F(Loader, APBoxInsideTheSubpatcherItWouldHoldTakesNone) {
  add("inside.pat",
      "#N vpatcher 0 0 100 100;\n"
      "#N vpatcher 10 10 50 50;\n"
      "#P newobj 5 5 40 196617 p;\n"
      "#P pop;\n");
  ConsoleCapture cap;
  const std::vector<t_jpatcher *> before = zek_patcher::all_patchers();
  auto made = [&] {
    std::vector<t_jpatcher *> out;
    for (t_jpatcher *q : zek_patcher::all_patchers())
      if (std::find(before.begin(), before.end(), q) == before.end()) out.push_back(q);
    return out;
  };
  t_object *p = (t_object *)fileload("inside.pat", dir.id());
  ASSERT_NE(p, nullptr);
  for (t_jpatcher *q : made()) EXPECT_NE(jpatcher_get_parentpatcher((t_object *)q), (t_object *)q);
  object_free(p);
  EXPECT_TRUE(made().empty());
}

/* The document's boxes and cords are read from its text one at a time, as
   each is made: every one arrives, from a file or from a buffer without a
   closing zero, with a subpatcher's own inside its box; a document the
   one-pass reader refuses loads as before, and an error inside a box is
   the whole document's parse error. */
TEST_F(Loader, BoxesAndCordsMadeFromTheTextOneByOne) {
  auto ids = [](t_object *p) {
    std::vector<std::string> out;
    for (t_object *b = jpatcher_get_firstobject(p); b; b = object_attr_getobj(b, gensym("nextobject"))) {
      std::string id = object_attr_getsym(b, gensym("id"))->s_name;
      t_object *o = jbox_get_object(b);
      if (o && object_classname(o) == gensym("jpatcher"))
        id += "{" + std::to_string(jpatcher_get_count(o)) + " boxes}";
      out.push_back(id);
    }
    std::sort(out.begin(), out.end());
    std::string all;
    for (const std::string &s : out) all += s + " ";
    long cords = 0;
    for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) cords++;
    return all + std::to_string(cords) + " cords";
  };
  std::string inner = patcher({"t 1", "t 2"}, {{1, 2}});
  inner = inner.substr(11, inner.size() - 12);
  std::string plain = patcher({"t 1", "t 2", "t 3"}, {{1, 2}, {2, 3}});
  /* many boxes and cords, the cords after the boxes and before them */
  std::vector<std::string> many(400, "t 1");
  std::vector<std::pair<int, int>> chain;
  for (int i = 1; i < 400; i++) chain.push_back({i, i + 1});
  std::string large = patcher(many, chain);
  std::string lines_first = large;
  {
    size_t b = lines_first.find("\"boxes\":["), l = lines_first.find(",\"lines\":[");
    std::string boxes = lines_first.substr(b, l - b), lines = lines_first.substr(l + 1, lines_first.size() - 2 - l - 1);
    lines_first = lines_first.substr(0, b) + lines + "," + boxes + "}}";
  }
  std::string all_ids;
  std::vector<std::string> sorted_ids;
  for (int i = 1; i <= 400; i++) sorted_ids.push_back("obj-" + std::to_string(i));
  std::sort(sorted_ids.begin(), sorted_ids.end());
  for (const std::string &id : sorted_ids) all_ids += id + " ";
  struct Case {
    std::string text, made;
  };
  const Case cases[] = {
      {large, all_ids + "399 cords"},
      {lines_first, all_ids + "399 cords"},
      {plain, "obj-1 obj-2 obj-3 2 cords"},
      {"{\"patcher\":{\"boxes\":[1,\"x\"," + box(1, "t 1") + ",null],\"boxes\":[" + box(2, "t 2") + "," +
           box(3, "t 3") + "],\"lines\":{}}}",
       "obj-2 obj-3 0 cords"},
      {"{\"patcher\":{\"boxes\":[{\"box\":{\"id\":\"obj-1\",\"zekclass\":\"newobj\",\"text\":\"p inner\","
       "\"patching_rect\":[0.0,0.0,50.0,20.0],\"patcher\":" +
           inner + "}}," + box(2, "t 2") + "],\"lines\":[]}}",
       "obj-1{2 boxes} obj-2 0 cords"},
      /* a raw control byte: the state machine reads it all */
      {plain.substr(0, plain.size() - 1) + "\x01}", "obj-1 obj-2 obj-3 2 cords"},
  };
  ConsoleCapture cap;
  for (const Case &c : cases) {
    add("doc.zekpat", c.text);
    t_object *p = (t_object *)fileload("doc.zekpat", dir.id());
    ASSERT_NE(p, nullptr) << c.text;
    EXPECT_EQ(ids(p), c.made) << c.text;
    object_free(p);
    std::vector<char> buffer(c.text.begin(), c.text.end());
    p = (t_object *)lowload_jpatcher_frombuffer(buffer.data(), (long)buffer.size());
    ASSERT_NE(p, nullptr) << c.text;
    EXPECT_EQ(ids(p), c.made) << c.text;
    object_free(p);
  }
  EXPECT_TRUE(cap.texts().empty()) << cap.texts()[0];
  add("bad.zekpat", "{\"patcher\":{\"boxes\":[" + box(1, "t 1") + ",{\"box\":{\"id\":1,}}]}}");
  EXPECT_EQ(fileload("bad.zekpat", dir.id()), nullptr);
  ASSERT_EQ(cap.texts().size(), 2u);
  EXPECT_EQ(cap.texts()[0], "error parsing patcher file bad.zekpat");
  EXPECT_NE(cap.texts()[1].find("key expected, possible extra comma"), std::string::npos) << cap.texts()[1];
}

/* A stand-in view class where the host's is not set up: it answers what
   the patcher asks of a view and enters nothing itself, as the loader's
   view road expects. */
namespace {
struct StandinView {
  t_object ob;
};
void *standin_view_new(t_symbol *, long, t_atom *) {
  static t_class *c = class_findbyname(gensym("nobox"), gensym("loaderstandinview"));
  return object_alloc(c);
}
void standin_view_quiet(StandinView *) {}
void standin_views() {
  if (class_findbyname(gensym("nobox"), gensym("patcherview"))) return;
  for (const char *name : {"patcherview", "loaderstandinview"}) {
    t_class *c = class_new(name, (method)standin_view_new, nullptr, (long)sizeof(StandinView), nullptr, ATOM_VARIABLE, 0);
    for (const char *m : {"moveifoffdisplay", "vis", "wclose"}) class_addmethod(c, (method)standin_view_quiet, m, ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), c);
  }
}
}  // namespace

/* Without a display an opened document has no window to show, so it gets
   no view (which would hold memory for every box); a view asked for is
   still made, and the document runs either way. */
TEST_F(Loader, DocumentOpenedWithoutADisplayMakesNoView) {
  if (const char *d = getenv("DISPLAY"); d && *d) GTEST_SKIP() << "only without a display";
  standin_views();
  add("headless.zekpat", patcher({"loadbang", "print opened"}, {{1, 2}}));
  ConsoleCapture cap;
  t_object *p = (t_object *)stringload("headless.zekpat");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(count_of(cap.texts(), "bang"), 1);
  EXPECT_EQ(jpatcher_get_firstview(p), nullptr);
  object_method(p, gensym("vis"));
  t_object *view = jpatcher_get_firstview(p);
  EXPECT_NE(view, nullptr);
  /* a view is its window's, not the patcher's */
  jpatcher_unlinkview((t_jpatcher *)p, view);
  object_free(view);
  object_free(p);
}

/* A document far larger than a page, its cords written before or after
   its boxes: the text read so far is given back while the boxes and cords
   are made, and every one of them is made from what the file says. */
TEST_F(Loader, LargeDocumentMakesEveryBoxAndCordInEitherOrder) {
  const int n = 1500;
  std::vector<std::string> texts;
  std::vector<std::pair<int, int>> cords;
  for (int i = 1; i <= n; i++) {
    texts.push_back("+ " + std::to_string(i));
    if (i > 1) cords.push_back({i - 1, i});
  }
  std::string after = patcher(texts, cords);
  size_t b = after.find("\"boxes\":"), l = after.find(",\"lines\":");
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(l, std::string::npos);
  std::string boxes = after.substr(b, l - b), lines = after.substr(l + 1, after.size() - 2 - (l + 1));
  std::string before = after.substr(0, b) + lines + "," + boxes + "}}";
  for (const std::string &doc : {after, before}) {
    add("large.zekpat", doc);
    t_object *p = (t_object *)fileload("large.zekpat", dir.id());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(jpatcher_get_count(p), n);
    long made = 0;
    for (t_object *c = jpatcher_get_firstline(p); c; c = jpatchline_get_nextline(c)) {
      t_jpatchline *pl = (t_jpatchline *)c;
      std::string from = jbox_get_id((t_object *)pl->box1)->s_name, to = jbox_get_id((t_object *)pl->box2)->s_name;
      EXPECT_EQ(std::stoi(to.substr(4)), std::stoi(from.substr(4)) + 1) << from << " " << to;
      made++;
    }
    EXPECT_EQ(made, n - 1);
    EXPECT_NE(jpatcher_getboxfromid((t_jpatcher *)p, gensym(("obj-" + std::to_string(n)).c_str())), nullptr);
    object_free(p);
  }
}

/* A box named after a legacy text that never pops its patcher: the text's
   last line answers with a box of that patcher, which goes with it when the
   text ends, so the box naming the file is a placeholder (it once held the
   freed box). */
TEST_F(Loader, ABoxNamingAnUnfinishedLegacyTextHoldsNothingFreed) {
  add("zekunfinished", "#N vpatcher 10 10 300 200 1 1;\n#P newex 20 60 40 196617 print legacy;\n");
  add("outer.zekpat", patcher({"zekunfinished"}, {}));
  t_object *p = (t_object *)fileload("outer.zekpat", dir.id());
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(jpatcher_get_count(p), 1);
  t_jbox *box = (t_jbox *)jpatcher_get_firstobject(p);
  EXPECT_TRUE(box->b_bogus);
  t_object *o = jbox_get_object((t_object *)box);
  ASSERT_TRUE(o && object_valid(o));
  EXPECT_NE(object_classname(o), gensym("newobj"));
  object_free(p);
}

/* An object a "#N" line makes waits for the box line that takes it; one no
   box took has no owner once the text ends, loaded or pasted, and goes
   with it: a stray value would hold its name's atoms for every later value
   of that name. */
TEST_F(Loader, LegacyObjectNoBoxTookGoesWhenTheTextEnds) {
  struct Case {
    const char *name;
    std::string text;
    bool taken;
  };
  const std::string print = "#P newex 20 60 40 196617 print x;\n";
  const Case cases[] = {
      {"zekstray_before", "#N v zekstray_before 7;\n#N vpatcher 10 10 300 200;\n" + print + "#P pop;\n", false},
      {"zekstray_inside", "#N vpatcher 10 10 300 200;\n#N v zekstray_inside 7;\n" + print + "#P pop;\n", false},
      {"zekstray_last", "#N vpatcher 10 10 300 200;\n" + print + "#N v zekstray_last 7;\n#P pop;\n", false},
      {"zekstray_taken",
       "#N vpatcher 10 10 300 200;\n#N v zekstray_taken 7;\n#P newobj 20 20 40 196617 v zekstray_taken 7;\n" +
           print + "#P pop;\n",
       true},
  };
  auto stored = [](const char *name) {
    t_through *h = through_new(gensym(name));
    long n = h ? h->t_storecount : -1;
    if (h) through_detach(h);
    return n;
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    add("stray.pat", c.text);
    t_object *p = (t_object *)fileload("stray.pat", dir.id());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(object_classname(p), gensym("jpatcher"));
    EXPECT_EQ(stored(c.name), c.taken ? 1 : 0) << "loaded";
    EXPECT_EQ(jpatcher_get_count(p), c.taken ? 2 : 1);
    object_free(p);
    EXPECT_EQ(stored(c.name), 0);

    t_object *into = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    ASSERT_NE(into, nullptr);
    jpatchercontroller_memoryclipboard_settext(c.text.c_str());
    t_object *controller = jpatcher_get_controller(into);
    ASSERT_NE(controller, nullptr);
    jpatchercontroller_paste((t_jpatchercontroller *)controller);
    jpatchercontroller_memoryclipboard_settext(nullptr);
    EXPECT_EQ(stored(c.name), 0) << "pasted";
    object_free(into);
  }
}

/* A cord from a bpatcher box that holds no patcher gives the box the
   outlet it names, on the box itself: the outlet goes with the box (the
   sanitizer once reported it lost, a tree without the leak checker
   never). */
TEST_F(Loader, AnOutletMadeOnABpatcherHoldingNoPatcherGoesWithIt) {
  const char *text = "#N bpatcher;\n#P newex 10 20 40 196617 1;\n#P connect 1 0 0 0;\n";
  t_object *into = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  ASSERT_NE(into, nullptr);
  jpatchercontroller_memoryclipboard_settext(text);
  jpatchercontroller_paste((t_jpatchercontroller *)jpatcher_get_controller(into));
  jpatchercontroller_memoryclipboard_settext(nullptr);
  t_object *bp = jpatcher_get_firstobject(into);
  ASSERT_NE(bp, nullptr);
  ASSERT_EQ(object_classname(bp), gensym("bpatcher"));
  EXPECT_TRUE(((t_jbox *)bp)->b_bogus);
  EXPECT_EQ(outlet_count(bp), 1);
  /* the record itself, known by its serial should its address be reused */
  zek::LiveRef outlet;
  outlet.set(((t_jbox *)bp)->b_ob.o_outlet);
  ASSERT_NE(outlet.get(), nullptr);
  object_free(into);
  EXPECT_EQ(outlet.get(), nullptr) << "the outlet outlived its box";
}
