/* Boxes and cords in a patcher: what the views hear, redraw batching,
   bulk updates, moving with midpoints, removing, restacking, names, cord
   sets and monikers, and notifications from another thread that outlive
   their box. */
#include <gtest/gtest.h>

#include <thread>

#include "patcher/records/jpatcher_record.h"
#include "tests/support/box_fixture.h"
#include "tests/support/patcher_fixture.h"

namespace {
// Builds a small patcher in each test, acts on it through the patcher calls, then checks both its
// own fields and the text lines a RecordingView gathers in heard. Boxes come from iobox and cords
// from cord; heard is cleared after that setup so that the counts cover the calls under test. The
// atom helpers build the argument lists of calls such as jpatcher_moveboxes, which take a count
// and an array in place of typed parameters. The patcher is freed last, while the view, a local,
// still exists.
t_symbol *S(const char *s) { return gensym(s); }
t_jpatcher *P(t_object *p) { return (t_jpatcher *)p; }

t_atom obj(void *o) {
  t_atom a;
  atom_setobj(&a, o);
  return a;
}
t_atom sym(const char *s) {
  t_atom a;
  atom_setsym(&a, S(s));
  return a;
}
t_atom num(double f) {
  t_atom a;
  atom_setfloat(&a, f);
  return a;
}

}  // namespace

TEST(PatcherLines, TwoRedrawRequestsGiveOneRedraw) {
  t_object *p = test_patcher();
  RecordingView view(p);
  t_jbox *b = iobox(p, 0, 0, 40, 20);
  view.heard.clear();
  jbox_redraw(b);
  jbox_redraw(b);
  zek_patcher::patcher_redraw_boxes(P(p));
  EXPECT_EQ(view.count("boxnotify redraw"), 1);
  // Counts add up because heard is not cleared in between, so a total that stays at 1 means this
  // second flush sent nothing.
  zek_patcher::patcher_redraw_boxes(P(p));
  EXPECT_EQ(view.count("boxnotify redraw"), 1) << "nothing pending";
  jpatcher_redraw(P(p));
  EXPECT_EQ(view.count("patchernotify redraw"), 1);
  object_free(p);
}

TEST(PatcherLines, MovingUpdatesCordsOnceDuringABulkUpdate) {
  t_object *p = test_patcher();
  RecordingView view(p);
  t_jbox *a = iobox(p, 0, 0, 40, 20), *b = iobox(p, 0, 100, 40, 20);
  cord(p, a, 0, b, 0);
  view.heard.clear();
  jpatcher_beginbulkupdate(P(p));
  // Both moves shift the upper end of the same cord. The notice is held until the bulk update
  // finishes and then sent once for the cord, not once per move.
  jpatcher_movebox(P(p), a, S("patching_rect"), 5, 0);
  jpatcher_movebox(P(p), a, S("patching_rect"), 5, 0);
  EXPECT_EQ(view.count("linenotify linechanged"), 0);
  jpatcher_finishbulkupdate(P(p));
  EXPECT_EQ(view.count("linenotify linechanged"), 1);
  // The move further down relies on this: a bulkupdate left above 0 would go on holding its notice
  // back.
  EXPECT_EQ(P(p)->bulkupdate, 0);
  EXPECT_EQ(P(p)->tempmarks, 0);
  view.heard.clear();
  jpatcher_movebox(P(p), a, S("patching_rect"), 5, 0);
  EXPECT_EQ(view.count("linenotify linechanged"), 1) << "outside a bulk update at once";
  object_free(p);
}

TEST(PatcherLines, MoveboxesOffsetsMidpointsOfCordsBetweenMovedBoxes) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, 0, 0, 40, 20, 1, 1, "A"), *b = iobox(p, 0, 200, 40, 20, 1, 1, "B");
  // C is left out of the move below, so ac is a cord with just one moving end.
  t_jbox *c = iobox(p, 200, 200, 40, 20, 1, 0, "C");
  t_jpatchline *ab = cord(p, a, 0, b, 0), *ac = cord(p, a, 0, c, 0);
  for (t_jpatchline *l : {ab, ac}) {
    l->straightthresh = 0;
    // Two atoms make one midpoint, x then y.
    t_atom m[2] = {num(100), num(100)};
    jpatchline_settrail(l, 2, m);
  }
  // The list is the rect to change, the offsets in x and y, then the ids of the boxes to move.
  t_atom av[5] = {sym("patching_rect"), num(10), num(0), sym("A"), sym("B")};
  EXPECT_EQ(jpatcher_moveboxes(P(p), S("moveboxes"), 5, av), 0);
  EXPECT_DOUBLE_EQ(a->b_patching_rect.x, 10);
  EXPECT_DOUBLE_EQ(b->b_patching_rect.x, 10);
  // Both ends of ab move, so its midpoint goes from 100 to 110. C stays, so the midpoint of ac
  // must stay at 100 although A moved.
  EXPECT_DOUBLE_EQ(ab->trail->points[0].x, 110);
  EXPECT_DOUBLE_EQ(ac->trail->points[0].x, 100);
  // A count of 3 cuts the list off after the offsets; with no box named the call is refused.
  EXPECT_EQ(jpatcher_moveboxes(P(p), S("moveboxes"), 3, av), -1);
  object_free(p);
}

TEST(PatcherLines, RemovingABoxFreesItsCordsAndItsName) {
  t_object *p = test_patcher();
  RecordingView view(p);
  t_jbox *a = iobox(p, 0, 0, 40, 20, 1, 1, "A"), *b = iobox(p, 0, 100, 40, 20, 1, 0, "B");
  cord(p, a, 0, b, 0);
  jbox_setname(b, S("foo"));
  EXPECT_EQ(jpatcher_getnamedbox(P(p), S("foo")), (t_object *)b);
  view.heard.clear();
  t_atom av[1] = {sym("B")};
  EXPECT_EQ(jpatcher_remove(P(p), S("remove"), 1, av), 0);
  EXPECT_EQ(jpatcher_getnamedbox(P(p), S("foo")), nullptr);
  // The cord cannot outlive either of its ends: removing B takes it along and leaves A as the one
  // box.
  EXPECT_EQ(linklist_getsize(P(p)->lines), 0);
  EXPECT_EQ(jpatcher_get_count(p), 1);
  // The size is asserted first because the next check indexes heard. The box's own notice must
  // come before the rest.
  ASSERT_GE(view.heard.size(), 2u);
  EXPECT_EQ(view.heard[0], "boxnotify free");
  EXPECT_EQ(jpatcher_remove(P(p), S("remove"), 0, av), -1);
  object_free(p);
}

TEST(PatcherLines, DisconnectAndCordSets) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, 0, 0, 40, 20, 1, 1), *b = iobox(p, 0, 100, 40, 20, 1, 1), *c = iobox(p, 0, 200, 40, 20, 1, 0);
  t_jpatchline *ab = cord(p, a, 0, b, 0), *bc = cord(p, b, 0, c, 0);
  t_atom ends[2] = {obj(a), obj(b)};
  long n = 0;
  t_atom *lines = nullptr;
  // Fully connected means both ends are in the given set. With a and b given that is ab alone; bc
  // has only b in it.
  EXPECT_EQ(jpatcher_getfullyconnectedlines(P(p), 2, ends, &n, &lines), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atom_getobj(lines), ab);
  // The array belongs to the caller and must be freed before lines is reused for the next result.
  sysmem_freeptr(lines);
  // One end in the set is enough here, so the result takes in bc as well as ab.
  EXPECT_EQ(jpatcher_getsemiconnectedlines(P(p), 2, ends, &n, &lines), 0);
  EXPECT_EQ(n, 2);
  sysmem_freeptr(lines);

  // A moniker is a dictionary made for the caller, who frees it. It has to lead back to the very
  // same cord.
  t_dictionary *m = jpatcher_monikerforobject(P(p), (t_object *)bc);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(jpatcher_objectformoniker(P(p), (t_object *)m), (t_object *)bc);
  object_free(m);

  // The order is sending box, outlet, receiving box, inlet, which describes bc.
  t_atom dis[4];
  atom_setobj(dis, b);
  atom_setlong(dis + 1, 0);
  atom_setobj(dis + 2, c);
  atom_setlong(dis + 3, 0);
  EXPECT_EQ(jpatcher_disconnect(P(p), S("disconnect"), 4, dis), 0);
  EXPECT_EQ(jpatcher_disconnect(P(p), S("disconnect"), 4, dis), -1) << "already gone";
  EXPECT_EQ(linklist_getsize(P(p)->lines), 1);
  object_free(p);
}

TEST(PatcherLines, MarksNest) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, 0, 0, 40, 20);
  jpatcher_box_pushtemp(P(p));
  jpatcher_box_settemp(P(p), a, 1);
  jpatcher_box_pushtemp(P(p));
  EXPECT_EQ(jpatcher_box_checktemp(P(p), a), 0) << "a new pass has its own bit";
  // Popping returns to the outer pass, whose mark on a must have survived the inner one.
  jpatcher_box_poptemp(P(p));
  EXPECT_NE(jpatcher_box_checktemp(P(p), a), 0);
  jpatcher_box_poptemp(P(p));
  EXPECT_EQ(jpatcher_box_checktemp(P(p), nullptr), 0);
  object_free(p);
}

TEST(PatcherLines, ANotificationFromAnotherThreadSkipsAFreedBox) {
  t_object *p = test_patcher();
  RecordingView view(p);
  t_jbox *a = iobox(p, 0, 0, 40, 20);
  view.heard.clear();
  // Off the main thread the notice is queued, not delivered. The join makes sure it is in the
  // queue before the box is freed.
  std::thread t([&] { jpatcher_boxnotify(P(p), a, S("hidden")); });
  t.join();
  object_free(a);
  view.heard.clear();
  /* run what the other thread queued */
  for (int i = 0; i < 4; i++) sched_dequeue();
  EXPECT_EQ(view.count("boxnotify hidden"), 0);

  // The same steps with a box that stays alive show that four turns of the queue do deliver, so
  // the zero above is not just a queue that never ran.
  t_jbox *b = iobox(p, 0, 0, 40, 20);
  std::thread t2([&] { jpatcher_boxnotify(P(p), b, S("hidden")); });
  t2.join();
  for (int i = 0; i < 4; i++) sched_dequeue();
  EXPECT_EQ(view.count("boxnotify hidden"), 1);
  object_free(p);
}

TEST(PatcherLines, ReplaceKeepsIdPlaceAndCords) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, 0, 0, 40, 20, 1, 1, "obj-A");
  t_jbox *b = iobox(p, 30, 200, 40, 20, 1, 0, "obj-B");  // its memory may well hold the new box
  cord(p, a, 0, b, 0);
  jbox_setname(b, S("keepme"));
  t_dictionary *doc = dictionary_sprintf("@dummy 0");
  // The template differs from the old box in position, size and inlets, so the checks can tell
  // which side each value came from: x 30 is the old box's, width 60 and two inlets are the
  // template's.
  t_dictionary *tmpl = dictionary_sprintf("@zekclass iobox @patching_rect 0 0 60 30 @numinlets 2");
  t_dictionary *wrap = dictionary_new();
  dictionary_appenddictionary(wrap, S("box"), (t_object *)tmpl);
  t_atom w = obj(wrap);
  t_atomarray *arr = atomarray_new(1, &w);
  // The array owns wrap, which holds tmpl, and doc holds the array, so freeing doc at the end
  // frees them all.
  atomarray_flags(arr, ATOMARRAY_OWNS_OBJECTS);
  dictionary_appendatomarray(doc, S("boxes"), (t_object *)arr);
  // The list is the document, the keep flag, then the id of the box to replace. The empty middle
  // atom is set to 1 on the next line.
  t_atom av[3] = {obj(doc), {}, sym("obj-B")};
  atom_setlong(av + 1, 1);
  EXPECT_EQ(jpatcher_replace(P(p), S("replace"), 3, av), 0);
  // The old box is gone after the replace, so b must not be used again; the new one is found by
  // the id it took over.
  t_jbox *nb = (t_jbox *)jpatcher_getboxfromid(P(p), S("obj-B"));
  ASSERT_NE(nb, nullptr);
  EXPECT_EQ(jbox_numinlets(nb), 2);
  EXPECT_DOUBLE_EQ(nb->b_patching_rect.x, 30);
  EXPECT_DOUBLE_EQ(nb->b_patching_rect.width, 60);
  EXPECT_STREQ(nb->b_varname->s_name, "keepme") << "kept with the keep flag";
  ASSERT_EQ(linklist_getsize(P(p)->lines), 1);
  t_jpatchline *l = (t_jpatchline *)linklist_getindex(P(p)->lines, 0);
  EXPECT_EQ(l->box2, nb);
  EXPECT_EQ(l->connected, 1);
  // With a count of 1 there is a document but no box to replace.
  EXPECT_EQ(jpatcher_replace(P(p), S("replace"), 1, av), -1);
  object_free(doc);
  object_free(p);
}
