/* The bpatcher box without views: empty names, the ".zekpat" sibling of a
   legacy file (through the loader), arguments on embedded boxes,
   "noscroll", "bgmode" 0, the nine arguments a patcher gets, the legacy
   line conversion, and the "#BP" stack after a free. */
#include <gtest/gtest.h>

#include <string>

#include "patcher/records/jpatcher_record.h"
#include "tests/files/file_fixture.h"
#include "tests/support/box_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/patcher_fixture.h"
#include "zek/zek_json.h"

// Builds bpatcher boxes from attribute text inside a test patcher and inspects the patcher each
// one holds, without opening any view. bpatcher() goes through jpatcher_newobject() with a box
// dictionary, inner() fetches the held patcher, and posted() searches the captured console texts.
// The cases cover how contents are found, embedded, coloured and saved, and jbpatcher_stdargs() is
// called directly for the legacy argument line. The embedding stack is shared state kept in the
// s_thing of the symbol "#BP", so the stack test compares it with the value it found at the start.
extern "C" t_zek_err jbpatcher_stdargs(t_dictionary *d, t_symbol *s, long argc, t_atom *argv);

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// The attribute text becomes a box dictionary, and inner, when given, is stored under its
// "patcher" key as the embedded contents. The dictionary is freed as soon as the box exists;
// callers that pass inner free it themselves afterwards. Returns null when no box came back, since
// rv is cleared before the call.
t_jbox *bpatcher(t_object *p, const std::string &attrs, t_dictionary *inner = nullptr) {
  t_dictionary *d = box_dict(("@zekclass bpatcher @patching_rect 0 0 100 100 " + attrs).c_str());
  if (inner) dictionary_appenddictionary(d, S("patcher"), (t_object *)inner);
  t_atom a, rv;
  atom_setobj(&a, d);
  atom_setobj(&rv, nullptr);
  jpatcher_newobject((t_jpatcher *)p, S("newobject"), 1, &a, &rv);
  object_free(d);
  return (t_jbox *)atom_getobj(&rv);
}

// A box that holds no patcher has b_firstin pointing at itself, so that case is turned into null.
// Without this, tests would take the box for its own contents.
t_object *inner(t_jbox *b) { return b->b_firstin == (t_object *)b ? nullptr : b->b_firstin; }

bool posted(ConsoleCapture &cap, const std::string &what) {
  for (const std::string &t : cap.texts())
    if (t.find(what) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(Bpatcher, EmptyNamesLeaveAnEmptyBox) {
  t_object *p = test_patcher();
  for (const char *name : {"@name <none>", ""}) {
    t_jbox *b = bpatcher(p, name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(inner(b), nullptr);
    EXPECT_EQ(b->b_bogus, 1) << "drawn in the placeholder colour";
  }
  object_free(p);
}

TEST(Bpatcher, ALegacyFileWithAZekpatSiblingLoadsTheSibling) {
  TempDir dir;
  dir.write("sub.pat", "#N vpatcher 0 0 100 100;\n#P pop;\n");
  /* the sibling is told apart from the legacy file by its one box */
  dir.write("sub.zekpat",
            "{\"patcher\":{\"boxes\":[{\"box\":{\"id\":\"obj-1\",\"zekclass\":\"newobj\","
            "\"text\":\"t b\",\"patching_rect\":[0,0,40,20]}}],\"lines\":[]}}");
  t_object *p = test_patcher();
  ((t_jpatcher *)p)->path = dir.id();  // boxes are made with their patcher's folder as the default
  // Capturing starts before the box is made, so messages posted during loading are caught; they
  // are added to the failure output below.
  ConsoleCapture cap;
  t_jbox *b = bpatcher(p, "@name sub.pat");
  ASSERT_NE(b, nullptr);
  std::string said;
  for (const std::string &t : cap.texts()) said += t + "\n";
  ASSERT_NE(inner(b), nullptr) << said;
  // One box proves that the sibling was loaded, since the legacy text holds none.
  EXPECT_EQ(jpatcher_get_count(inner(b)), 1) << said;
  EXPECT_EQ(b->b_bogus, 0);
  // The name attribute follows the file that was really loaded, not the one asked for.
  EXPECT_EQ(object_attr_getsym(b, S("name")), S("sub.zekpat"));

  t_jbox *missing = bpatcher(p, "@name not-there.zekpat");
  EXPECT_EQ(inner(missing), nullptr);
  EXPECT_TRUE(posted(cap, "bpatcher: error loading patcher not-there.zekpat"));
  // The same capture covers both boxes, so this also speaks for the successful load above.
  EXPECT_FALSE(posted(cap, "patcher is not in the search path")) << "found in the parent's folder";
  object_free(p);
}

TEST(Bpatcher, EmbeddedBoxesKeepTheirArgumentsAndColours) {
  t_object *p = test_patcher();
  t_dictionary *contents = dictionary_sprintf("@boxes");
  // Twelve arguments are given, but the inner patcher gets ten atoms: index 0 is its unique number
  // and indexes 1 to 9 hold the first nine arguments, so 10, 11 and 12 are dropped.
  t_jbox *b = bpatcher(p, "@embed 1 @args 1 2 3 4 5 6 7 8 9 10 11 12 @bgcolor 0.2 0.4 0.6 1. @bgmode 0", contents);
  object_free(contents);
  ASSERT_NE(b, nullptr);
  t_object *sub = inner(b);
  ASSERT_NE(sub, nullptr);
  long n = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(object_attr_getvalueof(sub, S("arguments"), &n, &av), 0);
  EXPECT_EQ(n, 10) << "the unique number and nine arguments";
  EXPECT_EQ(atom_getlong(av + 9), 9);
  sysmem_freeptr(av);

  t_jrgba c = {};
  object_attr_getjrgba(sub, S("bgcolor"), &c);
  // Only the alpha is forced to 0; the red of 0.2 is kept, so switching bgmode to 2 below makes
  // the same colour opaque again.
  EXPECT_EQ(c.alpha, 0) << "bgmode 0 is transparent whatever bgcolor holds";
  EXPECT_NEAR(c.red, 0.2, 1e-6);
  t_atom two;
  atom_setlong(&two, 2);
  object_attr_setvalueof(b, S("bgmode"), 1, &two);
  object_attr_getjrgba(sub, S("bgcolor"), &c);
  EXPECT_EQ(c.alpha, 1);

  ConsoleCapture cap;
  t_atom arg;
  atom_setlong(&arg, 5);
  object_attr_setvalueof(b, S("args"), 1, &arg);
  EXPECT_TRUE(posted(cap, "args will be updated when patcher is reloaded"));
  // The same pointer as before shows that the embedded patcher was left in place. New arguments
  // wait for a reload, because rebuilding would throw away the contents.
  EXPECT_EQ(inner(b), sub) << "not reloaded";
  object_free(p);
}

TEST(Bpatcher, NoscrollIsTheInverseOfLockedDragScroll) {
  t_object *p = test_patcher();
  t_jbox *b = bpatcher(p, "@lockeddragscroll 1");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(object_attr_getlong(b, S("noscroll")), 0);
  // Setting either name must move the other, as both describe one state seen from opposite sides.
  object_attr_setlong(b, S("noscroll"), 1);
  EXPECT_EQ(object_attr_getlong(b, S("noscroll")), 1);
  EXPECT_EQ(object_attr_getlong(b, S("lockeddragscroll")), 0);
  object_free(p);
}

TEST(Bpatcher, LegacyLinesBecomeAttributes) {
  test_patcher();
  struct Case {
    std::vector<double> nums;
    const char *name;
    long flags;  // -1: none
    std::vector<long> args;
    const char *rect, *embed, *argsout;
  };
  // A line is six numbers, then an optional name, optional flags and the arguments. The second
  // case sends 10.7 20 30 40 0 0 sub 3 7 8: the rectangle is cut to whole numbers, so 10.7 becomes
  // "10.", flags 3 give embed 1, and 7 8 become args. In the third, flags 4 follow the numbers
  // directly and give embed 0.
  const Case cases[] = {
      {{10, 20, 30, 40, 1, 2}, nullptr, -1, {}, "10. 20. 30. 40.", "<missing>", "<missing>"},
      {{10.7, 20, 30, 40, 0, 0}, "sub", 3, {7, 8}, "10. 20. 30. 40.", "1", "7 8"},
      {{0, 0, 5, 5, 0, 0}, nullptr, 4, {1}, "0. 0. 5. 5.", "0", "1"},
  };
  for (const Case &c : cases) {
    std::vector<t_atom> av;
    for (double v : c.nums) {
      t_atom a;
      atom_setfloat(&a, v);
      av.push_back(a);
    }
    t_atom a;
    if (c.name) {
      atom_setsym(&a, S(c.name));
      av.push_back(a);
    }
    // A flags value of -1 adds no atom at all, so the first case ends after its six numbers and
    // expects no embed or args entry.
    if (c.flags >= 0) {
      atom_setlong(&a, c.flags);
      av.push_back(a);
    }
    for (long v : c.args) {
      atom_setlong(&a, v);
      av.push_back(a);
    }
    t_dictionary *d = dictionary_new();
    ASSERT_EQ(jbpatcher_stdargs(d, S("bpatcher"), (long)av.size(), av.data()), 0);
    EXPECT_EQ(dict_text(d, "patching_rect"), c.rect);
    EXPECT_EQ(dict_text(d, "embed"), c.embed);
    EXPECT_EQ(dict_text(d, "args"), c.argsout);
    object_free(d);
  }
  t_dictionary *d = dictionary_new();
  // One atom short of the six numbers, so the conversion must refuse the line.
  t_atom five[5];
  for (t_atom &a : five) atom_setlong(&a, 1);
  EXPECT_EQ(jbpatcher_stdargs(d, S("bpatcher"), 5, five), -1);
  object_free(d);
}

TEST(Bpatcher, AFreedBoxLeavesTheEmbeddingStack) {
  t_object *p = test_patcher();
  // The symbol may already point at something, so the end of the test expects this value back and
  // not null.
  t_object *before = S("#BP")->s_thing;
  t_jbox *first = bpatcher(p, "@embed 1");
  t_jbox *second = bpatcher(p, "@embed 1");
  EXPECT_EQ(S("#BP")->s_thing, (t_object *)second);
  t_atom a;
  atom_setobj(&a, second);
  // Removing the newest box must uncover the one beneath it.
  jpatcher_remove((t_jpatcher *)p, S("remove"), 1, &a);
  EXPECT_EQ(S("#BP")->s_thing, (t_object *)first) << "the stack never points at a freed box";
  g_zek_newest = nullptr;
  object_method(first, S("pop"), (void *)0);
  EXPECT_EQ(S("#BP")->s_thing, before);
  object_free(p);
}

/* An embedded patcher lives in the parent's document: saved under the
   box's "patcher" key, and back with its boxes after a reload. */
TEST(Bpatcher, EmbeddedContentsSurviveSaveAndReload) {
  t_object *p = test_patcher();
  t_object *reader = jsonreader_new();
  t_atom parsed;
  atom_setobj(&parsed, nullptr);
  ASSERT_EQ(jsonreader_parse(reader,
                             R"({"boxes": [{"box": {"id": "obj-1", "zekclass": "newobj", "text": "t 5",
                                 "patching_rect": [0, 0, 40, 20]}}], "lines": []})",
                             &parsed),
            0);
  object_free(reader);
  t_dictionary *contents = (t_dictionary *)atom_getobj(&parsed);
  t_jbox *b = bpatcher(p, "@embed 1", contents);
  object_free(contents);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(inner(b), nullptr);
  // Counted before saving, so a later loss can be put down to the save or the reload.
  ASSERT_EQ(jpatcher_get_count(inner(b)), 1);

  t_dictionary *doc = dictionary_new();
  jpatcher_appendtodictionary((t_jpatcher *)p, doc);
  // These point into doc and are not freed on their own; doc has to outlive their last use.
  t_object *pd = nullptr, *saved = nullptr, *sub = nullptr;
  ASSERT_EQ(dictionary_getdictionary(doc, S("patcher"), &pd), 0);
  long n = 0;
  t_atom *boxes = nullptr;
  ASSERT_EQ(dictionary_getatoms((t_dictionary *)pd, S("boxes"), &n, &boxes), 0);
  ASSERT_EQ(n, 1);
  ASSERT_EQ(dictionary_getdictionary((t_dictionary *)atom_getobj(boxes), S("box"), &saved), 0);
  ASSERT_EQ(dictionary_getdictionary((t_dictionary *)saved, S("patcher"), &sub), 0) << "the contents are saved";

  t_atom a, rv;
  atom_setobj(&a, saved);
  atom_setobj(&rv, nullptr);
  // A second patcher takes the box from the saved dictionary alone, so nothing of the first box
  // can help it. doc is freed only after this box is built, because saved lies inside it.
  t_object *q = test_patcher();
  jpatcher_newobject((t_jpatcher *)q, S("newobject"), 1, &a, &rv);
  t_jbox *again = (t_jbox *)atom_getobj(&rv);
  ASSERT_NE(again, nullptr);
  ASSERT_NE(inner(again), nullptr);
  EXPECT_EQ(jpatcher_get_count(inner(again)), 1);
  object_free(doc);
  object_free(q);
  object_free(p);
}
