/* A child's reference answers exactly as resolving the joined path would:
   plain entries, links (followed, dangling), dot names, nested names,
   missing entries and the root folder. */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/files/file_fixture.h"
#include "zek/zek.h"

// Each name is resolved twice, by fsref_child from the folder's reference and by fsref_frompath
// from the joined text. The second result is the expected answer, so the table holds no expected
// values of its own.
TEST(PathRefs, AChildAnswersAsItsResolvedPath) {
  TempDir dir, other;
  dir.write("file.txt", "x");
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
  dir.write("sub/inner.txt", "y");
  other.write("target.txt", "z");
  ASSERT_EQ(symlink(other.file("target.txt").c_str(), dir.file("tofile").c_str()), 0);
  ASSERT_EQ(symlink(other.path().c_str(), dir.file("tofolder").c_str()), 0);
  // A relative link text is resolved from the folder that holds the link, so this one leads
  // through "sub" and back up to file.txt.
  ASSERT_EQ(symlink("sub/../file.txt", dir.file("relative").c_str()), 0);
  ASSERT_EQ(symlink(dir.file("gone").c_str(), dir.file("dangling").c_str()), 0);

  t_fsref folder;
  ASSERT_EQ(fsref_frompath(dir.path().c_str(), &folder), 0);
  const char *names[] = {"file.txt", "sub",      "tofile", "tofolder",       "relative", "dangling",
                         "missing",  ".",        "..",     "sub/inner.txt",  "sub/../file.txt",
                         "tofolder/target.txt", ""};
  std::string long_name(300, 'n');
  // Slot 12 is the "" at the end of the table. A name inserted before it shifts that slot, and
  // this index must shift too.
  names[12] = long_name.c_str(); /* longer than a file name may be */
  for (const char *name : names) {
    t_fsref child = {}, resolved = {};
    long got = fsref_child(&folder, name, &child);
    long want = fsref_frompath((std::string(folder.fr_path) + "/" + name).c_str(), &resolved);
    ASSERT_EQ(got, want) << name;
    // When both calls fail with the same code there is no reference to compare.
    if (want) continue;
    EXPECT_STREQ(child.fr_path, resolved.fr_path) << name;
    EXPECT_EQ(child.fr_dev, resolved.fr_dev) << name;
    EXPECT_EQ(child.fr_ino, resolved.fr_ino) << name;
  }

  t_fsref root, tmp, want;
  ASSERT_EQ(fsref_frompath("/", &root), 0);
  // Joining "/" and "tmp" with a plain slash would give "//tmp"; the path must come out as "/tmp".
  ASSERT_EQ(fsref_child(&root, "tmp", &tmp), 0);
  ASSERT_EQ(fsref_frompath("/tmp", &want), 0);
  EXPECT_STREQ(tmp.fr_path, want.fr_path);
  EXPECT_EQ(tmp.fr_ino, want.fr_ino);
  // The empty name is tested apart from the table, because the joined path "folder/" would resolve
  // while the child call must fail.
  EXPECT_NE(fsref_child(&folder, "", &tmp), 0);
}
