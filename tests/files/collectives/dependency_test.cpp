/*
 * Tests how a dependency list is gathered from a patcher and how it is turned into a collective.
 * The list reaches patchers through a table of callbacks, which here answer from global maps
 * filled by new_patcher and add_user, so the whole tree must be built before dependencylist_new
 * walks it. The maps are keyed by object address and emptied before each test, while the objects
 * collect in g_made and are freed after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/files/file_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {
constexpr t_fourcc JSON = ZEK_FOURCC('J', 'S', 'O', 'N');
constexpr t_fourcc FOLD = ZEK_FOURCC('f', 'o', 'l', 'd');

/* Fixture patchers: a "filename", a list of boxes (each holding one object),
   an own dependency list, a folder id. */
struct FixPatcher {
  // Carries just the attribute read from a patcher; its boxes, own dependencies and folder id sit
  // in g_model under its address.
  t_object ob;
  t_symbol *filename;
};
// boxes keeps the order in which objects were added, which is the order of the walk. own holds
// name and type pairs.
struct Model {
  std::vector<t_object *> boxes;
  std::vector<std::pair<std::string, t_fourcc>> own;
  short path = 0;
};
std::map<t_object *, Model> g_model;
// Lead from a box to its object and to the patcher containing it; next_box needs the second to
// find its neighbours.
std::map<t_object *, t_object *> g_box_object, g_box_patcher;
// Counts the loader calls by name, which shows whether a patcher was loaded again.
std::map<std::string, int> g_loads;
t_class *s_patcher, *s_user;

/* An object that reports files and may hold a sub-patcher. */
struct User {
  // flags goes out with each file reported, and sub is the sub-patcher, or null.
  t_object ob;
  std::vector<std::string> *files;
  long flags;
  t_object *sub;
};
// File names by object. They are kept outside User because the class is given a size but no
// constructor, so a vector inside the object would not be constructed.
std::map<t_object *, std::vector<std::string>> g_files;

// Answers "fileusage" by adding each of the object's files to the list with its flags.
void user_fileusage(User *x, t_binbuf *list) {
  for (const std::string &f : g_files[(t_object *)x]) fileusage_addfilename(list, x->flags, f.c_str());
}
// Only index 0 can name a sub-patcher; null for the following index ends the enumeration.
void *user_subpatcher(User *x, long index, void *) { return index == 0 ? x->sub : nullptr; }

// The classes made here behave alike and differ in name, and that name is what appears as the
// source of a dependency.
t_class *user_class(const char *name) {
  t_class *c = class_new(name, (method) nullptr, (method) nullptr, (long)sizeof(User), (method) nullptr, 0);
  class_addmethod(c, (method)user_fileusage, "fileusage", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)user_subpatcher, "subpatcher", ATOM_UNTYPED, 0);
  class_register(gensym("nobox"), c);
  return c;
}

// Indexing the map creates an empty model for an unknown patcher, so the result is then null.
t_object *first_box(t_object *p) { return g_model[p].boxes.empty() ? nullptr : g_model[p].boxes[0]; }
// Finds the box in its patcher's list and returns the following one. Null marks the last box, and
// also a box that is not in the list.
t_object *next_box(t_object *b) {
  auto &boxes = g_model[g_box_patcher[b]].boxes;
  auto it = std::find(boxes.begin(), boxes.end(), b);
  return it == boxes.end() || it + 1 == boxes.end() ? nullptr : *(it + 1);
}
t_object *box_object(t_object *b) { return g_box_object[b]; }
short patcher_path(t_object *p) { return g_model[p].path; }
long num_deps(t_object *p) { return (long)g_model[p].own.size(); }
// The index is not checked here; it must be below what num_deps returned.
t_zek_err dep_at(t_object *p, long i, t_symbol **name, t_fourcc *type) {
  *name = gensym(g_model[p].own[(size_t)i].first.c_str());
  *type = g_model[p].own[(size_t)i].second;
  return 0;
}
std::map<std::string, t_object *> g_loadable;
// Counts the attempt before looking the name up, so a failed load counts too. The presence of the
// key decides, and the value stored under it is not used.
t_object *load(const char *name, short) {
  g_loads[name]++;
  auto it = g_loadable.find(name);
  return it == g_loadable.end() ? nullptr : (t_object *)object_alloc(s_patcher);
}
t_symbol *recorded(t_object *) { return nullptr; }

/* every fixture object made by a test, freed when it ends */
std::vector<t_object *> g_made;

// Gives the object an empty model straight away and notes it for TearDown. Without a filename the
// symbol is empty, and the patcher counts as unnamed.
t_object *new_patcher(const char *filename = nullptr) {
  auto *p = (FixPatcher *)object_alloc(s_patcher);
  g_made.push_back((t_object *)p);
  p->filename = gensym(filename ? filename : "");
  g_model[(t_object *)p] = Model{};
  return (t_object *)p;
}

// Creates an object and the box that holds it, then links both to the patcher. The calls must be
// made in the order the test expects the walk to follow.
t_object *add_user(t_object *patcher, t_class *cls, std::vector<std::string> files, long flags = 0, t_object *sub = nullptr) {
  auto *u = (User *)object_alloc(cls);
  u->flags = flags;
  u->sub = sub;
  g_files[(t_object *)u] = std::move(files);
  t_object *box = (t_object *)object_alloc(s_patcher); /* any object stands for the box */
  // TearDown goes through g_made backwards, so the box is freed before the object it stands for.
  g_made.push_back((t_object *)u);
  g_made.push_back(box);
  g_box_object[box] = (t_object *)u;
  g_box_patcher[box] = patcher;
  g_model[patcher].boxes.push_back(box);
  return (t_object *)u;
}

// Starting with a zero count and a null pointer lets the getter allocate the array, which is why
// it is freed here.
std::vector<std::string> sources(t_dependency *d) {
  long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(d, gensym("sources"), &ac, &av);
  std::vector<std::string> out;
  for (long i = 0; i < ac; i++) out.push_back(atom_getsym(av + i)->s_name);
  sysmem_freeptr(av);
  return out;
}

class Dependencies : public testing::Test {
 protected:
  void SetUp() override {
    zek_kernel_init();
    // The classes are registered once and serve the tests that follow, unlike the maps cleared
    // below.
    if (!s_patcher) {
      s_patcher = class_new("fix_patcher", (method) nullptr, (method) nullptr, (long)sizeof(FixPatcher), (method) nullptr, 0);
      class_addattr(s_patcher, attr_offset_new("filename", gensym("symbol"), 0, nullptr, nullptr, offsetof(FixPatcher, filename)));
      class_register(gensym("nobox"), s_patcher);
      s_user = user_class("reader");
      user_class("player");
    }
    // The callbacks are matched by position, so their order has to follow the members of the
    // struct.
    t_dependency_patcherwalk walk = {first_box, next_box, box_object, patcher_path, num_deps, dep_at, load, recorded};
    dependencylist_setpatcherwalk(&walk);
    path_setdefault(disk.id(), 0);
    g_loads.clear();
    // An address can be reused by a later object, so entries left from an earlier test could
    // attach to the wrong one.
    g_model.clear();
    g_box_object.clear();
    g_box_patcher.clear();
    g_files.clear();
  }
  void TearDown() override {
    // The objects go while the callbacks are still installed and the disk folder is still the
    // default path.
    for (auto it = g_made.rbegin(); it != g_made.rend(); ++it) object_free(*it);
    g_made.clear();
    dependencylist_setpatcherwalk(nullptr);
    path_setdefault(path_getapppath(), 0);
  }
  // Looks the second class up by name, as no global keeps it.
  t_class *player() { return class_findbyname(gensym("nobox"), gensym("player")); }
  TempDir disk;
};

TEST_F(Dependencies, OneFileFromTwoObjectsHasTwoSources) {
  disk.write("sample.aif", "FORM");
  t_object *top = new_patcher("top.json");
  add_user(top, s_user, {"sample.aif"});
  add_user(top, s_user, {"sample.aif", "missing.wav"});
  add_user(top, player(), {"sample.aif"});
  // This file does not exist on disk either, but a missing file would still be listed, as
  // missing.wav is; its absence comes from the flag.
  add_user(top, player(), {"ignored.txt"}, 0x01); /* replies flagged 1 are ignored */
  t_dependencylist *list = dependencylist_new(top);
  // Five reports shrink to two dependencies: sample.aif, named by three objects, and missing.wav.
  ASSERT_EQ(dependencylist_getsize(list), 2);
  t_dependency *d = dependencylist_getindex(list, 0);
  EXPECT_STREQ(d->d_name->s_name, "sample.aif");
  EXPECT_EQ(d->d_path, disk.id());
  // Four is the length of "FORM" written above.
  EXPECT_EQ(d->d_diskfilesize, 4);
  EXPECT_NE(d->d_diskfilemodtime, 0);
  // Sources are class names without repeats, so the two reader objects give one entry.
  EXPECT_EQ(sources(d), (std::vector<std::string>{"reader", "player"}));
  t_dependency *missing = dependencylist_getindex(list, 1);
  // A file that is not found stays in the list with type and path 0.
  EXPECT_EQ(missing->d_type, 0);
  EXPECT_EQ(missing->d_path, 0);
  EXPECT_EQ(object_attr_getsym(missing, gensym("name")), gensym("missing.wav"));
  /* a caller's array that is too small is refused */
  t_atom one[1];
  t_atom *av = one;
  long ac = 1;
  // There is room for one atom and there are two sources, so the call must fail and not write past
  // the array.
  EXPECT_NE(object_attr_getvalueof(d, gensym("sources"), &ac, &av), 0);
  object_free(list);
}

TEST_F(Dependencies, FolderFilesLoseTheFolderOnlyFlagWhenNamedElsewhere) {
  TempDir root;
  std::filesystem::create_directory(root.file("media"));
  root.write("media/a.txt", "a");
  root.write("media/b.txt", "b");
  // Neither the dot file nor the inner folder may appear in the list.
  root.write("media/.hidden", "h");
  std::filesystem::create_directory(root.file("media/inner"));
  path_addpath(root.id(), 1, 0);
  t_object *top = new_patcher();
  g_model[top].own = {{"media", FOLD}};
  add_user(top, s_user, {"b.txt"});
  t_dependencylist *list = dependencylist_new(top);
  // The folder itself, a.txt and b.txt.
  ASSERT_EQ(dependencylist_getsize(list), 3);
  t_dependency *folder = dependencylist_getindex(list, 0);
  EXPECT_EQ(folder->d_type, (t_atom_long)FOLD);
  EXPECT_EQ(folder->d_flags, DEPENDENCY_FLAG_EXPLICIT);
  // The files are looked up by name, so the test does not depend on the order in which the folder
  // is read.
  std::map<std::string, t_dependency *> byname;
  for (long i = 1; i < 3; i++) byname[dependencylist_getindex(list, i)->d_name->s_name] = dependencylist_getindex(list, i);
  ASSERT_TRUE(byname.count("a.txt") && byname.count("b.txt"));
  EXPECT_EQ(byname["a.txt"]->d_flags, DEPENDENCY_FLAG_FROMONLYFOLDER);
  // b.txt is also named by the reader object, so it no longer depends on the folder alone, and its
  // sources list both.
  EXPECT_EQ(byname["b.txt"]->d_flags, 0);
  EXPECT_EQ(sources(byname["b.txt"]), (std::vector<std::string>{"media", "reader"}));
  /* a folder that is not found on disk is counted, found files too */
  EXPECT_EQ(dependencylist_getfilteredsize(list, 0), 3);
  object_free(list);
  path_removepath(root.id());
}

TEST_F(Dependencies, NamesMatchWithASuffixOfTheirType) {
  disk.write("sub.zekpat", "{}");
  t_object *top = new_patcher();
  g_model[top].own = {{"sub.zekpat", JSON}};
  t_dependencylist *list = dependencylist_new(top);
  ASSERT_EQ(dependencylist_getsize(list), 1);
  // "sub" matches "sub.zekpat" when the JSON type is given, because that suffix belongs to the
  // type; with no types to try, the name must match as it stands.
  EXPECT_EQ(dependencylist_getnamed(list, gensym("sub"), &JSON, 1), dependencylist_getindex(list, 0));
  EXPECT_EQ(dependencylist_getnamed(list, gensym("sub"), nullptr, 0), nullptr);
  object_free(list);
}

/* A patcher dependency is loaded and walked once; a refresh with the file
   unchanged copies its sources instead of loading it again. */
TEST_F(Dependencies, RefreshCopiesSourcesOfUnchangedPatchers) {
  disk.write("sub.zekpat", "{}");
  disk.write("inner.txt", "i");
  t_object *top = new_patcher();
  g_model[top].own = {{"sub.zekpat", JSON}};
  g_loadable["sub.zekpat"] = nullptr;
  /* what loading sub.zekpat gives: a patcher whose reader needs inner.txt */
  auto real_load = [](const char *name, short) -> t_object * {
    // Builds a new patcher with one reader on each call, so a second load would be visible in the
    // count.
    g_loads[name]++;
    t_object *p = new_patcher(name);
    add_user(p, s_user, {"inner.txt"});
    return p;
  };
  t_dependency_patcherwalk walk = {first_box, next_box, box_object, patcher_path, num_deps, dep_at, real_load, recorded};
  dependencylist_setpatcherwalk(&walk);
  t_dependencylist *list = dependencylist_new(top);
  EXPECT_EQ(g_loads["sub.zekpat"], 1);
  ASSERT_EQ(dependencylist_getsize(list), 2);
  t_dependency *inner = dependencylist_getindex(list, 1);
  EXPECT_STREQ(inner->d_name->s_name, "inner.txt");
  // The source is the object's class inside the loaded patcher, not the patcher's file name.
  EXPECT_EQ(sources(inner), (std::vector<std::string>{"reader"}));
  object_method(list, gensym("refresh"));
  // Still 1 after the refresh, while inner.txt remains in the list although its patcher was not
  // walked again.
  EXPECT_EQ(g_loads["sub.zekpat"], 1);
  ASSERT_EQ(dependencylist_getsize(list), 2);
  EXPECT_STREQ(dependencylist_getindex(list, 1)->d_name->s_name, "inner.txt");
  object_free(list);
}

/* An unnamed sub-patcher adds no dependency; its files take the enclosing source. */
TEST_F(Dependencies, UnnamedSubpatcherFilesTakeTheEnclosingSource) {
  disk.write("deep.txt", "d");
  t_object *sub = new_patcher();
  add_user(sub, player(), {"deep.txt"});
  t_object *top = new_patcher();
  // The reader reports no files of its own and just carries the sub-patcher.
  add_user(top, s_user, {}, 0, sub);
  t_dependencylist *list = dependencylist_new(top);
  // One entry, the file. The unnamed sub-patcher has nothing to be listed under.
  ASSERT_EQ(dependencylist_getsize(list), 1);
  EXPECT_EQ(sources(dependencylist_getindex(list, 0)), (std::vector<std::string>{"player"}));
  object_free(list);
}

TEST_F(Dependencies, BuildingACollective) {
  disk.write("a.txt", "alpha");
  disk.write("b.txt", "beta");
  t_object *top = new_patcher("top.json");
  add_user(top, s_user, {"a.txt", "b.txt", "gone.txt"});
  t_dependencylist *list = dependencylist_new(top);
  TempDir out;
  // The same list is built twice, first plain and then with flag 2, which marks the entries as low
  // priority.
  for (long flags : {0L, 2L}) {
    ConsoleCapture console;
    t_xpcoll *w = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("built.qzf", out.id(), &w), 0);
    EXPECT_EQ(dependencylist_buildcollective(list, w, flags), 0);
    EXPECT_EQ((long)(intptr_t)object_method(w, gensym("haslowpriority")), flags ? 1 : 0);
    xpcoll_endwrite(w);
    object_free(w);
    auto lines = console.texts();
    // gone.txt is reported but does not make the build fail, and the patcher top.json itself is
    // not added.
    EXPECT_EQ(lines, (std::vector<std::string>{"Adding file a.txt", "Adding file b.txt", "Unable to add gone.txt!"}));
    t_xpcoll *x = xpcoll_open("built.qzf", out.id(), ZEK_FOURCC('q', 'z', '@', 'c'), 0, 0, nullptr);
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(linklist_getsize(x->c_entries), 2) << flags;
    t_xpcentry *a = xpcoll_getnamedentry(x, "a.txt");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->e_flags, flags ? XPCENTRY_FLAG_LOWPRIORITY : 0);
    uint32_t date = 0;
    path_getfilemoddate("a.txt", disk.id(), &date);
    // The entry takes the date of the disk file, not the time of the build.
    EXPECT_EQ(a->e_moddate, date);
    xpcoll_dereference(x);
  }
  object_free(list);
}

/* Built with flag 2 a collective always has a low-priority entry: the
   marker stands in when no file went in. */
TEST_F(Dependencies, LowPriorityMarker) {
  t_object *top = new_patcher("top.json");
  // The one dependency is missing, so nothing is left to carry the low-priority flag except the
  // marker.
  add_user(top, s_user, {"gone.txt"});
  t_dependencylist *list = dependencylist_new(top);
  TempDir out;
  t_xpcoll *w = nullptr;
  ASSERT_EQ(xpcoll_beginwrite("marked.qzf", out.id(), &w), 0);
  // This message goes to standard output and not to the console, so it is caught with the test
  // library's capture.
  testing::internal::CaptureStdout();
  dependencylist_buildcollective(list, w, 2);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("adding the fake data thingie\n"), std::string::npos);
  EXPECT_EQ((long)(intptr_t)object_method(w, gensym("haslowpriority")), 1);
  xpcoll_endwrite(w);
  object_free(w);
  t_xpcoll *x = xpcoll_open("marked.qzf", out.id(), ZEK_FOURCC('q', 'z', '@', 'c'), 0, 0, nullptr);
  ASSERT_NE(x, nullptr);
  t_xpcentry *marker = xpcoll_getnamedentry(x, "fff888aaakkkeee");
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->e_type, ZEK_FOURCC('b', 'J', 'A', 'M'));
  EXPECT_EQ(marker->e_size, 16);
  EXPECT_EQ(marker->e_flags, XPCENTRY_FLAG_LOWPRIORITY);
  xpcoll_dereference(x);
  object_free(list);
}

TEST_F(Dependencies, FileUsageMessages) {
  disk.write("found.txt", "f");
  t_binbuf *b = binbuf_new();
  // With path 0 the file is looked up: found.txt gets the id of the disk folder, and nowhere.txt
  // below keeps 0.
  fileusage_addfile(b, 0, "found.txt", 0);
  // A path id that is not 0 is kept as given, here -7, and the name is cut to its last part,
  // leaf.txt.
  fileusage_addfile(b, 4, "Vol:/some/where/leaf.txt", -7);
  fileusage_addfile(b, 0, "nowhere.txt", 0);
  fileusage_addpathname(b, 0, "/a/b.txt");
  fileusage_copyfolder(b, "dir", 2);
  fileusage_makefolder(b, "made");
  // Starts empty and is filled by binbuf_totext; the string is then built from the returned
  // length, so it needs no terminator.
  t_handle text = sysmem_newhandle(0);
  long len = 0;
  binbuf_totext(b, text, &len);
  std::string got(*text, (size_t)len);
  sysmem_freehandle(text);
  freeobject((t_object *)b);
  // Each message ends in a semicolon and a carriage return. A path name is kept whole, unlike a
  // name passed to fileusage_addfile.
  std::string want = "#CX addfile 0 found.txt " + std::to_string(disk.id()) +
                     ";\r#CX addfile 4 leaf.txt -7;\r#CX addfile 0 nowhere.txt 0;\r#CX addpathname 0 /a/b.txt;\r"
                     "#CX copyfolder dir 2;\r#CX makefolder made;\r";
  EXPECT_EQ(got, want);
}

}  // namespace
