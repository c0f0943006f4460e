/* picklist's folder population over a temporary tree: depth, hidden and
   filtered entries, sub-folder texts and what a chosen file sends, the
   prefix that names no folder, autopopulate, the legacy "prefix_set",
   the type list, and a folder that links to itself. */
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/plugins/uibox_fixture.h"

namespace {

namespace fs = std::filesystem;

// The expected counts follow from this tree: a.txt, b.aif, s and .hidden at the top, c.txt inside
// s. That makes 3 visible entries at depth 0, 4 once .hidden is shown, and 4 at depth 1 with
// s/c.txt. Another file written in SetUp changes the numbers in the tests.
class PicklistFolder : public uitest::UiBoxTest {
 protected:
  void SetUp() override {
    UiBoxTest::SetUp();
    // The process id keeps test programs running side by side apart. Tests within one process
    // share the path, so the tree is removed both before it is built and in TearDown.
    dir = fs::temp_directory_path() / ("picklist_folder_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "s");
    for (const char *f : {"a.txt", ".hidden", "b.aif", "s/c.txt"}) std::ofstream(dir / f) << "x";
    char name[ZEK_PATH_CHARS];
    short id = 0;
    char file[ZEK_FILENAME_CHARS];
    // The path goes through the path API and back so that folder has the API's own spelling, which
    // is what the prefix is compared with later. It has no slash at its end.
    path_frompathname(dir.string().c_str(), &id, file);
    ASSERT_EQ(path_topathname(id, "", name), 0);
    folder = name;
  }
  void TearDown() override {
    UiBoxTest::TearDown();
    fs::remove_all(dir);
  }
  // Reads the texts by making each item current in turn with the silent "set", so the last item is
  // current afterwards. The reply head "2:count " is 8 characters long; any other reply counts as
  // no items.
  std::vector<std::string> texts(t_jbox *b) {
    std::vector<std::string> out;
    std::string c = run(b, "count");
    long n = c.rfind("2:count ", 0) == 0 ? std::stol(c.substr(8)) : 0;
    for (long i = 0; i < n; i++) {
      run(b, ("set " + std::to_string(i)).c_str());
      out.push_back(object_attr_getsym(b, gensym("activename"))->s_name);
    }
    return out;
  }
  /* the names of the tree's top folder in the order the system lists them */
  std::vector<std::string> listing(const fs::path &p) {
    std::vector<std::string> out;
    DIR *d = opendir(p.c_str());
    // The order of readdir is not defined, so the expected list has to come from the same folder
    // instead of a sorted constant. Skipping names with a leading dot drops ".", ".." and .hidden
    // together.
    while (dirent *e = d ? readdir(d) : nullptr)
      if (e->d_name[0] != '.') out.push_back(e->d_name);
    if (d) closedir(d);
    return out;
  }
  t_jbox *populated(long depth) {
    std::string t = "picklist @depth " + std::to_string(depth);
    t_jbox *b = make(t.c_str());
    if (!b) return nullptr;
    object_attr_setsym(b, gensym("prefix"), gensym(folder.c_str()));
    // Discards whatever creation and the prefix sent, so that the next run() returns its own
    // replies only.
    sent();
    return b;
  }
  fs::path dir;
  std::string folder;
};

TEST_F(PicklistFolder, DepthOneListsSubFoldersAfterTheirEntry) {
  t_jbox *b = populated(1);
  ASSERT_TRUE(b);
  EXPECT_EQ(std::string(object_attr_getsym(b, gensym("prefix"))->s_name).back(), '/');
  EXPECT_EQ(run(b, "populate"), "2:populate 4");
  std::vector<std::string> want;
  for (const std::string &n : listing(dir)) {
    // If the system lists b.aif, s, a.txt, the wanted texts are b.aif, s, s/c.txt, a.txt: the
    // content of s comes directly after s, with names relative to the prefix.
    want.push_back(n);
    if (n == "s") want.push_back("s/c.txt");
  }
  EXPECT_EQ(texts(b), want);
  /* a chosen file sends its whole path (concatenate), the folder and the
     name (prepend), or the name alone (ignore) */
  long at = std::find(want.begin(), want.end(), "s/c.txt") - want.begin();
  std::string prefix = object_attr_getsym(b, gensym("prefix"))->s_name;
  EXPECT_EQ(run(b, ("int " + std::to_string(at)).c_str()),
            "1:" + prefix + "s/c.txt; 0:int " + std::to_string(at));
  EXPECT_EQ(prefix, folder + "/");
  // "bang" repeats the item chosen by "int" above, so only the prefix part of the output may
  // differ between the modes.
  object_attr_setlong(b, gensym("prefix_mode"), 1);
  EXPECT_EQ(run(b, "bang"), "1:" + prefix + " s/c.txt; 0:int " + std::to_string(at));
  object_attr_setlong(b, gensym("prefix_mode"), 2);
  EXPECT_EQ(run(b, "bang"), "1:s/c.txt; 0:int " + std::to_string(at));
}

TEST_F(PicklistFolder, DepthZeroAndDotFilesAndTypes) {
  t_jbox *b = populated(0);
  ASSERT_TRUE(b);
  EXPECT_EQ(run(b, "populate"), "2:populate 3");
  object_attr_setlong(b, gensym("showdotfiles"), 1);
  // One more than before: .hidden counts, "." and ".." do not.
  EXPECT_EQ(run(b, "populate"), "2:populate 4");
  object_attr_setlong(b, gensym("showdotfiles"), 0);
  /* the type list: codes of four characters, padded */
  std::vector<t_atom> t = boxtest::parse("fold TEXT toolongname");
  object_attr_setvalueof(b, gensym("types"), (long)t.size(), t.data());
  long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(b, gensym("types"), &ac, &av);
  ASSERT_EQ(ac, 3);
  EXPECT_STREQ(atom_getsym(av + 2)->s_name, "tool");
  // With av null on entry the getter allocates the array, and the caller frees it.
  sysmem_freeptr(av);
  std::vector<t_atom> fold = boxtest::parse("fold");
  object_attr_setvalueof(b, gensym("types"), 1, fold.data());
  EXPECT_EQ(run(b, "populate"), "2:populate 1") << "only the folder passes";
  EXPECT_EQ(texts(b), std::vector<std::string>{"s"});
  std::vector<t_atom> empty;
  // Zero atoms empty the type list.
  object_attr_setvalueof(b, gensym("types"), 0, empty.data());
  ac = 0;
  av = nullptr;
  object_attr_getvalueof(b, gensym("types"), &ac, &av);
  EXPECT_EQ(ac, 0);
  if (av) sysmem_freeptr(av);
}

TEST_F(PicklistFolder, APrefixThatIsNoFolderKeepsTheItems) {
  t_jbox *b = make("picklist");
  ASSERT_TRUE(b);
  run(b, "append one; append two");
  // The path exists but names a file, so existing is not enough to be listed.
  object_attr_setsym(b, gensym("prefix"), gensym((folder + "/a.txt").c_str()));
  EXPECT_EQ(run(b, "populate"), "") << "no clearing, no answer";
  EXPECT_EQ(texts(b), (std::vector<std::string>{"one", "two"}));
  /* "prefix_set 0 1 <none> 0" empties the prefix and lists nothing */
  run(b, "prefix_set 0 1 <none> 0");
  EXPECT_STREQ(object_attr_getsym(b, gensym("prefix"))->s_name, "");
  EXPECT_EQ(texts(b).size(), 2u);
  /* "prefix_set" with a folder and autopopulate lists it */
  std::vector<t_atom> args = boxtest::parse("0 1 x 0");
  // The path is put in as a finished symbol in place of the x, so the message parser never splits
  // or converts it.
  atom_setsym(&args[2], gensym(folder.c_str()));
  typedmess((t_object *)b, gensym("prefix_set"), 4, args.data());
  EXPECT_EQ(sent(), "2:populate 3");
}

TEST_F(PicklistFolder, AutopopulateOnTwicePopulatesOnce) {
  t_jbox *b = populated(0);
  ASSERT_TRUE(b);
  object_attr_setlong(b, gensym("autopopulate"), 1);
  EXPECT_EQ(sent(), "2:populate 3");
  // Only the change from 0 to 1 lists the folder; writing the same value again stays silent.
  object_attr_setlong(b, gensym("autopopulate"), 1);
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(run(b, "populate; populate"), "2:populate 3; 2:populate 3");
  /* a dropped folder: autopopulate off, the prefix, then one population */
  t_atom sub;
  atom_setsym(&sub, gensym((folder + "/s").c_str()));
  // Autopopulate is still on here, so a second "populate" in the reply would mean that setting the
  // prefix had listed the folder as well.
  typedmess((t_object *)b, gensym("prefix_autopopulate"), 1, &sub);
  EXPECT_EQ(sent(), "2:populate 1");
  EXPECT_EQ(texts(b), std::vector<std::string>{"c.txt"});
}

TEST_F(PicklistFolder, ALinkedFolderLoopEnds) {
  // The link points from inside s back to the top. Entries are a.txt, b.aif, s, s/c.txt and
  // s/loop, which makes 5; following the link would list the same tree again at every level.
  fs::create_directory_symlink(dir, dir / "s" / "loop");
  t_jbox *b = populated(1000);
  ASSERT_TRUE(b);
  EXPECT_EQ(run(b, "populate"), "2:populate 5") << "the link is listed, not entered";
  std::vector<std::string> got = texts(b);
  EXPECT_NE(std::find(got.begin(), got.end(), "s/loop"), got.end());
  /* a deep real tree still ends at 64 levels */
  fs::path deep = dir / "s";
  for (int i = 0; i < 70; i++) deep /= "d";
  fs::create_directories(deep);
  std::string r = run(b, "populate");
  EXPECT_EQ(r.rfind("2:populate ", 0), 0u);
  // The 70 nested folders would add 70 entries to the 5 without the limit, so at most 65 more
  // proves the cut. "2:populate " is 11 characters long.
  EXPECT_LE(std::stol(r.substr(11)), 5 + 65);
}

}  // namespace
