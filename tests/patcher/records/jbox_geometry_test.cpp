/* Box geometry: inlet and outlet placement, hit testing, which outlet may
   reach which inlet, the order an outlet serves its cords, and the size
   rules of the rectangle setters. */
#include <gtest/gtest.h>

#include "patcher/records/jpatcher_record.h"
#include "tests/support/box_fixture.h"
#include "tests/support/patcher_fixture.h"

namespace {
// Puts boxes at known pixel positions and checks the numbers, codes and orders that the geometry
// calls derive from them. Connection and point tests answer -1 for yes and 0 for no. Delivery
// order is read from a log shared by the receiving boxes, so it is cleared just before each send.
// The connectionaccept method is registered on the class, not on one box, and has to be taken back
// at the end of its test.
t_symbol *S(const char *s) { return gensym(s); }

// count is the number of inlets or outlets, as the outlet flag says, and n is the index examined.
// x and w are the expected left edge and width, so x is the centre less half of w: 50 - 4.5 =
// 45.5.
struct Place {
  double width;
  long count, n;
  bool outlet;
  double x, w;
};
}  // namespace

TEST(BoxGeometry, PlacementFollowsTheFormulas) {
  t_object *p = test_patcher();
  const Place cases[] = {
      {40, 1, 0, false, 5, 9},           // one inlet: centre 9.5, width T
      {100, 3, 0, true, 5, 9},           // three outlets: width capped at 9, centres 9.5, 50, 90.5
      {100, 3, 1, true, 45.5, 9},
      {100, 3, 2, true, 86, 9},
      {40, 10, 0, false, 0, 4},          // ten inlets: 4 wide, margin 2, centre 2 - 2 = 0
      {40, 10, 9, false, 36, 4},         // last centre 2 + 9 * 36 / 9 = 38
      {10, 1, 0, false, 1, 6},           // too narrow: 0.1 W, width min(0.8 W, 6)
  };
  for (const Place &c : cases) {
    // Only the side under test gets count entries; the other side gets one.
    t_jbox *b = iobox(p, 0, 0, c.width, 20, c.outlet ? 1 : c.count, c.outlet ? c.count : 1);
    t_rect r;
    double corner = 0;
    ASSERT_EQ(jbox_ioplacement(b, nullptr, c.n, &r, &corner, c.outlet), 0)
        << c.width << " " << c.count << " " << c.n << " has " << jbox_numinlets(b) << "/" << jbox_numoutlets(b);
    EXPECT_NEAR(r.x, c.x, 1e-9) << c.width << " " << c.count << " " << c.n;
    EXPECT_NEAR(r.width, c.w, 1e-9) << c.width << " " << c.count << " " << c.n;
    EXPECT_EQ(corner, 3);
    // The box is 20 high and the strip 3, so outlets begin at 20 - 3 = 17 and inlets at the top.
    EXPECT_DOUBLE_EQ(r.y, c.outlet ? 17 : 0);
    EXPECT_DOUBLE_EQ(r.height, 3);
    // Indexes run from 0, so count itself is the first one out of range. The corner pointer may be
    // null.
    EXPECT_EQ(jbox_ioplacement(b, nullptr, c.count, &r, nullptr, c.outlet), -1) << "past the last";
    object_free(b);
  }
  object_free(p);
}

TEST(BoxGeometry, InletAndOutletRecordsAndTheirPositions) {
  t_object *p = test_patcher();
  t_jbox *b = iobox(p, 0, 0, 100, 20, 3, 3);
  EXPECT_EQ(jbox_numinlets(b), 3);
  EXPECT_EQ(jbox_numoutlets(b), 3);
  // Inlet 0 has no t_inlet record of its own, so the cast to t_inlet is valid only from index 1
  // on.
  EXPECT_EQ(jbox_getinlet(b, 0), (void *)b) << "the object stands for inlet 0";
  t_inlet *second = (t_inlet *)jbox_getinlet(b, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(jbox_getinletindex(b, second), 1);
  EXPECT_EQ(jbox_getinlet(b, 3), nullptr);
  EXPECT_EQ(jbox_getoutlet(b, -1), nullptr);
  // The placement gives 45.5 for the middle of three, and the record holds the whole number 45.
  EXPECT_EQ(second->i_xpos, 45);
  EXPECT_EQ(((t_outlet *)jbox_getoutlet(b, 2))->o_xpos, 86);
  object_free(p);
}

TEST(BoxGeometry, HitTestCodes) {
  t_object *p = test_patcher();
  t_jbox *b = iobox(p, 100, 100, 40, 20, 1, 1);
  long result = -1, index = -1;
  // With the box at 100, 100 the inlet spans x 105 to 114 and y 100 to 103, so this point lies
  // inside. The outlet has the same x range at y 117 to 120, and x 130 is past both.
  jbox_hittest(b, nullptr, 109, 101, &result, &index);
  EXPECT_EQ(result, JBOX_HITINLET);
  EXPECT_EQ(index, 0);
  // Reset so that a 0 afterwards proves the outlet branch wrote the index, and is not left over
  // from the inlet test.
  index = -1;
  jbox_hittest(b, nullptr, 109, 119, &result, &index);
  EXPECT_EQ(result, JBOX_HITOUTLET);
  EXPECT_EQ(index, 0);
  index = -7;
  jbox_hittest(b, nullptr, 130, 110, &result, &index);
  EXPECT_EQ(result, JBOX_HITBOX);
  EXPECT_EQ(index, -7) << "written only for inlets and outlets";
  jbox_hittest(b, nullptr, 99, 110, &result, &index);
  EXPECT_EQ(result, JBOX_HITNOTHING);
  object_free(p);
}

namespace {
t_zek_err accept_answer;
long accept_calls;
// Returns whatever the test has put in accept_answer and counts the calls. It is registered
// through a cast as ATOM_UNTYPED, so the compiler does not check its parameters against what the
// caller passes.
long accept(t_object *, t_object *, long, long, t_outlet *, t_object *) {
  accept_calls++;
  return accept_answer;
}
}  // namespace

TEST(BoxGeometry, ConnectionAcceptDecides) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, 0, 0, 40, 20, 1, 2), *b = iobox(p, 0, 50, 40, 20, 2, 0);
  // The receiving box comes first, then the sender, the outlet and the inlet. a has outlets 0 and
  // 1, and b has inlets 0 and 1.
  EXPECT_EQ(jbox_outletcanconnecttoinlet(b, a, 0, 1), -1);
  EXPECT_EQ(jbox_outletcanconnecttoinlet(b, a, 2, 0), 0) << "no such outlet";
  EXPECT_EQ(jbox_outletcanconnecttoinlet(b, a, -1, -1), 0);
  EXPECT_EQ(jbox_outletcanconnecttoinlet(a, a, 0, 0), 0) << "a box to itself";
  // With one end open, the index belongs to the second box: outlet 1 of a here, inlet 1 of b in
  // the next check.
  EXPECT_EQ(jbox_outletcanconnect(b, a, 1), -1);
  EXPECT_EQ(jbox_inletcanconnect(a, b, 1), -1);
  EXPECT_EQ(jbox_outletcanconnecttoinlet(a, b, 0, 0), 0) << "b has no outlets";

  class_addmethod(object_class(a), (method)accept, "connectionaccept", ATOM_UNTYPED, 0);
  // Any nonzero answer counts as yes, so 7 comes back as -1.
  struct {
    long answer, expect;
  } answers[] = {{-1, -1}, {0, 0}, {7, -1}};
  for (auto &c : answers) {
    accept_answer = c.answer;
    EXPECT_EQ(jbox_outletcanconnecttoinlet(b, a, 0, 0), c.expect) << c.answer;
  }
  // The loop above has already raised the counter, so it must return to 0 before the check that no
  // call is made.
  accept_calls = 0;
  accept_answer = 0;
  EXPECT_EQ(jbox_outletcanconnect(b, a, 0), -1) << "not asked with one end open";
  EXPECT_EQ(accept_calls, 0);
  // Boxes made later from the same class would otherwise still be judged by accept and its last
  // answer.
  class_addmethod(object_class(a), (method)nullptr, "connectionaccept", ATOM_UNTYPED, 0);
  object_free(p);
}

TEST(BoxGeometry, OutletServesRightToLeft) {
  t_object *p = test_patcher();
  t_jbox *e = iobox(p, 0, 0, 40, 20, 1, 1, "emit");
  t_jbox *r300 = iobox(p, 300, 100, 40, 20, 1, 0, "r300");
  t_jbox *r100 = iobox(p, 100, 100, 40, 20, 1, 0, "r100");
  t_jbox *r200 = iobox(p, 200, 100, 40, 20, 1, 0, "r200");
  // The cords are made in the order 300, 100, 200, so neither creation order nor its reverse
  // matches the expected 300, 200, 100. Only sorting by x can give it.
  ASSERT_NE(cord(p, e, 0, r300, 0), nullptr);
  ASSERT_NE(cord(p, e, 0, r100, 0), nullptr);
  ASSERT_NE(cord(p, e, 0, r200, 0), nullptr);
  iobox_log().clear();
  outlet_int((t_outlet *)jbox_getoutlet(e, 0), 5);
  EXPECT_EQ(iobox_log(), (std::vector<std::string>{"r300 5", "r200 5", "r100 5"}));
  object_free(p);
}

TEST(BoxGeometry, SortingTruncatesDifferencesAndKeepsTies) {
  t_object *p = test_patcher();
  t_jbox *e = iobox(p, 0, 0, 40, 20, 1, 1, "emit");
  /* made in this order; the newest cord heads the outlet's list */
  t_jbox *a = iobox(p, 100, 200, 40, 20, 1, 0, "a");
  // The difference 100.4 - 100 = 0.4 truncates to 0, so b does not count as further right.
  t_jbox *b = iobox(p, 100.4, 100, 40, 20, 1, 0, "b");
  t_jbox *c = iobox(p, 100, 150, 40, 20, 1, 0, "c");
  // Made in the order a, b, c, the cords stand in the list as c, b, a before sorting.
  cord(p, e, 0, a, 0);
  cord(p, e, 0, b, 0);
  cord(p, e, 0, c, 0);
  iobox_log().clear();
  outlet_int((t_outlet *)jbox_getoutlet(e, 0), 1);
  /* a and c share x exactly, so the lower goes first; b's x differs by
     less than 1, so b ties with both, y uncompared, and stays behind c,
     which came before it in the list */
  EXPECT_EQ(iobox_log(), (std::vector<std::string>{"a 1", "c 1", "b 1"}));
  object_free(p);
}

TEST(BoxGeometry, SizeRulesAndRectSetters) {
  t_object *p = test_patcher();
  RecordingView view(p);
  t_jbox *b = iobox(p, 10, 10, 40, 20);
  t_atom av[2];
  // A size of 5 by 5 is below the minimum, so both sides are raised to 10.
  atom_setlong(av, 5);
  atom_setlong(av + 1, 5);
  EXPECT_EQ(object_attr_setvalueof(b, S("patching_size"), 2, av), 0);
  EXPECT_DOUBLE_EQ(b->b_patching_rect.width, 10);
  EXPECT_DOUBLE_EQ(b->b_patching_rect.height, 10);
  EXPECT_DOUBLE_EQ(b->b_patching_rect.x, 10) << "keeps the position";
  // A size needs two atoms; one alone is refused.
  EXPECT_EQ(object_attr_setvalueof(b, S("presentation_size"), 1, av), -1);

  // The size change above may already have notified the view, so what it heard is dropped before
  // counting.
  view.heard.clear();
  EXPECT_EQ(jbox_setrect(b, S("patching_rect"), 20, 20, 50, 30), 0);
  EXPECT_EQ(jbox_setrect(b, S("patching_rect"), 20, 20, 50, 30), 0);
  EXPECT_EQ(view.count("boxnotify patching_rect"), 1) << "the same rect twice notifies once";
  jbox_setrect(b, S("nosuch_rect"), 0, 0, 1, 1);
  EXPECT_DOUBLE_EQ(b->b_patching_rect.x, 20);

  // The rect runs from 20, 20 with width 50, so its right edge is at 70. The top left corner
  // counts as inside and the right edge as outside, which keeps a point on the border of two
  // adjoining boxes from hitting both.
  t_pt inside = {20, 20}, edge = {70, 30};
  EXPECT_EQ(jbox_intersectspt(b, S("patching_rect"), &inside), -1);
  EXPECT_EQ(jbox_intersectspt(b, S("patching_rect"), &edge), 0);
  // One inlet of width 9 with a margin of 5 on either side gives 19.
  EXPECT_DOUBLE_EQ(jbox_iowidth(b, nullptr), 2 * 5 + 9);
  object_free(p);
}

TEST(BoxGeometry, SubpatcherInletsFollowTheirInletBoxes) {
  t_object *p = test_patcher();
  t_jbox *holder = iobox(p, 0, 0, 100, 20, 3, 0);
  t_jbox *right = iobox(p, 200, 0, 20, 20), *left = iobox(p, 100, 0, 20, 20);
  // Inlets 1 and 2 are used because inlet 0 is the box itself. Both pointers are taken before
  // relinking, so the checks below follow the same records to their new places.
  t_inlet *first = (t_inlet *)jbox_getinlet(holder, 1), *second = (t_inlet *)jbox_getinlet(holder, 2);
  inlet_to(first, (t_object *)right);
  inlet_to(second, (t_object *)left);
  // The inlet tied to the box at x 100 must now come before the one tied to x 200, so the two
  // records change places.
  jbox_inrelink(holder, first);
  EXPECT_EQ(jbox_getinlet(holder, 1), (void *)second);
  EXPECT_EQ(jbox_getinlet(holder, 2), (void *)first);
  object_free(p);
}
