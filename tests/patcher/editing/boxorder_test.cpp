/* Box ordering with two background boxes and three others, the
   background flag, and drags over boxes through stand-in drag calls. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcher/records/jpatcher_record.h"
#include "tests/support/box_fixture.h"
#include "tests/support/drag_fixture.h"
#include "tests/support/patcher_fixture.h"
#include "patcher/editing/jdrag_record.h"
#include "zek/zek_jboxorder.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }
t_jpatcher *P(t_object *p) { return (t_jpatcher *)p; }

// Five boxes in a known order. A new box goes to the head of the list, so making f1, f2, f3 gives
// f3 f2 f1.
struct Field {
  t_object *p;
  t_jbox *bg1, *bg2, *f1, *f2, *f3;
  Field() {
    p = test_patcher();
    f1 = iobox(p, 0, 0, 10, 10, 1, 1, "f1");
    f2 = iobox(p, 0, 0, 10, 10, 1, 1, "f2");
    f3 = iobox(p, 0, 0, 10, 10, 1, 1, "f3");
    bg1 = iobox(p, 0, 0, 10, 10, 1, 1, "bg1");
    bg2 = iobox(p, 0, 0, 10, 10, 1, 1, "bg2");
    // Setting the flag moves the box to the head, so bg2 is flagged first and bg1 second to end up
    // as bg1 bg2.
    object_attr_setchar(bg2, S("background"), 1);
    object_attr_setchar(bg1, S("background"), 1);
  }
  ~Field() { object_free(p); }
  // Index 0 is the back of the drawing order and the last index the front.
  long index(t_jbox *b) { return linklist_objptr2index(P(p)->boxes, b); }
  std::string order() {
    std::string s;
    for (t_jbox *b : zek_patcher::items<t_jbox>(P(p)->boxes)) s += std::string(b->b_id->s_name) + " ";
    return s;
  }
};

}  // namespace

TEST(BoxOrder, TwoBackgroundBoxesAndThreeOthers) {
  Field f;
  EXPECT_EQ(f.order(), "bg1 bg2 f3 f2 f1 ");
  EXPECT_EQ(object_attr_getlong(f.p, S("bgcount")), 2);
  struct Case {
    long (*op)(t_jbox *);
    const char *box;
    long result;
    const char *order;
  };
  // The cases share one field, so each order starts from the one before, and moving or removing a
  // row changes the rows after it. The result is not a sign of movement: f3 sent backward stays
  // put with 0, while bg1 at index 0 gives -1.
  const Case cases[] = {
      {jbox_sendtoback, "f1", 0, "bg1 bg2 f1 f3 f2 "},     // index 2, behind the background group
      {jbox_sendtoback, "bg2", 0, "bg2 bg1 f1 f3 f2 "},    // index 0
      {jbox_bringtofront, "bg2", 0, "bg1 bg2 f1 f3 f2 "},  // index 1, the end of the background group
      {jbox_bringtofront, "f1", 0, "bg1 bg2 f3 f2 f1 "},
      {jbox_sendbackward, "f3", 0, "bg1 bg2 f3 f2 f1 "},   // first foreground box stays
      {jbox_sendbackward, "bg1", -1, "bg1 bg2 f3 f2 f1 "}, // index 0
      {jbox_bringforward, "bg2", 0, "bg1 bg2 f3 f2 f1 "},  // last of its group stays
      {jbox_bringforward, "f3", 0, "bg1 bg2 f2 f3 f1 "},
      {jbox_orderincrement, "f1", -1, "bg1 bg2 f2 f3 f1 "},
      {jbox_orderdecrement, "bg1", -1, "bg1 bg2 f2 f3 f1 "},
  };
  for (const Case &c : cases) {
    t_jbox *b = (t_jbox *)jpatcher_getboxfromid(P(f.p), gensym(c.box));
    EXPECT_EQ(c.op(b), c.result) << c.box;
    EXPECT_EQ(f.order(), c.order) << c.box;
  }
  // These checks use the order left by the last case, bg1 bg2 f2 f3 f1, in which f2 is the first
  // box in front of the background group.
  EXPECT_EQ(jbox_canmoveforward(f.f1), 0) << "the last box";
  EXPECT_EQ(jbox_canmoveforward(f.bg2), 0) << "the last background box";
  EXPECT_EQ(jbox_canmoveforward(f.bg1), 1);
  EXPECT_EQ(jbox_canmovebackward(f.f2), 0);
  EXPECT_EQ(jbox_canmovebackward(f.bg2), 1);
}

TEST(BoxOrder, SendBackwardNotifiesUnlessAtTheHead) {
  Field f;
  RecordingView view(f.p);
  // f3 is at index 2, blocked by the background group but not at the head, so the notice is still
  // sent. bg1 at index 0 returns before the notice.
  jbox_sendbackward(f.f3);
  EXPECT_EQ(view.count("boxnotify zorder"), 1) << "told even though nothing moved";
  jbox_sendbackward(f.bg1);
  EXPECT_EQ(view.count("boxnotify zorder"), 1);
}

TEST(BoxOrder, BackgroundFlagMovesBetweenGroups) {
  Field f;
  RecordingView view(f.p);
  object_attr_setchar(f.bg1, S("background"), 1);
  EXPECT_EQ(view.count("boxnotify background"), 0) << "the same value does not reorder";
  // f2 joins the background group at its head, giving f2 bg1 bg2 f3 f1.
  object_attr_setchar(f.f2, S("background"), 1);
  EXPECT_EQ(f.index(f.f2), 0);
  // bg2 was last in the background group and becomes first in the foreground group, so its place
  // in the list does not change, yet a notice is sent.
  object_attr_setchar(f.bg2, S("background"), 0);
  EXPECT_EQ(f.order(), "f2 bg1 bg2 f3 f1 ");
  EXPECT_EQ(view.count("boxnotify background"), 2);
  EXPECT_EQ(jbox_orderbefore(f.f1, f.f3), 0);
  EXPECT_EQ(f.order(), "f2 bg1 bg2 f1 f3 ");
  // The foreground group now begins with bg2, so f3 goes in front of f2 and bg1 but behind bg2.
  EXPECT_EQ(jbox_orderafter(f.f3, nullptr), 0) << "no other: to the back of its group";
  EXPECT_EQ(f.order(), "f2 bg1 f3 bg2 f1 ");
}

/* ---- drags ---- */

namespace {
// A view reduced to its "locked" attribute, which decides whether a drag over a box is taken.
struct LockView {
  t_object ob;
  t_atom_long locked;
};
t_object *lock_view(long locked) {
  static t_class *c = [] {
    t_class *k = class_new("boxorderlockview", nullptr, nullptr, sizeof(LockView), nullptr, 0);
    class_addattr(k, attr_offset_new("locked", gensym("long"), 0, nullptr, nullptr, offsetof(LockView, locked)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  LockView *v = (LockView *)object_alloc(c);
  v->locked = locked;
  return (t_object *)v;
}
}  // namespace

TEST(BoxOrder, AttributeDragsOfferAConnectedMessageBoxOnlyWhenAllAttributesExist) {
  Field f;
  t_object *unlocked = lock_view(0), *locked = lock_view(1);
  struct Case {
    std::vector<const char *> names;
    long accepted;
  };
  // A single unknown attribute name refuses the whole drag, and so does a drag with no items.
  const Case cases[] = {{{"hidden"}, 1}, {{"hidden", "presentation"}, 1}, {{"hidden", "nosuchattr"}, 0}, {{}, 0}};
  for (const Case &c : cases) {
    std::vector<DragItem> items;
    for (const char *n : c.names) items.push_back({"attribute", n});
    t_object *drag = drag_of(items);
    EXPECT_EQ(jbox_acceptsdrag(f.f2, drag, unlocked), c.accepted) << c.names.size();
    std::vector<std::string> added = zek::drag::descriptions(drag);
    // An accepted drag gains exactly one description and a refused one gains none, so the accepted
    // value doubles as the expected count.
    EXPECT_EQ(added.size(), (size_t)c.accepted);
    if (c.accepted) {
      EXPECT_EQ(added[0], "Connect a message box to this object");
    }
    drag_fixture_free(drag);
  }
  t_object *drag = drag_of({{"attribute", "hidden"}});
  // The same item is accepted in the unlocked view, so the lock alone causes the refusal.
  EXPECT_EQ(jbox_acceptsdrag(f.f2, drag, locked), 0) << "no acceptsdrag_locked: refused";
  drag_fixture_free(drag);
  object_free(unlocked);
  object_free(locked);
}
