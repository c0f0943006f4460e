/* File watchers and the search path kept current: notices come from the
   watcher thread, the checks and "filechanged" run on the main thread.
   Folder and file dates are set by hand before each change, so a change
   is always a later whole second than the date recorded before it. */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "files/paths/pathcache_private.h"
#include "tests/files/file_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {
struct Notice {
  std::string name;
  short id;
  bool main_thread;
};

pthread_t g_main;
std::vector<Notice> g_notices;

struct t_owner {
  t_object ob;
};
t_class *owner_class;

void owner_filechanged(t_owner *, const char *name, short id) {
  g_notices.push_back({name, id, pthread_equal(pthread_self(), g_main) != 0});
}

t_object *new_owner() {
  if (!owner_class) {
    owner_class = class_new("watchtest_owner", nullptr, nullptr, (long)sizeof(t_owner), nullptr, 0);
    class_addmethod(owner_class, (method)owner_filechanged, "filechanged", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), owner_class);
  }
  return (t_object *)object_alloc(owner_class);
}

/* sets a file's or folder's modification time, whole seconds from now */
void set_mtime(const std::string &path, long seconds_from_now, long nanos = 0) {
  struct timespec t[2];
  clock_gettime(CLOCK_REALTIME, &t[0]);
  t[0].tv_sec += seconds_from_now;
  t[0].tv_nsec = nanos;
  t[1] = t[0];
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), t, 0), 0);
}

/* runs the main-thread queue until done() or up to the limit of real time */
bool run_queue_until(const std::function<bool()> &done, double seconds = 2.0) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    sched_dequeue();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

long attr_long(t_object *x, const char *name) {
  long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(x, gensym(name), &ac, &av);
  long v = ac ? (long)atom_getlong(av) : -99;
  if (av) sysmem_freeptr(av);
  return v;
}

class Watch : public testing::Test {
 protected:
  void SetUp() override {
    zek_kernel_init();
    g_main = pthread_self();
    g_notices.clear();
    owner = new_owner();
  }
  void TearDown() override { object_free(owner); }
  t_object *owner = nullptr;
  TempDir dir;
};

TEST_F(Watch, WritesInOneSecondGiveOneNoticeOnTheMainThread) {
  dir.write("w.txt", "0");
  dir.write("other.txt", "0");
  set_mtime(dir.file("w.txt"), -100);
  t_object *w = filewatcher_new(owner, dir.id(), "w.txt");
  ASSERT_TRUE(w);
  filewatcher_start(w);
  EXPECT_EQ(attr_long(w, "started"), 1);
  /* two saves within one second */
  dir.write("w.txt", "1");
  set_mtime(dir.file("w.txt"), 50, 100);
  dir.write("w.txt", "22");
  set_mtime(dir.file("w.txt"), 50, 900000000);
  ASSERT_TRUE(run_queue_until([] { return !g_notices.empty(); }));
  run_queue_until([] { return false; }, 0.3);
  ASSERT_EQ(g_notices.size(), 1u);
  EXPECT_EQ(g_notices[0].name, "w.txt");
  EXPECT_EQ(g_notices[0].id, dir.id());
  EXPECT_TRUE(g_notices[0].main_thread);

  /* another file of the folder changes: checked, nothing sent */
  dir.write("other.txt", "1");
  run_queue_until([] { return false; }, 0.3);
  EXPECT_EQ(g_notices.size(), 1u);

  /* forgetting the date reports the unchanged file at once */
  filewatcher_forceupdate(w);
  sched_dequeue();
  EXPECT_EQ(g_notices.size(), 2u);

  /* stopped: later changes are not reported */
  filewatcher_stop(w);
  EXPECT_EQ(attr_long(w, "started"), 0);
  dir.write("w.txt", "333");
  set_mtime(dir.file("w.txt"), 80);
  run_queue_until([] { return false; }, 0.3);
  EXPECT_EQ(g_notices.size(), 2u);
  object_free(w);
}

TEST_F(Watch, AFolderNameWatchesTheFolderItself) {
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
  set_mtime(dir.file("sub"), -100);
  short sub;
  ASSERT_EQ(path_getpath(dir.id(), "sub", &sub), 0);
  ConsoleCapture console;
  t_object *w = filewatcher_new(owner, dir.id(), "sub");
  EXPECT_EQ(attr_long(w, "path"), sub);
  filewatcher_start(w);
  EXPECT_TRUE(console.texts().empty()) << "the absent change extension is not reported";
  dir.write("sub/new.txt", "x");
  ASSERT_TRUE(run_queue_until([] { return !g_notices.empty(); }));
  EXPECT_EQ(g_notices[0].name, "");
  EXPECT_EQ(g_notices[0].id, sub);
  object_free(w); /* freeing a started watcher stops it */
}

TEST_F(Watch, AMissingFileIsReportedAndNeverSends) {
  t_object *w = filewatcher_new(owner, dir.id(), "none.txt");
  {
    ConsoleCapture console;
    filewatcher_start(w);
    char full[ZEK_PATH_CHARS];
    ASSERT_EQ(path_topotentialname(dir.id(), "none.txt", full, 0), 0);
    EXPECT_EQ(console.texts(),
              std::vector<std::string>{std::string("filewatcher_start: file [") + full + "] doesn't appear to exist"});
  }
  EXPECT_EQ(attr_long(w, "started"), 0);
  dir.write("none.txt", "now it does");
  run_queue_until([] { return false; }, 0.3);
  EXPECT_TRUE(g_notices.empty());
  object_free(w);
}

std::vector<short> search_ids() {
  std::vector<short> ids;
  short id = 0;
  while (path_getnext(*path_listhead(1), &id) == 0) ids.push_back(id);
  return ids;
}

short lookup(const char *what) {
  char name[ZEK_PATH_CHARS];
  std::snprintf(name, sizeof name, "%s", what);
  short id = 0;
  t_fourcc type = 0;
  return locatefile_extended(name, &id, &type, nullptr, 0) ? 0 : id;
}

/* A recursive search folder R holding a/: a subfolder made on disk enters
   the list and the cache with its files; deleted, it leaves both. */
TEST(SearchPathWatch, SubfoldersFollowTheDisk) {
  zek_kernel_init();
  path_freelists();
  path_freecache();
  TempDir r, staging;
  ASSERT_EQ(mkdir(r.file("a").c_str(), 0700), 0);
  r.write("a/ina.txt", "x");
  set_mtime(r.path(), -100);
  path_addpath(r.id(), 1, 0);
  path_buildcache();
  short a;
  ASSERT_EQ(path_getpath(r.id(), "a", &a), 0);
  ASSERT_EQ(search_ids(), (std::vector<short>{r.id(), a}));

  /* made elsewhere with its file, then moved in at once */
  ASSERT_EQ(mkdir(staging.file("b").c_str(), 0700), 0);
  staging.write("b/inb.txt", "x");
  ASSERT_EQ(rename(staging.file("b").c_str(), r.file("b").c_str()), 0);
  ASSERT_TRUE(run_queue_until([] { return search_ids().size() == 3; }));
  short b;
  ASSERT_EQ(path_getpath(r.id(), "b", &b), 0);
  EXPECT_EQ(search_ids(), (std::vector<short>{r.id(), a, b}));
  EXPECT_EQ(lookup("inb.txt"), b);
  EXPECT_EQ(lookup("ina.txt"), a);

  /* dates are whole seconds: the deletion must fall in a later second
     than the move the folder's watcher recorded */
  struct stat st;
  ASSERT_EQ(stat(r.path().c_str(), &st), 0);
  run_queue_until([&] { return time(nullptr) > st.st_mtime; });
  std::filesystem::remove_all(r.file("b"));
  ASSERT_TRUE(run_queue_until([] { return search_ids().size() == 2; }));
  EXPECT_EQ(search_ids(), (std::vector<short>{r.id(), a}));
  EXPECT_EQ(lookup("inb.txt"), 0);
  EXPECT_EQ(lookup("ina.txt"), a);
  path_freelists();
  path_freecache();
}
}  // namespace
