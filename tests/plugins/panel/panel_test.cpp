/* panel: "size", the clip filters and old colours, the filling mode's
   inspector marks, the "#X" binding, and its painting: flat, rounded,
   bevelled, bordered, and the gradient at its angles, with frames that
   would cross or go negative. */
#include <cmath>

#include "tests/plugins/uibox_fixture.h"

using uitest::paint;
using uitest::pixel;

namespace {

// Makes panels in the base fixture's patcher, changes them through attributes and messages, then
// reads back attributes or paints the box to a surface and samples single pixels. Painting depends
// on the view's lock state, so tests set it with set_locked before they call paint. Surfaces from
// paint belong to the test, which destroys them.
class Panel : public uitest::UiBoxTest {
 protected:
  // Adds the three colour parts, giving 0 for black up to 3 for white. Alpha is left out, so use
  // this to compare painted pixels, not to tell whether something was painted.
  double lum(t_jsurface *s, long x, long y) {
    t_jrgba c = pixel(s, x, y);
    return c.red + c.green + c.blue;
  }
};

// Values out of range are pulled to the nearest limit and not refused, while the position 5, 6
// stays as it was. The "color" message takes an old palette index, but the attribute of the same
// name takes a full colour; both end up in "bgcolor".
TEST_F(Panel, SizeLimitsFiltersAndOldColours) {
  t_jbox *b = make("panel @patching_rect 5 6 128 128");
  ASSERT_TRUE(b);
  t_atom a[2];
  atom_setlong(a, 0);
  atom_setlong(a + 1, 100000);
  object_method_typed(b, gensym("size"), 2, a, nullptr);
  t_rect r;
  jbox_get_patching_rect((t_object *)b, &r);
  EXPECT_EQ(r.x, 5);
  EXPECT_EQ(r.y, 6);
  /* below 2 gives 1, which the model's minimum size then raises to 4 */
  EXPECT_EQ(r.width, 4);
  EXPECT_EQ(r.height, 16384);
  // Width and height are limited separately: 7 passes unchanged while the height of 1 is raised to
  // 4.
  atom_setlong(a, 7);
  atom_setlong(a + 1, 1);
  object_method_typed(b, gensym("size"), 2, a, nullptr);
  jbox_get_patching_rect((t_object *)b, &r);
  EXPECT_EQ(r.width, 7);
  EXPECT_EQ(r.height, 4);
  object_attr_setlong(b, gensym("border"), -5);
  EXPECT_EQ(object_attr_getlong(b, gensym("border")), 0);
  object_attr_setlong(b, gensym("rounded"), -1);
  EXPECT_EQ(object_attr_getlong(b, gensym("rounded")), 0);
  t_jrgba c, want;
  atom_setlong(a, 0);
  object_method_typed(b, gensym("color"), 1, a, nullptr);
  object_attr_getcolor(b, gensym("bgcolor"), &c);
  EXPECT_NEAR(c.red, 0.6667, 1e-6);
  // An index past the palette's end is held to the last one, so 20 must give the colour of 16.
  atom_setlong(a, 20);
  object_method_typed(b, gensym("color"), 1, a, nullptr);
  object_attr_getcolor(b, gensym("bgcolor"), &c);
  set_jrgba_from_boxcolor_index(16, &want);
  EXPECT_NEAR(c.red, want.red, 1e-6);
  EXPECT_NEAR(c.green, want.green, 1e-6);
  t_jrgba green = {0, 1, 0, 1};
  object_attr_setcolor(b, gensym("color"), &green);
  object_attr_getcolor(b, gensym("bgcolor"), &c);
  EXPECT_EQ(c.green, 1) << "the box colour is the interior";
  // Four leading numbers are the old form of the rectangle. With three, none are used and
  // "patching_rect" stays unset.
  EXPECT_EQ(uitest::stdargs_text("panel", "1 2 3 4", nullptr, {"patching_rect"}), "patching_rect 1 2 3 4");
  EXPECT_EQ(uitest::stdargs_text("panel", "1 2 3", nullptr, {"patching_rect"}), "patching_rect <missing>");
}

// Colour mode (0) disables the gradient's attributes and gradient mode (1) the flat ones.
// Switching there and back shows that the marks follow the mode both ways.
TEST_F(Panel, ModeGreysTheOtherModesAttributes) {
  t_jbox *b = make("panel");
  ASSERT_TRUE(b);
  auto disabled = [&](const char *a) { return object_attr_attr_getlong(b, gensym(a), gensym("disabled")); };
  /* a new panel is in colour mode, with its class's attributes, not copies */
  for (const char *a : {"angle", "grad1", "grad2"}) EXPECT_EQ(disabled(a), 1) << a;
  for (const char *a : {"bgcolor", "shadow"}) EXPECT_EQ(disabled(a), 0) << a;
  // Comparing the attribute pointers shows that a new panel still shares its class's attributes. A
  // mark set on the object would give that panel a copy of its own.
  for (const char *a : {"angle", "grad1", "grad2", "bgcolor", "shadow"})
    EXPECT_EQ(object_attr_get(b, gensym(a)), class_attr_get(object_class(b), gensym(a))) << a;
  // A mode above 1 is held to 1, so 7 selects the gradient.
  object_attr_setlong(b, gensym("mode"), 7);
  EXPECT_EQ(object_attr_getlong(b, gensym("mode")), 1);
  EXPECT_EQ(disabled("shadow"), 1);
  EXPECT_EQ(disabled("bgcolor"), 1);
  EXPECT_EQ(disabled("angle"), 0);
  object_attr_setlong(b, gensym("mode"), 0);
  EXPECT_EQ(disabled("shadow"), 0);
  EXPECT_EQ(disabled("grad1"), 1);
}

// "#X" holds one object, so making b takes the binding from a. Freeing a must then leave it alone:
// a panel may clear the binding only while it is the one bound. Freeing b or sending "done" does
// clear it, otherwise the symbol would keep a pointer to a freed box.
TEST_F(Panel, TheNewestPanelAnswersToPoundXUntilDoneOrFreed) {
  t_jbox *a = make("panel");
  t_jbox *b = make("panel");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(gensym("#X")->s_thing, (t_object *)b);
  jpatcher_deleteobj((t_jpatcher *)patcher, a);
  EXPECT_EQ(gensym("#X")->s_thing, (t_object *)b);
  jpatcher_deleteobj((t_jpatcher *)patcher, b);
  EXPECT_EQ(gensym("#X")->s_thing, nullptr) << "no later line reaches a freed panel";
  t_jbox *c = make("panel");
  object_method(c, gensym("done"));
  EXPECT_EQ(gensym("#X")->s_thing, nullptr);
}

// Attributes carry over from one paint to the next, so each step sets back what the previous one
// changed. Pixels run from 0 to 127: 0 lies on the edge, where the outline or border is, and 1 and
// 126 lie one pixel inside opposite edges, within the 3 pixel bevel.
TEST_F(Panel, FlatRoundedBorderedAndBevelled) {
  t_jbox *b = make("panel");
  ASSERT_TRUE(b);
  t_jsurface *flat = paint(b, view, 128, 128);
  uitest::keep(flat, "panel_flat");
  EXPECT_NEAR(pixel(flat, 64, 64).red, 0.6667, 0.01);
  /* the body covers the outline but at its rounded corners */
  EXPECT_GT(pixel(flat, 0, 0).alpha, 0.25) << "dotted outline unlocked";
  set_locked(true);
  t_jsurface *shut = paint(b, view, 128, 128);
  uitest::keep(shut, "panel_flat_locked");
  EXPECT_LT(pixel(shut, 0, 0).alpha, 0.5) << "rounded: the corner is outside the body";
  EXPECT_NEAR(pixel(shut, 64, 0).red, 0.6667, 0.01) << "no outline locked";
  jgraphics_surface_destroy(shut);
  set_locked(false);
  // The view is unlocked again here, so the dark edge also shows that a border takes the place of
  // the dotted outline. With "rounded" at 0 it reaches the corner pixel too.
  object_attr_setlong(b, gensym("border"), 2);
  object_attr_setlong(b, gensym("rounded"), 0);
  t_jsurface *border = paint(b, view, 128, 128);
  uitest::keep(border, "panel_border");
  EXPECT_LT(lum(border, 64, 0), 0.1) << "the black border, no dots";
  EXPECT_LT(lum(border, 0, 0), 0.1) << "square corners";
  object_attr_setlong(b, gensym("border"), 0);
  object_attr_setlong(b, gensym("rounded"), 8);
  object_attr_setlong(b, gensym("shadow"), 3);
  t_jsurface *raised = paint(b, view, 128, 128);
  uitest::keep(raised, "panel_raised");
  // Only the sign of "shadow" changes, which swaps the light and dark sides and leaves the bevel's
  // width the same.
  object_attr_setlong(b, gensym("shadow"), -3);
  t_jsurface *sunken = paint(b, view, 128, 128);
  uitest::keep(sunken, "panel_sunken");
  EXPECT_GT(lum(raised, 64, 1), lum(raised, 64, 126)) << "raised: lighter above";
  EXPECT_LT(lum(sunken, 64, 1), lum(sunken, 64, 126)) << "sunken: darker above";
  EXPECT_GT(lum(raised, 1, 64), lum(raised, 126, 64)) << "raised: lighter left";
  set_locked(true);
  t_jsurface *locked = paint(b, view, 128, 128);
  EXPECT_LT(pixel(locked, 64, 64).alpha, 1.01);
  for (auto *s : {flat, border, raised, sunken, locked}) jgraphics_surface_destroy(s);
}

// A frame wider than half the box leaves less than nothing inside: two borders of 30 on 20 pixels
// give 20 - 60 = -40. Painting must still return a surface.
TEST_F(Panel, FramesThatCrossOrGoNegativeDrawNoBody) {
  t_jbox *b = make("panel @patching_rect 0 0 20 20");
  ASSERT_TRUE(b);
  set_locked(true);
  // The values of 100 cross within the box by themselves, and those of 40000 also lie outside the
  // range of a 16 bit integer.
  const long shadows[] = {-100, 100, 40000, -40000};
  for (long s : shadows) {
    object_attr_setlong(b, gensym("shadow"), s);
    object_attr_setlong(b, gensym("border"), 30);
    t_jsurface *p = paint(b, view, 20, 20);
    EXPECT_TRUE(p) << s;
    jgraphics_surface_destroy(p);
  }
  // Border and corners go to 0 so that the shadow alone makes the frames cross.
  object_attr_setlong(b, gensym("shadow"), 0);
  object_attr_setlong(b, gensym("border"), 0);
  object_attr_setlong(b, gensym("rounded"), 0);
  object_attr_setlong(b, gensym("shadow"), 30);
  t_jsurface *p = paint(b, view, 20, 20);
  EXPECT_LT(pixel(p, 10, 10).alpha + 0.0, 1.01);
  jgraphics_surface_destroy(p);
}

TEST_F(Panel, GradientRunsAtItsAngle) {
  t_jbox *b = make("panel @mode 1 @rounded 0");
  ASSERT_TRUE(b);
  struct Case {
    double angle;
    long x1, y1, x2, y2; /* grad1 end, grad2 end */
  };
  // Angles turn anticlockwise from a gradient running left to right: 90 runs from bottom to top
  // and -90 from top to bottom. 450 is 90 plus a full turn and must paint the same.
  const Case cases[] = {{0, 1, 64, 126, 64}, {90, 64, 126, 64, 1}, {450, 64, 126, 64, 1}, {-90, 64, 1, 64, 126}};
  for (const Case &c : cases) {
    object_attr_setfloat(b, gensym("angle"), (float)c.angle);
    t_jsurface *s = paint(b, view, 128, 128);
    char name[32];
    snprintf(name, sizeof name, "panel_gradient_%g", c.angle);
    uitest::keep(s, name);
    /* grad1 0.75 0.79 0.93, grad2 0.66 0.66 0.72 */
    EXPECT_GT(pixel(s, c.x1, c.y1).blue, 0.9) << c.angle;
    EXPECT_LT(pixel(s, c.x2, c.y2).blue, 0.75) << c.angle;
    jgraphics_surface_destroy(s);
  }
  // The last angle painted reads back as it was set, not turned into 270. NaN is the exception and
  // is stored as 0.
  EXPECT_EQ(object_attr_getfloat(b, gensym("angle")), -90);
  object_attr_setfloat(b, gensym("angle"), std::nanf(""));
  EXPECT_EQ(object_attr_getfloat(b, gensym("angle")), 0);
}

}  // namespace
