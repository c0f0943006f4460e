/*
 * Checks how a collective is merged with the files on disk. Each test writes a small collective,
 * reopens it, may place competing files in the default folder, and sends "initmerge", which gives
 * the entries a state and an action. A test may then override an action before "merge" carries it
 * out by writing the entry, keeping the disk file, or setting the losing version aside in a
 * "discarded_" folder. Disk files have to be in place before "initmerge", because the states come
 * from comparing them with the stored entries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/files/file_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {
namespace fs = std::filesystem;
constexpr t_fourcc COLL = ZEK_FOURCC('q', 'z', '@', 'c');
constexpr t_fourcc TEXT = ZEK_FOURCC('T', 'E', 'X', 'T');
constexpr t_fourcc JSON = ZEK_FOURCC('J', 'S', 'O', 'N');
// The value is above 2147483647, so it needs the unsigned type; the offsets the tests add, at most
// 100, stay well below the 32-bit limit of 4294967295.
constexpr uint32_t T0 = 3900000000u; /* a 1904-based date */

// One entry to store. The length is taken with strlen, so bytes must be text without an embedded
// zero. The tests set flag 0x10 on the main patcher and 0x20 on low-priority entries.
struct Stored {
  const char *name;
  const char *bytes;
  long flags;
  uint32_t date;
};

// Sends a message with at most one integer argument and reads the pointer-sized reply back as a
// number. "merge" takes more arguments, so the tests send it through object_method directly.
long call(t_xpcoll *x, const char *msg, long a = 0) { return (long)(intptr_t)object_method(x, gensym(msg), (void *)a); }

t_xpcentry *entry(t_xpcoll *x, const char *name) { return xpcoll_getnamedentry(x, name); }

class Merge : public testing::Test {
 protected:
  // The disk folder becomes the default path, which is how the merge finds the files that compete
  // with entries of the same name.
  void SetUp() override {
    zek_kernel_init();
    path_setdefault(disk.id(), 0);
  }
  // Runs before the TempDir members are destroyed, so the collective is released and the default
  // path moved away while the folders still exist. x is still null if make failed early.
  void TearDown() override {
    if (x) xpcoll_dereference(x);
    path_setdefault(path_getapppath(), 0);
  }
  // Writes the entries and opens the result into x. A failed ASSERT here leaves make but not the
  // calling test.
  void make(const std::vector<Stored> &stored) {
    t_xpcoll *w = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("dev.qzf", store.id(), &w), 0);
    for (const Stored &s : stored) {
      t_handle h = sysmem_newhandle((long)std::strlen(s.bytes));
      std::memcpy(*h, s.bytes, std::strlen(s.bytes));
      // The type follows from the name: "sub.json" is stored as JSON, "older.txt" as TEXT.
      xpcoll_addhandle(w, h, s.name, std::strstr(s.name, ".json") ? JSON : TEXT, 0, 0, s.flags, s.date);
      sysmem_freehandle(h);
    }
    xpcoll_endwrite(w);
    object_free(w);
    x = xpcoll_open("dev.qzf", store.id(), COLL, 0, 0, nullptr);
    ASSERT_NE(x, nullptr);
  }
  // The date is set after the write, since writing the file gives it the current time.
  void on_disk(const char *name, const char *bytes, uint32_t date) {
    disk.write(name, bytes);
    path_setfilemoddate(name, disk.id(), date);
  }
  // Lists the backup folders of a merge below the device folder, which carries the name of the
  // main entry, dev.json. The early return matters because directory_iterator throws on a folder
  // that does not exist.
  std::vector<fs::path> discarded_folders() {
    std::vector<fs::path> out;
    fs::path device = fs::path(parent.path()) / "devicefiles" / "dev.json";
    if (!fs::exists(device)) return out;
    for (auto &e : fs::directory_iterator(device))
      if (e.path().filename().string().rfind("discarded_", 0) == 0) out.push_back(e.path());
    return out;
  }
  // store holds the collective file, disk the competing files, and parent receives the device
  // folder, so a test can tell from the folder which step wrote a file.
  TempDir store, disk, parent;
  t_xpcoll *x = nullptr;
};

TEST_F(Merge, StatesActionsConflictsBackupsAndLines) {
  // One entry for each outcome: no disk file, an older one, a newer one, an identical one, and one
  // with the same date but other contents. dev.json is the main patcher and names the device
  // folder.
  make({{"dev.json", "{}", 0x10, T0},
        {"absent.txt", "stored absent", 0, T0},
        {"older.txt", "stored older", 0, T0},
        {"newer.txt", "stored newer", 0, T0},
        {"same.txt", "same", 0, T0},
        {"samedate.txt", "stored", 0, T0}});
  on_disk("older.txt", "old disk", T0 - 100);
  on_disk("newer.txt", "new disk", T0 + 100);
  on_disk("same.txt", "same", T0);
  on_disk("samedate.txt", "disk, longer", T0);

  EXPECT_EQ(call(x, "initmerge", 0), 0);
  // Expected state and action after "initmerge". Action 0 means undecided, and it is given to the
  // three entries whose disk file differs: older.txt, newer.txt and samedate.txt.
  struct Want {
    const char *name;
    long state, action;
  } wants[] = {{"absent.txt", 1, 2}, {"older.txt", 2, 0}, {"newer.txt", 3, 0}, {"same.txt", 5, 1}, {"samedate.txt", 4, 0}};
  for (const Want &w : wants) {
    EXPECT_EQ(xpcentry_mergestate(entry(x, w.name)), w.state) << w.name;
    EXPECT_EQ(xpcentry_mergeaction(entry(x, w.name)), w.action) << w.name;
  }
  EXPECT_EQ(xpcentry_mergeaction(entry(x, "dev.json")), 1);
  // A conflict is counted by its state and an unresolved one by its action, so the choices made
  // below bring the second count to 0 and leave the first at 3.
  EXPECT_EQ(call(x, "numconflicts"), 3);
  EXPECT_EQ(call(x, "numunresolvedconflicts"), 3);

  xpcentry_setmergeaction(entry(x, "older.txt"), 2);
  xpcentry_setmergeaction(entry(x, "newer.txt"), 3);
  xpcentry_setmergeaction(entry(x, "samedate.txt"), 1);
  EXPECT_EQ(call(x, "numunresolvedconflicts"), 0);
  EXPECT_EQ(call(x, "numconflicts"), 3);
  // absent.txt and older.txt use the collective (action 2), newer.txt uses the disk (action 3),
  // and dev.json, same.txt and samedate.txt have action 1.
  EXPECT_EQ(call(x, "nummergeactionusecollective"), 2);
  EXPECT_EQ(call(x, "nummergeactionusedisk"), 1);
  EXPECT_EQ(call(x, "nummergeaction", 1), 3);

  /* an unchanged disk file keeps the user's choice */
  call(x, "initmerge", 0);
  EXPECT_EQ(xpcentry_mergeaction(entry(x, "older.txt")), 2);
  EXPECT_EQ(xpcentry_mergeaction(entry(x, "newer.txt")), 3);

  // Created just before the merge, so the lines examined below come from this step on.
  ConsoleCapture console;
  EXPECT_EQ((long)(intptr_t)object_method(x, gensym("merge"), nullptr, (void *)(intptr_t)parent.id(),
                                          gensym("devicefiles"), (void *)0),
            0);
  fs::path device = fs::path(parent.path()) / "devicefiles" / "dev.json";
  auto folders = discarded_folders();
  ASSERT_EQ(folders.size(), 1u);
  fs::path discarded = folders[0];
  // An entry with no disk counterpart goes into the device folder, while a replaced file is
  // rewritten where it was found and takes the stored date T0.
  EXPECT_EQ(parent.read("devicefiles/dev.json/absent.txt"), "stored absent");
  EXPECT_EQ(disk.read("older.txt"), "stored older");
  uint32_t date = 0;
  path_getfilemoddate("older.txt", disk.id(), &date);
  EXPECT_EQ(date, T0);
  EXPECT_EQ(disk.read("newer.txt"), "new disk");
  EXPECT_EQ(disk.read("samedate.txt"), "disk, longer");
  auto read = [](const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The losing version is kept in both directions: the disk bytes when the collective wins, the
  // stored bytes when the disk wins.
  EXPECT_EQ(read(discarded / "older.txt"), "old disk");
  EXPECT_EQ(read(discarded / "newer.txt"), "stored newer");
  EXPECT_FALSE(fs::exists(device / "dev.json")); /* the main patcher takes no part */

  std::vector<std::string> lines = console.texts();
  // rfind with position 0 can match at the start alone, so this tests for a prefix and ignores the
  // path that follows.
  auto has = [&](const std::string &prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string &l) { return l.rfind(prefix, 0) == 0; });
  };
  EXPECT_TRUE(has("copied original disk file from ")) << lines.size();
  EXPECT_TRUE(has("file written to "));
  EXPECT_TRUE(has("backing up file: "));
  // Two entries had action 2, absent.txt and older.txt, and the backups are reported with other
  // wording.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string &l) { return l.rfind("file written to ", 0) == 0; }), 2);

  /* the device folder joins the search path */
  t_pathobject *dev = pathobject_newfromstring(device.c_str());
  short devid = dev ? pathobject_genpath(dev) : 0;
  pathobject_free(dev);
  std::vector<short> search;
  // id carries the position from one call to the next; the loop ends when path_getnext returns
  // nonzero.
  for (short id = 0; path_getnext(*path_listhead(1), &id) == 0;) search.push_back(id);
  EXPECT_NE(std::find(search.begin(), search.end(), devid), search.end());
}

/* Backups of two merges in one second share a folder; none replaces another. */
TEST_F(Merge, BackupsAreNeverReplaced) {
  make({{"dev.json", "{}", 0x10, T0}, {"older.txt", "stored older", 0, T0}});
  on_disk("older.txt", "first disk", T0 - 100);
  call(x, "initmerge", 0);
  xpcentry_setmergeaction(entry(x, "older.txt"), 2);
  // The first pass replaces "first disk". "second disk" is then put in its place, so the second
  // pass has something new to back up under the same name.
  for (int i = 0; i < 2; i++) {
    object_method(x, gensym("merge"), nullptr, (void *)(intptr_t)parent.id(), gensym("devicefiles"), (void *)0);
    if (i == 0) on_disk("older.txt", "second disk", T0 - 50);
  }
  std::vector<std::string> backups;
  // The two merges may fall into one second or two, so the backups are gathered from however many
  // folders exist.
  for (const fs::path &folder : discarded_folders())
    for (auto &e : fs::directory_iterator(folder)) {
      std::ifstream in(e.path(), std::ios::binary);
      backups.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  // Directory order is unspecified; sorting makes the comparison stable.
  std::sort(backups.begin(), backups.end());
  EXPECT_EQ(backups, (std::vector<std::string>{"first disk", "second disk"}));
}

TEST_F(Merge, LowPriorityEntries) {
  make({{"gone.txt", "g", 0x20, T0}, {"changed.txt", "c", 0x20, T0}});
  on_disk("changed.txt", "disk", T0 + 5);
  // The reply is 3 here, against 0 for the entries without flag 0x20 in the first test.
  EXPECT_EQ(call(x, "initmerge", 0), 3);
  EXPECT_EQ(xpcentry_mergeaction(entry(x, "gone.txt")), 2);
  // The disk file is newer by 5, which left newer.txt undecided in the first test; a low-priority
  // entry gets action 1 at once and raises no question.
  EXPECT_EQ(xpcentry_mergeaction(entry(x, "changed.txt")), 1);
}

/* Without a folder, nothing goes where the merge was not told to write;
   entry names with separators name no file. */
TEST_F(Merge, NothingIsWrittenWhereItWasNotAsked) {
  // One plain name and two with separators. No entry has flag 0x10, so there is no main entry to
  // name a device folder after.
  make({{"absent.txt", "a", 0, T0}, {"sub/evil.txt", "e", 0, T0}, {"../up.txt", "u", 0, T0}});
  call(x, "initmerge", 0);
  ConsoleCapture console;
  object_method(x, gensym("merge"), nullptr, (void *)(intptr_t)parent.id(), gensym(""), (void *)0);
  EXPECT_TRUE(fs::is_empty(parent.path()));
  EXPECT_TRUE(fs::is_empty(disk.path()));
  EXPECT_FALSE(fs::exists(fs::path(parent.path()).parent_path() / "up.txt"));
  auto lines = console.texts();
  // One error for each of the three entries, including absent.txt, whose name is acceptable but
  // which has no folder to go to.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string &l) { return l.rfind("error writing file to ", 0) == 0; }), 3);
  object_method(x, gensym("merge"), nullptr, (void *)(intptr_t)parent.id(), gensym("devicefiles"), (void *)0);
  /* no main entry and no patcher: the device folder takes a unique name */
  std::vector<std::string> made;
  for (auto &e : fs::recursive_directory_iterator(parent.path())) made.push_back(fs::relative(e.path(), parent.path()));
  std::sort(made.begin(), made.end());
  // A folder sorts before its contents, so the order is devicefiles, the uniquely named folder,
  // then absent.txt inside it. A fourth path would mean that one of the names with separators was
  // written.
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[0], "devicefiles");
  EXPECT_EQ(made[2], made[1] + "/absent.txt");
  EXPECT_EQ(parent.read(made[2]), "a");
}

/* While the patcher updates its boxes, the collective is hidden so that
   the disk file is found instead of the entry. */
bool g_hidden_during_update = false;
// The lookup has to happen inside the callback, because the collective can be found again once the
// merge has returned.
void listener_classupdate(t_object *, t_symbol *name) {
  g_hidden_during_update = xpcoll_fromname(name->s_name) == nullptr;
}

TEST_F(Merge, UsingTheDiskVersionOfAPatcherHidesTheCollective) {
  make({{"dev.json", "{}", 0x10, T0}, {"sub.json", "{stored}", 0, T0}});
  on_disk("sub.json", "{disk}", T0 + 10);
  call(x, "initmerge", 0);
  xpcentry_setmergeaction(entry(x, "sub.json"), 3);
  // The class is registered once, when the static is first initialised. Its one method is the
  // "classupdate" listener.
  static t_class *c = [] {
    t_class *k = class_new("merge_test_patcher", (method) nullptr, (method) nullptr, (long)sizeof(t_object), (method) nullptr, 0);
    class_addmethod(k, (method)listener_classupdate, "classupdate", ATOM_UNTYPED, 0);
    return k;
  }();
  t_object *patcher = (t_object *)object_alloc(c);
  object_method(x, gensym("merge"), patcher, (void *)(intptr_t)parent.id(), gensym("devicefiles"), (void *)0);
  // The flag starts false, so this also fails if the merge sends no "classupdate" at all.
  EXPECT_TRUE(g_hidden_during_update);
  EXPECT_EQ(xpcoll_fromname("sub.json"), x);
  EXPECT_EQ(disk.read("sub.json"), "{disk}");
  auto folders = discarded_folders();
  ASSERT_EQ(folders.size(), 1u);
  std::ifstream in(folders[0] / "sub.json", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{stored}");
  object_free(patcher);
}

// The action stays 0 because the disk date differs by one second and nobody chooses. The merge
// must then leave the disk file as it was.
TEST_F(Merge, UndecidedActionIsReportedAndSkipped) {
  make({{"older.txt", "stored", 0, T0}});
  on_disk("older.txt", "disk", T0 - 1);
  call(x, "initmerge", 0);
  ConsoleCapture console;
  object_method(x, gensym("merge"), nullptr, (void *)(intptr_t)parent.id(), gensym("devicefiles"), (void *)0);
  auto lines = console.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().text, "xpcentry_merge: mergeaction is unknown");
  EXPECT_EQ(disk.read("older.txt"), "disk");
}

}  // namespace
