/*
 * Runs the path and type-list calls against real files in a temporary folder and checks return
 * codes, out parameters and the bytes left on disk. Files are addressed by a folder id plus a
 * name, so a test that lists a subfolder first turns its name into an id through sub. Some out
 * parameters are preset to a telltale value, which shows whether a failing call clears them. The
 * program's own umask counts calls and forwards them to the system's; as the last test calls it
 * too, the order of its reset and its reading matters.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <set>
#include <string>

#include "files/io/fileops_private.h"
#include "tests/files/file_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"

/* Every umask call of this program is counted: writing a file must not
   set the process's mask, which other threads' new files depend on. */
static std::atomic<int> g_umask_calls{0};
// Being defined in the program itself, this umask is found before the C library's, so calls made
// elsewhere in the process land here too. C linkage gives it the same symbol name, without which
// it would replace nothing.
extern "C" mode_t umask(mode_t mask) {
  g_umask_calls++;
  // RTLD_NEXT asks for the definition after this one; an ordinary lookup could find this function
  // again and recurse without end. The static makes the lookup happen once, on the first call.
  static auto real = (mode_t(*)(mode_t))dlsym(RTLD_NEXT, "umask");
  return real(mask);
}

namespace {
struct FileopsTest : testing::Test {
  void SetUp() override { zek_kernel_init(); }
  TempDir dir;
  // Gives the id of a subfolder of dir. EXPECT is used because ASSERT cannot leave a function that
  // returns a value, so after a failure the caller goes on with whatever id holds.
  short sub(const char *name) {
    short id = 0;
    EXPECT_EQ(path_getpath(dir.id(), name, &id), 0) << name;
    return id;
  }
};

TEST_F(FileopsTest, InformationFlagsAndTypes) {
  ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0700), 0);
  dir.write("notes.txt", "hello");
  // The length is given because the bytes hold zeros: made from the literal alone, the string
  // would end after its first byte.
  dir.write("raw", std::string("\x02\x00\x00\x00", 4));
  ASSERT_EQ(symlink(dir.file("notes.txt").c_str(), dir.file("alias").c_str()), 0);
  ASSERT_EQ(symlink(dir.file("folder").c_str(), dir.file("folderalias").c_str()), 0);
  struct Case {
    const char *name;
    short sniff;
    uint32_t flags;
    const char *type;
  };
  // A link to a folder counts as the folder itself, without the alias flag, while a link to a file
  // keeps the flag. The type of such a link depends on sniff: alias gets none with 0 and TEXT with
  // 1. raw has no extension to go by, so its row asks for sniffing.
  const Case cases[] = {
      {"folder", 0, PATH_FILEINFO_FOLDER, "fold"},
      {"folderalias", 0, PATH_FILEINFO_FOLDER, "fold"},
      {"notes.txt", 0, 0, "TEXT"},
      {"alias", 0, PATH_FILEINFO_ALIAS, ""},
      {"alias", 1, PATH_FILEINFO_ALIAS, "TEXT"},
      {"raw", 1, 0, "zekb"},
  };
  for (const Case &c : cases) {
    t_fileinfo info{};
    ASSERT_EQ(path_extendedfileinfo(c.name, dir.id(), &info, nullptr, 0, c.sniff), 0) << c.name;
    EXPECT_EQ(info.flags, c.flags) << c.name;
    char t[5] = "";
    // A type of 0 leaves the string empty, which is what the unsniffed alias row expects.
    if (info.type) fileformat_typetostring(info.type, t);
    EXPECT_STREQ(t, c.type) << c.name;
    EXPECT_EQ(info.creator, 0u);
  }
  t_fileinfo info;
  EXPECT_EQ(path_fileinfo("missing", dir.id(), &info), -1);
  EXPECT_EQ(path_fileinfo("notes.txt", 7, &info), -1);
  EXPECT_EQ(path_setfileinfo("notes.txt", dir.id(), &info), 0);
  EXPECT_EQ(path_exists(dir.id(), "notes.txt"), 1);
  EXPECT_EQ(path_exists(dir.id(), "gone"), 0);
  EXPECT_EQ(path_namesfolder(dir.id(), "folder", 1), 1);
  EXPECT_EQ(path_namesfolder(dir.id(), "notes.txt", 0), 0);
  t_fourcc type = 0;
  EXPECT_EQ(getfiletype("notes.txt", dir.id(), &type), 0);
  EXPECT_EQ(type, FILETYPE_TEXT);
}

TEST_F(FileopsTest, DatesCountFrom1904) {
  dir.write("dated", "x");
  uint32_t date = 0;
  // 2082844800 is the number of seconds from 1904 to the 1970 epoch. The sum, 3782844800, is above
  // the signed 32-bit limit of 2147483647 but still fits 32 bits unsigned, so dates must stay
  // unsigned throughout.
  const uint32_t when = (uint32_t)(1700000000ull + 2082844800ull);
  ASSERT_EQ(path_setfilemoddate("dated", dir.id(), when), 0);
  ASSERT_EQ(path_getfilemoddate("dated", dir.id(), &date), 0);
  EXPECT_EQ(date, when);
  struct stat st;
  stat(dir.file("dated").c_str(), &st);
  EXPECT_EQ(st.st_mtime, 1700000000);
  EXPECT_EQ(path_getfilecreationdate("dated", dir.id(), &date), 0);
  // The test cannot set a creation date, so it asks no more than that the date falls after 1970.
  EXPECT_GT(date, (uint32_t)2082844800u);
  // Preset so that the check below shows a failed lookup setting the date to 0 instead of leaving
  // the 5.
  date = 5;
  EXPECT_EQ(path_getfilemoddate("missing", dir.id(), &date), -1);
  EXPECT_EQ(date, 0u);
  EXPECT_EQ(path_getmoddate(dir.id(), &date), 0);
  // Making the file dated has just changed the folder, so the folder's date must be close to now;
  // two minutes of slack cover a slow run.
  EXPECT_NEAR((double)date, (double)time(nullptr) + 2082844800.0, 120.0);
}

TEST_F(FileopsTest, SizesUpToFourGigabytes) {
  dir.write("small", std::string(123, 'a'));
  long size = 0;
  EXPECT_EQ(path_getfilesize("small", dir.id(), &size), 0);
  EXPECT_EQ(size, 123);
  /* a sparse file of 4 GB takes no disk */
  ASSERT_EQ(truncate((dir.file("small")).c_str(), 4294967296LL), 0);
  // 4294967296 is one more than an unsigned 32-bit size can hold, so the call must fail rather
  // than report a size wrapped to 0.
  EXPECT_EQ(path_getfilesize("small", dir.id(), &size), -1);
  EXPECT_EQ(path_getfilesize("missing", dir.id(), &size), -1);
  EXPECT_EQ(size, 0);
}

TEST_F(FileopsTest, OpeningCreatingAndResourceForks) {
  // The non-null start value shows that a failed open writes null to the handle. The two openers
  // answer a missing file differently: path_openressysfile with -1, path_opensysfile with -43.
  t_filehandle f = (t_filehandle)1;
  EXPECT_EQ(path_openressysfile("missing", dir.id(), &f, PATH_READ_PERM), -1);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(path_opensysfile("missing", dir.id(), &f, PATH_READ_PERM), -43);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(path_createsysfile("new.txt", dir.id(), FILETYPE_TEXT, &f), 0);
  long n = 5;
  EXPECT_EQ(sysfile_write(f, &n, "hello"), 0);
  sysfile_close(f);
  /* an existing file opens with its contents */
  ASSERT_EQ(path_createsysfile("new.txt", dir.id(), FILETYPE_TEXT, &f), 0);
  long eof = 0;
  sysfile_geteof(f, &eof);
  EXPECT_EQ(eof, 5);
  sysfile_close(f);
  // No file x was written, yet this open succeeds: 12 is kept as fs_refnum and the handle is
  // marked SYSFILE_COLLPLACE. Closing such a handle must work as well.
  EXPECT_EQ(path_openressysfile("x", 12, &f, PATH_READ_PERM), 0);
  EXPECT_EQ(f->fs_refnum, 12);
  EXPECT_EQ(f->fs_flags, (uint32_t)SYSFILE_COLLPLACE);
  EXPECT_EQ(sysfile_close(f), 0);
  // f still holds the address of the handle closed above, so finding null afterwards shows that
  // the failed create overwrote it.
  EXPECT_EQ(path_createsysfile("new.txt", 3, FILETYPE_TEXT, &f), -1);
  EXPECT_EQ(f, nullptr);
}

TEST_F(FileopsTest, RenameCopyDeleteAndOverwrite) {
  dir.write("a", "alpha");
  dir.write("b", "beta");
  EXPECT_EQ(path_renamefile("a", dir.id(), "b"), -48); /* never over another file */
  EXPECT_EQ(path_renamefile("a", dir.id(), "c"), 0);
  EXPECT_EQ(dir.read("c"), "alpha");
  // Unlike the rename, a copy may land on a file that exists: b goes from beta to alpha.
  EXPECT_EQ(path_copyfile(dir.id(), "c", dir.id(), "b"), 0);
  EXPECT_EQ(dir.read("b"), "alpha");
  // The old target has 5000 bytes and the new text five, so a writer that did not shorten the file
  // would leave 4995 old ones behind.
  dir.write("long", std::string(5000, 'L'));
  EXPECT_EQ(path_overwritefile("c", dir.id(), "long", FILETYPE_TEXT), 0);
  EXPECT_EQ(dir.read("long"), "alpha");
  EXPECT_EQ(path_overwritefile("c", dir.id(), "fresh", FILETYPE_TEXT), 0);
  EXPECT_EQ(dir.read("fresh"), "alpha");
  // Source and target are the same file here. c must outlive this call and the failed overwrite
  // after it, since the delete further down expects 0.
  EXPECT_EQ(path_overwritefile("c", dir.id(), "c", FILETYPE_TEXT), 0);
  ConsoleCapture console;
  EXPECT_EQ(path_overwritefile("nope", dir.id(), "c", FILETYPE_TEXT), -43);
  EXPECT_EQ(console.texts().back(), "nope: error -43 renaming file");
  EXPECT_EQ(path_deletefile("c", dir.id()), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("c")));
  EXPECT_EQ(path_deletefile("c", dir.id()), -43);
}

TEST_F(FileopsTest, FolderIterationSkipsFinderFiles) {
  ASSERT_EQ(mkdir(dir.file("list").c_str(), 0700), 0);
  dir.write("list/.DS_Store", "junk");
  dir.write("list/.hidden", "h");
  dir.write("list/plain.txt", "p");
  ASSERT_EQ(mkdir(dir.file("list/Tool.app").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir.file("list/inner").c_str(), 0700), 0);
  // With flags 0 Tool.app comes back as APPL and is left out of f_folders, which is then 1, for
  // inner. With flags 1 it is an ordinary fold and the count is 2. In both passes .DS_Store is
  // dropped while .hidden is listed without a type.
  for (short flags : {0, 1}) {
    t_folderstate *s = path_openfolder(sub("list"));
    ASSERT_NE(s, nullptr);
    // A set makes the comparison independent of the order in which the file system hands out the
    // entries.
    std::set<std::string> seen;
    t_fourcc type;
    char name[ZEK_FILENAME_CHARS];
    while (path_foldernextfile(s, &type, name, flags)) {
      char t[5] = "";
      if (type) fileformat_typetostring(type, t);
      seen.insert(std::string(name) + ":" + t);
    }
    EXPECT_EQ(s->f_folders, flags ? 2 : 1);
    path_closefolder(s);
    std::set<std::string> want = {".hidden:", "plain.txt:TEXT", "inner:fold",
                                  std::string("Tool.app:") + (flags ? "fold" : "APPL")};
    EXPECT_EQ(seen, want) << flags;
  }
  EXPECT_EQ(path_openfolder(4), nullptr);
}

TEST_F(FileopsTest, FolderIterationTypesAsTheRegistryNamesEachEntry) {
  ASSERT_EQ(mkdir(dir.file("kinds").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir.file("kinds/Tool.app").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir.file("kinds/inner").c_str(), 0700), 0);
  dir.write("kinds/notes.txt", "n");
  dir.write("kinds/patch.zekpat", "{\"patcher\":{}}");
  dir.write("kinds/raw", std::string("\x02\x00\x00\x00", 4));
  dir.write("kinds/unknown.qqq", "u");
  ASSERT_EQ(symlink(dir.file("kinds/notes.txt").c_str(), dir.file("kinds/alias").c_str()), 0);
  ASSERT_EQ(symlink(dir.file("kinds/Tool.app").c_str(), dir.file("kinds/toolalias.app").c_str()), 0);
  ASSERT_EQ(symlink(dir.file("kinds/inner").c_str(), dir.file("kinds/inneralias").c_str()), 0);
  short id = sub("kinds");
  for (short flags : {0, 2}) {
    t_folderstate *s = path_openfolder(id);
    ASSERT_NE(s, nullptr);
    t_fourcc type;
    char name[ZEK_FILENAME_CHARS];
    int seen = 0;
    while (path_foldernextfile(s, &type, name, flags)) {
      seen++;
      // The expected type is asked of the registry for the same name and folder instead of being
      // written down here. Flag 2 turns on sniffing, so it becomes the 1 in the last argument of
      // fileformat_filetype. A name the registry cannot place must come back as type 0.
      t_fourcc want = 0;
      bool folder = path_namesfolder(id, name, 1) != 0;
      if (!folder && !fileformat_filetype(name, id, &want, nullptr, 0, (flags & 2) ? 1 : 0)) want = 0;
      if (folder) continue; /* folders answer their own type */
      EXPECT_EQ(type, want) << name << " flags " << flags;
    }
    // Folders are counted before they are skipped, so the nine are two folders, four files and
    // three links.
    EXPECT_EQ(seen, 9);
    path_closefolder(s);
  }
}

TEST_F(FileopsTest, FoldersAreMadeCopiedAndDeletedWithoutFollowingLinks) {
  short made = 0;
  ASSERT_EQ(path_createfolder(dir.id(), "src", &made), 0);
  dir.write("src/one", "1");
  ASSERT_EQ(mkdir(dir.file("src/deep").c_str(), 0700), 0);
  dir.write("src/deep/two", "2");
  short again = 0;
  ASSERT_EQ(path_createfolder(dir.id(), "src", &again), 0);
  EXPECT_EQ(again, made);
  EXPECT_EQ(dir.read("src/one"), "1"); /* contents kept */

  ASSERT_EQ(mkdir(dir.file("dst").c_str(), 0700), 0);
  short copy = 0;
  ASSERT_EQ(path_copyfolder(made, sub("dst"), "copy", 1, &copy), 0);
  EXPECT_EQ(dir.read("dst/copy/deep/two"), "2");
  dir.write("dst/copy/stale", "s");
  // The first copy has made the target, and stale was added to it afterwards. As stale is not in
  // the source, its loss tells a replacement from a merge.
  ASSERT_EQ(path_copyfolder(made, sub("dst"), "copy", 0, &copy), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("dst/copy/stale"))); /* replaced */
  EXPECT_EQ(dir.read("dst/copy/one"), "1");

  /* a link out of the tree is removed, what it points at stays */
  ASSERT_EQ(mkdir(dir.file("outside").c_str(), 0700), 0);
  dir.write("outside/precious", "keep");
  ASSERT_EQ(symlink(dir.file("outside").c_str(), dir.file("src/link").c_str()), 0);
  EXPECT_EQ(path_deletefolder(dir.id(), "src"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("src")));
  EXPECT_EQ(dir.read("outside/precious"), "keep");
  short fresh = 0;
  dir.write("outside/x", "x");
  // path_createfolder kept the contents of a folder that was there; path_createnewfolder must hand
  // back an empty one, so x disappears.
  ASSERT_EQ(path_createnewfolder(dir.id(), "outside", &fresh), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("outside/x")));
}

TEST_F(FileopsTest, TypeLists) {
  t_fourcc types[8];
  short n = 0;
  typelist_make(types, TYPELIST_PATCHERS | TYPELIST_EXTERNS | TYPELIST_COLLECTIVES, &n);
  ASSERT_EQ(n, 6);
  const char *want[] = {"iLaX", "iLaF", "JSON", "zekb", "TEXT", "qz@c"};
  for (int i = 0; i < 6; i++) {
    char t[5];
    fileformat_typetostring(types[i], t);
    EXPECT_STREQ(t, want[i]);
  }
  typelist_make(types, TYPELIST_COLLECTIVES, &n);
  EXPECT_EQ(n, 1);
  // A count of 0 means no restriction, so TEXT is included whatever the array holds. With a count
  // of 1 just types[0] is looked at, and an entry left from the longer list above does not matter.
  EXPECT_EQ(typelist_included(FILETYPE_TEXT, types, 0), 1);
  EXPECT_EQ(typelist_included(FILETYPE_TEXT, types, 1), 0);
  EXPECT_EQ(typelist_included(FILETYPE_COLLECTIVE, types, 1), 1);
}
}  // namespace

TEST_F(FileopsTest, ReplacingAFileLeavesTheUmaskAlone) {
  // This call is counted as well, so it has to come before the reset, and the count is read before
  // the mask is put back. 0666 without the bits of 027 gives the 0640 expected below.
  mode_t old = umask(027);
  g_umask_calls = 0;
  bool created = false;
  EXPECT_EQ(path_replacenative(dir.file("new.txt"), "text", 4, &created), 0);
  EXPECT_EQ(g_umask_calls.load(), 0);
  umask(old);
  EXPECT_EQ(dir.read("new.txt"), "text");
  struct stat st;
  ASSERT_EQ(stat(dir.file("new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "a new file takes the mask's mode";
  // 0604 is not what the usual masks give a new file, so finding it again shows that the mode was
  // carried over from the file replaced.
  chmod(dir.file("new.txt").c_str(), 0604);
  EXPECT_EQ(path_replacenative(dir.file("new.txt"), "more", 4, &created), 0);
  ASSERT_EQ(stat(dir.file("new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0604u) << "a replaced file keeps its mode";
}
