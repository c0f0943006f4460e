/*
 * Exercises collectives from writing through reopening to use: searching by name, opening entries,
 * loading patchers, unpacking bundles and running out of volume ids. SetUp installs two recording
 * loaders, so a load leaves its name in g_loaded or g_bundleloads and no real patcher or object
 * code is started. Lifetime rests on a reference count shared by the opener, open entry files and
 * loaded patchers; when the last reference goes, the collective can no longer be found by name or
 * volume id.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/collectives/collective_private.h"
#include "tests/files/file_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {
constexpr t_fourcc COLL = ZEK_FOURCC('q', 'z', '@', 'c');
constexpr t_fourcc JSON = ZEK_FOURCC('J', 'S', 'O', 'N');
constexpr t_fourcc TEXT = ZEK_FOURCC('T', 'E', 'X', 'T');
constexpr t_fourcc ILAX = ZEK_FOURCC('i', 'L', 'a', 'X');

// bytes is a std::string with its own length, so an entry may hold zero bytes, as the four-byte
// bundle entries do.
struct Add {
  const char *name;
  std::string bytes;
  t_fourcc type;
  long flags;
};

// Writes the entries in the given order, which the tests rely on for "first match" rules. Each one
// gets the date 1000. A failed ASSERT leaves this helper but not the test that called it.
void write_collective(const TempDir &dir, const char *file, const std::vector<Add> &adds) {
  t_xpcoll *w = nullptr;
  ASSERT_EQ(xpcoll_beginwrite(file, dir.id(), &w), 0);
  for (const Add &a : adds) {
    t_handle h = sysmem_newhandle((long)a.bytes.size());
    std::memcpy(*h, a.bytes.data(), a.bytes.size());
    xpcoll_addhandle(w, h, a.name, a.type, 0, 0, a.flags, 1000);
    sysmem_freehandle(h);
  }
  xpcoll_endwrite(w);
  object_free(w);
}

// Returns the contents and frees the handle; a read that yields no handle gives an empty string.
// Closing f stays with the caller, which matters where closing drops a reference.
std::string read_all(t_filehandle f) {
  t_handle h = nullptr;
  sysfile_readtohandle(f, &h);
  std::string s = h ? handle_text(h) : "";
  if (h) sysmem_freehandle(h);
  return s;
}

/* What the loader would load: recorded, and a patcher stand-in that takes
   a reference as a patcher given "frontcoll" does. */
std::vector<std::string> g_loaded;
bool g_keep = false;
std::vector<t_object *> g_stand_ins;
// Created on first use and kept for later tests, since the class should be registered once.
t_class *s_holder;
struct Holder {
  t_object ob;
};
void holder_frontcoll(Holder *, t_xpcoll *coll, long) { xpcoll_reference(coll); }
}  // namespace

static t_object *record_fileload(const char *name, short path, t_fourcc type) {
  (void)path;
  (void)type;
  // Recorded before g_keep is looked at, so a load that returns nothing is listed as well.
  g_loaded.push_back(name);
  if (!g_keep) return nullptr;
  if (!s_holder) {
    s_holder = class_new("coll_test_holder", (method) nullptr, (method) nullptr, (long)sizeof(Holder), (method) nullptr, 0);
    class_addmethod(s_holder, (method)holder_frontcoll, "frontcoll", ATOM_UNTYPED, 0);
  }
  /* stands for a loaded patcher, which its window would own */
  g_stand_ins.push_back((t_object *)object_alloc(s_holder));
  return g_stand_ins.back();
}

std::vector<std::string> g_bundleloads;
// Records "folder/bundle classname" with the folder as a native path, then reports success with 0.
// The text shows both where the bundle was unpacked and which class was asked for.
static short record_bundleload(void *, const char *bundle, t_symbol *classname, short path) {
  char native[ZEK_PATH_CHARS];
  path_folderpath(path, native, sizeof native);
  g_bundleloads.push_back(std::string(native) + "/" + bundle + " " + classname->s_name);
  return 0;
}

namespace {

class Collectives : public testing::Test {
 protected:
  // g_bundleloads is not cleared here; the test that reads it clears it first.
  void SetUp() override {
    zek_kernel_init();
    xpcoll_setloaders(record_fileload, record_bundleload);
    g_loaded.clear();
    g_keep = false;
  }
  void TearDown() override {
    xpcoll_setloaders(nullptr, nullptr);
    for (t_object *o : g_stand_ins) object_free(o);
    g_stand_ins.clear();
  }
  TempDir dir;
};

TEST_F(Collectives, SearchByNameFindsTheFirstCollectiveHoldingIt) {
  // The same name in two collectives, differing in case and type, shows which one answers a
  // search.
  write_collective(dir, "a.qzf", {{"Shared.txt", "from a", TEXT, 0}});
  write_collective(dir, "b.qzf", {{"shared.txt", "from b", JSON, 0}, {"only-b.txt", "b", TEXT, 0x20}});
  t_xpcoll *a = xpcoll_open("a.qzf", dir.id(), COLL, 0, 0, nullptr);
  t_xpcoll *b = xpcoll_open("b.qzf", dir.id(), COLL, 0, 0, nullptr);
  ASSERT_TRUE(a && b);
  // Volume ids of collectives are positive and handed out in sequence, so b gets the number after
  // a.
  EXPECT_GE(xpcoll_getvol(a), 10);
  EXPECT_EQ(xpcoll_getvol(b), xpcoll_getvol(a) + 1);

  short path = 0;
  t_fourcc type = 0;
  // Starts at a value that is neither 0 nor 1, so a result that was not written shows up.
  long low = -1;
  ASSERT_EQ(xpcoll_filesearch("SHARED.TXT", 0, &path, &type, nullptr, 0, &low), 0);
  EXPECT_EQ(path, xpcoll_getvol(a));
  EXPECT_EQ(type, TEXT);
  EXPECT_EQ(low, 0);
  /* only the first holder is asked: its entry is not JSON, so no answer */
  EXPECT_EQ(xpcoll_filesearch("shared.txt", 0, &path, &type, &JSON, 1, &low), -1);
  /* with a volume id, only that collective */
  ASSERT_EQ(xpcoll_filesearch("shared.txt", xpcoll_getvol(b), &path, &type, &JSON, 1, &low), 0);
  EXPECT_EQ(path, xpcoll_getvol(b));
  ASSERT_EQ(xpcoll_filesearch("only-b.txt", 0, &path, &type, nullptr, 0, &low), 0);
  // The low-priority result reflects flag 0x20 on only-b.txt.
  EXPECT_EQ(low, 1);

  /* the file layer opens entries of a collective id */
  t_filehandle f = nullptr;
  ASSERT_EQ(path_opensysfile("shared.txt", xpcoll_getvol(b), &f, PATH_READ_PERM), 0);
  EXPECT_EQ(read_all(f), "from b");
  sysfile_close(f);
  t_fileinfo info;
  ASSERT_EQ(path_fileinfo("Shared.txt", xpcoll_getvol(a), &info), 0);
  EXPECT_EQ(info.type, TEXT);

  /* the lookup finds entries through its collective hook */
  char name[ZEK_PATH_CHARS] = "shared.txt";
  short id = 0;
  ASSERT_EQ(locatefile_extended(name, &id, &type, nullptr, 0), 0);
  EXPECT_EQ(id, xpcoll_getvol(a));

  // Once a is gone, b keeps its volume id and becomes the first holder of the shared name.
  xpcoll_dereference(a);
  EXPECT_EQ(xpcoll_fromvolid(xpcoll_getvol(b)), b);
  ASSERT_EQ(xpcoll_filesearch("shared.txt", 0, &path, &type, nullptr, 0, &low), 0);
  EXPECT_EQ(path, xpcoll_getvol(b));
  xpcoll_dereference(b);
}

TEST_F(Collectives, MainPatcherAndResourceEntries) {
  // The resource entry (0x02) comes first on purpose, and two entries carry 0x10, so the main
  // patcher must be picked by flag and then by order.
  write_collective(dir, "m.qzf", {{"res", "r", TEXT, 0x02}, {"first", "1", JSON, 0x10}, {"second", "2", JSON, 0x10}});
  t_xpcoll *x = xpcoll_open("m.qzf", dir.id(), COLL, 0, 0, nullptr);
  ASSERT_NE(x, nullptr);
  // A null name asks for the main entry.
  t_xpcentry *main = xpcoll_getnamedentry(x, nullptr);
  ASSERT_NE(main, nullptr);
  EXPECT_STREQ(main->e_name->s_name, "first");
  // A resource cannot be fetched by name, yet the next check shows that it is present.
  EXPECT_EQ(xpcoll_getnamedentry(x, "res"), nullptr);
  EXPECT_EQ(xpcoll_fileisresource("res", xpcoll_getvol(x)), 1);
  EXPECT_EQ(xpcoll_hasname(x, "second", JSON), 1);
  EXPECT_EQ(xpcoll_hasname(x, "second", TEXT), 0);
  t_xpcentry **hits = nullptr;
  long count = 0;
  // Matches any name containing the text, resources included. The array belongs to the caller and
  // is freed below.
  xpcoll_getmatchingentries(x, "s", &hits, &count);
  EXPECT_EQ(count, 3); /* "res", "first", "second" */
  sysmem_freeptr(hits);
  /* a name over 511 characters finds nothing and overruns nothing */
  std::string huge(2000, 'a');
  EXPECT_EQ(xpcoll_getnamedentry(x, huge.c_str()), nullptr);
  xpcoll_dereference(x);
}

/* Entry files hold references; "fclose" drops them. */
TEST_F(Collectives, ReferencesDropThroughFclose) {
  write_collective(dir, "r.qzf", {{"e", "bytes", TEXT, 0}});
  t_xpcoll *x = xpcoll_open("r.qzf", dir.id(), COLL, 0, 0, nullptr);
  ASSERT_NE(x, nullptr);
  // The count after opening is taken as the baseline, so the checks do not depend on its absolute
  // value.
  long opener = x->c_refcount;
  t_filehandle f1 = nullptr, f2 = nullptr;
  ASSERT_EQ(xpcoll_openfile("e", xpcoll_getvol(x), &f1, PATH_READ_PERM), 0);
  // "E" finds the entry "e", and the second open file adds a reference of its own.
  ASSERT_EQ(xpcoll_openfile("E", xpcoll_getvol(x), &f2, PATH_READ_PERM), 0);
  EXPECT_EQ(x->c_refcount, opener + 2);
  EXPECT_EQ(read_all(f1), "bytes");
  sysfile_close(f1);
  EXPECT_EQ(x->c_refcount, opener + 1);
  // The id is saved now because x may not be touched once its last reference is gone.
  short vol = xpcoll_getvol(x);
  xpcoll_dereference(x); /* the opener's */
  // f2 still holds a reference, so the collective outlives its opener; closing f2 then removes it.
  EXPECT_EQ(xpcoll_fromvolid(vol), x);
  sysfile_close(f2);
  EXPECT_EQ(xpcoll_fromvolid(vol), nullptr);
}

TEST_F(Collectives, OpenFileFallsBackToTheSearchPath) {
  dir.write("disk.txt", "on disk");
  path_setdefault(dir.id(), 0);
  t_filehandle f = nullptr;
  // 9999 is the id of no open collective, so the name is looked up along the search path, where
  // the default folder holds the file.
  ASSERT_EQ(xpcoll_openfile("disk.txt", 9999, &f, PATH_READ_PERM), 0);
  EXPECT_EQ(read_all(f), "on disk");
  sysfile_close(f);
  // A name found in neither place gives -1.
  EXPECT_EQ(xpcoll_openfile("nowhere.txt", 9999, &f, PATH_READ_PERM), -1);
}

TEST_F(Collectives, LoadingRunsInitEntriesThenFlaggedPatchers) {
  // Covers each case of the load: an init entry, a flagged patcher, a patcher without flag 0x01,
  // and a flagged entry whose type is not a patcher's.
  write_collective(dir, "l.qzf",
                   {{"init*setup", "", TEXT, 0x01}, {"main.json", "{}", JSON, 0x01}, {"skip.json", "{}", JSON, 0},
                    {"data.bin", "", ZEK_FOURCC('d', 'a', 't', 'a'), 0x01}});
  /* no patcher keeps a reference: the collective is gone after its load */
  EXPECT_EQ(xpcoll_open("l.qzf", dir.id(), COLL, 1, 0, nullptr), nullptr);
  // The init entry appears twice because it is loaded in the init pass and again in the pass over
  // flagged entries. skip.json lacks the flag and data.bin has the wrong type.
  EXPECT_EQ(g_loaded, (std::vector<std::string>{"init*setup", "init*setup", "main.json"}));
  EXPECT_EQ(xpcoll_fromname("main.json"), nullptr);

  g_loaded.clear();
  g_keep = true;
  t_xpcoll *x = xpcoll_open("l.qzf", dir.id(), COLL, 1, 0, nullptr);
  ASSERT_NE(x, nullptr);
  // The opener's own reference does not remain after a load, so the count equals the number of
  // loads, and three releases remove the collective.
  EXPECT_EQ(x->c_refcount, 3); /* the three loaded stand-ins */
  EXPECT_EQ(xpcoll_fromname("main.json"), x);
  for (int i = 0; i < 3; i++) xpcoll_dereference(x);
  EXPECT_EQ(xpcoll_fromname("main.json"), nullptr);
}

TEST_F(Collectives, OpenSysfileWrapsOnePatcherOrACollective) {
  std::string text = "max v2;";
  t_handle h = sysmem_newhandle((long)text.size());
  std::memcpy(*h, text.data(), text.size());
  t_filehandle f = nullptr;
  // The handle goes over to the file with SYSFILE_OWNHANDLE, so the test does not free h itself.
  ASSERT_EQ(sysfile_openhandle(h, SYSFILE_OWNHANDLE, &f), 0);
  g_keep = true;
  // The type is TEXT and not a collective's, so the file is wrapped as the single entry of a new
  // collective, under the name passed in.
  t_xpcoll *x = xpcoll_opensysfile("handed.txt", TEXT, f, 1, 0, nullptr);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(g_loaded, (std::vector<std::string>{"handed.txt"}));
  t_filehandle e = nullptr;
  ASSERT_EQ(xpcoll_openfile("handed.txt", xpcoll_getvol(x), &e, PATH_READ_PERM), 0);
  EXPECT_EQ(read_all(e), text);
  sysfile_close(e);
  xpcoll_dereference(x);

  /* a broken collective handed in is closed with its record */
  std::string junk = "not a collective";
  t_handle j = sysmem_newhandle((long)junk.size());
  std::memcpy(*j, junk.data(), junk.size());
  ASSERT_EQ(sysfile_openhandle(j, SYSFILE_OWNHANDLE, &f), 0);
  ConsoleCapture console;
  // The type claims a collective, but the bytes are not one: the call returns null and reports the
  // name it was given.
  EXPECT_EQ(xpcoll_opensysfile("junk.qzf", COLL, f, 0, 0, nullptr), nullptr);
  EXPECT_NE(console.texts().back().find("junk.qzf: error"), std::string::npos);
}

TEST_F(Collectives, TemporaryFolderName) {
  // The last dotted part of the identifier is used, with "-qzt" added: "com.maker.app" gives
  // "app-qzt". Sixteen letters plus four make 20 and stay whole; seventeen make 21 and are cut to
  // 19, which leaves "-q" of the suffix. A null identifier falls back to a fixed name.
  struct Case {
    const char *identifier, *folder;
  } cases[] = {
      {"com.maker.app", "app-qzt"},
      {"org.x.abcdefghijklmnop", "abcdefghijklmnop-qzt"},      /* exactly 20: whole */
      {"org.x.abcdefghijklmnopq", "abcdefghijklmnopq-q"},      /* 21: cut to 19 */
      {"nodots", "nodots-qzt"},
      {nullptr, "zekruntime-qzt"},
  };
  for (const Case &c : cases) EXPECT_EQ(zek::xpcoll_tempfoldername(c.identifier), c.folder);
  /* made at start-up, private, holding the one-byte marker */
  char native[ZEK_PATH_CHARS];
  ASSERT_EQ(path_folderpath(zek::xpcoll_tempfolder(), native, sizeof native), 0);
  struct stat st;
  ASSERT_EQ(stat(native, &st), 0);
  // The mask keeps the permission bits; 0700 gives access to the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(std::filesystem::file_size(std::string(native) + "/oobo"), 1u);
}

/* Names from a collective never write outside the folder they go into. */
TEST_F(Collectives, UnpackingStaysInsideTheTargetFolder) {
  // A second folder whose absolute path is built into an entry name below, to see whether an
  // absolute name is followed.
  TempDir outside;
  std::string escape = std::filesystem::relative(outside.path(), dir.path()).string();
  // A bundle is stored as a main entry plus parts named after it. Beside the valid parts are one
  // name with "..", one with an absolute path, and one where "Plug" is not at the start. The
  // joined name is a temporary, but it lives until this call ends, which is as long as its pointer
  // is used.
  write_collective(dir, "b.qzf",
                   {{"Plug.qzo", std::string(4, '\0'), ILAX, 0},
                    {"Plug/executable", "ELF", 0, 0},
                    {"Plug/plist", "<plist/>", 0, 0},
                    {"Plug/resfile/ok.png", "png", 0, 0},
                    {"Plug/resfile/../../evil", "evil", 0, 0},
                    {("Plug/resfile/" + outside.path() + "/abs").c_str(), "abs", 0, 0},
                    {"other/Plug/resfile/x", "x", 0, 0}});
  t_xpcoll *x = xpcoll_open("b.qzf", dir.id(), COLL, 0, 0, nullptr);
  ASSERT_NE(x, nullptr);
  TempDir target;
  ConsoleCapture console;
  ASSERT_EQ(xpcoll_unpackbundle(x, "plug.qzo", "Plug", target.id(), 0), 0);
  namespace fs = std::filesystem;
  fs::path bundle = fs::path(target.path()) / "Plug.qzo";
  // The parts take their places in the bundle: "executable" becomes Plug.so at its top, "plist"
  // becomes Contents/Info.plist, and a "resfile" name goes under Contents/Resources. PkgInfo is
  // made from the bundle type, with no entry of its own.
  EXPECT_EQ(target.read("Plug.qzo/Plug.so"), "ELF");
  EXPECT_EQ(target.read("Plug.qzo/Contents/Info.plist"), "<plist/>");
  EXPECT_EQ(target.read("Plug.qzo/Contents/PkgInfo"), "iLaX????");
  EXPECT_EQ(target.read("Plug.qzo/Contents/Resources/ok.png"), "png");
  std::vector<std::string> made;
  for (auto &e : fs::recursive_directory_iterator(target.path())) made.push_back(fs::relative(e.path(), target.path()));
  std::sort(made.begin(), made.end());
  // The complete tree is compared, so an extra file from one of the three odd names would fail
  // here even if it stayed inside the target.
  EXPECT_EQ(made, (std::vector<std::string>{"Plug.qzo", "Plug.qzo/Contents", "Plug.qzo/Contents/Info.plist",
                                            "Plug.qzo/Contents/PkgInfo", "Plug.qzo/Contents/Resources",
                                            "Plug.qzo/Contents/Resources/ok.png", "Plug.qzo/Plug.so"}));
  EXPECT_TRUE(fs::is_empty(outside.path()));
  EXPECT_FALSE(fs::exists(fs::path(target.path()).parent_path() / "evil"));
  /* a class name that is a path writes nothing at all */
  for (const char *bad : {"../x", "a/b", "..", ""}) {
    EXPECT_EQ(xpcoll_unpackbundle(x, "plug.qzo", bad, target.id(), 0), -1) << bad;
  }
  EXPECT_FALSE(fs::exists(fs::path(target.path()).parent_path() / "x.qzo"));
  // made was filled before the refused calls, so equal counts show that they added nothing.
  EXPECT_EQ(made.size(), (size_t)std::distance(fs::recursive_directory_iterator(target.path()), {}));
  xpcoll_dereference(x);
}

/* An object class from a collective is unpacked into the private
   temporary folder and loaded from there. */
TEST_F(Collectives, ExtloadUnpacksIntoTheTemporaryFolder) {
  // The second bundle really exists in the collective under a name with "..", so its refusal below
  // cannot be put down to a missing entry.
  write_collective(dir, "x.qzf",
                   {{"Lsx.qzo", std::string(4, '\0'), ILAX, 0},
                    {"Lsx/executable", "code", 0, 0},
                    {"../esc.qzo", std::string(4, '\0'), ILAX, 0},
                    {"../esc/executable", "code", 0, 0}});
  t_xpcoll *x = xpcoll_open("x.qzf", dir.id(), COLL, 0, 0, nullptr);
  ASSERT_NE(x, nullptr);
  // Cleared here because SetUp leaves this list alone.
  g_bundleloads.clear();
  EXPECT_EQ(xpcoll_extload("lsx.qzo", gensym("lsx"), xpcoll_getvol(x)), 0);
  char temp[ZEK_PATH_CHARS];
  path_folderpath(zek::xpcoll_tempfolder(), temp, sizeof temp);
  ASSERT_EQ(g_bundleloads.size(), 1u);
  // The entry is stored as "Lsx.qzo", but the folder and its executable follow the requested class
  // name, "lsx".
  EXPECT_EQ(g_bundleloads[0], std::string(temp) + "/lsx.qzo lsx");
  EXPECT_TRUE(std::filesystem::exists(std::string(temp) + "/lsx.qzo/lsx.so"));
  ConsoleCapture console;
  EXPECT_EQ(xpcoll_extload("../esc.qzo", gensym("esc"), xpcoll_getvol(x)), -1);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(temp).parent_path() / "esc.qzo"));
  // The count is still 1, so the bundle loader was not called for the refused name.
  EXPECT_EQ(g_bundleloads.size(), 1u);
  /* folders and unknown volume ids */
  EXPECT_EQ(xpcoll_extload("lsx.qzo", gensym("lsx"), -3), -1);
  EXPECT_EQ(xpcoll_extload("lsx.qzo", gensym("lsx"), 9999), -1);
  xpcoll_dereference(x);
}

/* A bundle goes in as its parts and comes out as the same bundle. */
TEST_F(Collectives, BundleRoundTrip) {
  namespace fs = std::filesystem;
  fs::create_directories(dir.file("Rt.qzo/Contents/Resources"));
  dir.write("Rt.qzo/Rt.so", "code");
  dir.write("Rt.qzo/Contents/Info.plist", "<plist/>");
  dir.write("Rt.qzo/Contents/Resources/pic.png", "png");
  t_xpcoll *w = nullptr;
  ASSERT_EQ(xpcoll_beginwrite("rt.qzf", dir.id(), &w), 0);
  // One call for the bundle folder adds an entry for the bundle itself and one for each of its
  // parts, in the order checked below.
  ASSERT_EQ(xpcoll_addfile(w, "Rt.qzo", "Rt.qzo", dir.id(), ILAX, 1234, 0), 0);
  std::vector<std::string> names;
  for (long i = 0, n = linklist_getsize(w->c_entries); i < n; i++)
    names.push_back(((t_xpcentry *)linklist_getindex(w->c_entries, i))->e_name->s_name);
  EXPECT_EQ(names, (std::vector<std::string>{"Rt.qzo", "Rt/executable", "Rt/plist", "Rt/resfile/pic.png"}));
  xpcoll_endwrite(w);
  object_free(w);
  t_xpcoll *x = xpcoll_open("rt.qzf", dir.id(), COLL, 0, 0, nullptr);
  ASSERT_NE(x, nullptr);
  TempDir target;
  // The bundle is unpacked into a fresh folder, so what is read back cannot be the source files.
  ASSERT_EQ(xpcoll_unpackbundle(x, "Rt.qzo", "Rt", target.id(), 1), 0);
  EXPECT_EQ(target.read("Rt.qzo/Rt.so"), "code");
  EXPECT_EQ(target.read("Rt.qzo/Contents/Info.plist"), "<plist/>");
  EXPECT_EQ(target.read("Rt.qzo/Contents/Resources/pic.png"), "png");
  uint32_t date = 0;
  path_getfilemoddate("Rt.qzo", target.id(), &date);
  // The date 1234 was given when the bundle was added, and it comes back on the unpacked folder.
  EXPECT_EQ(date, 1234u);
  xpcoll_dereference(x);
}

/* Decryptors: only registered classes are made. */
TEST_F(Collectives, DecryptorMustBeRegistered) {
  write_collective(dir, "d.qzf", {{"secret", "cipher", TEXT, 0}});
  t_xpcoll *x = xpcoll_open("d.qzf", dir.id(), COLL, 0, 0, nullptr);
  ASSERT_NE(x, nullptr);
  t_xpcentry *e = xpcoll_getnamedentry(x, "secret");
  // Set directly on the open entry, since a written entry has no decryptor here. The name resolves
  // to an existing class, so refusing it takes more than a lookup by name.
  e->e_decryptor = gensym("linklist"); /* a real class, but no decryptor */
  ConsoleCapture console;
  t_filehandle f = nullptr;
  EXPECT_EQ(xpcentry_open(e, &f), -1);
  // A failed open leaves the file pointer null.
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(console.texts().back(), "Unable to open entry secret");
  xpcoll_dereference(x);
}

TEST_F(Collectives, VolumeIdsStopBeforeTheOpenFileId) {
  write_collective(dir, "v.qzf", {{"e", "x", TEXT, 0}});
  std::vector<t_xpcoll *> opened;
  ConsoleCapture console;
  // Moves the counter to three below the reserved id. The opens get the ids at minus 3, minus 2
  // and minus 1, and the fourth must fail and not use the reserved one.
  zek::xpcoll_setnextvolid(XPCOLL_PATH_OPENFILE - 3);
  // Opens the same file again and again; each success is a separate collective with its own id.
  for (;;) {
    t_xpcoll *x = xpcoll_open("v.qzf", dir.id(), COLL, 0, 0, nullptr);
    if (!x) break;
    opened.push_back(x);
    ASSERT_LT(xpcoll_getvol(x), XPCOLL_PATH_OPENFILE);
    ASSERT_GT(xpcoll_getvol(x), 0);
  }
  EXPECT_EQ(console.texts().back(), "collective: too many collectives opened");
  EXPECT_EQ(xpcoll_getvol(opened.back()), XPCOLL_PATH_OPENFILE - 1);
  EXPECT_EQ(opened.size(), 3u);
  for (t_xpcoll *x : opened) xpcoll_dereference(x);
  // Puts the counter back to a low value, because later opens in this process would fail
  // otherwise.
  zek::xpcoll_setnextvolid(100);
}

}  // namespace
