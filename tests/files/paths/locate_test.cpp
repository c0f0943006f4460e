#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/paths/pathcache_private.h"
#include "files/paths/pathname_private.h"
#include "tests/files/file_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {
constexpr t_fourcc JSON = ZEK_FOURCC('J', 'S', 'O', 'N');
constexpr t_fourcc TEXT = ZEK_FOURCC('T', 'E', 'X', 'T');

/* a low-priority collective entry "x.txt" in collective 10 */
short stub_collective(const char *name, short *id, t_fourcc *type, const t_fourcc *, short, long *flags) {
  if (std::string(name) != "x.txt") return 1;
  *id = 10;
  *type = TEXT;
  *flags = 0x20;
  return 0;
}

std::vector<short> search_ids() {
  std::vector<short> ids;
  short id = 0;
  while (path_getnext(*path_listhead(1), &id) == 0) ids.push_back(id);
  return ids;
}

/* default folder D, search folders S1 and S2, the cache over them */
class Lookup : public testing::Test {
 protected:
  void SetUp() override {
    zek_kernel_init();
    path_freelists();
    path_freecache();
    locatefile_setoptions(0, 1);
    fileformat_add(gensym(".json"), gensym("JSON"), 0, nullptr, nullptr);
    for (TempDir *d : {&s1, &s2}) d->write("x.txt", "s");
    d.write("x.txt", "d");
    path_setdefault(d.id(), 0);
    path_addpath(s1.id(), 0, 0);
    path_addpath(s2.id(), 0, 0);
    path_buildcache();
  }
  void TearDown() override {
    locate_setcollectivesearch(nullptr);
    locatefile_setoptions(0, 1);
    path_freelists();
    path_freecache();
  }
  short find(const char *what, char *name, const t_fourcc *types = nullptr, short count = 0) {
    std::snprintf(name, ZEK_PATH_CHARS, "%s", what);
    short id = 0;
    t_fourcc type = 0;
    return locatefile_extended(name, &id, &type, types, count) ? 0 : id;
  }
  TempDir d, s1, s2;
};

TEST_F(Lookup, OrderDefaultCacheThenLowPriorityCollective) {
  locate_setcollectivesearch(stub_collective);
  char name[ZEK_PATH_CHARS];
  EXPECT_EQ(find("x.txt", name), d.id());
  ASSERT_EQ(unlink(d.file("x.txt").c_str()), 0);
  {
    ConsoleCapture console;
    EXPECT_EQ(find("x.txt", name), s1.id());
    char full[ZEK_PATH_CHARS];
    ASSERT_EQ(path_topathname(s1.id(), "x.txt", full), 0);
    std::vector<std::string> want = {"Warning: you have multiple files in your search path with the name x.txt",
                                     std::string("  using this file: ") + full};
    EXPECT_EQ(console.texts(), want);
  }
  ASSERT_EQ(unlink(s1.file("x.txt").c_str()), 0);
  EXPECT_EQ(find("x.txt", name), s2.id()) << "S2's entry takes the name over";
  ASSERT_EQ(unlink(s2.file("x.txt").c_str()), 0);
  EXPECT_EQ(find("x.txt", name), 10);
}

TEST_F(Lookup, WantedTypesAppendTheirSuffixesInListOrder) {
  s2.write("foo.txt", "t");
  s2.write("foo.json", "{}");
  pathcache_fast_removefolder(path_getcache(), s2.id());
  pathcache_fast_addfolder(path_getcache(), s2.id());
  const t_fourcc types[2] = {JSON, TEXT};
  char name[ZEK_PATH_CHARS];
  EXPECT_EQ(find("foo", name, types, 2), s2.id());
  EXPECT_STREQ(name, "foo.json");
  /* the default folder also tries the suffixes, 'JSON' first */
  d.write("foo.txt", "t");
  d.write("foo.json", "{}");
  EXPECT_EQ(find("foo", name, types, 2), d.id());
  EXPECT_STREQ(name, "foo.json");
}

TEST_F(Lookup, MissesRestoreTheNameAndExclusiveModeStaysInCollectives) {
  char name[ZEK_PATH_CHARS];
  EXPECT_EQ(find("sub/none.txt", name), 0);
  EXPECT_STREQ(name, "sub/none.txt");
  /* a path name is tried as it stands */
  EXPECT_EQ(find(d.file("x.txt").c_str(), name), d.id());
  EXPECT_STREQ(name, "x.txt");
  locatefile_setoptions(0, 0);
  ConsoleCapture console;
  EXPECT_EQ(find("x.txt", name), 0);
  EXPECT_STREQ(name, "x.txt");
  EXPECT_EQ(console.texts(), std::vector<std::string>{"x.txt: no such file in collective"});
  locate_setcollectivesearch(stub_collective);
  EXPECT_EQ(find("x.txt", name), 10);
}

/* as if its entries had last changed a while ago */
void settle(const TempDir &dir) {
  timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 60;
  times[1] = times[0];
  ASSERT_EQ(utimensat(AT_FDCWD, dir.path().c_str(), times, 0), 0);
}

/* A name found nowhere may be remembered (once asked for again), but
   never past a change that could make it findable. */
TEST_F(Lookup, AMissIsLookedForAgainAfterAnythingItReadChanges) {
  const t_fourcc types[2] = {JSON, TEXT};
  char name[ZEK_PATH_CHARS];
  for (TempDir *f : {&d, &s1, &s2}) settle(*f);

  /* a new file in a search folder, once its watcher has rescanned it */
  for (int i = 0; i < 3; i++) EXPECT_EQ(find("ghost", name, types, 2), 0);
  EXPECT_STREQ(name, "ghost");
  s1.write("ghost.json", "{}");
  pathlist_rescan(s1.id());
  EXPECT_EQ(find("ghost", name, types, 2), s1.id());
  EXPECT_STREQ(name, "ghost.json");

  /* a new file in the default folder, which nothing watches */
  settle(d);
  for (int i = 0; i < 3; i++) EXPECT_EQ(find("phantom", name, types, 2), 0);
  d.write("phantom.txt", "t");
  EXPECT_EQ(find("phantom", name, types, 2), d.id());

  /* a file there whose contents give it no wanted type yet: writing it
     changes no folder */
  d.write("shape", std::string("\x01\x02\x03", 3));
  settle(d);
  for (int i = 0; i < 3; i++) EXPECT_EQ(find("shape", name, &TEXT, 1), 0);
  d.write("shape", "now text");
  EXPECT_EQ(find("shape", name, &TEXT, 1), d.id());

  /* another default folder */
  TempDir other;
  other.write("elsewhere.txt", "t");
  settle(other);
  for (int i = 0; i < 3; i++) EXPECT_EQ(find("elsewhere", name, types, 2), 0);
  path_setdefault(other.id(), 0);
  EXPECT_EQ(find("elsewhere", name, types, 2), other.id());
  path_setdefault(d.id(), 0);

  /* a suffix registered since */
  d.write("tune.zjs", "{}");
  settle(d);
  for (int i = 0; i < 3; i++) EXPECT_EQ(find("tune", name, types, 2), 0);
  fileformat_add(gensym(".zjs"), gensym("JSON"), 0, nullptr, nullptr);
  EXPECT_EQ(find("tune", name, types, 2), d.id());
  EXPECT_STREQ(name, "tune.zjs");

  /* collectives opened since */
  for (int i = 0; i < 3; i++) EXPECT_EQ(find("lone", name, &TEXT, 1), 0);
  locate_setcollectivesearch([](const char *n, short *id, t_fourcc *type, const t_fourcc *, short, long *flags) {
    if (std::string(n) != "lone") return (short)1;
    *id = 11;
    *type = TEXT;
    *flags = 0;
    return (short)0;
  });
  EXPECT_EQ(find("lone", name, &TEXT, 1), 11);
}

TEST_F(Lookup, RemovingAFolderKeepsKeysOtherFoldersOwn) {
  t_pathcache_fast *cache = path_getcache();
  long size = pathcache_fast_getsize(cache);
  pathcache_fast_removefolder(cache, s2.id());
  EXPECT_EQ(pathcache_fast_getsize(cache), size);
  char name[ZEK_FILENAME_CHARS] = "x.txt";
  short id = 0;
  t_fourcc type;
  EXPECT_EQ(pathcache_fast_locatefile(cache, name, &id, &type, nullptr, 0), 0);
  EXPECT_EQ(id, s1.id());
  /* the owner goes: another folder's entry takes the key over */
  pathcache_fast_addfolder(cache, s2.id());
  pathcache_fast_removefolder(cache, s1.id());
  EXPECT_EQ(pathcache_fast_locatefile(cache, name, &id, &type, nullptr, 0), 0);
  EXPECT_EQ(id, s2.id());
  /* hidden names never enter */
  s1.write(".hidden", "h");
  pathcache_fast_addfolder(cache, s1.id());
  std::strcpy(name, ".hidden");
  EXPECT_NE(pathcache_fast_locatefile(cache, name, &id, &type, nullptr, 0), 0);
}

TEST_F(Lookup, ListsGrowSlotsAndFollowRescans) {
  EXPECT_EQ(search_ids(), (std::vector<short>{s1.id(), s2.id()}));
  short id = 12345;
  EXPECT_EQ(path_getnext(*path_listhead(1), &id), -1);
  /* all 16 slots used: the next free-slot store grows by 10, into slot 26 */
  for (int i = 1; i <= 16; i++) path_setprefstring(1, i, gensym(("v:/p" + std::to_string(i)).c_str()), 0, nullptr);
  path_setprefstring(1, 0, gensym("v:/new"), 1, nullptr);
  t_symbol *got;
  EXPECT_EQ(path_getprefstring(1, 26, &got), 0);
  EXPECT_STREQ(got->s_name, "v:/new");
  EXPECT_EQ(path_getprefstring(1, 25, &got), 1);
  EXPECT_EQ(path_getprefsize(1), 26);

  /* a recursive folder: a subfolder deleted and one made on disk */
  TempDir r;
  for (const char *sub : {"a", "b", "b/deep"}) ASSERT_EQ(mkdir(r.file(sub).c_str(), 0700), 0);
  r.write("b/inb.txt", "x");
  path_addpath(r.id(), 1, 0);
  short a, b, deep;
  ASSERT_EQ(path_getpath(r.id(), "a", &a), 0);
  ASSERT_EQ(path_getpath(r.id(), "b", &b), 0);
  ASSERT_EQ(path_getpath(b, "deep", &deep), 0);
  std::vector<short> ids = search_ids();
  ASSERT_EQ(ids.size(), 6u);
  std::sort(ids.begin() + 3, ids.end());
  std::vector<short> want = {a, b, deep};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(ids, (std::vector<short>{s1.id(), s2.id(), r.id(), want[0], want[1], want[2]}));
  char name[ZEK_PATH_CHARS];
  EXPECT_EQ(find("inb.txt", name), b);
  std::filesystem::remove_all(r.file("b"));
  ASSERT_EQ(mkdir(r.file("c").c_str(), 0700), 0);
  r.write("c/inc.txt", "x");
  pathlist_rescan(r.id());
  short c;
  ASSERT_EQ(path_getpath(r.id(), "c", &c), 0);
  EXPECT_EQ(search_ids(), (std::vector<short>{s1.id(), s2.id(), r.id(), a, c}));
  EXPECT_EQ(find("inb.txt", name), 0);
  EXPECT_EQ(find("inc.txt", name), c);
  /* the user-added folder goes with its whole subtree */
  path_removepath(r.id());
  EXPECT_EQ(search_ids(), (std::vector<short>{s1.id(), s2.id()}));
  EXPECT_EQ(find("inc.txt", name), 0);
}
/* start-up from an application folder A holding Quorlan/{help,images/x},
   and A/images: only the support tree's walk leaves out "images" */
TEST(StartupLists, ImagesIsSkippedOnlyByTheStartupWalk) {
  zek_kernel_init();
  path_freelists();
  path_freecache();
  TempDir app;
  for (const char *f : {"Quorlan", "Quorlan/help", "Quorlan/images", "Quorlan/images/x", "images"})
    ASSERT_EQ(mkdir(app.file(f).c_str(), 0700), 0);
  pathlist_startup(app.id());
  short q, help, images, qimages;
  ASSERT_EQ(path_getpath(app.id(), "Quorlan", &q), 0);
  ASSERT_EQ(path_getpath(q, "help", &help), 0);
  ASSERT_EQ(path_getpath(q, "images", &qimages), 0);
  ASSERT_EQ(path_getpath(app.id(), "images", &images), 0);
  EXPECT_EQ(path_getsupportpath(), q);
  EXPECT_EQ(path_getdefault(), app.id());
  /* the application folder's own walk skips the support folder already in */
  EXPECT_EQ(search_ids(), (std::vector<short>{q, help, app.id(), images}));
  /* a rescan of the changed support folder walks every subfolder */
  pathlist_rescan(q);
  short x;
  ASSERT_EQ(path_getpath(qimages, "x", &x), 0);
  std::vector<short> ids = search_ids();
  EXPECT_NE(std::find(ids.begin(), ids.end(), qimages), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), x), ids.end());
  path_freelists();
}
}  // namespace
