/* The zek object's document messages: names bound to opened patchers, the
   open-front table, highlighting, closing, image export, device files and
   the init file's "objectfile" lines. */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/zek_handlers.h"
#include "files/io/dialogs.h"
#include "files/paths/pathcache_private.h"
#include "tests/files/file_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/replace_seam.h"
#include "zek/zek.h"

namespace {

/* the console's highlighting, recorded */
struct Shown {
  // "show" or "ifvisible", from the observer's flag: the tests get the first from "showtinge" and
  // the second from "tinge".
  std::string how;
  std::vector<t_object *> boxes;
};
std::vector<Shown> g_shown;

}  // namespace

void record_tinge(bool show, long n, t_object **boxes) {
  // The box pointers are copied into a vector, so the record does not depend on the caller's array
  // after the call.
  g_shown.push_back({show ? "show" : "ifvisible", {boxes, boxes + n}});
}
// The initialiser runs before main starts the tests, so the observer is in place for each of them
// without any set-up call.
const bool g_recording = [] {
  g_zek_tinge_observer = record_tinge;
  return true;
}();

namespace {

t_symbol *S(const char *s) { return gensym(s); }
t_zek *zk() { return (t_zek *)gensym("zek")->s_thing; }

// Builds the JSON of a patcher whose boxes are named b1 to b<count>, the names the highlighting
// tests ask for. A comma goes before each box but the first, so a count of 0 still gives a valid
// empty array.
std::string named_boxes_patcher(long count) {
  std::string boxes;
  for (long i = 1; i <= count; i++)
    boxes += std::string(i > 1 ? "," : "") + "{\"box\":{\"id\":\"obj-" + std::to_string(i) +
             "\",\"zekclass\":\"newobj\",\"text\":\"t b\",\"varname\":\"b" + std::to_string(i) +
             "\",\"patching_rect\":[20.0,20.0,60.0,20.0]}}";
  return "{\"patcher\":{\"fileversion\":1,\"rect\":[0.0,0.0,400.0,300.0],\"boxes\":[" + boxes + "],\"lines\":[]}}";
}

long count_of(const std::vector<std::string> &texts, const std::string &what) {
  return std::count(texts.begin(), texts.end(), what);
}

// Makes one atom per word by parsing each word alone: "5" becomes a long, "1.5" a float and "b1" a
// symbol. Only the first parsed atom is kept, and a word that yields none becomes the empty
// symbol, so positions in the list stay as written.
std::vector<t_atom> atoms(std::initializer_list<const char *> words) {
  std::vector<t_atom> v;
  for (const char *w : words) {
    t_atom a;
    long n = 0;
    t_atom *parsed = nullptr;
    atom_setparse(&n, &parsed, w);
    a = n ? parsed[0] : t_atom{};
    if (!n) atom_setsym(&a, S(""));
    sysmem_freeptr(parsed);
    v.push_back(a);
  }
  return v;
}

class DocMessages : public testing::Test {
 protected:
  // The kernel comes first, since symbols and the search path are used right after it. The suffix
  // is registered as JSON so that the patchers the tests write can be read, and highlights
  // recorded by an earlier test are dropped.
  void SetUp() override {
    zek_kernel_init();
    fileformat_add(S(".zekpat"), S("JSON"), 0, nullptr, nullptr);
    path_addpath(dir.id(), 1, 0);
    g_shown.clear();
  }
  void TearDown() override { path_removepath(dir.id()); }
  // The path cache is rebuilt after each write; a file added behind a finished cache might not be
  // found by name.
  void write(const std::string &name, const std::string &text) {
    dir.write(name, text);
    path_freecache();
    path_buildcache();
  }
  TempDir dir;
};

TEST_F(DocMessages, OpenFileBindsOnceAndCloseFileFreesOnlyPatchers) {
  write("docone.zekpat", named_boxes_patcher(1));
  ConsoleCapture cap;
  t_symbol *name = S("docone_name");
  zek_msg_openfile(zk(), name, S("docone.zekpat"));
  t_object *p = name->s_thing;
  ASSERT_TRUE(p && object_classname(p) == S("jpatcher"));
  zek_msg_openfile(zk(), name, S("docone.zekpat"));
  // Opening onto a bound name is refused with a post, and the patcher already there stays bound.
  EXPECT_EQ(name->s_thing, p);
  EXPECT_EQ(count_of(cap.texts(), "openfile: docone_name: symbol in use"), 1);
  zek_msg_openfile(zk(), S("docone_other"), S("nosuchdoc.zekpat"));
  EXPECT_EQ(count_of(cap.texts(), "openfile: nosuchdoc.zekpat: file not found"), 1);
  // A failed open must leave the name free, so that it can be used for a later one.
  EXPECT_EQ(S("docone_other")->s_thing, nullptr);

  zek_msg_closefile(zk(), name);
  EXPECT_EQ(name->s_thing, nullptr);
  // Closing does both halves: the symbol is cleared and the patcher itself is freed.
  EXPECT_FALSE(object_valid(p));
  /* a name bound to something else: reported, nothing freed */
  t_object *other = (t_object *)object_new(S("nobox"), S("atomarray"), 0, nullptr);
  ASSERT_TRUE(other);
  // An atomarray is a valid object but no patcher, so this checks the class test and not just a
  // test for null.
  S("docone_atoms")->s_thing = other;
  zek_msg_closefile(zk(), S("docone_atoms"));
  zek_msg_closefile(zk(), S("docone_never"));
  EXPECT_TRUE(object_valid(other));
  EXPECT_EQ(count_of(cap.texts(), "closefile: no patcher associated with docone_atoms"), 1);
  EXPECT_EQ(count_of(cap.texts(), "closefile: no patcher associated with docone_never"), 1);
  // Unbound before it is freed, so that no later lookup of the name reaches a dead object.
  S("docone_atoms")->s_thing = nullptr;
  object_free(other);
}

TEST_F(DocMessages, OpenFrontTableShowsAgainForgetsFreedPatchersAndHighlights) {
  write("docfront.zekpat", named_boxes_patcher(3));
  t_symbol *name = S("docfront_name");
  zek_msg_openfilefront(zk(), name, S("docfront.zekpat"));
  /* the table is the only route: the name is left unbound */
  EXPECT_EQ(name->s_thing, nullptr);

  // Of the four words after the name, "nosuch" matches no box and 5 is not a symbol. That leaves
  // b1 and b3, hence the two boxes expected below.
  std::vector<t_atom> av = atoms({"docfront_name", "b1", "nosuch", "b3", "5"});
  zek_msg_tinge(zk(), S("tinge"), (long)av.size(), av.data());
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].how, "ifvisible");
  ASSERT_EQ(g_shown[0].boxes.size(), 2u);
  // With the name unbound, a highlighted box is the test's way to the patcher.
  t_object *patcher = jbox_get_patcher(g_shown[0].boxes[0]);
  ASSERT_TRUE(patcher);
  EXPECT_EQ(object_attr_getsym(patcher, S("openfrontname")), name);
  // The patcher carries its table name as an attribute that users cannot set, so the link to the
  // table cannot be changed from outside.
  EXPECT_EQ(object_attr_usercanset(patcher, S("openfrontname")), 0);

  zek_msg_tinge(zk(), S("showtinge"), (long)av.size(), av.data());
  ASSERT_EQ(g_shown.size(), 2u);
  EXPECT_EQ(g_shown[1].how, "show");
  /* none of the names exists, or the name is not in the table: nothing */
  for (auto words : {atoms({"docfront_name", "nosuch", "alsonot"}), atoms({"docfront_unknown", "b1"}),
                     atoms({"docfront_name"})})
    zek_msg_tinge(zk(), S("tinge"), (long)words.size(), words.data());
  // The count is unchanged: the observer is not called with an empty list of boxes.
  EXPECT_EQ(g_shown.size(), 2u);

  /* a second open only shows the window; no second patcher, no binding */
  ConsoleCapture cap;
  zek_msg_openfilefront(zk(), name, S("docfront.zekpat"));
  EXPECT_EQ(name->s_thing, nullptr);
  zek_msg_tinge(zk(), S("tinge"), (long)av.size(), av.data());
  ASSERT_EQ(g_shown.size(), 3u);
  // The same patcher pointer proves that the second open reused the window's document.
  EXPECT_EQ(jbox_get_patcher(g_shown[2].boxes[0]), patcher);

  /* closed by the user: forgotten, and the next call opens the file again */
  object_free(patcher);
  zek_msg_tinge(zk(), S("tinge"), (long)av.size(), av.data());
  // The table no longer leads to the freed patcher, so the message finds nothing to highlight.
  EXPECT_EQ(g_shown.size(), 3u);
  zek_msg_openfilefront(zk(), name, S("docfront.zekpat"));
  zek_msg_tinge(zk(), S("tinge"), (long)av.size(), av.data());
  ASSERT_EQ(g_shown.size(), 4u);
  t_object *again = jbox_get_patcher(g_shown[3].boxes[0]);
  EXPECT_EQ(object_attr_getsym(again, S("openfrontname")), name);
  // No post is expected from the second open up to the reopening. The element after << is read
  // only when the check fails, so an empty list is not indexed.
  EXPECT_TRUE(cap.texts().empty()) << cap.texts()[0];
  object_free(again);
}

TEST_F(DocMessages, TingeCollectsAtMost256Boxes) {
  write("docmany.zekpat", named_boxes_patcher(300));
  zek_msg_openfilefront(zk(), S("docmany_name"), S("docmany.zekpat"));
  // 301 atoms: index 0 holds the table name and 1 to 300 the box names, which puts the request 44
  // past the limit of 256.
  std::vector<t_atom> av(301);
  atom_setsym(&av[0], S("docmany_name"));
  for (int i = 1; i <= 300; i++) atom_setsym(&av[(size_t)i], S(("b" + std::to_string(i)).c_str()));
  zek_msg_tinge(zk(), S("showtinge"), (long)av.size(), av.data());
  ASSERT_EQ(g_shown.size(), 1u);
  // The surplus names are dropped and the call still goes through with the first 256.
  EXPECT_EQ(g_shown[0].boxes.size(), 256u);
  object_free(jbox_get_patcher(g_shown[0].boxes[0]));
}

/* ---- image export ---------------------------------------------------------- */

struct Export {
  std::string file;
  long dpi;
  double r[4];
};
std::vector<Export> g_exports;

t_zek_err view_export(t_object *, t_symbol *file, long dpi, double x, double y, double w, double h) {
  g_exports.push_back({file ? file->s_name : "<none>", dpi, {x, y, w, h}});
  return 0;
}

t_object *export_view() {
  // The class is made and registered once, on the first call; later calls only allocate another
  // instance.
  static t_class *c = [] {
    t_class *k = class_new("docexportview", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, (method)view_export, "doexportimage", ATOM_UNTYPED, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  return (t_object *)object_alloc(c);
}

TEST_F(DocMessages, ExportImageFindsThePatcherAndParsesItsArguments) {
  write("docexport.zekpat", named_boxes_patcher(1));
  ConsoleCapture cap;
  // Three refusals in turn: no arguments, a name with nothing bound to it, and a patcher that has
  // no view. Each must post one line, in this order.
  zek_msg_exportimage(zk(), S("exportimage"), 0, nullptr);
  std::vector<t_atom> unbound = atoms({"docexport_nobody"});
  zek_msg_exportimage(zk(), S("exportimage"), 1, unbound.data());
  t_symbol *name = S("docexport_name");
  zek_msg_openfile(zk(), name, S("docexport.zekpat"));
  ASSERT_TRUE(name->s_thing);
  std::vector<t_atom> bare = atoms({"docexport_name"});
  zek_msg_exportimage(zk(), S("exportimage"), 1, bare.data());
  std::vector<std::string> t = cap.texts();
  ASSERT_EQ(t.size(), 3u);
  // rfind with start 0 can match only at the beginning, so this checks the prefix and leaves the
  // rest of the line open.
  EXPECT_EQ(t[0].rfind("exportimage: missing arguments", 0), 0u);
  EXPECT_EQ(t[1], "exportimage: no patcher associated with docexport_nobody");
  EXPECT_EQ(t[2], "exportimage: no patcherview for patcher");

  t_object *view = export_view();
  // Linking this view is what lets the same message get past the "no patcherview" refusal.
  jpatcher_linkview((t_jpatcher *)name->s_thing, view);
  struct Case {
    std::initializer_list<const char *> args;
    Export want;
  };
  // After the name come an optional file symbol, an optional long as resolution and an optional
  // area of four numbers. In the third case 150 is the resolution and 1 2 3 4 the area; in the
  // fourth 1.5 is a float, so it starts the area and the resolution stays 0.
  const Case cases[] = {
      {{"docexport_name"}, {"<none>", 0, {0, 0, 0, 0}}},
      {{"docexport_name", "out.png", "300"}, {"out.png", 300, {0, 0, 0, 0}}},
      {{"docexport_name", "150", "1", "2", "3", "4"}, {"<none>", 150, {1, 2, 3, 4}}},
      {{"docexport_name", "out.png", "1.5", "2", "3", "4"}, {"out.png", 0, {1.5, 2, 3, 4}}},
      /* the long after the name is the resolution: three numbers are no area */
      {{"docexport_name", "out.png", "1", "2", "3", "4"}, {"out.png", 1, {0, 0, 0, 0}}},
  };
  for (const Case &c : cases) {
    // Emptied for each case, so that the size check proves exactly one export per message.
    g_exports.clear();
    std::vector<t_atom> av = atoms(c.args);
    zek_msg_exportimage(zk(), S("exportimage"), (long)av.size(), av.data());
    ASSERT_EQ(g_exports.size(), 1u);
    EXPECT_EQ(g_exports[0].file, c.want.file);
    EXPECT_EQ(g_exports[0].dpi, c.want.dpi);
    for (int k = 0; k < 4; k++) EXPECT_DOUBLE_EQ(g_exports[0].r[k], c.want.r[k]) << k;
  }
  // The view is unlinked before it is freed, so that closing the patcher afterwards does not meet
  // a dead view.
  jpatcher_unlinkview((t_jpatcher *)name->s_thing, view);
  object_free(view);
  zek_msg_closefile(zk(), name);
}

/* ---- device files ------------------------------------------------------------ */

uint32_t le32(const std::string &b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; i++) v |= (uint32_t)(unsigned char)b[at + (size_t)i] << (8 * i);
  return v;
}

/* Records whether the open dialog was asked and cancels it. */
struct CancelChooser : zek::FileChooser {
  int opens = 0;
  // The comma expression counts the request and then returns false, which the caller takes as a
  // cancelled dialog.
  bool chooseOpen(const zek::OpenRequest &, std::string &) override { return ++opens, false; }
  bool chooseSave(const zek::SaveRequest &, std::string &, std::string &, int &) override { return false; }
  bool chooseFolder(const zek::FolderRequest &, std::string &) override { return false; }
};

TEST_F(DocMessages, DeviceFilesTakeTheKindAndTheSourceBytes) {
  const std::string body = named_boxes_patcher(2);
  // The extra dot checks that only the last suffix is replaced: the output is device.one.aqzd, not
  // device.aqzd.
  write("device.one.zekpat", body);
  write("devplain.zekpat", body);
  struct Case {
    std::initializer_list<const char *> args;
    const char *out;
    const char *kind;
  };
  const Case cases[] = {
      {{"midi", "device.one.zekpat"}, "device.one.aqzd", "mmmm"},
      {{"i", "devplain.zekpat"}, "devplain.aqzd", "iiii"},
      /* another symbol first: the kind stays open (audio), the file is that atom */
      {{"devplain.zekpat", "whatever"}, "devplain.aqzd", "aaaa"},
      {{"\"\"", "devplain.zekpat"}, "devplain.aqzd", "aaaa"},
  };
  for (const Case &c : cases) {
    // Several cases write devplain.aqzd; without this, one that wrote nothing could pass on the
    // previous case's file.
    unlink(dir.file(c.out).c_str());
    std::vector<t_atom> av = atoms(c.args);
    zek_msg_makeaqzd(zk(), S("makeaqzd"), (long)av.size(), av.data());
    std::string got = dir.read(c.out);
    // The header is 20 bytes: the tag, the value 4, the kind, "ptch" and the source length, four
    // bytes each. The source follows unchanged.
    ASSERT_EQ(got.size(), body.size() + 20) << c.out;
    EXPECT_EQ(got.substr(0, 4), "aqpf");
    EXPECT_EQ(le32(got, 4), 4u);
    EXPECT_EQ(got.substr(8, 4), c.kind) << *c.args.begin();
    EXPECT_EQ(got.substr(12, 4), "ptch");
    EXPECT_EQ(le32(got, 16), body.size());
    EXPECT_EQ(got.substr(20), body);
  }
  /* rewriting replaces the whole file, and no temporary file is left */
  write("devplain.aqzd", std::string(100000, 'x'));
  std::vector<t_atom> av = atoms({"m", "devplain.zekpat"});
  zek_msg_makeaqzd(zk(), S("makeaqzd"), 2, av.data());
  EXPECT_EQ(dir.read("devplain.aqzd").size(), body.size() + 20);
  long entries = 0;
  for (auto &e : std::filesystem::directory_iterator(dir.path())) entries += (bool)e.is_regular_file();
  // Two sources and two device files; a forgotten temporary file would make it five.
  EXPECT_EQ(entries, 4);

  /* a single atom is never the file: the dialog asks, and cancelling does nothing */
  CancelChooser chooser;
  // The previous chooser is kept and put back after the loop, because this one lives on the test's
  // stack.
  zek::FileChooser *before = zek::dialog_setchooser(&chooser);
  for (auto words : {atoms({"devplain.zekpat"}), atoms({"midi"}), std::vector<t_atom>{}}) {
    zek_msg_makeaqzd(zk(), S("makeaqzd"), (long)words.size(), words.data());
  }
  zek::dialog_setchooser(before);
  // One dialog for each of the three lists, the empty one included.
  EXPECT_EQ(chooser.opens, 3);
}

/* A device file is replaced whole: under a full, read-only or failing
   disk the old one stays, the failure is posted, nothing else is left. */
TEST_F(DocMessages, ADeviceFileThatCannotBeWrittenKeepsTheOldOne) {
  write("bigdev.zekpat", named_boxes_patcher(400));
  std::vector<t_atom> av = atoms({"midi", "bigdev.zekpat"});
  // The callback sends the message and reports whether the file on disk now differs from the old
  // bytes, which tells the helper if the replacement took place.
  seam_check(dir.file("bigdev.aqzd"), [&] {
    zek_msg_makeaqzd(zk(), S("makeaqzd"), (long)av.size(), av.data());
    return dir.read("bigdev.aqzd") != seam_old_bytes();
  }, "Could not open bigdev.aqzd for writing", false);
}

TEST_F(DocMessages, DeviceFileRefusalsLeaveNothingBehind) {
  ConsoleCapture cap;
  /* empty source: nothing written */
  write("devempty.zekpat", "");
  std::vector<t_atom> av = atoms({"audio", "devempty.zekpat"});
  zek_msg_makeaqzd(zk(), S("makeaqzd"), 2, av.data());
  EXPECT_FALSE(std::filesystem::exists(dir.file("devempty.aqzd")));
  /* past the 32-bit length field: refused before reading (a sparse file) */
  {
    std::ofstream(dir.file("devhuge.zekpat")) << "{";
    // The file is stretched to 2^31 bytes, one more than the largest signed 32-bit value,
    // 2147483647, without filling the disk.
    ASSERT_EQ(truncate(dir.file("devhuge.zekpat").c_str(), (off_t)1 << 31), 0);
    // This file did not go through write(), so the cache has to be rebuilt here.
    path_freecache();
    path_buildcache();
  }
  av = atoms({"audio", "devhuge.zekpat"});
  zek_msg_makeaqzd(zk(), S("makeaqzd"), 2, av.data());
  EXPECT_FALSE(std::filesystem::exists(dir.file("devhuge.aqzd")));
  EXPECT_EQ(count_of(cap.texts(), "makeaqzd: devhuge.zekpat: file too large"), 1);
  /* an output that cannot be written: the one line, no file */
  write("devlocked.zekpat", "{}");
  // A directory under the output's name blocks the file even when the tests run as root, where
  // permission bits would not.
  std::filesystem::create_directory(dir.file("devlocked.aqzd"));
  av = atoms({"audio", "devlocked.zekpat"});
  zek_msg_makeaqzd(zk(), S("makeaqzd"), 2, av.data());
  EXPECT_EQ(count_of(cap.texts(), "Could not open devlocked.aqzd for writing"), 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("devlocked.aqzd")));
}

/* ---- registries ----------------------------------------------------------------- */

TEST_F(DocMessages, InitFileObjectFileLineMapsAClassToItsFile) {
  // Plays three init-file lines through a binbuf, as separate messages split at the semicolons.
  // The last one gives a suffix without a type and must not upset the others.
  t_binbuf *b = binbuf_new();
  std::string text = "zek objectfile docalias metro; zek fileformat .docfmt JSON; zek fileformat .docbad;";
  // binbuf_text takes the address of a text pointer, so a separate variable is passed and the
  // string keeps its own.
  char *p = text.data();
  ASSERT_EQ(binbuf_text(b, &p, (long)text.size()), 0);
  binbuf_eval(b, 0, nullptr, nullptr);
  // The buffer is freed before the lookups, so both registrations must stand without it.
  freeobject((t_object *)b);
  // Starts empty, so the name compared below can only come from the lookup.
  char file[512] = "";
  EXPECT_TRUE(nametab_filename(file, S("docalias")));
  EXPECT_STREQ(file, "metro");
  EXPECT_EQ(fileformat_suffixtotype(S(".docfmt")), FILETYPE_JSON);
}

}  // namespace
