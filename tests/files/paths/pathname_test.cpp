/*
 * Checks the conversion of path names between separator styles and kinds of name, the helpers that
 * take names apart, and the way from folder ids to full names and back. The fixture tests work on
 * text with made-up root folders, so their results do not depend on the machine. The later tests
 * use real temporary folders and the roots of the running program, so the made-up roots must be
 * gone by then.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "files/paths/pathname_private.h"
#include "tests/files/file_fixture.h"
#include "zek/zek.h"

namespace {
/* boot volume "Zek HD", application "Zek HD:/Apps/Zek", support "Zek HD:/Sup" */
class PathNames : public testing::Test {
 protected:
  void SetUp() override {
    zek_kernel_init();
    pathname_setroots("Zek HD:/Apps/Zek", "Zek HD:/Sup");
  }
  // The roots outlive a single call, so without this the made-up volume would reach the tests on
  // real files below.
  void TearDown() override { pathname_setroots(nullptr, nullptr); }
};

// One conversion: source, wanted style and kind, expected return value and expected text. In the
// rows, style 2 writes colons, 3 slashes and 4 backslashes after the volume. Kind 0 changes only
// the separators, while the others also change what the name is relative to: "./patches/x" under
// kind 1 gains the application folder, and kind 2 takes it off again.
struct Case {
  const char *src;
  long style, kind;
  short result;
  const char *out;
};

TEST_F(PathNames, ConformTable) {
  const Case cases[] = {
      {"vol:/a/b", 3, 0, 0, "vol:/a/b"},
      {"vol:a:b", 3, 0, 0, "vol:/a/b"},
      {"vol:\\a\\b", 3, 0, 0, "vol:/a/b"},
      {"vol:/a/b", 2, 0, 0, "vol:a:b"},
      {"vol:/a/b", 4, 1, 0, "vol:\\a\\b"},
      {"/Volumes/Data/x", 3, 1, 0, "Data:/x"},
      {"Data:/x", 3, 3, 0, "/Volumes/Data/x"},
      {"Zek HD:/Users/a/x.txt", 3, 3, 0, "/Users/a/x.txt"},
      {"/Users/a/x.txt", 3, 1, 0, "Zek HD:/Users/a/x.txt"},
      {"/Users/a", 3, 5, 0, "/Users/a"},
      {"../x", 3, 1, 0, "Zek HD:/Apps/Zek/../x"},
      {"./patches/x", 3, 1, 0, "Zek HD:/Apps/Zek/patches/x"},
      {":patches:x", 3, 1, 0, "Zek HD:/Apps/Zek/patches/x"},
      {"Zek HD:/Apps/Zek/patches/x", 3, 2, 0, "./patches/x"},
      {"/Apps/Zek/patches/x", 3, 2, 0, "./patches/x"},
      {"./x", 3, 2, 0, "./x"},
      /* a sibling folder that only shares characters is no subfolder */
      {"Zek HD:/Apps/Zek2/x", 3, 2, -1, ""},
      {"Qrl:/x", 3, 2, -1, ""},
      {"qrl:/help/x.txt", 3, 1, 0, "Zek HD:/Sup/help/x.txt"},
      {"Qrl:/help/x.txt", 3, 3, 0, "/Sup/help/x.txt"},
      {"Qrlx:/y", 3, 1, 0, "Qrlx:/y"},
      {"Zek HD:/Sup/help/x.txt", 3, 4, 0, "Qrl:/help/x.txt"},
      {"./x", 3, 4, -1, ""},
      {"Zek HD:/Other/x", 3, 4, -1, ""},
      {"Qrl:/x", 3, 4, 0, "Qrl:/x"},
      /* the boot prefix compare stops where the shorter text ends */
      {"Zek HD:", 3, 3, 0, "/"},
      {"", 3, 1, 0, ""},
  };
  for (const Case &c : cases) {
    // The junk shows whether a failing call clears its output: the rows with result -1 expect an
    // empty text.
    char out[ZEK_PATH_CHARS] = "junk";
    EXPECT_EQ(path_nameconform(c.src, out, c.style, c.kind), c.result) << c.src << " kind " << c.kind;
    EXPECT_STREQ(out, c.out) << c.src << " kind " << c.kind;
  }
  char out[8];
  // A null source or a null output gives -1.
  EXPECT_EQ(path_nameconform(nullptr, out, 3, 1), -1);
  EXPECT_EQ(path_nameconform("x", nullptr, 3, 1), -1);
}

TEST_F(PathNames, VolumesIsMatchedAtCharactersTwoToEight) {
  char out[ZEK_PATH_CHARS];
  /* any first and ninth character */
  EXPECT_EQ(path_nameconform("xVolumes:Data:x", out, 3, 0), 0);
  EXPECT_STREQ(out, "Data:/x");
  /* eight characters are too few */
  EXPECT_EQ(path_nameconform("/Volumes", out, 3, 1), 0);
  // With no volume name after it, "/Volumes" is an ordinary folder on the boot volume.
  EXPECT_STREQ(out, "Zek HD:/Volumes");
}

TEST_F(PathNames, NoMakerFolderMeansNoMakerForms) {
  // Replaces the fixture's roots for this test: the application folder stays, the support folder
  // goes. "Qrl:" names can then be neither read nor made.
  pathname_setroots("Zek HD:/Apps/Zek", nullptr);
  char out[ZEK_PATH_CHARS] = "junk";
  EXPECT_EQ(path_nameconform("Qrl:/x", out, 3, 1), -1);
  EXPECT_EQ(path_nameconform("Zek HD:/x", out, 3, 4), -1);
  EXPECT_STREQ(out, "");
}

TEST(PathNameHelpers, StyleSeparatorRelativeSplit) {
  // A slash decides the style even when a colon is present too; the colon counts only in a name
  // with no slash or backslash.
  EXPECT_EQ(path_getstyle("a/b:c"), 3);
  EXPECT_EQ(path_getstyle("v:/a"), 3);
  EXPECT_EQ(path_getstyle("v:\\a"), 4);
  EXPECT_EQ(path_getstyle("v:a"), 2);
  EXPECT_EQ(path_getstyle("plain"), -1);
  EXPECT_EQ(path_getseparator("v:/a"), '/');
  EXPECT_EQ(path_getseparator("v:a"), ':');
  EXPECT_EQ(path_getseparator("a\\b"), '\\');
  EXPECT_EQ(path_getseparator("ab"), 0);
  // Starts at a value no call below returns, so the check for 0 proves that the output is written
  // for names that are not relative too.
  long form = 9;
  EXPECT_EQ(path_nameisrelative(":a", &form), 1);
  EXPECT_EQ(form, 1);
  EXPECT_EQ(path_nameisrelative(".\\a", &form), 1);
  EXPECT_EQ(form, 2);
  EXPECT_EQ(path_nameisrelative("a", &form), 0);
  EXPECT_EQ(form, 0);
  char folder[64], last[64];
  // The trailing separator is dropped before the split; otherwise the last name would be empty.
  path_splitnames("a/b/", folder, last);
  EXPECT_STREQ(folder, "a");
  EXPECT_STREQ(last, "b");
  // Without a separator the whole text goes to the folder part and the last name stays empty.
  // Callers that want a bare file name must allow for this.
  path_splitnames("b", folder, last);
  EXPECT_STREQ(folder, "b");
  EXPECT_STREQ(last, "");
  path_lastname("v:/a/b/", last);
  EXPECT_STREQ(last, "b");
}

TEST(PathNameComponents, DocumentNamesAreOneComponent) {
  for (const char *bad : {"", ".", "..", "a/b", "/"}) EXPECT_FALSE(pathname_componentok(bad, strlen(bad))) << bad;
  // The length is passed so that the zero inside is seen; strlen would stop after "a", which is a
  // valid name.
  EXPECT_FALSE(pathname_componentok("a\0b", 3));
  // Only the exact names "." and ".." are refused, not names that begin with dots.
  EXPECT_TRUE(pathname_componentok("..a", 3));
  zek_kernel_init();
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
  short id;
  // Both names with ".." lead to a folder that exists, but the lookup by id takes a single
  // component and refuses them. fsref_child, in contrast, follows such names.
  EXPECT_EQ(path_getpath(dir.id(), "..", &id), -1);
  EXPECT_EQ(path_getpath(dir.id(), "sub/..", &id), -1);
  EXPECT_EQ(path_getpath(dir.id(), "sub", &id), 0);
}

TEST(PathNameFiles, RoundTripThroughPathIds) {
  zek_kernel_init();
  TempDir dir;
  dir.write("x.txt", "hi");
  char name[ZEK_PATH_CHARS], file[ZEK_FILENAME_CHARS];
  ASSERT_EQ(path_topathname(dir.id(), "x.txt", name), 0);
  // The first colon must be the one in ":/", so the name starts with a volume followed by a slash
  // path.
  EXPECT_EQ(std::string(name).find(":/"), std::string(name).find(':'));
  short id = 0;
  ASSERT_EQ(path_frompathname(name, &id, file), 0);
  EXPECT_EQ(id, dir.id());
  EXPECT_STREQ(file, "x.txt");
  /* the folder itself: its own id and no file name */
  ASSERT_EQ(path_topathname(dir.id(), "", name), 0);
  ASSERT_EQ(path_frompathname(name, &id, file), 0);
  EXPECT_EQ(id, dir.id());
  EXPECT_STREQ(file, "");
  /* a missing file: refused, or split off as a potential name */
  EXPECT_EQ(path_topathname(dir.id(), "nope.txt", name), -1);
  ASSERT_EQ(path_topotentialname(dir.id(), "nope.txt", name, 0), 0);
  // The name now points to a missing file. The strict call refuses it, while the potential one
  // needs only the folder and hands back the rest as the file name.
  EXPECT_EQ(path_frompathname(name, &id, file), -1);
  ASSERT_EQ(path_frompotentialpathname(name, &id, file), 0);
  EXPECT_EQ(id, dir.id());
  EXPECT_STREQ(file, "nope.txt");
  /* native names work as the boot form */
  ASSERT_EQ(path_frompathname(dir.file("x.txt").c_str(), &id, file), 0);
  EXPECT_STREQ(file, "x.txt");
}

TEST(PathNameFiles, AliasesResolveToTheirTarget) {
  zek_kernel_init();
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("in").c_str(), 0700), 0);
  dir.write("in/real.txt", "x");
  ASSERT_EQ(symlink(dir.file("in/real.txt").c_str(), dir.file("alias.txt").c_str()), 0);
  char name[ZEK_FILENAME_CHARS] = "alias.txt";
  short id = 0, in = 0;
  ASSERT_EQ(path_getpath(dir.id(), "in", &in), 0);
  // The name is replaced in place by the target's, which may be longer than the alias, so the
  // buffer needs the full file name size.
  ASSERT_EQ(path_resolvefile(name, dir.id(), &id), 0);
  EXPECT_EQ(id, in);
  EXPECT_STREQ(name, "real.txt");
  char url[ZEK_PATH_CHARS];
  std::string spaced = dir.file("a b.txt");
  dir.write("a b.txt", "x");
  EXPECT_EQ(path_tourl(spaced.c_str(), url), 0);
  // The blank becomes %20 and the slashes stay. The path begins with a slash itself, so three
  // follow "file:".
  EXPECT_EQ(std::string(url), "file://" + dir.path() + "/a%20b.txt");
}
}  // namespace
