/* A patcher's own dependency list: the pairs it accepts, the "dependency"
   message with its undoable edits, and the dump. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "patcher/records/jpatcher_record.h"
#include "tests/support/box_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek_jpatchercontroller.h"

extern "C" {
long jpatcher_getnumdependencies(t_jpatcher *x);
t_zek_err jpatcher_adddependency(t_jpatcher *x, t_symbol *name, t_fourcc type);
t_zek_err jpatcher_getdependencyat(t_jpatcher *x, long index, t_symbol **name, t_fourcc *type);
long jpatcher_getdependencyindex(t_jpatcher *x, t_symbol *name, t_fourcc type);
}

namespace {
t_symbol *S(const char *s) { return gensym(s); }
t_jpatcher *P(t_object *p) { return (t_jpatcher *)p; }
const t_fourcc TEXT = ZEK_FOURCC('T', 'E', 'X', 'T');

// Sends one "dependency" message built from plain words, so a test reads like the text a user
// would type. Going through object_method_typed exercises the message handler with its undo
// recording, not the C functions declared above.
void dependency(t_object *p, std::initializer_list<const char *> words) {
  std::vector<t_atom> av;
  for (const char *w : words) {
    t_atom a;
    char *end = nullptr;
    long n = strtol(w, &end, 10);
    // strtol leaves end at the terminator when the whole word is a number, so "12" becomes a long
    // while "12a" and "notes.txt" stay symbols. The test of *w keeps an empty word from passing as
    // 0.
    if (*w && !*end) atom_setlong(&a, n);
    else atom_setsym(&a, gensym(w));
    av.push_back(a);
  }
  object_method_typed(p, S("dependency"), (long)av.size(), av.data(), nullptr);
}
}  // namespace

TEST(Dependencies, PairsAreKeptOnceAndTypeZeroMatchesAny) {
  t_object *p = test_patcher();
  t_jpatcher *x = P(p);
  EXPECT_EQ(jpatcher_getnumdependencies(x), 0);
  EXPECT_EQ(jpatcher_adddependency(x, S("a.txt"), TEXT), 0);
  EXPECT_EQ(jpatcher_adddependency(x, S("a.txt"), TEXT), -1) << "twice with the same type";
  EXPECT_EQ(jpatcher_adddependency(x, S("a.txt"), 0), -1) << "type 0 while listed with any type";
  EXPECT_EQ(jpatcher_adddependency(x, S("b"), 0), 0);
  // The wildcard works one way: a query for type 0 matches an entry of another type, but a stored
  // 0 does not match a query for TEXT. That leaves three entries: a.txt with TEXT, b with 0, b
  // with TEXT.
  EXPECT_EQ(jpatcher_adddependency(x, S("b"), TEXT), 0) << "listed only with type 0: a second entry";
  EXPECT_EQ(jpatcher_getnumdependencies(x), 3);
  // Both outputs start with junk, so a call that failed without touching them would be told apart
  // from one that cleared them.
  t_symbol *name = S("junk");
  t_fourcc type = 1;
  EXPECT_EQ(jpatcher_getdependencyat(x, 9, &name, &type), -1);
  EXPECT_EQ(name, nullptr) << "outputs are cleared first";
  EXPECT_EQ(type, 0u);
  object_free(p);
}

TEST(Dependencies, MessageEditsUndoAndDump) {
  t_object *p = test_patcher();
  t_jpatcher *x = P(p);
  t_jpatchercontroller *c = (t_jpatchercontroller *)x->controller;
  dependency(p, {"addfolder", "media"});
  // No type is given; the entry is read back below as TEXT. Adding it after the folder puts it at
  // index 1.
  dependency(p, {"add", "notes.txt"});
  ASSERT_EQ(jpatcher_getnumdependencies(x), 2);
  t_symbol *name = nullptr;
  t_fourcc type = 0;
  jpatcher_getdependencyat(x, 0, &name, &type);
  EXPECT_EQ(type, ZEK_FOURCC('f', 'o', 'l', 'd'));
  jpatcher_getdependencyat(x, 1, &name, &type);
  EXPECT_EQ(type, TEXT);

  dependency(p, {"remove", "never-added"});
  EXPECT_EQ(jpatcher_getnumdependencies(x), 2) << "nothing at index -1";
  dependency(p, {"remove", "notes.txt"});
  EXPECT_EQ(jpatcher_getnumdependencies(x), 1);
  // The removed entry comes back at its old index 1, after the folder, and not merely somewhere in
  // the list.
  jpatchercontroller_undo(c);
  EXPECT_EQ(jpatcher_getdependencyindex(x, S("notes.txt"), TEXT), 1);
  dependency(p, {"clear"});
  EXPECT_EQ(jpatcher_getnumdependencies(x), 0);
  jpatchercontroller_undo(c);
  EXPECT_EQ(jpatcher_getnumdependencies(x), 2) << "clear undoes as a restore";
  // Reaching the add with this undo also shows that removing "never-added" recorded no step of its
  // own; such a step would be undone first and the count would stay 2.
  jpatchercontroller_undo(c);
  EXPECT_EQ(jpatcher_getnumdependencies(x), 1) << "the add of notes.txt undone";

  ConsoleCapture cap;
  dependency(p, {"dump"});
  std::string text;
  for (const std::string &t : cap.texts()) text += t + "\n";
  EXPECT_NE(text.find("patcher dependencies:"), std::string::npos);
  // The type code is printed as its four characters, not as a number.
  EXPECT_NE(text.find("  media (fold)"), std::string::npos);
  object_free(p);

  t_object *empty = test_patcher();
  ConsoleCapture none;
  dependency(empty, {"dump"});
  // An empty list still answers the dump, with a single line.
  EXPECT_EQ(none.lines().size(), 1u);
  object_free(empty);
}
