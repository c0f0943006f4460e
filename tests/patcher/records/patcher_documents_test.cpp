/* Whole documents: the bundled demo loads, fires loadbang and prints; a
   "p" box's inlets follow its inlet boxes' order and go with them; a
   retyped box keeps its cords; a legacy text patcher gives its window,
   boxes, cords and midpoints. */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "patcher/records/jpatcher_record.h"
#include "tests/support/box_fixture.h"
#include "tests/support/console_capture.h"

extern "C" {
// Declared by hand with C linkage. The linker matches such names without their argument types, so
// these lines must be kept in step with the definitions.
void jnewobj_enter(t_object *x);
t_zek_err jpatcher_connect(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
}

namespace {

t_symbol *S(const char *s) { return gensym(s); }

/* as the program loads a document: queue cleared, patcher made, queue run */
t_object *load(t_dictionary *doc) {
  // Takes both shapes of document: one that wraps the patcher under "patcher", as the JSON below
  // does, and a bare patcher dictionary, as jpatcher_appendtodictionary fills.
  t_object *inner = nullptr;
  t_dictionary *p = doc;
  if (dictionary_getdictionary(doc, S("patcher"), &inner) == 0 && inner) p = (t_dictionary *)inner;
  // Drops whatever an earlier test left queued, which could point at boxes that are gone.
  loadbang_clearqueue();
  t_atom a;
  atom_setobj(&a, p);
  t_object *patcher = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 1, &a);
  // Run after the whole patcher is made, so the cords are in place when the loadbang boxes fire.
  loadbang_dequeue();
  return patcher;
}

// A gtest ASSERT cannot be used in a function that returns a value, so this one goes on after a
// failure and may return null.
t_dictionary *parse(const char *json) {
  t_dictionary *d = json_dict(json);
  EXPECT_NE(d, nullptr);
  return d;
}

// Ids are looked up within one patcher: "obj-1" in a subpatcher is a different box from "obj-1" in
// its parent.
t_object *box_named(t_object *p, const char *id) { return jpatcher_getboxfromid((t_jpatcher *)p, S(id)); }

}  // namespace

TEST(Documents, BundledDemoLoadsAndFiresLoadbang) {
  // Starts before loading, because the demo prints while the loadbang queue runs inside load().
  ConsoleCapture cap;
  t_dictionary *doc = nullptr;
  /* named absolutely: the default folder is the program's, not ours */
  char full[PATH_MAX];
  // The path is relative, so the test has to be run from the folder that holds demos.
  ASSERT_NE(realpath("demos/arith.zekpat", full), nullptr);
  ASSERT_EQ(dictionary_read(full, 0, &doc), 0);
  t_object *p = load(doc);
  object_free(doc);
  ASSERT_NE(p, nullptr);
  /* with the boxes that quit the program once the note is back, or, when
     it has a window, once that window closes */
  EXPECT_EQ(jpatcher_get_count(p), 19);
  EXPECT_EQ(linklist_getsize(((t_jpatcher *)p)->lines), 21);
  // A line end after each message lets the searches below tell the message "5" from the start of
  // "5 3".
  std::string all;
  for (const std::string &t : cap.texts()) all += t + "\n";
  EXPECT_NE(all.find("5 3"), std::string::npos) << all;
  /* a document lists its newest cord first: "+" feeds print before pack */
  size_t sum = all.find("5 3\n"), plus = all.find("5\n");
  // "5 3\n" does not contain "5\n", so the two searches find different messages. A missing "5"
  // would give npos, the largest value, and fail here too.
  EXPECT_LT(plus, sum) << all;
  EXPECT_EQ(all.find("no such object"), std::string::npos) << all;
  object_free(p);
}

TEST(Documents, SubpatcherInletsFollowTheirBoxesAndGoWithThem) {
  ConsoleCapture cap;
  // The inner patcher lists the inlet box at x = 100 before the one at x = 20, so numbering by
  // list order and numbering by position give different answers.
  t_dictionary *doc = parse(R"({"patcher": {"boxes": [
    {"box": {"id": "obj-1", "zekclass": "newobj", "text": "t 7", "patching_rect": [0, 0, 40, 20]}},
    {"box": {"id": "obj-2", "zekclass": "newobj", "text": "p sub", "patching_rect": [0, 40, 40, 20],
      "patcher": {"boxes": [
        {"box": {"id": "obj-1", "zekclass": "inlet", "patching_rect": [100, 0, 25, 25]}},
        {"box": {"id": "obj-2", "zekclass": "inlet", "patching_rect": [20, 0, 25, 25]}},
        {"box": {"id": "obj-3", "zekclass": "newobj", "text": "print right", "patching_rect": [100, 40, 60, 20]}},
        {"box": {"id": "obj-4", "zekclass": "newobj", "text": "print left", "patching_rect": [20, 40, 60, 20]}}],
       "lines": [
        {"patchline": {"source": ["obj-1", 0], "destination": ["obj-3", 0]}},
        {"patchline": {"source": ["obj-2", 0], "destination": ["obj-4", 0]}}]}}}],
   "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})");
  ASSERT_NE(doc, nullptr);
  t_object *p = load(doc);
  object_free(doc);
  ASSERT_NE(p, nullptr);
  t_object *pbox = box_named(p, "obj-2");
  ASSERT_NE(pbox, nullptr);
  EXPECT_EQ(jbox_numinlets((t_jbox *)pbox), 2);
  t_object *sub = jbox_get_object(pbox);
  ASSERT_EQ(object_classname(sub), S("jpatcher"));

  // Drops what loading posted, so the count of one below is about this bang alone.
  cap.clear();
  object_method(jbox_get_object(box_named(p, "obj-1")), S("bang"));
  ASSERT_EQ(cap.texts().size(), 1u);
  // The 7 is the last character and the first 7 found, so the message ends with it and holds no
  // other.
  EXPECT_EQ(cap.texts()[0].find("7"), cap.texts()[0].size() - 1);
  EXPECT_EQ(object_classname(cap.lines()[0].obj), S("print"));
  t_object *left = jbox_get_object(box_named(sub, "obj-4"));
  EXPECT_EQ(cap.lines()[0].obj, left) << "inlet 0 is the box at x = 20";

  /* the box writes its subpatcher back under "patcher", without the
     arguments it saw while made */
  t_dictionary *saved = dictionary_new();
  // Called as a method of the outer box, since it is the box that puts its subpatcher into its own
  // entry.
  object_method(pbox, S("appendtodictionary"), saved);
  t_object *savedsub = nullptr;
  ASSERT_EQ(dictionary_getdictionary(saved, S("patcher"), &savedsub), 0);
  long nboxes = 0;
  t_atom *boxes = nullptr;
  dictionary_getatoms((t_dictionary *)savedsub, S("boxes"), &nboxes, &boxes);
  EXPECT_EQ(nboxes, 4);
  EXPECT_FALSE(dictionary_hasentry((t_dictionary *)savedsub, S("arguments")));
  // The text holds a space, so it is written in quotes as one symbol.
  EXPECT_EQ(dict_text(saved, "text"), "\"p sub\"");
  object_free(saved);

  /* deleting that inlet box takes the outer cord and renumbers */
  EXPECT_EQ(linklist_getsize(((t_jpatcher *)p)->lines), 1);
  // This is the box at x = 20 and so inlet 0, where the outer cord was plugged in. The inlet that
  // stays had number 1 and becomes 0, without taking over the cord.
  object_free(box_named(sub, "obj-2"));
  EXPECT_EQ(jbox_numinlets((t_jbox *)pbox), 1);
  EXPECT_EQ(linklist_getsize(((t_jpatcher *)p)->lines), 0);
  object_free(p);
}

TEST(Documents, RetypedBoxKeepsItsCords) {
  t_dictionary *doc = parse(R"({"patcher": {"boxes": [
    {"box": {"id": "obj-1", "zekclass": "newobj", "text": "t 1", "patching_rect": [0, 0, 40, 20]}},
    {"box": {"id": "obj-2", "zekclass": "newobj", "text": "+ 1", "patching_rect": [0, 40, 40, 20]}},
    {"box": {"id": "obj-3", "zekclass": "newobj", "text": "print out", "patching_rect": [0, 80, 40, 20]}}],
   "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}},
             {"patchline": {"source": ["obj-2", 0], "destination": ["obj-3", 0]}}]}})");
  t_object *p = load(doc);
  object_free(doc);
  ASSERT_NE(p, nullptr);
  t_object *plus = box_named(p, "obj-2");
  // Typing and leaving the box are played in two steps: new text goes into the text field, then
  // jnewobj_enter remakes the object from it.
  object_method(((t_jbox *)plus)->b_textfield, S("settext"), "* 5");
  jnewobj_enter(plus);
  // Still three boxes and two cords: the retyped box takes the place of the old one and is not
  // added beside it.
  EXPECT_EQ(jpatcher_get_count(p), 3);
  EXPECT_EQ(linklist_getsize(((t_jpatcher *)p)->lines), 2);
  ConsoleCapture cap;
  // Boxes are looked up by id again, as the pointer taken before the retyping may no longer name a
  // live box.
  object_method(jbox_get_object(box_named(p, "obj-1")), S("bang"));
  ASSERT_EQ(cap.texts().size(), 1u);
  // "t 1" now sends 1 through "* 5" and gives 5; the old "+ 1" would have given 2.
  EXPECT_NE(cap.texts()[0].find("5"), std::string::npos) << cap.texts()[0];
  object_free(p);
}

TEST(Documents, LegacyTextPatcher) {
  zek_kernel_init();
  ConsoleCapture cap;
  // Numbers in connect and fasten count back from the newest box at that moment. In the connect
  // line "t 1" is 0 and print is 1. Once "+ 2" is made it becomes 0 and "t 1" becomes 1, so the
  // fasten line runs from "t 1" to "+ 2".
  const char *text =
      "#N vpatcher 10 10 300 200 1 1;"
      "#P newex 20 60 40 196617 print legacy;"
      "#P newex 20 20 40 196617 t 1;"
      "#P connect 0 0 1 0;"
      "#P newex 80 20 40 196617 + 2;"
      "#P fasten 1 0 0 0 10 20 30 40 50;"
      "#P window linecount 1;"
      "#P pop;";
  t_binbuf *b = binbuf_new();
  // binbuf_text is given the address of a cursor it may move, so text keeps its own pointer to the
  // start.
  char *cursor = (char *)text;
  ASSERT_EQ(binbuf_text(b, &cursor, (long)strlen(text)), 0);
  loadbang_clearqueue();
  t_object *p = (t_object *)binbuf_make(b, 0, nullptr, nullptr);
  freeobject((t_object *)b);
  // Making a binbuf can return something other than the patcher, or nothing. The newest patcher is
  // then the one this text made.
  if (!p || object_classname(p) != S("jpatcher")) p = g_zek_newest;
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(object_classname(p), S("jpatcher"));
  t_jpatcher *x = (t_jpatcher *)p;
  double r[4];
  // Width is 300 - 10 = 290; height is 200 - 10 = 190, and the toolbar's 26 makes 216.
  object_attr_getdouble_array(p, S("defrect"), 4, r);
  /* left, top, right, bottom; the toolbar added to the height */
  EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{10, 10, 290, 216}));
  EXPECT_EQ(jpatcher_get_count(p), 3);
  ASSERT_EQ(linklist_getsize(x->lines), 2);
  /* box numbers count from the newest box */
  t_object *fastened = (t_object *)linklist_getindex(x->lines, 0);
  double mid[8] = {0};
  // The fasten line carries five numbers after its ends. They make two points, and the 50 left
  // without a partner is dropped; the buffer of eight would have had room for more.
  EXPECT_EQ(object_attr_getdouble_array(fastened, S("midpoints"), 8, mid), 4);
  EXPECT_EQ(std::vector<double>(mid, mid + 4), (std::vector<double>{10, 20, 30, 40}));
  /* the same cord again is refused */
  t_atom av[4];
  // The same four numbers as in the fasten line. No box has been made since, so they still mean
  // the same two boxes.
  const long ends[] = {1, 0, 0, 0};
  for (int i = 0; i < 4; i++) atom_setlong(av + i, ends[i]);
  EXPECT_EQ(jpatcher_connect(x, S("connect"), 4, av), -1);
  EXPECT_EQ(linklist_getsize(x->lines), 2);
  /* "t 1" feeds print and "+ 2" */
  cap.clear();
  // "obj-2" is the second box made, "t 1". Nothing leads on from "+ 2", so print alone posts, and
  // just once.
  object_method(jbox_get_object(jpatcher_getboxfromid(x, S("obj-2"))), S("bang"));
  ASSERT_EQ(cap.texts().size(), 1u);
  EXPECT_EQ(cap.texts()[0], "1");
  // The queue is run while the patcher is still alive, so no later run meets a box from here.
  loadbang_dequeue();
  object_free(p);
}

/* An old document names the box's place "rect": object and inlet boxes
   stand there, not at the class default. */
TEST(Documents, OldRectKeyPlacesObjectAndInletBoxes) {
  t_dictionary *doc = parse(R"({"patcher": {"boxes": [
    {"box": {"id": "obj-1", "zekclass": "newobj", "text": "t 1", "rect": [30, 40, 50, 20]}},
    {"box": {"id": "obj-2", "zekclass": "inlet", "rect": [70, 80, 25, 25]}},
    {"box": {"id": "obj-3", "zekclass": "outlet", "rect": [110, 120, 25, 25]}}]}})");
  t_object *p = load(doc);
  object_free(doc);
  ASSERT_NE(p, nullptr);
  // Just the corner is compared, since that is what a box put at its class default would get
  // wrong.
  struct Case { const char *id; double x, y; };
  for (const Case &c : {Case{"obj-1", 30, 40}, Case{"obj-2", 70, 80}, Case{"obj-3", 110, 120}}) {
    t_jbox *b = (t_jbox *)box_named(p, c.id);
    ASSERT_NE(b, nullptr) << c.id;
    EXPECT_EQ(b->b_patching_rect.x, c.x) << c.id;
    EXPECT_EQ(b->b_patching_rect.y, c.y) << c.id;
  }
  object_free(p);
}

/* A box whose class is missing keeps its cords, into inlet 0 as well,
   and writes them back. */
TEST(Documents, PlaceholderBoxKeepsItsCordsThroughASave) {
  ConsoleCapture cap;
  // Two kinds of missing class: obj-2 is an object box whose text names nothing known, while obj-4
  // is a box class that does not exist. The cord into inlet 1 of obj-2 comes before the one into
  // inlet 0, so the inlets are not asked for in order.
  const char *json = R"({"patcher": {"boxes": [
    {"box": {"id": "obj-1", "zekclass": "newobj", "text": "t 1 2", "patching_rect": [0, 0, 40, 20]}},
    {"box": {"id": "obj-2", "zekclass": "newobj", "text": "no-such-class-here 3", "patching_rect": [0, 40, 40, 20]}},
    {"box": {"id": "obj-3", "zekclass": "newobj", "text": "print after", "patching_rect": [0, 80, 40, 20]}},
    {"box": {"id": "obj-4", "zekclass": "no-such-box-class", "patching_rect": [80, 40, 40, 20]}}],
   "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 1]}},
             {"patchline": {"source": ["obj-1", 1], "destination": ["obj-2", 0]}},
             {"patchline": {"source": ["obj-2", 0], "destination": ["obj-3", 0]}},
             {"patchline": {"source": ["obj-1", 0], "destination": ["obj-4", 0]}},
             {"patchline": {"source": ["obj-4", 0], "destination": ["obj-3", 0]}}]}})";
  t_dictionary *doc = parse(json);
  t_object *p = load(doc);
  object_free(doc);
  ASSERT_NE(p, nullptr);
  // A cord that failed would post this text, so a loss is seen here even before the cords are
  // counted.
  for (const std::string &t : cap.texts()) EXPECT_EQ(t.find("error connecting"), std::string::npos) << t;
  EXPECT_EQ(linklist_getsize(((t_jpatcher *)p)->lines), 5);
  t_jbox *bogus = (t_jbox *)box_named(p, "obj-2");
  ASSERT_NE(bogus, nullptr);
  EXPECT_EQ(jbox_get_bogus((t_object *)bogus), 1);
  // The highest inlet a cord asks for is 1, so the placeholder grows to two and no further.
  EXPECT_EQ(jbox_numinlets(bogus), 2);

  t_dictionary *saved = dictionary_new();
  jpatcher_appendtodictionary((t_jpatcher *)p, saved);
  // The first patcher is gone before the second is made, so the dictionary has to hold everything
  // by itself.
  object_free(p);
  p = load(saved);
  object_free(saved);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(linklist_getsize(((t_jpatcher *)p)->lines), 5) << "every cord survives the save";
  object_free(p);
}

/* Cords made into inlet 0 first: the stand-in that holds a placeholder's
   extension table is no inlet, so messages reach the placeholder, which
   takes them all without a word. */
TEST(Documents, PlaceholderTakesEveryMessageSilently) {
  ConsoleCapture cap;
  // loadbang sets off pack while the document loads, so the list 3 4 has already gone into both
  // inlets of the placeholder before the direct calls below.
  const char *json = R"({"patcher": {"boxes": [
    {"box": {"id": "obj-1", "zekclass": "newobj", "text": "loadbang", "patching_rect": [0, 0, 40, 20]}},
    {"box": {"id": "obj-2", "zekclass": "newobj", "text": "pack 3 4", "patching_rect": [0, 40, 40, 20]}},
    {"box": {"id": "obj-3", "zekclass": "newobj", "text": "no-such-class-here bar", "patching_rect": [0, 80, 40, 20]}}],
   "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}},
             {"patchline": {"source": ["obj-2", 0], "destination": ["obj-3", 0]}},
             {"patchline": {"source": ["obj-2", 0], "destination": ["obj-3", 1]}}]}})";
  t_dictionary *doc = parse(json);
  t_object *p = load(doc);
  object_free(doc);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(linklist_getsize(((t_jpatcher *)p)->lines), 3);
  t_jbox *bogus = (t_jbox *)box_named(p, "obj-3");
  ASSERT_NE(bogus, nullptr);
  EXPECT_EQ(jbox_numinlets(bogus), 2);
  // Two inlets must be two different objects, or a message to one could not be told from a message
  // to the other.
  EXPECT_NE(jbox_getinlet(bogus, 0), jbox_getinlet(bogus, 1));
  t_object *first = (t_object *)jbox_getinlet(bogus, 0);
  ASSERT_NE(first, nullptr);
  // A list and a name no class would know: an ordinary object would post that it does not
  // understand the second. Calling the first inlet directly tests it without a cord.
  typedmess(first, S("list"), 0, nullptr);
  typedmess(first, S("whatever"), 0, nullptr);
  // The capture has been open since before loading, so this covers the messages from making the
  // cords as well as those from the calls above.
  for (const std::string &t : cap.texts()) {
    EXPECT_EQ(t.find("understand"), std::string::npos) << t;
    EXPECT_EQ(t.find("already in table"), std::string::npos) << t;
  }
  object_free(p);
}

namespace {

/* "t 10 3" into a "p" box that subtracts its right inlet from its left
   and also passes the right inlet out of its right outlet; the inlet and
   outlet boxes are listed in the given order (true: right one first). */
std::string subtracting_document(bool right_first) {
  // Ids belong to places and not to list order: 1 and 2 are the left and right inlets, 4 and 5 the
  // left and right outlets. The cords can then be the same text for both orders.
  std::string left_in = R"({"box": {"id": "obj-1", "zekclass": "inlet", "patching_rect": [20, 0, 25, 25]}})";
  std::string right_in = R"({"box": {"id": "obj-2", "zekclass": "inlet", "patching_rect": [100, 0, 25, 25]}})";
  std::string left_out = R"({"box": {"id": "obj-4", "zekclass": "outlet", "patching_rect": [20, 80, 25, 25]}})";
  std::string right_out = R"({"box": {"id": "obj-5", "zekclass": "outlet", "patching_rect": [100, 80, 25, 25]}})";
  std::string io = right_first ? right_in + "," + left_in + "," + right_out + "," + left_out
                               : left_in + "," + right_in + "," + left_out + "," + right_out;
  return std::string(R"({"patcher": {"boxes": [
    {"box": {"id": "obj-1", "zekclass": "newobj", "text": "t 10 3", "patching_rect": [0, 0, 40, 20]}},
    {"box": {"id": "obj-2", "zekclass": "newobj", "text": "p sub", "patching_rect": [0, 40, 40, 20],
      "patcher": {"boxes": [)") +
         io + R"(,
        {"box": {"id": "obj-3", "zekclass": "newobj", "text": "- 0", "patching_rect": [20, 40, 40, 20]}}],
       "lines": [
        {"patchline": {"source": ["obj-1", 0], "destination": ["obj-3", 0]}},
        {"patchline": {"source": ["obj-2", 0], "destination": ["obj-3", 1]}},
        {"patchline": {"source": ["obj-3", 0], "destination": ["obj-4", 0]}},
        {"patchline": {"source": ["obj-2", 0], "destination": ["obj-5", 0]}}]}}},
    {"box": {"id": "obj-3", "zekclass": "newobj", "text": "print left", "patching_rect": [0, 80, 40, 20]}},
    {"box": {"id": "obj-4", "zekclass": "newobj", "text": "print right", "patching_rect": [60, 80, 40, 20]}}],
   "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}},
             {"patchline": {"source": ["obj-1", 1], "destination": ["obj-2", 1]}},
             {"patchline": {"source": ["obj-2", 0], "destination": ["obj-3", 0]}},
             {"patchline": {"source": ["obj-2", 1], "destination": ["obj-4", 0]}}]}})";
}

/* what the two print boxes post when "t 10 3" is banged, as "left 7" */
std::string run_subtraction(t_object *p) {
  ConsoleCapture cap;
  // "t 10 3" fires from right to left. The 3 goes into the right inlet first, is stored by "- 0"
  // and leaves by the right outlet; then 10 enters on the left and gives 10 - 3 = 7. So "right 3"
  // comes before "left 7".
  object_method(jbox_get_object(box_named(p, "obj-1")), S("bang"));
  std::string out;
  for (const PostedLine &l : cap.lines()) {
    // The poster is known by its object and not by the text. An unknown one shows as "?", which
    // makes the comparison fail instead of hiding it.
    const char *who = l.obj == jbox_get_object(box_named(p, "obj-3"))   ? "left"
                      : l.obj == jbox_get_object(box_named(p, "obj-4")) ? "right"
                                                                         : "?";
    out += std::string(out.empty() ? "" : ", ") + who + " " + l.text;
  }
  return out;
}

// Uses up p: the patcher is freed before its copy is loaded, so callers put the result back into p
// and look their boxes up afresh.
t_object *reloaded(t_object *p) {
  t_dictionary *saved = dictionary_new();
  jpatcher_appendtodictionary((t_jpatcher *)p, saved);
  object_free(p);
  t_object *again = load(saved);
  object_free(saved);
  return again;
}

}  // namespace

TEST(Documents, SubpatcherInletsAndOutletsGoLeftToRight) {
  for (bool right_first : {false, true}) {
    t_dictionary *doc = parse(subtracting_document(right_first).c_str());
    t_object *p = load(doc);
    object_free(doc);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(run_subtraction(p), "right 3, left 7") << right_first;
    p = reloaded(p);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(run_subtraction(p), "right 3, left 7") << "after a reload " << right_first;

    /* the left inlet box moved right of the other: the parent's cords
       follow the inlet they were plugged into, now numbered 1 */
    t_object *sub = jbox_get_object(box_named(p, "obj-2"));
    t_jbox *left_in = (t_jbox *)box_named(sub, "obj-1");
    // From x = 20 to x = 200, past the other inlet box at 100, so the two inlets trade numbers.
    ASSERT_EQ(jbox_setrect(left_in, S("patching_rect"), 200, 0, 25, 25), 0);
    // Cords that kept their old numbers would now send 10 to the right inlet box and 3 to the left
    // one, and the posted text would change.
    EXPECT_EQ(run_subtraction(p), "right 3, left 7") << "after a move " << right_first;
    t_jpatcher *x = (t_jpatcher *)p;
    // Stays 0 if no cord from outlet 0 reaches the box, so a lost cord fails the check as surely
    // as one that was not renumbered.
    long into_one = 0;
    for (t_jpatchline *l : zek_patcher::items<t_jpatchline>(x->lines))
      if (l->box2 == (t_jbox *)box_named(p, "obj-2") && l->outletnum == 0) into_one = l->inletnum;
    EXPECT_EQ(into_one, 1) << right_first;
    // The saved document must hold the new inlet numbers together with the new place of the box;
    // one without the other would cross the cords on loading.
    p = reloaded(p);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(run_subtraction(p), "right 3, left 7") << "after a move and a reload " << right_first;
    object_free(p);
  }
}
