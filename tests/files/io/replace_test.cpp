/* Replacing whole files: the one routine (through symlinks, keeping mode
   and owner), then every writer of the file layer under the seam that
   fails its first or last write, its sync or its rename with a full,
   read-only or failing disk, and on a real full and read-only disk. */
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "files/collectives/collective_private.h"
#include "files/paths/pathnames.h"
#include "files/io/fileops_private.h"
#include "files/io/replace.h"
#include "files/xml/xmltree_internal.h"
#include "tests/files/file_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/replace_seam.h"
#include "zek/zek.h"
#include "zek/zek_preferences.h"

namespace {

struct Replace : ::testing::Test {
  void SetUp() override { zek_kernel_init(); }
  TempDir dir;
};

/* About 200 KB of text, so that the new file is much larger than the old. */
std::string big_text() {
  std::string s;
  for (int i = 0; s.size() < 200000; i++) s += "new line " + std::to_string(i) + " of the replacing text\n";
  return s;
}

/* A document of about 200 KB. */
t_xmltree_document *big_document() {
  // The elements are handed to the tree as they are appended, so a caller frees just the document.
  t_xmltree_document *doc = xmltree_document_new();
  t_xmltree_element *root = xmltree_element_new();
  root->x_nodename = gensym("root");
  xmltree_node_appendchild((t_xmltree_node *)doc, root);
  for (int i = 0; i < 4000; i++) {
    t_xmltree_element *e = xmltree_element_new();
    e->x_nodename = gensym("entry");
    xmltree_element_setattribute_long(e, gensym("n"), i);
    xmltree_element_setattribute_sym(e, gensym("text"), gensym("a line of the replacing document"));
    xmltree_node_appendchild(root, e);
  }
  return doc;
}

// Turns the writer's 0 for success into true, the form in which seam_check gets the outcome from
// the writers it is given. The full path travels as the one atom argument, so no folder id is
// needed.
bool write_xml(t_xmltree_document *doc, const std::string &file) {
  t_atom a;
  atom_setsym(&a, gensym(file.c_str()));
  return xmltree_document_write(doc, nullptr, 1, &a) == 0;
}

// Builds a collective of four entries, each a quarter of the big text. It returns false as soon as
// the writing cannot begin; otherwise the outcome is that of xpcoll_endwrite.
bool write_collective(const std::string &file) {
  t_xpcoll *x = nullptr;
  if (xpcoll_beginwrite(file.c_str(), 0, &x) || !x) return false;
  std::string text = big_text();
  for (int i = 0; i < 4; i++) {
    t_handle h = sysmem_newhandle((long)text.size() / 4);
    std::memcpy(*h, text.data(), (size_t)sysmem_handlesize(h));
    xpcoll_addhandle(x, h, ("entry" + std::to_string(i)).c_str(), ZEK_FOURCC('T', 'E', 'X', 'T'), 0, 0, 0, 0);
    // The handle remains this function's own after xpcoll_addhandle, so it is freed on every turn
    // of the loop.
    sysmem_freehandle(h);
  }
  // The result is taken before the object is freed: ending the write does not free it, and freeing
  // it gives no result.
  bool ok = xpcoll_endwrite(x) == 0;
  object_free(x);
  return ok;
}

}  // namespace

TEST_F(Replace, TheRoutineUnderEveryFault) {
  std::string text = big_text();
  std::string file = dir.file("plain.txt");
  seam_check(file, [&] {
    // Receives the reason for a failure, which is put after the file name in the posted line. The
    // text given to seam_check stops at the file name, since the reason differs from fault to
    // fault.
    std::string why;
    short err = path_replacenative(file, text.data(), (long)text.size(), nullptr, &why);
    if (err) error("test: could not write %s: %s", file.c_str(), why.c_str());
    return err == 0;
  }, "test: could not write " + file);
}

TEST_F(Replace, ThroughALinkKeepingModeAndOwner) {
  dir.write("real.txt", "old");
  chmod(dir.file("real.txt").c_str(), 0640);
  std::filesystem::create_directory(dir.file("sub"));
  // The target is relative to the folder the link is in, not to the working directory, so the
  // routine has to resolve ../real.txt from sub.
  std::filesystem::create_symlink("../real.txt", dir.file("sub/link.txt"));
  ASSERT_EQ(path_replacenative(dir.file("sub/link.txt"), "new", 3, nullptr), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("sub/link.txt"))) << "the link stays a link";
  EXPECT_EQ(dir.read("real.txt"), "new");
  struct stat st;
  ASSERT_EQ(stat(dir.file("real.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The new contents must not leave a helper file behind. The listing does not go into sub, which
  // is why link.txt is missing from it.
  EXPECT_EQ(seam_names(dir.path()), (std::vector<std::string>{"real.txt", "sub"}));

  /* a link to a file not made yet makes it where the link points */
  std::filesystem::create_symlink("made.txt", dir.file("dangling"));
  ASSERT_EQ(path_replacenative(dir.file("dangling"), "x", 1, nullptr), 0);
  EXPECT_EQ(dir.read("made.txt"), "x");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("dangling")));

  // The checks above have already run at this point, so without root just the owner part is left
  // out.
  if (geteuid() != 0) GTEST_SKIP() << "the owner part needs root to give a file away";
  ASSERT_EQ(chown(dir.file("real.txt").c_str(), 65534, 65534), 0);
  // The process is root here, so a newly made file would belong to root; owner 65534 afterwards
  // shows that the routine passed the old owner on.
  ASSERT_EQ(path_replacenative(dir.file("real.txt"), "again", 5, nullptr), 0);
  ASSERT_EQ(stat(dir.file("real.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(Replace, ANewFileTakesTheUmask) {
  mode_t old = umask(027);
  ASSERT_EQ(path_replacenative(dir.file("fresh.txt"), "x", 1, nullptr), 0);
  // The mode is settled when the file is made, so the mask can be put back before it is checked.
  umask(old);
  struct stat st;
  ASSERT_EQ(stat(dir.file("fresh.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

/* Every writer of the file layer that replaces a whole file. */
TEST_F(Replace, XmlDocuments) {
  t_xmltree_document *doc = big_document();
  std::string file = dir.file("doc.xml");
  // One document serves all the runs, so a failed write must leave it fit to be written again; it
  // is freed after the last.
  seam_check(file, [&] { return write_xml(doc, file); }, "xmltree_document_write: could not write " + file);
  object_free(doc);
}

TEST_F(Replace, Collectives) {
  std::string file = dir.file("built.qzf");
  seam_check(file, [&] { return write_collective(file); }, "xpcoll_endwrite: could not write " + file);
}

TEST_F(Replace, ACollectiveLeftUnfinishedLeavesTheOldFile) {
  dir.write("left.qzf", "old collective");
  t_xpcoll *x = nullptr;
  ASSERT_EQ(xpcoll_beginwrite(dir.file("left.qzf").c_str(), 0, &x), 0);
  // Freeing the object without xpcoll_endwrite gives the write up: the old bytes stay, and the
  // listing shows that no partly written file is left beside them.
  object_free(x);
  EXPECT_EQ(dir.read("left.qzf"), "old collective");
  EXPECT_EQ(seam_names(dir.path()), std::vector<std::string>{"left.qzf"});
}

TEST_F(Replace, RememberedDialogFolders) {
  // Must be set before preferences_path is asked, so that the preferences file lands in the test's
  // folder and not in the user's own.
  setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  short prefs = 0;
  ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0);
  std::string file = zek::file_pathname(prefs, "zekdialogpaths.txt");
  // The remembered folders get a temporary folder of their own, which keeps them out of the one
  // holding the preferences file.
  TempDir folders;
  for (int i = 0; i < 40; i++) {
    std::filesystem::create_directory(folders.file("folder" + std::to_string(i)));
    fileutils_setdialogpath(gensym(("k" + std::to_string(i)).c_str()),
                            gensym(folders.file("folder" + std::to_string(i)).c_str()));
  }
  ConsoleCapture quiet;
  seam_check(file, [&] {
    fileutils_saveprefs();
    // fileutils_saveprefs hands no result to the test, so a write counts as done once the file no
    // longer holds the old bytes.
    return seam_read(file) != seam_old_bytes();
  }, "fileutils_saveprefs: could not write " + file);
  unsetenv("XDG_CONFIG_HOME");
}

TEST_F(Replace, ToolFileWriters) {
  std::string text = big_text();
  seam_check(dir.file("tool.bin"), [&] {
    t_toolfile *t = toolfile_new("tool.bin", dir.id(), ZEK_FOURCC('z', 'e', 'k', 'b'));
    if (!t) return false;
    toolfile_fwrite(t, text.data(), (long)text.size());
    // The object is freed before the file is read back, so data still held for writing have gone
    // out. The comparison with the full text is the test of success, as the result of
    // toolfile_fwrite is not looked at.
    freeobject((t_object *)t);
    return dir.read("tool.bin") == text;
  }, "toolfile: could not write " + dir.file("tool.bin"));
}

TEST_F(Replace, MessageFiles) {
  t_binbuf *b = binbuf_new();
  // The cast matters: binbuf_vinsert takes variable arguments, and the l in the format needs a
  // long, not an int.
  for (int i = 0; i < 20000; i++) binbuf_vinsert(b, "sl", gensym("line"), (long)i);
  seam_check(dir.file("msgs.txt"), [&] { return binbuf_write(b, "msgs.txt", dir.id(), 0) == 0; },
             "msgs.txt: error", false);
  freeobject((t_object *)b);
}

TEST_F(Replace, CopiesAndOverwrites) {
  std::string text = big_text();
  dir.write("source.txt", text);
  seam_check(dir.file("copy.txt"), [&] { return path_copyfile(dir.id(), "source.txt", dir.id(), "copy.txt") == 0; },
             "", false);
  seam_check(dir.file("over.txt"), [&] {
    // The source is written anew for each run and removed afterwards, whether or not the overwrite
    // worked, so it does not stay beside the target.
    dir.write("temp.txt", text);
    bool ok = path_overwritefile("temp.txt", dir.id(), "over.txt", ZEK_FOURCC('T', 'E', 'X', 'T')) == 0;
    std::filesystem::remove(dir.file("temp.txt"));
    return ok;
  }, "temp.txt: error", false);
}

TEST_F(Replace, CollectiveEntriesWrittenToDisk) {
  std::string file = dir.file("in.qzf");
  // This collective is written without a fault, as the source of the entry; the faults then strike
  // the writing of entry0 to a file of its own. The entry belongs to x, so x is released last.
  ASSERT_TRUE(write_collective(file));
  t_xpcoll *x = xpcoll_open("in.qzf", dir.id(), ZEK_FOURCC('q', 'z', '@', 'c'), 0, 0, nullptr);
  ASSERT_TRUE(x);
  t_xpcentry *e = xpcoll_getnamedentry(x, "entry0");
  ASSERT_TRUE(e);
  seam_check(dir.file("entry0"), [&] { return zek::collective_writeentry(e, dir.id(), "entry0", false) == 0; }, "",
             false);
  xpcoll_dereference(x);
}

/* The open file and asynchronous objects write into the file they opened,
   on purpose: no replacement, but no write goes unreported. */
TEST_F(Replace, WritersIntoAnOpenFileReportEveryFailure) {
  dir.write("obj.bin", "");
  t_atom args[2];
  atom_setsym(args, gensym("obj.bin"));
  atom_setsym(args + 1, gensym("write"));
  // obfile is given a bare name, so the folder is made the default path before the object is
  // created.
  path_setdefault(dir.id(), 0);
  t_object *f = (t_object *)object_new_typed(gensym("nobox"), gensym("obfile"), 2, args);
  ASSERT_TRUE(f);
  t_atom line, rv;
  atom_setsym(&line, gensym("a line that does not all go"));
  {
    // The braces limit the fault to this one call; it is lifted before the file is read and the
    // object freed.
    SeamArmed armed({FILEIO_FAULT_WRITE, 1, ENOSPC}, 1);
    object_method_typed(f, gensym("writeline"), 1, &line, &rv);
  }
  // writeline answers with the number of characters written, so a cut line shows as a count below
  // the 27 of the text.
  EXPECT_LT(atom_getlong(&rv), (t_atom_long)strlen("a line that does not all go"));
  EXPECT_EQ(dir.read("obj.bin").find('\n'), std::string::npos) << "no line end after a line cut short";
  object_free(f);

  t_asyncfile *a = nullptr;
  ASSERT_EQ(asyncfile_create("async.bin", dir.id(), PATH_RW_PERM, ZEK_FOURCC('T', 'E', 'X', 'T'), &a, 0), 0);
  for (int err : {ENOSPC, EIO}) {
    t_asyncfile_params p{};
    char bytes[100] = {};
    p.handle = a;
    p.requestcount = sizeof bytes;
    p.buffer = bytes;
    // With the wait flag the request is finished when asyncfile_write returns, so error and
    // actualcount can be read at once and the local buffer may go out of scope.
    p.flags = ASYNCFILE_FLAG_WAIT;
    SeamArmed armed({FILEIO_FAULT_WRITE, 1, err}, 1);
    // The call itself gives 0 although the write fails; the failure stands in p.error, translated
    // by fileio_errcode.
    ASSERT_EQ(asyncfile_write(&p), 0);
    EXPECT_EQ(p.error, fileio_errcode(err)) << std::strerror(err);
    EXPECT_LT(p.actualcount, 100);
  }
  asyncfile_close(a);
}

/* The measurement that found the fault: a 6000-byte file replaced by about
   200 KB on a 64 KB memory disk with little room, then read-only. */
TEST_F(Replace, ARealFullAndReadOnlyDisk) {
  TempDir mnt;
  if (mount("zektest", mnt.path().c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "needs the right to mount a memory disk";
  std::string old = seam_old_bytes();
  // A memory disk counts whole pages. With 4 KB pages 64 KB is 16 of them: the filler takes 10 and
  // two old files of 6000 bytes take 2 each, leaving 2 for about 200 KB of new text.
  std::string filler(40 * 1024, 'f');
  mnt.write("filler", filler);
  t_xmltree_document *doc = big_document();
  // The full disk has to come first: the old files are written anew at the start of each pass,
  // which is impossible once the disk is read-only.
  for (bool readonly : {false, true}) {
    mnt.write("doc.xml", old);
    mnt.write("built.qzf", old);
    // Makes sure the old file went in whole; otherwise the comparisons after the failed writes
    // would prove nothing.
    ASSERT_TRUE(mnt.read("built.qzf") == old) << "no room for the old files";
    if (readonly) ASSERT_EQ(mount(nullptr, mnt.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    ConsoleCapture console;
    EXPECT_FALSE(write_xml(doc, mnt.file("doc.xml"))) << (readonly ? "read-only" : "full");
    EXPECT_FALSE(write_collective(mnt.file("built.qzf"))) << (readonly ? "read-only" : "full");
    EXPECT_TRUE(mnt.read("doc.xml") == old);
    EXPECT_TRUE(mnt.read("built.qzf") == old);
    EXPECT_EQ(seam_names(mnt.path()), (std::vector<std::string>{"built.qzf", "doc.xml", "filler"}));
    // Two writers fail in each pass, and each has to post at least one line.
    EXPECT_GE(console.texts().size(), 2u);
  }
  object_free(doc);
  // A folder that is still a mount point cannot be removed, so the disk is taken off before mnt is
  // destroyed.
  umount(mnt.path().c_str());
}
