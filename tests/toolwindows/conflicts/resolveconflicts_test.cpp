/* The resolve-conflicts window without a display: its rows (the entries in
   conflict), what each column answers, the choices reaching the entries'
   merge actions, rows following the conflicts, the date-and-size text, a
   name that cannot inject attributes into the title, and the window
   found again and its patcher freed. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/files/file_fixture.h"
#include "tests/support/console_capture.h"
#include "toolwindows/conflicts/resolveconflicts.h"
#include "zek/zek.h"
#include "zek/zek_jdataview.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_xpcoll.h"

namespace {

// Builds a small stored collection and a disk folder that disagree in known ways, attaches the
// collection to a patcher, and drives the conflicts window through its controller and data view.
// The fixture's helpers look the data view up from the patcher on each call, so a test must show
// the window before using them. Conflicts are worked out by "initmerge" on the collection, which
// has to run after the disk files are in place. The last test needs none of this and checks the
// date-and-size text alone.
t_symbol *S(const char *s) { return gensym(s); }
constexpr t_fourcc COLL = ZEK_FOURCC('q', 'z', '@', 'c');
constexpr t_fourcc TEXT = ZEK_FOURCC('T', 'E', 'X', 'T');
// The stored entries' common date; disk dates are offsets from it. The value exceeds 2147483647,
// so it needs the unsigned type.
constexpr uint32_t T0 = 3900000000u;

// Four entries cover the cases: disk older, identical, disk newer, and equal dates with different
// contents. All but same.txt are conflicts.
class Conflicts : public ::testing::Test {
 protected:
  void SetUp() override {
    zek_kernel_init();
    path_setdefault(disk.id(), 0);
    t_xpcoll *w = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("dev.qzf", store.id(), &w), 0);
    const struct {
      const char *name, *bytes;
    } stored[] = {{"older.txt", "stored older"}, {"same.txt", "same"}, {"newer.txt", "stored newer"},
                  {"samedate.txt", "stored"}};
    for (const auto &s : stored) {
      // The handle holds the bytes without a terminating zero, so "stored older" counts as 12
      // bytes, the size the device column is checked for.
      t_handle h = sysmem_newhandle((long)std::strlen(s.bytes));
      std::memcpy(*h, s.bytes, std::strlen(s.bytes));
      xpcoll_addhandle(w, h, s.name, TEXT, 0, 0, 0, T0);
      // The handle still belongs to this loop after the add.
      sysmem_freehandle(h);
    }
    xpcoll_endwrite(w);
    object_free(w);
    x = xpcoll_open("dev.qzf", store.id(), COLL, 0, 0, nullptr);
    ASSERT_NE(x, nullptr);
    on_disk("older.txt", "old disk", T0 - 100);
    on_disk("same.txt", "same", T0);
    on_disk("newer.txt", "new disk", T0 + 100);
    on_disk("samedate.txt", "disk, longer", T0);
    object_method(x, S("initmerge"), (void *)0);
    owner = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 0, nullptr);
    object_attr_setobj(owner, S("collective"), (t_object *)x);
  }
  // Runs even when an assertion in SetUp stopped it early, hence the null checks. The default path
  // is put back before the disk member is destroyed.
  void TearDown() override {
    if (owner) object_free(owner);
    if (x) xpcoll_dereference(x);
    path_setdefault(path_getapppath(), 0);
  }
  void on_disk(const char *name, const char *bytes, uint32_t date) {
    disk.write(name, bytes);
    // Set after the write, which would otherwise leave the file with the current time.
    path_setfilemoddate(name, disk.id(), date);
  }
  t_jdataview *dv() { return resolveconflicts_dataview(resolveconflicts_controller(owner)); }
  void *row(long i) { return jdataview_id2row(dv(), i); }
  std::string text(const char *col, long i) {
    char buf[512] = "";
    jdataview_getcelltext(dv(), S(col), row(i), buf, sizeof buf);
    return buf;
  }
  long value(long i) {
    t_atom a[2];
    // Goes in as the room in the array and comes back as the number of atoms; none gives -1, which
    // no menu item uses.
    long n = 2;
    jdataview_getcellvalue(dv(), S("action"), row(i), &n, a);
    return n ? atom_getlong(a) : -1;
  }
  std::vector<std::string> menu(long i) {
    t_atom items[8];
    long n = 8;
    char *enabled = nullptr;
    // The menu comes from the viewer object, not the data view. The call fills in the item count
    // and may hand back an enabled array, which is freed here.
    object_method(resolveconflicts_viewer(resolveconflicts_controller(owner)), S("getcellmenu"), S("action"), row(i),
                  &n, items, &enabled);
    std::vector<std::string> out;
    for (long k = 0; k < n; k++) out.push_back(atom_getsym(items + k)->s_name);
    if (enabled) sysmem_freeptr(enabled);
    return out;
  }
  TempDir store, disk;
  t_xpcoll *x = nullptr;
  t_object *owner = nullptr;
};

TEST_F(Conflicts, RowsCellsAndChoices) {
  jpatcher_set_name(owner, S("my \"song\" @title x"));
  resolveconflicts_show(owner);
  t_object *c = resolveconflicts_controller(owner);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(dv(), nullptr);
  ASSERT_EQ(jdataview_getnumrows(dv()), 3) << "older, newer, samedate";

  struct Row {
    const char *name;
    const char *size;
    std::vector<std::string> menu;
  } rows[] = {
      {"older.txt", " - 12 bytes", {"No Action", "\xE2\x86\x90 Use (Newer) Device Version", "Use (Older) Disk Version \xE2\x86\x92"}},
      {"newer.txt", " - 12 bytes", {"No Action", "\xE2\x86\x90 Use (Older) Device Version", "Use (Newer) Disk Version \xE2\x86\x92"}},
      {"samedate.txt", " - 6 bytes",
       {"No Action", "\xE2\x86\x90 Use (Older) Device Version", "Use (Older) Disk Version \xE2\x86\x92"}},
  };
  for (long i = 0; i < 3; i++) {
    EXPECT_EQ(text("name", i), rows[i].name);
    EXPECT_EQ(text("action", i), "Choose...");
    EXPECT_EQ(value(i), 0);
    EXPECT_EQ(menu(i), rows[i].menu) << rows[i].name;
    // Starts with no red, so a red of 1 can only come from the call.
    t_jrgba colour = {0, 0, 0, 1};
    jdataview_getcelltextcolor(dv(), S("action"), row(i), &colour);
    EXPECT_EQ(colour.red, 1) << "undecided shows red";
    EXPECT_NE(text("device", i).find(rows[i].size), std::string::npos) << text("device", i);
  }

  // What is written to the cell is the menu item's index, not the merge constant. Item 0 comes
  // last to show that a decided entry can go back to undecided. The chosen text drops the menu's
  // "(Newer)" or "(Older)".
  struct Choice {
    long item, action;
    const char *text;
  } choices[] = {{1, XPCENTRY_MERGE_USECOLLECTIVE, "\xE2\x86\x90 Use Device Version"},
                 {2, XPCENTRY_MERGE_USEDISK, "Use Disk Version \xE2\x86\x92"},
                 {0, XPCENTRY_MERGE_UNDECIDED, "Choose..."}};
  for (const Choice &ch : choices) {
    t_atom a;
    atom_setlong(&a, ch.item);
    jdataview_setcellvalue(dv(), S("action"), row(0), 1, &a);
    EXPECT_EQ(xpcentry_mergeaction(xpcoll_getnamedentry(x, "older.txt")), ch.action);
    EXPECT_EQ(text("action", 0), ch.text);
  }

  /* the name reaches the title whole, as text */
  t_object *wp = resolveconflicts_patcher(c);
  ASSERT_NE(wp, nullptr);
  EXPECT_EQ(std::string(jpatcher_get_title(wp)->s_name), std::string(jpatcher_get_name(owner)->s_name) + " Conflicts");

  ConsoleCapture cap;
  object_method(c, S("listconflicts"));
  auto lines = cap.texts();
  ASSERT_EQ(lines.size(), 3u);
  // rfind with position 0 matches only at the start of the line, so this is a prefix test; the
  // numbering begins at 1.
  EXPECT_EQ(lines[0].rfind("conflict 1: older.txt: device (", 0), 0u) << lines[0];

  /* without a selection "revealinfinder" does nothing; the workspace it
     would ask posts one line without a desktop */
  cap.clear();
  object_method(c, S("revealinfinder"));
  EXPECT_TRUE(cap.texts().empty());
  t_object *w = (t_object *)object_new(S("nobox"), S("workspace"));
  ASSERT_NE(w, nullptr);
  t_atom av[2];
  atom_setlong(av, disk.id());
  atom_setsym(av + 1, S("newer.txt"));
  object_method_typed(w, S("revealinfinder"), 2, av, nullptr);
  object_free(w);
  ASSERT_EQ(cap.texts().size(), 1u);
  EXPECT_NE(cap.texts()[0].find("newer.txt"), std::string::npos) << cap.texts()[0];

  /* shown again: the same window */
  resolveconflicts_show(owner);
  // The same controller pointer shows that the second call made no new one.
  EXPECT_EQ(resolveconflicts_controller(owner), c);
}

TEST_F(Conflicts, RowsFollowTheConflicts) {
  object_method(owner, S("resolveconflicts")); /* the patcher's message */
  ASSERT_EQ(jdataview_getnumrows(dv()), 3);
  // A changed file adds a fourth conflict. The merge is worked out again first, then the window is
  // told to refresh its rows.
  on_disk("same.txt", "now different", T0 + 5);
  object_method(x, S("initmerge"), (void *)0);
  object_method(resolveconflicts_controller(owner), S("refreshconflicts"));
  EXPECT_EQ(jdataview_getnumrows(dv()), 4);
  on_disk("same.txt", "same", T0);
  // Bytes and date now both equal the stored entry's, so older.txt leaves the list along with
  // same.txt, and newer.txt and samedate.txt remain.
  on_disk("older.txt", "stored older", T0);
  object_method(x, S("initmerge"), (void *)0);
  object_method(resolveconflicts_controller(owner), S("refreshconflicts"));
  EXPECT_EQ(jdataview_getnumrows(dv()), 2);
}

TEST_F(Conflicts, OwnerFreedFirstTakesTheWindow) {
  resolveconflicts_show(owner);
  ASSERT_NE(resolveconflicts_controller(owner), nullptr);
  object_free(owner); /* ASan: no controller, box or data view outlives it */
  // Keeps TearDown from freeing the patcher a second time.
  owner = nullptr;
}

TEST(ConflictsText, DateAndSize) {
  struct Case {
    long size;
    bool bundle;
    // Sizes are cut down to whole units, not rounded: 1048575 / 1024 is just under 1024 and shows
    // as 1023 KB, and one byte more becomes 1 MB. A bundle shows no size.
    const char *tail;
  } cases[] = {{0, false, " - 0 bytes"},     {1023, false, " - 1023 bytes"}, {1024, false, " - 1 KB"},
               {1048575, false, " - 1023 KB"}, {1048576, false, " - 1 MB"},   {5000, true, ""}};
  for (const Case &c : cases) {
    std::string t = resolveconflicts_datesize(T0, c.size, c.bundle);
    std::string tail = c.tail;
    // A text shorter than the tail would make the subtraction below wrap around and substr throw.
    ASSERT_GE(t.size(), tail.size());
    EXPECT_EQ(t.substr(t.size() - tail.size()), tail) << t;
    // The empty tail matches any text, so the missing separator is what proves that the size was
    // left out.
    if (c.bundle) {
      EXPECT_EQ(t.find(" - "), std::string::npos) << t;
    }
    EXPECT_FALSE(t.empty());
  }
}

}  // namespace
