/* Paths, arcs, point and rectangle tests, and matrices. */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/drawing/jgraphics_internal.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// These tests look at the stored path and mostly draw nothing, so the small surface that comes
// with a null target is enough; it is freed with the context.
struct Ctx {
  t_jgraphics *g = jgraphics_create(nullptr);
  ~Ctx() { jgraphics_destroy(g); }
};

std::vector<juce::Point<float>> points(const juce::Path &p) {
  std::vector<juce::Point<float>> out;
  // x1, y1 is the end of a move or a line, but the first control point of a curve, so the result
  // is a list of corners only for paths made of straight pieces. Closing adds no point.
  for (juce::Path::Iterator it(p); it.next();)
    if (it.elementType != juce::Path::Iterator::closePath) out.push_back({it.x1, it.y1});
  return out;
}

int subpaths(const juce::Path &p) {
  int n = 0;
  // Counts moves, each of which starts a sub-path. A line joining two shapes does not add one.
  for (juce::Path::Iterator it(p); it.next();) n += it.elementType == juce::Path::Iterator::startNewSubPath;
  return n;
}

/* total turning of the polyline around (cx, cy), in radians, clockwise positive */
double swept(const juce::Path &p, float cx, float cy) {
  auto pts = points(p);
  double total = 0;
  for (size_t i = 1; i < pts.size(); i++) {
    double a0 = std::atan2(pts[i - 1].y - cy, pts[i - 1].x - cx), a1 = std::atan2(pts[i].y - cy, pts[i].x - cx);
    // The difference is brought into the range from -PI to PI, so passing the jump in atan2 does
    // no harm: from 3.0 to -3.0 is -6, which becomes about 0.28. This holds as long as each piece
    // turns less than half a turn around the centre.
    double d = std::remainder(a1 - a0, 2 * PI);
    total += d;
  }
  return total;
}

}  // namespace

TEST(JPath, ArcsRunClockwiseFromThreeOClock) {
  struct Case {
    bool negative;
    double a1, a2, sweep;
  };
  const Case cases[] = {
      {false, 0, PI / 2, PI / 2},
      {false, PI / 2, 0, 3 * PI / 2},   // the end is raised by a turn
      {true, PI / 2, 0, -PI / 2},       // the remaining quarter, counter-clockwise
      {true, 0, PI / 2, -3 * PI / 2},
      {false, 1e6 * PI, 1e6 * PI + PI / 2, PI / 2},  // huge angles are reduced
  };
  for (const Case &c : cases) {
    Ctx x;
    if (c.negative) jgraphics_arc_negative(x.g, 50, 50, 10, c.a1, c.a2);
    else jgraphics_arc(x.g, 50, 50, 10, c.a1, c.a2);
    EXPECT_NEAR(swept(x.g->path, 50, 50), c.sweep, 1e-3) << c.a1 << " " << c.a2;
  }
  Ctx x;
  jgraphics_arc(x.g, 50, 50, 10, 0, PI / 2);
  auto pts = points(x.g->path);
  // y grows downwards, so a clockwise quarter from (60, 50) ends at (50, 60), below the centre.
  EXPECT_NEAR(pts.front().x, 60, 1e-4);
  EXPECT_NEAR(pts.front().y, 50, 1e-4);
  EXPECT_NEAR(pts.back().x, 50, 1e-4);
  EXPECT_NEAR(pts.back().y, 60, 1e-4);
}

TEST(JPath, ArcJoinsANonEmptyPathWithALineAndFollowsTheUserTransform) {
  Ctx x;
  jgraphics_move_to(x.g, 0, 0);
  jgraphics_line_to(x.g, 10, 0);
  jgraphics_arc(x.g, 50, 50, 10, 0, PI / 2);
  EXPECT_EQ(subpaths(x.g->path), 1);
  // Index 2 is the start of the arc, reached by a line from (10, 0). A separate sub-path would
  // have made the count above 2.
  EXPECT_EQ(points(x.g->path)[2], juce::Point<float>(60, 50));

  Ctx s;
  jgraphics_translate(s.g, 100, 0);
  jgraphics_scale(s.g, 2, 2);
  jgraphics_move_to(s.g, 0, 0);
  jgraphics_line_to(s.g, 1, 0);
  jgraphics_arc(s.g, 10, 10, 5, 0, PI / 2);
  auto pts = points(s.g->path);
  EXPECT_EQ(pts[0], juce::Point<float>(100, 0));  // earlier points are not moved
  // The arc starts at user (15, 10), which the scale and then the shift take to 2 * 15 + 100 =
  // 130. It ends at user y 15, device 30.
  EXPECT_NEAR(pts[2].x, 130, 1e-3);
  EXPECT_NEAR(pts.back().y, 30, 1e-3);
}

/* A move to the centre, the arc, close: the fill covers the whole slice,
   the corner at the centre included, not only the chord's segment. */
TEST(JPath, WedgeFillsFromItsCentre) {
  t_jsurface *surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 100, 100);
  t_jgraphics *g = jgraphics_create(surface);
  jgraphics_set_source_rgba(g, 0, 0, 0, 1);
  jgraphics_move_to(g, 50, 50);
  // The current point is the centre, so the arc first adds the radius to (90, 50). Closing adds
  // the other one from (50, 90) back to the centre.
  jgraphics_arc(g, 50, 50, 40, 0, PI / 2);
  jgraphics_close_path(g);
  EXPECT_EQ(subpaths(g->path), 1);
  jgraphics_fill(g);
  auto alpha = [&](int x, int y) { return surface->image->getPixelAt(x, y).getAlpha(); };
  struct Probe {
    int x, y;
    bool covered;
  };
  // The chord from (90, 50) to (50, 90) is the line x + y = 140. (54, 54) and (60, 70) lie on the
  // centre's side of it, with sums 108 and 130. (80, 70) has 150 and is about 36 from the centre,
  // inside the radius of 40.
  const Probe probes[] = {
      {54, 54, true},   // beside the centre: the chord's segment leaves it out
      {60, 70, true},   // between the chord and the centre
      {80, 70, true},   // inside the chord's segment
      {45, 45, false},  // the quarter opposite
      {70, 45, false},  // above the first radius
      {45, 70, false},  // left of the second radius
  };
  for (const Probe &p : probes) EXPECT_EQ(alpha(p.x, p.y) > 127, p.covered) << p.x << "," << p.y;
  jgraphics_destroy(g);
  jgraphics_surface_destroy(surface);
}

TEST(JPath, CurrentPointIsInUserSpaceAndRelativeCallsUseIt) {
  Ctx x;
  jgraphics_translate(x.g, 10, 0);
  jgraphics_move_to(x.g, 0, 0);
  double px, py;
  // The stored point is (10, 0) in device space; the query takes the shift off again and gives (0,
  // 0).
  jgraphics_get_current_point(x.g, &px, &py);
  EXPECT_EQ(px, 0);
  EXPECT_EQ(py, 0);
  EXPECT_EQ(x.g->path.getCurrentPosition(), juce::Point<float>(10, 0));
  jgraphics_rel_line_to(x.g, 5, 5);
  // The three offsets do not build on each other: the curve ends at 5 + 3 = 8. Added up they would
  // give 5 + 1 + 2 + 3 = 11.
  jgraphics_rel_curve_to(x.g, 1, 0, 2, 0, 3, 0);  // all relative to (5, 5)
  jgraphics_get_current_point(x.g, &px, &py);
  EXPECT_EQ(px, 8);
  EXPECT_EQ(py, 5);
}

TEST(JPath, RoundedRectangleClampsItsCorners) {
  Ctx plain;
  jgraphics_rectangle_rounded(plain.g, 0, 0, 20, 10, 0, 0);
  // With corners of size 0 the path has just the four corner points, clockwise from the top left,
  // with no doubled points where arcs would be.
  const std::vector<juce::Point<float>> corners = {{0, 0}, {20, 0}, {20, 10}, {0, 10}};
  EXPECT_EQ(points(plain.g->path), corners);

  Ctx circle;
  jgraphics_rectangle_rounded(circle.g, 0, 0, 20, 20, 50, 50);
  // Corners of 50 are too large for a square of 20 and are cut down until they meet, which leaves
  // a circle of radius 10 around the middle.
  for (auto p : points(circle.g->path)) EXPECT_NEAR(p.getDistanceFrom({10, 10}), 10, 1e-3);

  Ctx round;
  jgraphics_rectangle_rounded(round.g, 0, 0, 20, 20, 8, 8);
  EXPECT_TRUE(jgraphics_in_fill(round.g, 10, 1));
  EXPECT_FALSE(jgraphics_in_fill(round.g, 0.5, 0.5));
}

TEST(JPath, QueriesAndPathObjects) {
  Ctx x;
  jgraphics_scale(x.g, 2, 2);
  jgraphics_rectangle(x.g, 1, 1, 4, 3);
  // Queries take user coordinates, as the drawing calls do: the rectangle spans 1 to 5 by 1 to 4
  // here, though it is stored at twice that.
  EXPECT_TRUE(jgraphics_in_fill(x.g, 2, 2));
  EXPECT_FALSE(jgraphics_in_fill(x.g, 6, 2));
  EXPECT_TRUE(jgraphics_path_intersects_line(x.g, 0, 2, 3, 2));
  // This line ends before it reaches the corner at (1, 1), so it crosses no edge.
  EXPECT_FALSE(jgraphics_path_intersects_line(x.g, 0, 0, 0.5, 0.5));
  double x1, y1, x2, y2;
  jgraphics_fill_extents(x.g, &x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, 1);
  EXPECT_EQ(y1, 1);
  EXPECT_EQ(x2, 5);
  EXPECT_EQ(y2, 4);

  t_jpath *copy = jgraphics_copy_path(x.g);
  jgraphics_new_path(x.g);
  EXPECT_TRUE(x.g->path.isEmpty());
  // The scale has to go first. The copy already holds scaled points, from (2, 2) and 8 by 6 in
  // size, and appending would double them once more.
  jgraphics_identity_matrix(x.g);
  jgraphics_translate(x.g, 100, 0);
  jgraphics_append_path(x.g, copy);  // path space, mapped again through the user transform
  EXPECT_EQ(x.g->path.getBounds(), juce::Rectangle<float>(102, 2, 8, 6));
  jgraphics_path_destroy(copy);
  jgraphics_path_destroy(nullptr);

  Ctx o;
  jgraphics_scale(o.g, 3, 3);
  jgraphics_oval(o.g, 0, 0, 10, 10);  // no user transform
  // Had the scale of 3 been applied, the width would be 30.
  EXPECT_NEAR(o.g->path.getBounds().getWidth(), 10, 1e-2);
}

TEST(JPath, RectangleAndPointTests) {
  t_rect r = {0, 0, 10, 10};
  EXPECT_EQ(jgraphics_ptinrect({0, 0}, r), 1);
  // The right and bottom edges are outside, so rectangles side by side never both claim a point.
  EXPECT_EQ(jgraphics_ptinrect({10, 5}, r), 0);
  EXPECT_EQ(jgraphics_ptinrect({5, 10}, r), 0);
  // This point is as close to the top edge as the next one, but between the corners, where nothing
  // is cut away.
  EXPECT_EQ(jgraphics_ptinroundedrect({5, 0.2}, r, 3, 3), 1);
  EXPECT_EQ(jgraphics_ptinroundedrect({0.2, 0.2}, r, 3, 3), 0);
  t_rect zero = {0, 0, 0, 10}, b = {-5, -5, 20, 20};
  EXPECT_EQ(jgraphics_rectintersectsrect(&zero, &b), 0);
  // The rectangle tests answer true with -1, unlike the point tests with their 1, so compare with
  // 0 and not with 1.
  EXPECT_EQ(jgraphics_rectintersectsrect(&r, &b), -1);
  EXPECT_EQ(jgraphics_rectintersectsrect(&b, &zero), -1);  // only the first must have a size
  EXPECT_EQ(jgraphics_rectcontainsrect(&b, &r), -1);
  EXPECT_EQ(jgraphics_rectcontainsrect(&r, &b), 0);

  t_rect bounds = {0, 0, 100, 100}, near = {10, 80, 20, 10};
  t_rect place = {0, 0, 30, 30};
  jgraphics_position_one_rect_near_another_rect_but_keep_inside_a_third_rect(&place, &near, &bounds);
  // Below would start at 90 and end at 120, past the bound of 100. Above gives 80 - 30 = 50, and x
  // follows the left edge of the neighbour.
  EXPECT_EQ(place.x, 10);  // no room below: above
  EXPECT_EQ(place.y, 50);
  t_rect edge = {0, 0, 30, 5}, near2 = {90, 10, 5, 5};
  jgraphics_position_one_rect_near_another_rect_but_keep_inside_a_third_rect(&edge, &near2, &bounds);
  // x 90 with a width of 30 would end at 120, so it moves back to 100 - 30 = 70; y is 10 + 5,
  // right under the neighbour.
  EXPECT_EQ(edge.x, 70);  // below, clamped to the right edge
  EXPECT_EQ(edge.y, 15);

  juce::Rectangle<int> jr;
  // Each number is cut towards zero by itself: -1.9 becomes -1, where rounding down would give -2,
  // and the size does not depend on the fraction of the position.
  t_rect d = {1.9, -1.9, 3.5, 4.99};
  juce_rectangle_from_rect(&d, &jr);
  EXPECT_EQ(jr, juce::Rectangle<int>(1, -1, 3, 4));
}

TEST(JMatrix, MatrixCallsAppendTheNewOperation) {
  t_jmatrix t, s, r;
  jgraphics_matrix_init_translate(&t, 10, 0);
  jgraphics_matrix_init_scale(&s, 2, 2);
  struct Case {
    const t_jmatrix *a, *b;
    double x;
  };
  // The first matrix is applied first: shift then scale gives (1 + 10) * 2 = 22, scale then shift
  // 1 * 2 + 10 = 12. The transform calls of a context work the other way round and put the new
  // operation first.
  const Case cases[] = {{&t, &s, 22}, {&s, &t, 12}};
  for (const Case &c : cases) {
    jgraphics_matrix_multiply(&r, c.a, c.b);
    double x = 1, y = 0;
    jgraphics_matrix_transform_point(&r, &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, 0);
  }
  jgraphics_matrix_init_translate(&r, 10, 0);
  jgraphics_matrix_scale(&r, 2, 2);  // translate, then scale
  double x = 1, y = 0;
  jgraphics_matrix_transform_point(&r, &x, &y);
  EXPECT_EQ(x, 22);
  // The inverse replaces the matrix in place and undoes the steps backwards: 22 / 2 - 10 = 1.
  jgraphics_matrix_invert(&r);
  jgraphics_matrix_transform_point(&r, &x, &y);
  EXPECT_EQ(x, 1);
  jgraphics_matrix_init_rotate(&r, PI / 2);
  jgraphics_matrix_translate(&r, 0, 5);
  x = 1, y = 0;
  jgraphics_matrix_transform_point(&r, &x, &y);
  EXPECT_NEAR(x, 0, 1e-6);
  // The turn takes (1, 0) to (0, 1), then the shift adds 5. Shifting first would give (-5, 1).
  EXPECT_NEAR(y, 6, 1e-6);
}
