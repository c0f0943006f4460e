/* Drawing contexts: the state stack, reference counts, groups and the user
   transform. */
#include <gtest/gtest.h>

#include "graphics/drawing/jgraphics_internal.h"

namespace {

// Pairs a surface with a context that draws on it. The reference held here is the "caller" in the
// counts below, and it is given up after the context's own.
struct Ctx {
  t_jsurface *surface;
  t_jgraphics *g;
  Ctx(int w = 20, int h = 20) {
    surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h);
    g = jgraphics_create(surface);
  }
  ~Ctx() {
    jgraphics_destroy(g);
    jgraphics_surface_destroy(surface);
  }
};

}  // namespace

// The path is kept in device space and outside the saved state. The line to (0, 0) is drawn under
// a shift of 10, so it is stored as (10, 0) and stays there when the restore removes the shift.
TEST(JGraphics, SaveAndRestoreBringBackWidthColourAndTransformButNotThePath) {
  Ctx c;
  jgraphics_move_to(c.g, 1, 2);
  jgraphics_line_to(c.g, 5, 2);
  jgraphics_save(c.g);
  jgraphics_set_line_width(c.g, 7);
  jgraphics_set_source_rgba(c.g, 1, 0, 0, 1);
  jgraphics_translate(c.g, 10, 0);
  jgraphics_line_to(c.g, 0, 0);
  jgraphics_restore(c.g);
  EXPECT_EQ(jgraphics_get_line_width(c.g), 1);
  EXPECT_EQ(c.g->state->color, juce::Colour(0xff000000));
  EXPECT_TRUE(c.g->state->user_transform.isIdentity());
  EXPECT_EQ(c.g->path.getCurrentPosition(), juce::Point<float>(10, 0));  // the path stays

  jgraphics_restore(c.g);  // empty stack: nothing changes
  EXPECT_EQ(jgraphics_get_line_width(c.g), 1);
}

TEST(JGraphics, SavedStateOwnsItsDashesAndSharesSourceAndSurface) {
  Ctx c;
  double d[2] = {4, 2};
  jgraphics_set_dash(c.g, d, 2, 0);
  t_jpattern *src = c.g->state->source;
  jgraphics_save(c.g);
  t_jgraphics_state *saved = c.g->saved.getLast();
  // Dash lengths are copied to separate memory, while the source is the same object with one more
  // reference: one for the live state, one for the saved one.
  EXPECT_NE(saved->dash_lengths, c.g->state->dash_lengths);
  EXPECT_EQ(saved->dash_lengths[0], 4);
  EXPECT_EQ(saved->source, src);
  EXPECT_EQ(src->refcount, 2);
  EXPECT_EQ(c.surface->refcount, 4);  // caller, target, two states
  // Dropping the live dashes must not touch the saved copy, which the restore then brings back.
  jgraphics_set_dash(c.g, nullptr, 0, 0);
  jgraphics_restore(c.g);
  EXPECT_EQ(c.g->state->dash_count, 2);
  EXPECT_EQ(c.g->state->dash_lengths[1], 2);
  // The restore leaves one state fewer, so the surface loses one reference.
  EXPECT_EQ(c.surface->refcount, 3);
}

TEST(JGraphics, DestroyingWithUnrestoredSavesReleasesEveryReference) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 4, 4);
  t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 1, 1);
  t_jgraphics *g = jgraphics_create(s);
  jgraphics_set_source(g, p);
  for (int i = 0; i < 3; i++) jgraphics_save(g);
  // The pattern is held by the caller, the live state and three saved ones. The surface has those
  // five and also the context's target, hence 6.
  EXPECT_EQ(p->refcount, 5);
  EXPECT_EQ(s->refcount, 6);
  // A second reference to the context makes the first destroy only count down; the second one
  // releases the live state and the three saved ones together.
  jgraphics_reference(g);
  jgraphics_destroy(g);
  EXPECT_EQ(s->refcount, 6);  // still referenced
  jgraphics_destroy(g);
  EXPECT_EQ(p->refcount, 1);
  EXPECT_EQ(s->refcount, 1);
  jgraphics_pattern_destroy(p);
  jgraphics_surface_destroy(s);
}

TEST(JGraphics, NullTargetMakesAOnePixelSurfaceFreedWithTheContext) {
  t_jgraphics *g = jgraphics_create(nullptr);
  // The surface returned here is borrowed: the test adds no reference and must not use it after
  // the context is destroyed.
  t_jsurface *t = jgraphics_get_target(g);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(jgraphics_image_surface_get_width(t), 1);
  EXPECT_EQ(jgraphics_image_surface_get_height(t), 1);
  EXPECT_EQ(t->image->getFormat(), juce::Image::ARGB);
  jgraphics_set_source_rgb(g, 0, 1, 0);
  jgraphics_paint(g);
  EXPECT_EQ(t->image->getPixelAt(0, 0), juce::Colour(0xff00ff00));
  jgraphics_destroy(g);  // LeakSanitizer checks the surface went with it
}

TEST(JGraphics, GroupSizeIsTheDeviceSizeMappedAsAPoint) {
  juce::Image im(juce::Image::ARGB, 200, 100, true);
  juce::Graphics gr(im);
  // The size 100 by 40 goes through the whole transform, shift included, giving 105 by 45. Mapped
  // as a width and height it would stay 100 by 40. The 200 by 100 image plays no part.
  t_jgraphics *g = jgraphics_create_internal(gr, juce::AffineTransform::translation(5, 5), 100, 40);
  jgraphics_push_group(g);
  t_jsurface *group = jgraphics_get_group_target(g);
  EXPECT_EQ(jgraphics_image_surface_get_width(group), 105);
  EXPECT_EQ(jgraphics_image_surface_get_height(group), 45);
  // Popping hands the group surface to the caller, who must destroy it. With no group left, the
  // group target is the context's own target again.
  t_jsurface *popped = jgraphics_pop_group_surface(g);
  EXPECT_EQ(popped, group);
  EXPECT_EQ(jgraphics_get_group_target(g), jgraphics_get_target(g));
  jgraphics_surface_destroy(popped);
  jgraphics_destroy(g);
}

TEST(JGraphics, GroupOnAnImageSurfaceTakesTheImageSizeAndKeepsItsDrawing) {
  Ctx c(30, 10);
  jgraphics_push_group(c.g);
  EXPECT_EQ(jgraphics_image_surface_get_width(jgraphics_get_group_target(c.g)), 30);
  EXPECT_EQ(jgraphics_image_surface_get_height(jgraphics_get_group_target(c.g)), 10);
  jgraphics_set_source_rgb(c.g, 0, 0, 1);
  jgraphics_rectangle(c.g, 20, 2, 5, 5);
  jgraphics_fill(c.g);
  EXPECT_EQ(c.surface->image->getPixelAt(22, 4).getAlpha(), 0);  // not yet on the target
  // The group becomes the source, so the paint is what brings it to the target. Pixel (22, 4) is
  // in the rectangle drawn, and (2, 4) stays empty because the group was transparent there.
  jgraphics_pop_group_to_source(c.g);
  jgraphics_paint(c.g);
  EXPECT_EQ(c.surface->image->getPixelAt(22, 4), juce::Colour(0xff0000ff));
  EXPECT_EQ(c.surface->image->getPixelAt(2, 4).getAlpha(), 0);
}

TEST(JGraphics, TransformCallsPutTheNewOperationFirst) {
  Ctx c;
  jgraphics_translate(c.g, 10, 0);
  jgraphics_scale(c.g, 2, 2);
  double x = 1, y = 0;
  jgraphics_user_to_device(c.g, &x, &y);
  // The scale runs before the earlier shift: 1 * 2 + 10 = 12. The other order would give (1 + 10)
  // * 2 = 22.
  EXPECT_DOUBLE_EQ(x, 12);
  EXPECT_DOUBLE_EQ(y, 0);
  jgraphics_device_to_user(c.g, &x, &y);
  EXPECT_DOUBLE_EQ(x, 1);
  EXPECT_DOUBLE_EQ(y, 0);

  jgraphics_identity_matrix(c.g);
  jgraphics_rotate(c.g, juce::MathConstants<double>::halfPi);
  x = 1, y = 0;
  jgraphics_user_to_device(c.g, &x, &y);
  EXPECT_NEAR(x, 0, 1e-6);
  EXPECT_NEAR(y, 1, 1e-6);  // clockwise on screen

  // This matrix scales by 2 and 3 and shifts by 1 and 1. The translate by (1, 1) then runs first,
  // so the shift becomes 2 * 1 + 1 = 3 and 3 * 1 + 1 = 4.
  t_jmatrix m = {2, 0, 0, 3, 1, 1};
  jgraphics_set_matrix(c.g, &m);
  jgraphics_translate(c.g, 1, 1);
  t_jmatrix out;
  jgraphics_get_matrix(c.g, &out);
  EXPECT_DOUBLE_EQ(out.x0, 3);
  EXPECT_DOUBLE_EQ(out.y0, 4);
  jgraphics_transform(c.g, &m);
  x = 0, y = 0;
  jgraphics_user_to_device(c.g, &x, &y);  // m, then translate, then m
  // The origin goes to (1, 1), then (2, 2), then (5, 7).
  EXPECT_DOUBLE_EQ(x, 2 * (1 + 1) + 1);
  EXPECT_DOUBLE_EQ(y, 3 * (1 + 1) + 1);
  jgraphics_device_to_user(c.g, &x, &y);
  EXPECT_NEAR(x, 0, 1e-5);
  EXPECT_NEAR(y, 0, 1e-5);
}

TEST(JGraphics, TransformsAreSinglePrecision) {
  Ctx c;
  jgraphics_translate(c.g, 0.1, 0);
  double x = 0, y = 0;
  jgraphics_user_to_device(c.g, &x, &y);
  // The result must be exactly the float nearest to 0.1, widened again, and not the double 0.1
  // that was passed in.
  EXPECT_EQ(x, (double)0.1f);
}

TEST(JGraphics, ZoomedContextScalesTheDevice) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 10, 10);
  t_jgraphics *g = jgraphics_create_zoomed(s, 2);
  jgraphics_set_source_rgb(g, 1, 1, 1);
  // At zoom 2 the square covers device pixels 0 to 3, so 3 is full and 4 empty. The surface itself
  // keeps its 10 by 10 size.
  jgraphics_rectangle(g, 0, 0, 2, 2);
  jgraphics_fill(g);
  EXPECT_EQ(s->image->getPixelAt(3, 3).getAlpha(), 255);
  EXPECT_EQ(s->image->getPixelAt(4, 4).getAlpha(), 0);
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
}
