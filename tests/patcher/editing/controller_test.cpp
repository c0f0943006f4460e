/* The editing controller: transactions and their notices, moves undone
   and redone, the paste offset, cut and undo restoring the document, a
   retyped object box undone, z-order, and the mended results of
   prototypes and file pastes. */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "patcher/records/jpatcher_record.h"
#include "tests/support/box_fixture.h"
#include "tests/support/patcher_fixture.h"
#include "zek/zek_jboxorder.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_json.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }
t_jpatcher *P(t_object *p) { return (t_jpatcher *)p; }
t_jpatchercontroller *C(t_object *p) { return (t_jpatchercontroller *)P(p)->controller; }
t_atom obj(void *o) {
  t_atom a;
  atom_setobj(&a, o);
  return a;
}

/* A stand-in view: the attributes and messages the controller uses. */
struct TestView {
  t_object ob;
  t_atom_long locked, presentation;
  // Filled through the "selectedboxes" attribute, with nsel as the count in use, so tests can read
  // the selection straight from the struct. It holds at most 64 atoms.
  t_atom sel[64];
  int32_t nsel;
  t_rect visible;
  // Borrowed from the test and may be null, in which case nothing is recorded.
  std::vector<std::string> *heard;
};

void tv_rect(TestView *v, t_rect *r) { *r = v->visible; }
void tv_note(TestView *v, t_symbol *s) {
  if (v->heard) v->heard->push_back(s->s_name);
}
void tv_begin(TestView *v) { tv_note(v, S("begintransaction")); }
void tv_end(TestView *v) { tv_note(v, S("endtransaction")); }
// Does nothing, but has to exist so that the controller's request to scroll finds a method.
void tv_scroll(TestView *, t_rect *, long) {}

t_class *view_class() {
  static t_class *c = [] {
    zek_kernel_init();
    t_class *k = class_new("controllertestview", nullptr, nullptr, sizeof(TestView), nullptr, 0);
    class_addattr(k, attr_offset_new("locked", S("long"), 0, nullptr, nullptr, offsetof(TestView, locked)));
    class_addattr(k, attr_offset_new("presentation", S("long"), 0, nullptr, nullptr, offsetof(TestView, presentation)));
    class_addattr(k, attr_offset_array_new("selectedboxes", S("atom"), 64, 0, nullptr, nullptr, offsetof(TestView, nsel),
                                           offsetof(TestView, sel)));
    class_addmethod(k, (method)tv_rect, "getvisiblecanvasrect", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)tv_begin, "begintransaction", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)tv_end, "endtransaction", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)tv_scroll, "scrollviewtoshow", ATOM_UNTYPED, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  return c;
}

// The default visible area is large enough that boxes near the origin stay in sight, so a test has
// to pass a smaller one to reach the out-of-sight case of a paste.
TestView *new_view(std::vector<std::string> *heard, t_rect visible = {0, 0, 1000, 1000}) {
  TestView *v = (TestView *)object_alloc(view_class());
  v->heard = heard;
  v->visible = visible;
  return v;
}

// Returns a copy, so a rectangle taken before a move stays as it was when the box changes.
t_rect rect_of(t_jbox *b) { return b->b_patching_rect; }
bool same(const t_rect &a, const t_rect &b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Lists the ids from back to front, so comparing two results compares the z-order.
std::vector<std::string> ids(t_object *p) {
  std::vector<std::string> out;
  for (t_jbox *b : zek_patcher::items<t_jbox>(P(p)->boxes)) out.push_back(b->b_id->s_name);
  return out;
}

/* The document as JSON text of its boxes, and its cords as a set of text. */
struct Doc {
  std::string boxes;
  std::set<std::string> lines;
};
std::string json(t_atom *a) {
  t_object *w = jsonwriter_new();
  jsonwriter_writeatom(w, a);
  t_handle h = nullptr;
  jsonwriter_getoutput(w, &h);
  // A handle is a pointer to a pointer, so one dereference gives the text, which is copied into
  // the string before the writer is freed. No output gives an empty string.
  std::string out = h ? *h : "";
  object_free(w);
  return out;
}
Doc doc(t_object *p) {
  t_dictionary *d = dictionary_new();
  jpatcher_appendtodictionary(P(p), d);
  t_object *pd = nullptr;
  dictionary_getdictionary(d, S("patcher"), &pd);
  // The content may lie under a "patcher" key or directly in d, and both forms are read. pd
  // belongs to d and is not freed on its own.
  t_dictionary *src = pd ? (t_dictionary *)pd : d;
  Doc out;
  long n = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(src, S("boxes"), &n, &av) == 0)
    for (long i = 0; i < n; i++) out.boxes += json(av + i);
  if (dictionary_getatoms(src, S("lines"), &n, &av) == 0)
    for (long i = 0; i < n; i++) out.lines.insert(json(av + i));
  object_free(d);
  return out;
}

t_object *newobj(t_object *p, const char *text, double x, double y) {
  char attrs[256];
  // The quotes keep a text with spaces, such as "+ 1", together as one value of the attribute.
  snprintf(attrs, sizeof attrs, "@zekclass newobj @patching_rect %g %g 60 22 @text \"%s\"", x, y, text);
  t_dictionary *d = box_dict(attrs);
  // The result starts as a null object, so a box that could not be made is seen by the caller as
  // null.
  t_atom a = obj(d), rv = obj(nullptr);
  jpatcher_newobject(P(p), S("newobject"), 1, &a, &rv);
  object_free(d);
  return (t_object *)atom_getobj(&rv);
}

}  // namespace

TEST(Controller, MoveUndoRedoPutsRectsBack) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, 10, 10, 40, 20), *b = iobox(p, 100, 10, 40, 20), *c = iobox(p, 10, 100, 40, 20);
  // Copies taken now, since the move changes the boxes' own rectangles.
  t_rect before[3] = {rect_of(a), rect_of(b), rect_of(c)};
  t_atom boxes[3] = {obj(a), obj(b), obj(c)};
  ASSERT_EQ(jpatchercontroller_moveboxes(C(p), S("patching_rect"), 5, 7, 3, boxes), 0);
  t_rect after[3] = {rect_of(a), rect_of(b), rect_of(c)};
  EXPECT_EQ(after[0].x, 15);
  EXPECT_EQ(after[2].y, 107);
  // The method returns its number in the pointer-sized result of object_method, so the expected
  // number is cast to a pointer.
  EXPECT_EQ(object_method(C(p), S("topserialnumber")), (void *)1);
  const char *name = (const char *)object_method(C(p), S("topundoname"));
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "move");

  ASSERT_EQ(jpatchercontroller_undo(C(p)), 0);
  t_jbox *all[3] = {a, b, c};
  for (int i = 0; i < 3; i++) EXPECT_TRUE(same(rect_of(all[i]), before[i])) << i;
  EXPECT_STREQ((const char *)object_method(C(p), S("topredoname")), "move");
  // The last argument picks the stack: 1 is redo and 0 is undo. The undone move keeps serial
  // number 1 while it waits there.
  EXPECT_EQ(jundo_topserialnumber(C(p)->undo, 1), 1);

  ASSERT_EQ(jpatchercontroller_redo(C(p)), 0);
  for (int i = 0; i < 3; i++) EXPECT_TRUE(same(rect_of(all[i]), after[i])) << i;
  EXPECT_EQ(object_method(C(p), S("topserialnumber")), (void *)1) << "redo keeps the serial number";

  ASSERT_EQ(jpatchercontroller_undo(C(p)), 0);
  EXPECT_EQ(jundo_canredo(C(p)->undo), 1);
  // The move made after an undo is the second new transaction, so it gets number 2; neither the
  // undo nor the redo used up a number.
  jpatchercontroller_moveboxes(C(p), S("patching_rect"), 1, 1, 1, boxes);
  EXPECT_EQ(jundo_canredo(C(p)->undo), 0) << "a new transaction clears the redo stack";
  EXPECT_EQ(object_method(C(p), S("topserialnumber")), (void *)2);
  object_free(p);
}

TEST(Controller, TransactionsNestAndEmptyOnesCloseTheirNotice) {
  t_object *p = test_patcher();
  std::vector<std::string> heard;
  TestView *v = new_view(&heard);
  jpatchercontroller_setpatcherview(C(p), (t_object *)v);
  t_jbox *a = iobox(p, 10, 10, 40, 20);
  t_atom box = obj(a);

  jpatchercontroller_begintransaction(C(p), "outer");
  // Opened inside "outer" and closed with nothing recorded. It must leave no group behind and send
  // the view no notice of its own.
  jpatchercontroller_begintransaction(C(p), "empty");
  jpatchercontroller_endtransaction(C(p));
  // This call would open a transaction of its own, but here it joins the open one, so it ends up
  // under the name "outer".
  jpatchercontroller_moveboxes(C(p), S("patching_rect"), 1, 0, 1, &box);
  jpatchercontroller_endtransaction(C(p));
  EXPECT_EQ(heard, (std::vector<std::string>{"begintransaction", "endtransaction"})) << "only the outermost tells";
  t_jundo_commandgroup *top = (t_jundo_commandgroup *)jundo_topcommand(C(p)->undo, 0);
  ASSERT_NE(top, nullptr);
  EXPECT_STREQ(top->name, "outer");
  EXPECT_EQ(jundo_commandgroup_getsize(top), 1) << "the empty group was dropped, the move joined";

  heard.clear();
  jpatchercontroller_begintransaction(C(p), "nothing");
  jpatchercontroller_endtransaction(C(p));
  EXPECT_EQ(heard, (std::vector<std::string>{"begintransaction", "endtransaction"}));
  EXPECT_EQ(jundo_topcommand(C(p)->undo, 0), (t_object *)top) << "nothing recorded leaves the stack alone";
  // No transaction is open at this point, so ending one fails.
  EXPECT_EQ(jpatchercontroller_endtransaction(C(p)), -1);

  /* a gesture records its start only */
  jpatchercontroller_begintransaction(C(p), "drag");
  jpatchercontroller_moveboxes(C(p), S("patching_rect"), 1, 0, 1, &box);
  jpatchercontroller_moveboxes(C(p), S("patching_rect"), 1, 0, 1, &box);
  // Two moves in one gesture leave one command, the position before the first. That is why the
  // undo below goes back by 2, not 1.
  EXPECT_EQ(jundo_commandgroup_numcommands(jpatchercontroller_toptransaction(C(p))), 1);
  jpatchercontroller_endtransaction(C(p));
  double x = rect_of(a).x;
  jpatchercontroller_undo(C(p));
  EXPECT_EQ(rect_of(a).x, x - 2);

  t_atom bad[3] = {obj(a), obj(a), obj(a)};
  EXPECT_EQ(jpatchercontroller_moveboxes(C(p), S("patching_rect"), 1, 1, 0, nullptr), -1) << "no boxes, no transaction";
  EXPECT_EQ(jpatchercontroller_toptransaction(C(p)), nullptr);
  // The z-order is given as pairs, and three atoms leave one without a partner.
  EXPECT_EQ(jpatchercontroller_setzorder(C(p), 3, bad), -1);
  // The controller lets go of the view before the view is freed; the other tests with a view keep
  // to this order.
  jpatchercontroller_setpatcherview(C(p), nullptr);
  object_free(v);
  object_free(p);
}

TEST(Controller, PasteOffsetsGrowByFifteenAndCopyResetsThem) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, 100, 100, 40, 20);
  t_atom box = obj(a);
  ASSERT_EQ(jpatchercontroller_copyboxes(C(p), 1, &box, 0), 0);
  std::vector<double> xs;
  for (int i = 0; i < 3; i++) {
    ASSERT_EQ(jpatchercontroller_paste(C(p)), 0);
    // A pasted box goes to the end of the list, the front, unlike the boxes made by iobox, which
    // go to the back.
    t_jbox *front = (t_jbox *)linklist_getindex(P(p)->boxes, linklist_getsize(P(p)->boxes) - 1);
    xs.push_back(rect_of(front).x - 100);
    EXPECT_EQ(rect_of(front).y - 100, xs.back());
  }
  EXPECT_EQ(xs, (std::vector<double>{15, 30, 45}));
  // Copying again resets the offset, so the next paste lands at 100 + 15 and not at 100 + 60. The
  // last argument asks for compressed text.
  jpatchercontroller_copyboxes(C(p), 1, &box, 1);
  ASSERT_EQ(jpatchercontroller_paste(C(p)), 0) << "compressed text pastes as well";
  t_jbox *front = (t_jbox *)linklist_getindex(P(p)->boxes, linklist_getsize(P(p)->boxes) - 1);
  EXPECT_EQ(rect_of(front).x, 115);
  // One original, three plain pastes and one compressed paste.
  EXPECT_EQ(linklist_getsize(P(p)->boxes), 5);
  object_free(p);
}

TEST(Controller, PasteOutsideTheVisibleAreaRestartsAndComesIntoSight) {
  t_object *p = test_patcher();
  std::vector<std::string> heard;
  TestView *v = new_view(&heard, {200, 200, 100, 100});
  jpatchercontroller_setpatcherview(C(p), (t_object *)v);
  t_jbox *a = iobox(p, 0, 0, 20, 20);
  t_atom box = obj(a);
  jpatchercontroller_copyboxes(C(p), 1, &box, 0);
  // The visible area ends at 300, less 50 gives 250, and a box from (0, 0) would land at 300. So
  // the offset restarts at 15 and the box is placed from the visible corner: 200 + 15 = 215.
  C(p)->pasteoffset = {300, 300};  // past the visible right and bottom edges less 50
  ASSERT_EQ(jpatchercontroller_paste(C(p)), 0);
  t_jbox *pasted = (t_jbox *)linklist_getindex(P(p)->boxes, linklist_getsize(P(p)->boxes) - 1);
  EXPECT_EQ(C(p)->pasteoffset.x, 15);
  EXPECT_EQ(rect_of(pasted).x, 215) << "the visible corner plus the offset";
  EXPECT_EQ(rect_of(pasted).y, 215);
  EXPECT_EQ(v->nsel, 1) << "pasted boxes are selected";
  jpatchercontroller_setpatcherview(C(p), nullptr);
  object_free(v);
  object_free(p);
}

TEST(Controller, CutThenUndoRestoresTheDocument) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, 10, 10, 40, 20, 1, 1, "obj-a"), *b = iobox(p, 10, 80, 40, 20, 2, 1, "obj-b");
  t_jbox *c = iobox(p, 90, 80, 40, 20, 1, 1, "obj-c");
  // An attribute away from its default, so the undo has to bring back more than place and size.
  object_attr_setlong(b, S("hidden"), 1);
  cord(p, a, 0, b, 0);
  cord(p, a, 0, b, 1);
  cord(p, b, 0, c, 0);
  // The boxes were stacked obj-c obj-b obj-a, and this makes it obj-a obj-c obj-b. An undo that
  // just made the boxes again would not hit this order by chance.
  jbox_sendtoback(a);  // a z-order other than the order of making
  Doc before = doc(p);
  std::vector<std::string> order = ids(p);
  t_atom cut[2] = {obj(a), obj(b)};
  ASSERT_EQ(jpatchercontroller_cutboxes(C(p), 2, cut), 0);
  EXPECT_EQ(linklist_getsize(P(p)->boxes), 1);
  // All three cords touch a cut box, so none is left, although obj-c itself stays.
  EXPECT_EQ(linklist_getsize(P(p)->lines), 0);
  ASSERT_EQ(jpatchercontroller_undo(C(p)), 0);
  Doc after = doc(p);
  EXPECT_EQ(ids(p), order);
  EXPECT_EQ(after.boxes, before.boxes);
  EXPECT_EQ(after.lines, before.lines);
  // The boxes brought back are cut a second time; a and b are not used here, since undo need not
  // restore them at the same address.
  ASSERT_EQ(jpatchercontroller_redo(C(p)), 0);
  EXPECT_EQ(linklist_getsize(P(p)->boxes), 1);
  object_free(p);
}

TEST(Controller, RetypingAnObjectBoxThenUndoBringsTheOldBoxBack) {
  t_object *p = test_patcher();
  t_jbox *src = iobox(p, 10, 10, 40, 20, 1, 1, "obj-src");
  t_object *plus = newobj(p, "+ 1", 10, 60);
  t_jbox *dst = iobox(p, 10, 120, 40, 20, 1, 1, "obj-dst");
  ASSERT_NE(plus, nullptr);
  cord(p, src, 0, (t_jbox *)plus, 0);
  cord(p, (t_jbox *)plus, 0, dst, 0);
  jbox_sendtoback((t_jbox *)plus);
  Doc before = doc(p);
  std::vector<std::string> order = ids(p);
  // Kept because the id outlives the box: the retyped box is a new object under the old id, and
  // plus must not be used once the text has been entered.
  t_symbol *id = ((t_jbox *)plus)->b_id;

  ASSERT_EQ(jpatchercontroller_entertext(C(p), plus, 0, "* 5"), 0);
  // Looked up by id for that reason.
  t_jbox *made = (t_jbox *)jpatcher_getboxfromid(P(p), id);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(doc(p).boxes, before.boxes);
  ASSERT_EQ(jpatchercontroller_undo(C(p)), 0);
  EXPECT_EQ(ids(p), order);
  Doc after = doc(p);
  EXPECT_EQ(after.boxes, before.boxes);
  // Equal cord texts show that both cords are joined to the restored box at the same outlets and
  // inlets.
  EXPECT_EQ(after.lines, before.lines);
  // Both groups are open while a retyping is recorded. Null means that none was left open after
  // the undo.
  EXPECT_EQ(C(p)->saveboxgroup, nullptr);
  EXPECT_EQ(C(p)->savetextgroup, nullptr);
  object_free(p);
}

TEST(Controller, SetzorderSettlesEvenWhenPairsContradict) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, 0, 0, 10, 10, 1, 1, "obj-a"), *b = iobox(p, 0, 0, 10, 10, 1, 1, "obj-b");
  iobox(p, 0, 0, 10, 10, 1, 1, "obj-c");
  // Wraps an id as a symbol atom, the form in which setzorder is given its boxes.
  auto sym = [](const char *s) {
    t_atom at;
    atom_setsym(&at, gensym(s));
    return at;
  };
  // The pair asks for obj-a behind obj-c. The stack starts as obj-c obj-b obj-a, so obj-a moves to
  // the back and the rest keep their order.
  t_atom want[2] = {sym("obj-a"), sym("obj-c")};
  ASSERT_EQ(jpatchercontroller_setzorder(C(p), 2, want), 0);
  EXPECT_EQ(ids(p), (std::vector<std::string>{"obj-a", "obj-c", "obj-b"}));
  // The first pair wants obj-a behind obj-b and the second the reverse, so no order meets both,
  // and repeating until nothing changes would not end.
  t_atom loop[4] = {sym("obj-a"), sym("obj-b"), sym("obj-b"), sym("obj-a")};
  EXPECT_EQ(jpatchercontroller_setzorder(C(p), 4, loop), 0) << "a bounded number of passes";
  // Both calls recorded a transaction, the contradictory one too, so it takes two undos to get
  // back to the order of making.
  jpatchercontroller_undo(C(p));
  jpatchercontroller_undo(C(p));
  EXPECT_EQ(ids(p), (std::vector<std::string>{"obj-c", "obj-b", "obj-a"})) << "made boxes stack at the back";
  (void)a;
  (void)b;
  object_free(p);
}

TEST(Controller, DuplicatePlacesCopiesDownAndRightAndSelectsThem) {
  t_object *p = test_patcher();
  std::vector<std::string> heard;
  TestView *v = new_view(&heard);
  jpatchercontroller_setpatcherview(C(p), (t_object *)v);
  t_jbox *a = iobox(p, 50, 50, 20, 20);
  t_atom box = obj(a);
  ASSERT_EQ(jpatchercontroller_duplicateboxes(C(p), 1, &box), 0);
  // The original was made first and is at index 0, so the copy in front of it is at index 1, at 50
  // + 15 = 65.
  t_jbox *copy = (t_jbox *)linklist_getindex(P(p)->boxes, 1);
  EXPECT_EQ(rect_of(copy).x, 65);
  EXPECT_EQ(rect_of(copy).y, 65);
  ASSERT_EQ(v->nsel, 1);
  EXPECT_EQ(atom_getobj(v->sel), copy);
  // Placing the copies uses the patcher's offset for a time, so a value left behind would shift
  // later boxes.
  EXPECT_EQ(P(p)->offset[0], 0) << "the patcher's offset comes back";
  jpatchercontroller_setpatcherview(C(p), nullptr);
  object_free(v);
  object_free(p);
}

TEST(Controller, AttributesOfBoxesAndPatcherUndo) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, 0, 0, 20, 20);
  t_atom box = obj(a);
  ASSERT_EQ(jpatchercontroller_hideobjects(C(p), 1, &box), 0);
  EXPECT_EQ(a->b_hidden, 1);
  jpatchercontroller_undo(C(p));
  EXPECT_EQ(a->b_hidden, 0);
  t_atom title;
  atom_setsym(&title, S("renamed"));
  ASSERT_EQ(jpatchercontroller_setpatcherattr(C(p), S("title"), 1, &title), 0);
  EXPECT_EQ(P(p)->title, S("renamed"));
  jpatchercontroller_undo(C(p));
  // The title before the change is not recorded, so the check is just that the new one is gone.
  EXPECT_NE(P(p)->title, S("renamed"));
  object_free(p);
}

TEST(Controller, PastingAMissingFileReportsFailure) {
  t_object *p = test_patcher();
  EXPECT_EQ(jpatchercontroller_pastefileat(C(p), "no-such-file-anywhere.zekpat", 0, 0), -1);
  EXPECT_EQ(linklist_getsize(P(p)->boxes), 0);
  // No prototype has this name. The box is made inside the call, after the count above was
  // checked, so it does not disturb that check.
  EXPECT_EQ(jpatchercontroller_applyboxprototype(C(p), (t_object *)iobox(p, 0, 0, 10, 10), S("nothing"), 0), -1);
  object_free(p);
}

/* A cord with no midpoints is a value too: routing it records the empty
   list, so undo straightens it again. */
TEST(Controller, RouteAndAlignOfAStraightCordUndo) {
  for (const char *msg : {"route", "alignlines"}) {
    t_object *p = test_patcher();
    // The second box lies below and to the right, so the cord has to bend and both commands give
    // it midpoints.
    t_jbox *a = iobox(p, 10, 10, 40, 20), *b = iobox(p, 200, 200, 40, 20);
    t_jpatchline *l = cord(p, a, 0, b, 0);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(jpatchline_getnummidpoints(l), 0);
    t_atom line = obj(l);
    // The first letter of the message picks the command: "route" starts with r, and "alignlines"
    // takes the other branch.
    ASSERT_EQ(msg[0] == 'r' ? jpatchercontroller_route(C(p), 1, &line) : jpatchercontroller_alignlines(C(p), 1, &line), 0)
        << msg;
    ASSERT_GT(jpatchline_getnummidpoints(l), 0) << msg;
    EXPECT_EQ(jpatchercontroller_undo(C(p)), 0) << msg;
    // Undo has to write back a list of length 0. If an empty value counted as nothing to record,
    // the bends would stay.
    EXPECT_EQ(jpatchline_getnummidpoints(l), 0) << msg;
    EXPECT_EQ(jpatchercontroller_redo(C(p)), 0) << msg;
    EXPECT_GT(jpatchline_getnummidpoints(l), 0) << msg;
    object_free(p);
  }
}
