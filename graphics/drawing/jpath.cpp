/* Path building, path objects, point and rectangle tests, and matrices.
   The current path is kept in path space: points are mapped through the
   user transform as they are added, and points that are not finite are
   dropped so they never reach the toolkit's rasteriser. */
#include "graphics/drawing/jgraphics_internal.h"

#include <cmath>

namespace {

// One full turn in radians.
constexpr double TWO_PI = 6.283185307179586;
// A quarter turn, which links two ways of measuring: callers give angles from the positive x axis,
// while the toolkit's arcs count clockwise from the top. Adding it turns a caller's 0 into the
// toolkit's three o'clock.
constexpr double HALF_PI = 1.5707963267948966;
/* An arc of more turns than this draws nothing new; the toolkit walks an
   arc in fixed angular steps, so the span must stay bounded. */
constexpr double MAX_ARC_SPAN = 64 * TWO_PI;

// The test runs on floats, after mapping, so a double too large for a float (1e39, say) is caught
// as an infinity as well.
bool finite_point(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

// Narrows to float first and then maps from user space to path space. The result may be infinite
// or NaN, so callers that add it to the path check it with finite_point.
juce::Point<float> to_path(t_jgraphics *g, double x, double y) {
  float fx = (float)x, fy = (float)y;
  g->state->user_transform.transformPoint(fx, fy);
  return {fx, fy};
}

}  // namespace

/* the context's scratch path, emptied; its storage is kept between shapes */
static juce::Path &scratch(t_jgraphics *g) {
  // There is one scratch path per context, so the reference holds its shape only until the next
  // call. jgraphics_append_juce_path is handed this very path and must therefore not call
  // scratch() itself.
  g->shape.clear();
  return g->shape;
}

// Takes p in user space and adds it to the current path element by element. p must not be g->path
// itself, which would grow while it is being walked.
void jgraphics_append_juce_path(t_jgraphics *g, const juce::Path &p) {
  const juce::AffineTransform &t = g->state->user_transform;
  juce::Path &path = g->path;
  /* a point that does not map to a finite one is dropped with the segment it ends */
  for (juce::Path::Iterator it(p); it.next();) {
    // All three points are mapped whatever the element is; the switch then reads just those that
    // the element type uses.
    float x1 = it.x1, y1 = it.y1, x2 = it.x2, y2 = it.y2, x3 = it.x3, y3 = it.y3;
    t.transformPoint(x1, y1);
    t.transformPoint(x2, y2);
    t.transformPoint(x3, y3);
    switch (it.elementType) {
      case juce::Path::Iterator::startNewSubPath:
        if (finite_point(x1, y1)) path.startNewSubPath(x1, y1);
        break;
      case juce::Path::Iterator::lineTo:
        if (finite_point(x1, y1)) path.lineTo(x1, y1);
        break;
      case juce::Path::Iterator::quadraticTo:
        if (finite_point(x1, y1) && finite_point(x2, y2)) path.quadraticTo(x1, y1, x2, y2);
        break;
      case juce::Path::Iterator::cubicTo:
        if (finite_point(x1, y1) && finite_point(x2, y2) && finite_point(x3, y3))
          path.cubicTo(x1, y1, x2, y2, x3, y3);
        break;
      // A close carries no coordinates, so there is nothing to check.
      case juce::Path::Iterator::closePath:
        path.closeSubPath();
        break;
    }
  }
}

extern "C" void jgraphics_new_path(t_jgraphics *g) { g->path.clear(); }

extern "C" void jgraphics_close_path(t_jgraphics *g) { g->path.closeSubPath(); }

// A point that is not finite leaves the path and its current point as they were.
extern "C" void jgraphics_move_to(t_jgraphics *g, double x, double y) {
  juce::Point<float> p = to_path(g, x, y);
  if (finite_point(p.x, p.y)) g->path.startNewSubPath(p);
}

// On an empty path the toolkit starts the line at 0,0 of path space, whatever the user transform
// is.
extern "C" void jgraphics_line_to(t_jgraphics *g, double x, double y) {
  juce::Point<float> p = to_path(g, x, y);
  if (finite_point(p.x, p.y)) g->path.lineTo(p);
}

// The curve is added whole or not at all: one bad control point drops the segment.
extern "C" void jgraphics_curve_to(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3,
                                   double y3) {
  juce::Point<float> a = to_path(g, x1, y1), b = to_path(g, x2, y2), c = to_path(g, x3, y3);
  if (finite_point(a.x, a.y) && finite_point(b.x, b.y) && finite_point(c.x, c.y)) g->path.cubicTo(a, b, c);
}

// The path holds mapped points, so the current one goes back through the inverse transform. With a
// user transform that moves by 10,0, a path point of 15,5 is reported as 5,5. This relies on
// inverse_user_transform matching user_transform.
extern "C" void jgraphics_get_current_point(t_jgraphics *g, double *x, double *y) {
  juce::Point<float> p = g->path.getCurrentPosition();
  g->state->inverse_user_transform.transformPoint(p.x, p.y);
  *x = p.x;
  *y = p.y;
}

// The offset is added in user space and the sum is mapped again, so it scales with the user
// transform: at scale 2, a dx of 5 moves 10 units in path space.
extern "C" void jgraphics_rel_move_to(t_jgraphics *g, double dx, double dy) {
  double x, y;
  jgraphics_get_current_point(g, &x, &y);
  jgraphics_move_to(g, x + dx, y + dy);
}

extern "C" void jgraphics_rel_line_to(t_jgraphics *g, double dx, double dy) {
  double x, y;
  jgraphics_get_current_point(g, &x, &y);
  jgraphics_line_to(g, x + dx, y + dy);
}

// All three offsets count from the same starting point; they are not chained from one control
// point to the next.
extern "C" void jgraphics_rel_curve_to(t_jgraphics *g, double dx1, double dy1, double dx2, double dy2,
                                       double dx3, double dy3) {
  double x, y;
  jgraphics_get_current_point(g, &x, &y);
  jgraphics_curve_to(g, x + dx1, y + dy1, x + dx2, y + dy2, x + dx3, y + dy3);
}

/* A path holding only a move is not empty here: the toolkit's own test
   ignores moves, and a wedge (a move to the centre, then the arc) would
   lose its line from the centre and fill as a chord. */
static bool has_elements(const juce::Path &p) {
  // The iterator reports a move like any other element, so one successful step is enough.
  juce::Path::Iterator it(p);
  return it.next();
}

/* Arcs are built in user space and appended through the user transform,
   joined to the current point by a straight line unless the path was
   empty.  Angles are reduced first, so huge ones cannot stall the walk. */
static void add_arc(t_jgraphics *g, double xc, double yc, double rx, double ry, double a1, double a2,
                    bool clockwise) {
  // One bad argument drops the whole arc, before any of them reaches the arithmetic below.
  if (!std::isfinite(xc) || !std::isfinite(yc) || !std::isfinite(rx) || !std::isfinite(ry) ||
      !std::isfinite(a1) || !std::isfinite(a2))
    return;
  double span = a2 - a1;
  // Two finite but huge angles of opposite sign can still differ by infinity.
  if (!std::isfinite(span)) return;
  // Whole turns are added until the span is no longer negative. From 3/2 pi to 0 the span is -3/2
  // pi, one turn is added, and the arc runs a quarter turn forward.
  if (clockwise && span < 0) span += TWO_PI * std::ceil(-span / TWO_PI);
  // The mirror case: a span of +3/2 pi becomes a quarter turn backward. A span of exactly one turn
  // the wrong way becomes 0 in both cases.
  if (!clockwise && span > 0) span -= TWO_PI * std::ceil(span / TWO_PI);
  span = std::max(-MAX_ARC_SPAN, std::min(MAX_ARC_SPAN, span));
  // The span was taken from the angles as given, so dropping whole turns from the start does not
  // alter it. A start of 100 becomes about 5.75, which keeps its precision as a float; a negative
  // start stays negative.
  double start = std::fmod(a1, TWO_PI);
  // This decides between joining and starting afresh, so it has to be read before the arc is added
  // to g->path.
  bool was_empty = !has_elements(g->path);
  juce::Path &arc = scratch(g);
  // The last argument makes the arc open with a move, which the loop below relies on to find its
  // first point.
  arc.addCentredArc((float)xc, (float)yc, (float)rx, (float)ry, 0, (float)(start + HALF_PI),
                    (float)(start + span + HALF_PI), true);
  if (!was_empty) {
    /* the arc's first point continues the current sub-path */
    bool first = true;
    // The toolkit builds an arc from a move and short lines, so these two element types are all
    // the loop has to handle.
    for (juce::Path::Iterator it(arc); it.next();) {
      // The opening move becomes a line, which draws the join from the current point. Appended as
      // a move, it would start a separate sub-path.
      if (first && it.elementType == juce::Path::Iterator::startNewSubPath) {
        float x = it.x1, y = it.y1;
        g->state->user_transform.transformPoint(x, y);
        if (finite_point(x, y)) g->path.lineTo(x, y);
      } else if (it.elementType == juce::Path::Iterator::lineTo) {
        float x = it.x1, y = it.y1;
        g->state->user_transform.transformPoint(x, y);
        if (finite_point(x, y)) g->path.lineTo(x, y);
      }
      first = false;
    }
    return;
  }
  // On an empty path there is nothing to join, so the arc goes in with its own move.
  jgraphics_append_juce_path(g, arc);
}

extern "C" void jgraphics_arc(t_jgraphics *g, double xc, double yc, double radius, double angle1,
                              double angle2) {
  add_arc(g, xc, yc, radius, radius, angle1, angle2, true);
}

extern "C" void jgraphics_arc_negative(t_jgraphics *g, double xc, double yc, double radius, double angle1,
                                       double angle2) {
  add_arc(g, xc, yc, radius, radius, angle1, angle2, false);
}

// The radii lie along the user-space axes; a rotating user transform tilts the oval with
// everything else.
extern "C" void jgraphics_ovalarc(t_jgraphics *g, double xc, double yc, double radiusx, double radiusy,
                                  double angle1, double angle2) {
  add_arc(g, xc, yc, radiusx, radiusy, angle1, angle2, true);
}

void jgraphics_ovalarc_negative(t_jgraphics *g, double xc, double yc, double radiusx, double radiusy,
                                double angle1, double angle2) {
  add_arc(g, xc, yc, radiusx, radiusy, angle1, angle2, false);
}

// Unlike an arc, the rectangle starts its own sub-path and is not joined to the current point. Its
// corners are mapped one by one, so under a rotation it becomes a tilted four-sided shape.
extern "C" void jgraphics_rectangle(t_jgraphics *g, double x, double y, double width, double height) {
  juce::Path &p = scratch(g);
  p.addRectangle((float)x, (float)y, (float)width, (float)height);
  jgraphics_append_juce_path(g, p);
}

// The ellipse goes through the user transform, which jgraphics_oval does not.
extern "C" void jgraphics_ellipse(t_jgraphics *g, double x, double y, double width, double height) {
  juce::Path &p = scratch(g);
  p.addEllipse((float)x, (float)y, (float)width, (float)height);
  jgraphics_append_juce_path(g, p);
}

extern "C" void jgraphics_oval(t_jgraphics *g, double x, double y, double width, double height) {
  /* the rectangle is taken as path space: no user transform */
  float cx = (float)(x + width / 2), top = (float)y;
  // Checked by hand because this path does not pass through jgraphics_append_juce_path, where bad
  // points are dropped.
  if (!finite_point(cx, top) || !std::isfinite(width) || !std::isfinite(height)) return;
  g->path.startNewSubPath(cx, top);
  // Toolkit angle 0 is the top centre, the same point as the move above.
  g->path.addArc((float)x, (float)y, (float)width, (float)height, 0, (float)TWO_PI, true);
  g->path.closeSubPath();
}

// ovalwidth and ovalheight are the full size of the corner ellipse, so a corner takes up half of
// each. With width 100 and ovalwidth 20 the straight top edge runs from x + 10 to x + 90. The
// outline goes clockwise from the left edge.
extern "C" void jgraphics_rectangle_rounded(t_jgraphics *g, double x, double y, double width, double height,
                                            double ovalwidth, double ovalheight) {
  // Limited to 0..width, so that the ellipses of two neighbouring corners can meet but never
  // overlap.
  double ow = std::max(std::min(ovalwidth, width), 0.0);
  double oh = std::max(std::min(ovalheight, height), 0.0);
  // With both sizes 0 the arcs are skipped and the lines alone give a plain rectangle.
  bool corners = ow > 0 && oh > 0;
  auto f = [](double v) { return (float)v; };
  juce::Path &p = scratch(g);
  p.startNewSubPath(f(x), f(y + oh / 2));
  // Each arc covers a quarter turn in toolkit angles; this one goes from the left (three quarters)
  // to the top (a full turn). The false joins it to the outline instead of starting a sub-path.
  if (corners) p.addArc(f(x), f(y), f(ow), f(oh), f(3 * HALF_PI), f(TWO_PI), false);
  // When the corner ellipse is as wide as the rectangle, the next arc starts where this one ended
  // and no edge is needed.
  if (width - ow > 0) p.lineTo(f(x + width - ow / 2), f(y));
  if (corners) p.addArc(f(x + width - ow), f(y), f(ow), f(oh), 0, f(HALF_PI), false);
  if (height - oh > 0) p.lineTo(f(x + width), f(y + height - oh / 2));
  if (corners) p.addArc(f(x + width - ow), f(y + height - oh), f(ow), f(oh), f(HALF_PI), f(2 * HALF_PI), false);
  if (width - ow > 0) p.lineTo(f(x + ow / 2), f(y + height));
  if (corners) p.addArc(f(x), f(y + height - oh), f(ow), f(oh), f(2 * HALF_PI), f(3 * HALF_PI), false);
  p.closeSubPath();
  jgraphics_append_juce_path(g, p);
}

// The copy holds points in path space, already mapped by the transform in force when they were
// added. The caller owns it and frees it with jgraphics_path_destroy.
extern "C" t_jpath *jgraphics_copy_path(t_jgraphics *g) {
  auto *p = new t_jpath;
  p->path = g->path;
  return p;
}

// The stored points are mapped through the user transform in force now: a stored 10,10 lands on
// 20,20 under a scale of 2. A null path adds nothing.
extern "C" void jgraphics_append_path(t_jgraphics *g, t_jpath *p) {
  if (p) jgraphics_append_juce_path(g, p->path);
}

extern "C" void jgraphics_path_destroy(t_jpath *p) { delete p; }

// Works on points already mapped, so the radius is in path space units and does not follow the
// user transform.
extern "C" void jgraphics_path_roundcorners(t_jgraphics *g, double radius) {
  if (!std::isfinite(radius)) return;
  g->path = g->path.createPathWithRoundedCorners((float)radius);
}

// The point is mapped to path space, where the path is kept. The path itself is left as it is.
extern "C" long jgraphics_in_fill(t_jgraphics *g, double x, double y) {
  juce::Point<float> p = to_path(g, x, y);
  return g->path.contains(p) ? 1 : 0;
}

extern "C" long jgraphics_path_intersects_line(t_jgraphics *g, double x1, double y1, double x2, double y2) {
  juce::Point<float> a = to_path(g, x1, y1), b = to_path(g, x2, y2);
  return g->path.intersectsLine({a, b}) ? 1 : 0;
}

// The bounds are taken in path space, then their top left and bottom right corners are mapped
// back. At scale 2, a path spanning 20 to 60 is reported as 10 to 30.
extern "C" void jgraphics_fill_extents(t_jgraphics *g, double *x1, double *y1, double *x2, double *y2) {
  juce::Rectangle<float> r = g->path.getBounds();
  float ax = r.getX(), ay = r.getY(), bx = r.getRight(), by = r.getBottom();
  g->state->inverse_user_transform.transformPoint(ax, ay);
  g->state->inverse_user_transform.transformPoint(bx, by);
  *x1 = ax;
  *y1 = ay;
  *x2 = bx;
  *y2 = by;
}

// The left and top edges belong to the rectangle and the right and bottom ones do not, so a point
// on the border of two adjoining rectangles is in just one. A rectangle of zero width or height
// holds no point.
extern "C" long jgraphics_ptinrect(t_pt p, t_rect r) {
  return (r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height) ? 1 : 0;
}

extern "C" long jgraphics_ptinroundedrect(t_pt p, t_rect r, double ovalwidth, double ovalheight) {
  if (!jgraphics_ptinrect(p, r)) return 0;
  // Two quick tests come before a path is built. In a rectangle 100 wide with ovalwidth 20, a
  // point from 20 up to 80 across is clear of the corners and is accepted at once.
  if (2 * ovalwidth <= r.width && jgraphics_ptinrect(p, {r.x + ovalwidth, r.y, r.width - 2 * ovalwidth, r.height}))
    return 1;
  if (2 * ovalheight <= r.height &&
      jgraphics_ptinrect(p, {r.x, r.y + ovalheight, r.width, r.height - 2 * ovalheight}))
    return 1;
  // Only points near a corner, or in a rectangle too small for the bands, need the real outline.
  juce::Path rr;
  rr.addRoundedRectangle((float)r.x, (float)r.y, (float)r.width, (float)r.height, (float)ovalwidth,
                         (float)ovalheight);
  return rr.contains((float)p.x, (float)p.y) ? 1 : 0;
}

// Returns -1 for a hit, so test for non-zero, not for 1. The comparisons are strict: rectangles
// that just touch do not intersect.
extern "C" long jgraphics_rectintersectsrect(const t_rect *a, const t_rect *b) {
  bool hit = a->x + a->width > b->x && a->y + a->height > b->y && b->x + b->width > a->x &&
             b->y + b->height > a->y && a->width > 0 && a->height > 0;
  return hit ? -1 : 0;
}

// Shared edges count as inside, so a rectangle contains itself. As above, yes is -1.
extern "C" long jgraphics_rectcontainsrect(const t_rect *outer, const t_rect *inner) {
  bool in = outer->x <= inner->x && outer->x + outer->width >= inner->x + inner->width &&
            outer->y <= inner->y && outer->y + outer->height >= inner->y + inner->height;
  return in ? -1 : 0;
}

// Tries below, above, right and left of near, in that order, and changes only the position of r.
// In bounds of 0,0,100,100 with near at 10,80,20,10, a 30 by 20 rectangle has 10 free below and 80
// above, so it goes to 10,60.
extern "C" void jgraphics_position_one_rect_near_another_rect_but_keep_inside_a_third_rect(
    t_rect *r, const t_rect *near, const t_rect *bounds) {
  double near_right = near->x + near->width, near_bottom = near->y + near->height;
  double right = bounds->x + bounds->width, bottom = bounds->y + bounds->height;
  /* when nothing fits the rectangle stays where it is, then is clamped */
  double x = r->x, y = r->y;
  // The comparison is strict: a gap exactly as high as the rectangle is passed over.
  if (bottom - near_bottom > r->height) {
    x = near->x;
    y = near_bottom;
  } else if (near->y - bounds->y > r->height) {
    x = near->x;
    y = near->y - r->height;
  } else if (right - near_right > r->width) {
    x = near_right;
    y = near->y;
  } else if (near->x - bounds->x > r->width) {
    x = near->x - r->width;
    y = near->y;
  }
  // Each choice above checked room along one axis; this corrects the other. With near at x = 90
  // and bounds ending at 100, a width of 30 is pulled back to x = 70.
  if (bounds->x > x) x = bounds->x;
  else if (x + r->width > right) x = right - r->width;
  if (bounds->y > y) y = bounds->y;
  else if (y + r->height > bottom) y = bottom - r->height;
  r->x = x;
  r->y = y;
}

// Position and size are each cut towards zero, not rounded: 10.9 becomes 10. With either pointer
// null nothing is written.
void juce_rectangle_from_rect(const t_rect *r, juce::Rectangle<int> *out) {
  if (r && out) *out = juce::Rectangle<int>((int)r->x, (int)r->y, (int)r->width, (int)r->height);
}

void rect_from_juce_rectangle(const juce::Rectangle<int> *in, t_rect *r) {
  if (in && r) *r = {(double)in->getX(), (double)in->getY(), (double)in->getWidth(), (double)in->getHeight()};
}

extern "C" void jgraphics_matrix_init(t_jmatrix *m, double xx, double yx, double xy, double yy, double x0,
                                      double y0) {
  *m = {xx, yx, xy, yy, x0, y0};
}

extern "C" void jgraphics_matrix_init_identity(t_jmatrix *m) { *m = {1, 0, 0, 1, 0, 0}; }

extern "C" void jgraphics_matrix_init_translate(t_jmatrix *m, double tx, double ty) { *m = {1, 0, 0, 1, tx, ty}; }

extern "C" void jgraphics_matrix_init_scale(t_jmatrix *m, double sx, double sy) { *m = {sx, 0, 0, sy, 0, 0}; }

// A positive angle carries the x axis towards the y axis.
extern "C" void jgraphics_matrix_init_rotate(t_jmatrix *m, double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  *m = {c, s, -s, c, 0, 0};
}

/* the matrix calls append: the new operation applies after m */
extern "C" void jgraphics_matrix_translate(t_jmatrix *m, double tx, double ty) {
  // The sum is done in the toolkit's floats, so m comes back with float precision. After a scale
  // of 2, a translation of 10 takes 5 to 20, not 30.
  jgraphics_matrix_from_transform(jgraphics_transform_from_matrix(m).translated((float)tx, (float)ty), m);
}

// Coming after m, the scale also applies to its translation: a move by 10 followed by a scale of 2
// takes 5 to 30.
extern "C" void jgraphics_matrix_scale(t_jmatrix *m, double sx, double sy) {
  jgraphics_matrix_from_transform(jgraphics_transform_from_matrix(m).scaled((float)sx, (float)sy), m);
}

extern "C" void jgraphics_matrix_rotate(t_jmatrix *m, double angle) {
  jgraphics_matrix_from_transform(jgraphics_transform_from_matrix(m).rotated((float)angle), m);
}

// The toolkit returns a matrix that has no inverse unchanged.
extern "C" void jgraphics_matrix_invert(t_jmatrix *m) {
  jgraphics_matrix_from_transform(jgraphics_transform_from_matrix(m).inverted(), m);
}

// a applies first, then b. The product is complete before it is written, so result may be a or b
// itself.
extern "C" void jgraphics_matrix_multiply(t_jmatrix *result, const t_jmatrix *a, const t_jmatrix *b) {
  jgraphics_matrix_from_transform(jgraphics_transform_from_matrix(a).followedBy(jgraphics_transform_from_matrix(b)),
                                  result);
}

// Changes the point in place and, like the calls above, works in floats.
extern "C" void jgraphics_matrix_transform_point(const t_jmatrix *m, double *x, double *y) {
  float fx = (float)*x, fy = (float)*y;
  jgraphics_transform_from_matrix(m).transformPoint(fx, fy);
  *x = fx;
  *y = fy;
}
