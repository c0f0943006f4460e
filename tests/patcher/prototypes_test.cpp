/* Prototypes by class from a prototype folder: ".zekproto" wins over other
   suffixes whichever is found first, message-list prototypes read only as
   lists, other files and nested folders are ignored, and the controller
   applies a prototype and says so. */
#include <gtest/gtest.h>

#include <filesystem>

#include "patcher/records/jpatcher_record.h"
#include "tests/files/file_fixture.h"
#include "tests/support/box_fixture.h"
#include "tests/support/patcher_fixture.h"
#include "zek/zek_jpatchercontroller.h"

// A Folder writes a small prototype tree to disk and loads it into the process-wide prototype
// tables, and its destructor empties them again. The tests query those tables by class and name,
// first with nothing loaded and then with the tree in place. The last test goes through the
// controller, which swaps a live box for one made from a prototype and can undo that.
void prototype_load(short folder);
extern "C" {
t_zek_err prototype_getlist(t_symbol *cls, short *path, long *count, t_atom **av);
long prototype_count(t_symbol *cls);
long prototype_contains(t_symbol *cls, t_symbol *name);
t_zek_err prototype_getdictionary(t_symbol *cls, t_symbol *name, t_dictionary **out);
t_zek_err prototype_getbinbuf(t_symbol *cls, t_symbol *name, t_binbuf **out);
}

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// The size 77 by 33 and the hidden flag differ from the 40 by 20 visible boxes used below, so an
// applied prototype can be told from the box it replaces.
const char *kProto =
    "{\"patcher\":{\"boxes\":[{\"box\":{\"zekclass\":\"iobox\",\"patching_rect\":[0,0,77,33],"
    "\"numinlets\":1,\"numoutlets\":1,\"hidden\":1}}],\"lines\":[]}}";

struct Folder {
  TempDir dir;
  Folder() {
    test_patcher();
    std::filesystem::create_directories(dir.file("iobox/nested"));
    std::filesystem::create_directories(dir.file("other"));
    dir.write("iobox/big.zekpat", "{\"patcher\":{}}");  // found before or after the .zekproto: either way it loses
    dir.write("iobox/big.zekproto", kProto);
    dir.write("iobox/old.txt", "#N vpatcher 0 0 100 100;\n#P newex 10 10 40 196617 t b;\n#P pop;\n");
    dir.write("iobox/picture.png", "not a prototype");
    dir.write("iobox/nested/deep.zekproto", kProto);
    // Loading comes last, once every file has been written.
    short id = dir.id();
    prototype_load(id);
  }
  // The tables are emptied before the dir member is destroyed, since a destructor's body runs
  // ahead of its members' destructors.
  ~Folder() { prototype_load(0); }
};

}  // namespace

TEST(Prototypes, WithoutAFolderEveryQueryAnswersNone) {
  test_patcher();
  // Loading folder 0 drops whatever an earlier test loaded.
  prototype_load(0);
  EXPECT_EQ(prototype_count(S("iobox")), 0);
  EXPECT_EQ(prototype_contains(S("iobox"), S("big")), 0);
  long n = 0;
  t_atom *av = nullptr;
  EXPECT_EQ(prototype_getlist(S("iobox"), nullptr, &n, &av), -1);
  // The pointer starts non-null, so the check below proves that a failed lookup writes null.
  t_dictionary *d = (t_dictionary *)1;
  EXPECT_EQ(prototype_getdictionary(S("iobox"), S("big"), &d), -1);
  EXPECT_EQ(d, nullptr);
}

TEST(Prototypes, ZekprotoWinsAndOlderFilesReadAsLists) {
  Folder f;
  // The two files named big count as one prototype.
  EXPECT_EQ(prototype_count(S("iobox")), 2) << "big and old; the picture and the nested folder are not prototypes";
  EXPECT_EQ(prototype_count(S("nested")), 0) << "folders in a class folder are not classes";
  EXPECT_EQ(prototype_count(S("other")), 0);
  EXPECT_EQ(prototype_contains(S("iobox"), S("big")), 1);
  EXPECT_EQ(prototype_contains(S("iobox"), S("deep")), 0);

  t_dictionary *d = nullptr;
  ASSERT_EQ(prototype_getdictionary(S("iobox"), S("big"), &d), 0);
  ASSERT_NE(d, nullptr);
  t_object *pd = nullptr;
  EXPECT_EQ(dictionary_getdictionary(d, S("patcher"), &pd), 0);
  // The caller owns the dictionary it gets back, as it does the binbuf further down.
  object_free(d);
  ASSERT_EQ(prototype_getdictionary(nullptr, S("big"), &d), 0) << "any class";
  object_free(d);

  d = (t_dictionary *)1;
  // A message-list file is found by name but can't be had as a dictionary, only as a binbuf.
  EXPECT_EQ(prototype_getdictionary(S("iobox"), S("old"), &d), -1);
  EXPECT_EQ(d, nullptr);
  t_binbuf *b = nullptr;
  ASSERT_EQ(prototype_getbinbuf(S("iobox"), S("old"), &b), 0);
  ASSERT_NE(b, nullptr);
  object_free(b);
  EXPECT_EQ(prototype_getbinbuf(S("iobox"), S("missing"), &b), -1);
  EXPECT_EQ(b, nullptr);
}

TEST(Prototypes, ApplyingOneReplacesTheBoxAndReportsSuccess) {
  Folder f;
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, 10, 20, 40, 20, 1, 1, "obj-a");
  t_jbox *c = iobox(p, 10, 90, 40, 20, 1, 1, "obj-c");
  // This cord, from outlet 0 of a to inlet 0 of c, has to survive the replacement.
  cord(p, a, 0, c, 0);
  t_jpatchercontroller *ctl = (t_jpatchercontroller *)((t_jpatcher *)p)->controller;
  ASSERT_EQ(jpatchercontroller_applyboxprototype(ctl, (t_object *)a, S("big"), 0), 0);
  // Applying the prototype makes a new box under the old id, so it is looked up again and a is no
  // longer used.
  t_jbox *made = (t_jbox *)jpatcher_getboxfromid((t_jpatcher *)p, S("obj-a"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->b_hidden, 1);
  EXPECT_EQ(made->b_patching_rect.x, 10) << "the box keeps its place";
  EXPECT_EQ(made->b_patching_rect.width, 77) << "and takes the prototype's size";
  EXPECT_EQ(linklist_getsize(((t_jpatcher *)p)->lines), 1) << "with its cords";
  const char *name = (const char *)object_method(ctl, S("topundoname"));
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "applyprototype (big)");
  jpatchercontroller_undo(ctl);
  // Undo swaps the box once more, so the pointer is fetched anew before the hidden flag is
  // checked.
  made = (t_jbox *)jpatcher_getboxfromid((t_jpatcher *)p, S("obj-a"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->b_hidden, 0);
  object_free(p);
}
