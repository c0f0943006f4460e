/*
 * Checks the table that gives folders negative short ids, in both directions: from a path or file
 * reference to an id, and from an id back to a path, name and parent. All tests share one table in
 * the process, and ids used up by one test stay used for the next. That is why the first test
 * needs a fresh table and the last one may exhaust it. Folder ids are below zero, 0 stands for no
 * id or the default folder, and positive numbers are collective ids.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/files/file_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {
// Gives the id for a path, making one if the folder has none yet. A path that yields no object
// gives 0, the same value as a refused id, so callers can test for 0 alone.
short id_of(const std::string &path) {
  t_pathobject *p = pathobject_newfromstring(path.c_str());
  short got = p ? pathobject_genpath(p) : 0;
  pathobject_free(p);
  return got;
}

/* Must run first: it counts on a table in which no id was made yet. */
TEST(PathTable, FreshTableNumbersFoldersAndGrows) {
  zek_kernel_init();
  TempDir dir;
  std::vector<short> ids;
  // 1100 folders push the table past slot 1023 and so force it to grow. Ids count downwards: if
  // the first is -3, the last is -1102.
  for (int i = 0; i < 1100; i++) {
    std::string sub = dir.file("f" + std::to_string(i));
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    ids.push_back(id_of(sub));
  }
  /* start-up may have numbered a few folders already */
  for (int i = 0; i < 1100; i++) ASSERT_EQ(ids[i], ids[0] - i) << i;
  /* every earlier id still names its folder after the growth past 1023 */
  for (int i : {0, 500, 1022, 1023, 1099}) {
    t_pathobject p;
    // The lookup fills in the caller's object, both the reference and the id itself.
    ASSERT_EQ(pathobject_frompath(&p, ids[i]), 0);
    EXPECT_EQ(std::string(p.p_ref.fr_path), dir.file("f" + std::to_string(i)));
    EXPECT_EQ(p.p_id, ids[i]);
  }
  /* a slot above the highest used but inside the 1536-slot table */
  testing::internal::CaptureStdout();
  t_pathobject p;
  // The slot is the negated id, so -1400 reads slot 1400. It is empty as long as the first id
  // above was no lower than -300, since 1100 folders then end at slot 1399 at most.
  EXPECT_EQ(pathobject_frompath(&p, -1400), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "path_indexlookup: NULL pointer at 1400\n");
  testing::internal::CaptureStdout();
  // Slots run from 0 to 1535, so 1536 is the first one outside and must be refused before the
  // table is read.
  EXPECT_EQ(pathobject_frompath(&p, -1536), -1); /* beyond the table: silent */
  EXPECT_EQ(pathobject_frompath(&p, 12), -1);    /* a collective id */
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(PathTable, OneFolderOneIdWhateverTheRoute) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("a").c_str(), 0700), 0);
  ASSERT_EQ(symlink(dir.file("a").c_str(), dir.file("link").c_str()), 0);
  short a = id_of(dir.file("a"));
  ASSERT_LT(a, 0);
  EXPECT_EQ(id_of(dir.file("a")), a);
  // The spelling differs but the folder is the same, so an id must depend on the resolved folder
  // and not on the text given.
  EXPECT_EQ(id_of(dir.file("a/../a")), a);
  EXPECT_EQ(id_of(dir.file("link")), a);
  EXPECT_EQ(id_of(dir.file("a") + "/"), a);
  short sub = 0;
  // Parent id plus name is one more route to the folder and must find the existing id, not make a
  // second one.
  EXPECT_EQ(path_getpath(dir.id(), "a", &sub), 0);
  EXPECT_EQ(sub, a);
  EXPECT_EQ(path_getpath(dir.id(), "missing", &sub), -1);
  EXPECT_EQ(path_getpath(5, "a", &sub), -1);
}

TEST(PathTable, IdZeroWithoutDefaultNamesNothing) {
  path_freelists(); /* start-up made the application folder the default */
  t_pathobject p;
  EXPECT_EQ(pathobject_frompath(&p, 0), -1);
  // A null object is refused with -1 even though an id is given.
  EXPECT_EQ(pathobject_frompath(nullptr, -1), -1);
}

TEST(PathTable, NamesParentsAndReferences) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("inner").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir.file("Tool.app").c_str(), 0700), 0);
  dir.write("inner/doc.txt", "x");
  short inner = id_of(dir.file("inner"));
  char name[ZEK_FILENAME_CHARS];
  short parent = 0;
  // A folder id splits into its last name and the id of its parent.
  ASSERT_EQ(path_getname(inner, name, &parent), 0);
  EXPECT_STREQ(name, "inner");
  EXPECT_EQ(parent, dir.id());

  t_fsref ref;
  ASSERT_EQ(path_tofsref(inner, "doc.txt", &ref), 0);
  short id = 0;
  // For a file the pair is the folder's id and the file name; for a plain folder, as below, it is
  // the folder's own id and an empty name.
  ASSERT_EQ(pathname_fromfsref(&id, name, &ref), 0);
  EXPECT_EQ(id, inner);
  EXPECT_STREQ(name, "doc.txt");
  EXPECT_EQ(path_fromfsref(&ref), 0); /* not a folder */
  // A null name asks for the folder itself instead of an entry in it.
  ASSERT_EQ(path_tofsref(inner, nullptr, &ref), 0);
  EXPECT_EQ(path_fromfsref(&ref), inner);
  ASSERT_EQ(pathname_fromfsref(&id, name, &ref), 0);
  EXPECT_EQ(id, inner);
  EXPECT_STREQ(name, "");
  /* a package answers like a file: its parent and its name */
  ASSERT_EQ(path_tofsref(dir.id(), "Tool.app", &ref), 0);
  ASSERT_EQ(pathname_fromfsref(&id, name, &ref), 0);
  EXPECT_EQ(id, dir.id());
  EXPECT_STREQ(name, "Tool.app");
  EXPECT_EQ(path_tofsref(inner, "missing", &ref), -1);

  t_filehandle f = nullptr;
  ASSERT_EQ(path_opensysfile("doc.txt", inner, &f, PATH_READ_PERM), 0);
  // The open handle alone is enough to get back the name and folder id it was opened with.
  ASSERT_EQ(path_infoforopensysfile(f, name, &id), 0);
  EXPECT_EQ(id, inner);
  EXPECT_STREQ(name, "doc.txt");
  sysfile_close(f);

  t_fsspec spec;
  ASSERT_EQ(path_tospec_obsolete(inner, "doc.txt", &spec), 0);
  EXPECT_EQ(path_translate_obsolete(&spec, name, &id, 1), 0);
  EXPECT_EQ(id, inner);
  EXPECT_STREQ(name, "doc.txt");
  EXPECT_EQ(path_tospec_obsolete(inner, "nothing", &spec), -1);
  EXPECT_EQ(path_isroot(inner), 0);
  EXPECT_EQ(id_of("/"), path_fromfsref(&ref) ? id_of("/") : 0);
  // Yes is -1 here and no is 0, so callers should test for nonzero and not compare with 1.
  EXPECT_EQ(path_isroot(id_of("/")), -1);
}

TEST(PathTable, SpecialFolders) {
  short app = path_getapppath();
  ASSERT_LT(app, 0);
  char exe[4096];
  // readlink writes no terminating zero; the size less one keeps room for the one added below.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  exe[n] = 0;
  std::string folder(exe);
  // Cuts at the last slash: "/opt/zek/tests" becomes "/opt/zek".
  folder = folder.substr(0, folder.rfind('/'));
  char text[ZEK_PATH_CHARS];
  ASSERT_EQ(path_folderpath(app, text, sizeof text), 0);
  EXPECT_EQ(std::string(text), folder);

  short temp = path_tempfolder();
  ASSERT_LT(temp, 0);
  // A second call must answer with the same folder, not make another.
  EXPECT_EQ(path_tempfolder(), temp);
  ASSERT_EQ(path_folderpath(temp, text, sizeof text), 0);
  struct stat st;
  // lstat does not follow links, so a link standing in place of the folder would show its own mode
  // and fail the check for 0700.
  ASSERT_EQ(lstat(text, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
  EXPECT_NE(std::string(text), "/tmp");
  rmdir(text);
  EXPECT_EQ((void *)gensym("##temppath##")->s_thing, (void *)&path_tempfolder);
}

/* Must run last: it fills the table to its end. */
TEST(PathTable, ZZTableStopsAtTheLastId) {
  zek_kernel_init();
  struct stat shm;
  /* tens of thousands of folders: in memory when the machine offers it */
  TempDir dir(stat("/dev/shm", &shm) == 0 && access("/dev/shm", W_OK) == 0 ? "/dev/shm" : nullptr);
  ConsoleCapture console;
  short last = 0;
  int made = 0;
  // The bound is higher than the number of ids a short can hold below zero, so a working limit
  // ends the loop through the break.
  for (int i = 0; i < 40000; i++) {
    std::string sub = dir.file("g" + std::to_string(i));
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    short got = id_of(sub);
    if (!got) break;
    last = got;
    made++;
  }
  // The last id is -32767, which leaves the lowest short, -32768, unused.
  EXPECT_EQ(last, -32767);
  // Ids run from -1 to -32767, 32767 in all. Some were taken before this test, so fewer are left
  // for its folders.
  EXPECT_LT(made, 32767);
  auto texts = console.texts();
  // The loop stops at the first refusal, so one text means that the successful calls printed
  // nothing.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "path: too many folders, no more path ids");
  /* an existing folder keeps answering its id */
  t_pathobject p;
  // The last slot must still be readable after an id has been refused.
  EXPECT_EQ(pathobject_frompath(&p, -32767), 0);
}
}  // namespace
