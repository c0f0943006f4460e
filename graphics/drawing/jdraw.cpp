/* Fill, stroke, paint, the direct "fast" calls and hatching.  Nothing that
   is not finite, and no coordinate beyond the toolkit's fixed-point range,
   reaches the rasteriser: such paths are clamped or skipped here. */
#include "graphics/drawing/jgraphics_internal.h"

#include <cmath>

namespace {

/* The toolkit rasterises in 24.8 fixed point; keep screen coordinates
   well inside that range. */
constexpr float MAX_COORD = 1 << 20;
/* Dashes denser than this along one sub-path are drawn as a solid line:
   the dasher would otherwise emit an unbounded number of pieces. */
constexpr double MAX_DASHES = 1 << 20;
constexpr int MAX_HATCH_LINES = 100000;

// NaN comes out as MAX_COORD: std::min returns its first argument when the comparison with v is
// false. Infinities land on the limit of their sign.
float clamp_coord(float v) { return std::max(-MAX_COORD, std::min(MAX_COORD, v)); }
double clamp_device(double v) {
  if (!(v == v)) return 0;
  return std::max((double)-MAX_COORD, std::min((double)MAX_COORD, v));
}

bool finite_rect(const juce::Rectangle<float> &r) {
  return std::isfinite(r.getX()) && std::isfinite(r.getY()) && std::isfinite(r.getRight()) &&
         std::isfinite(r.getBottom());
}

bool inside_range(const juce::Rectangle<float> &b) {
  return b.getX() >= -MAX_COORD && b.getY() >= -MAX_COORD && b.getRight() <= MAX_COORD && b.getBottom() <= MAX_COORD;
}

/* p mapped through t with every coordinate clamped to the rasteriser's
   range; what the clamp distorts lies far outside any image. */
juce::Path clamped_screen_path(const juce::Path &p, const juce::AffineTransform &t) {
  juce::Path out;
  out.setUsingNonZeroWinding(p.isUsingNonZeroWinding());
  for (juce::Path::Iterator it(p); it.next();) {
    float x[3] = {it.x1, it.x2, it.x3}, y[3] = {it.y1, it.y2, it.y3};
    for (int i = 0; i < 3; i++) {
      // Clamping follows the transform because the limit applies to device coordinates. The result
      // is already in device space and must be filled without t. A point mapped to x = 3000000
      // lands on 1048576.
      t.transformPoint(x[i], y[i]);
      x[i] = clamp_coord(x[i]);
      y[i] = clamp_coord(y[i]);
    }
    switch (it.elementType) {
      case juce::Path::Iterator::startNewSubPath: out.startNewSubPath(x[0], y[0]); break;
      case juce::Path::Iterator::lineTo: out.lineTo(x[0], y[0]); break;
      case juce::Path::Iterator::quadraticTo: out.quadraticTo(x[0], y[0], x[1], y[1]); break;
      case juce::Path::Iterator::cubicTo: out.cubicTo(x[0], y[0], x[1], y[1], x[2], y[2]); break;
      case juce::Path::Iterator::closePath: out.closeSubPath(); break;
    }
  }
  return out;
}

/* One closed axis-aligned rectangle: the toolkit fills those without
   building an edge table. */
bool is_axis_rectangle(const juce::Path &p, const juce::AffineTransform &t) {
  // Any rotation or skew is refused, even by 90 degrees. Scaling and translation keep the sides
  // parallel to the axes, so the points can be tested untransformed.
  if (t.mat01 != 0 || t.mat10 != 0) return false;
  float x[5], y[5];
  int n = 0;
  bool closed = false;
  for (juce::Path::Iterator it(p); it.next();) {
    if (it.elementType == juce::Path::Iterator::closePath) {
      closed = true;
      continue;
    }
    // Points after closePath would belong to another figure, and a sixth point cannot be part of
    // one rectangle. The test also keeps n within the arrays.
    if (closed || n == 5) return false;
    if (it.elementType == juce::Path::Iterator::startNewSubPath ? n != 0 : it.elementType != juce::Path::Iterator::lineTo)
      return false;
    x[n] = it.x1;
    y[n] = it.y1;
    n++;
  }
  // A path drawn back to its start, as (0,0) (10,0) (10,5) (0,5) (0,0), loses the repeated corner.
  // closePath is not required, since filling closes an open sub-path.
  if (n == 5 && x[4] == x[0] && y[4] == y[0]) n = 4;
  if (n != 4) return false;
  /* sides alternate between horizontal and vertical, none of zero length */
  bool first_horizontal = y[0] == y[1];
  for (int i = 0; i < 4; i++) {
    int j = (i + 1) & 3;
    bool horizontal = (i & 1) ? !first_horizontal : first_horizontal;
    if (horizontal ? (y[i] != y[j] || x[i] == x[j]) : (x[i] != x[j] || y[i] == y[j])) return false;
  }
  return true;
}

bool whole_pixels(const juce::Rectangle<float> &b) {
  return b.getX() == std::floor(b.getX()) && b.getY() == std::floor(b.getY()) &&
         b.getRight() == std::floor(b.getRight()) && b.getBottom() == std::floor(b.getBottom());
}

/* Fills p through t with the brush the toolkit was given; a solid brush on
   an image surface is drawn straight into its pixels. */
void fill_device_path(t_jsurface *s, juce::Graphics &gr, const juce::FillType *brush, const juce::Path &p,
                      const juce::AffineTransform &t) {
  // The order of the checks matters: bounds that are not finite draw nothing, bounds beyond the
  // range take the clamped path, and only then are the rectangle and direct routes tried, so those
  // work with coordinates inside the range.
  if (p.isEmpty()) return;
  juce::Rectangle<float> b = p.getBoundsTransformed(t);
  if (!finite_rect(b)) return;
  if (!inside_range(b)) {
    gr.fillPath(clamped_screen_path(p, t));
    return;
  }
  bool direct = brush && brush->isColour() && jgraphics_surface_direct(s);
  if (is_axis_rectangle(p, t)) {
    if (direct && whole_pixels(b))
      jgraphics_direct_fill_rect(s, brush->colour, b.toNearestInt());
    else
      gr.fillRect(b);
  } else if (direct) {
    jgraphics_direct_fill_path(s, brush->colour, p, t);
  } else {
    gr.fillPath(p, t);
  }
}

/* the source made the toolkit's brush; null when there is nothing to draw on */
juce::Graphics *install_source(t_jgraphics *g, double opacity, const juce::FillType **brush_out = nullptr) {
  // The opacity goes into the brush. Without a source, or when getBrush gives null, the context
  // keeps the fill type it had and *brush_out stays null, which keeps fill_device_path off the
  // direct calls.
  t_jgraphics_state *st = g->state;
  juce::Graphics *gr = st->surface->graphics;
  if (brush_out) *brush_out = nullptr;
  if (!gr) return nullptr;
  if (st->source) {
    if (juce::FillType *brush = st->source->getBrush(st->source_transform.followedBy(st->device_transform), opacity)) {
      gr->setFillType(*brush);
      if (brush_out) *brush_out = brush;
    }
  }
  return gr;
}

/* fills p (device path space) through t with the current source */
void fill_with_source(t_jgraphics *g, const juce::Path &p, const juce::AffineTransform &t) {
  const juce::FillType *brush;
  if (juce::Graphics *gr = install_source(g, 1, &brush)) fill_device_path(g->state->surface, *gr, brush, p, t);
}

// 0 and 1 choose the first two styles of join and cap. Every other value falls to the last, so an
// unknown number strokes as bevelled or square.
juce::PathStrokeType stroke_type(const t_jgraphics_state *st, float width) {
  auto join = st->line_join == 0   ? juce::PathStrokeType::mitered
              : st->line_join == 1 ? juce::PathStrokeType::curved
                                   : juce::PathStrokeType::beveled;
  auto cap = st->line_cap == 0   ? juce::PathStrokeType::butt
             : st->line_cap == 1 ? juce::PathStrokeType::rounded
                                 : juce::PathStrokeType::square;
  return juce::PathStrokeType(width, join, cap);
}

bool usable_width(float w) { return std::isfinite(w) && w > 0; }

/* Each sub-path is dashed on its own, so every one starts with the first
   dash (the toolkit's dasher would carry the phase over). */
void dash_path(const juce::Path &path, const juce::PathStrokeType &type, const float *dashes, int count,
               juce::Path &out) {
  // An odd count plays its list twice before dash and gap line up again: {3} repeats every 6, and
  // {4, 2} also every 6.
  double period = 0;
  for (int i = 0; i < count; i++) period += dashes[i];
  if (count & 1) period *= 2;
  juce::Path sub, piece;
  auto flush = [&] {
    if (sub.isEmpty()) {
      sub.clear();
      return;
    }
    piece.clear();
    // A period of 0, or more than 1048576 repeats along the sub-path, gives a solid stroke. With a
    // period of 0.001 that starts at a length of about 1049.
    if (!(period > 0) || sub.getLength() / period > MAX_DASHES)
      type.createStrokedPath(piece, sub, {}, 4.0f);
    else
      type.createDashedStroke(piece, sub, dashes, count, {}, 4.0f);
    out.addPath(piece);
    sub.clear();
  };
  for (juce::Path::Iterator it(path); it.next();) {
    switch (it.elementType) {
      case juce::Path::Iterator::startNewSubPath:
        flush();
        sub.startNewSubPath(it.x1, it.y1);
        break;
      case juce::Path::Iterator::lineTo: sub.lineTo(it.x1, it.y1); break;
      case juce::Path::Iterator::quadraticTo: sub.quadraticTo(it.x1, it.y1, it.x2, it.y2); break;
      case juce::Path::Iterator::cubicTo: sub.cubicTo(it.x1, it.y1, it.x2, it.y2, it.x3, it.y3); break;
      case juce::Path::Iterator::closePath: sub.closeSubPath(); break;
    }
  }
  flush();
}

}  // namespace

// Measures how long a diagonal vector of length 1 becomes; taking the distance from the mapped
// origin cancels any translation. A uniform scale of 2 gives 2, while 3 by 1 gives sqrt((9 + 1) /
// 2), about 2.24, one value between the two.
double jgraphics_scale_factor_from_transform(const juce::AffineTransform &t) {
  if (t.isIdentity()) return 1;
  float x0 = 0, y0 = 0, x1 = 0.70710677f, y1 = 0.70710677f;
  t.transformPoint(x0, y0);
  t.transformPoint(x1, y1);
  return juce::Point<float>(x0, y0).getDistanceFrom({x1, y1});
}

// NaN gives 0. Values beyond the range of int are held at 2147483520 or its negative before the
// conversion, so 3e9 returns 2147483520.
extern "C" long jgraphics_round(double d) {
  if (!(d == d)) return 0;
  return juce::roundToIntAccurate(std::max(-2147483520.0, std::min(2147483520.0, d)));
}

// The width is stored unchecked, in user units. Zero, negative or non-finite widths are turned
// away by usable_width when a stroke is made.
extern "C" void jgraphics_set_line_width(t_jgraphics *g, double w) { g->state->line_width = w; }
extern "C" double jgraphics_get_line_width(t_jgraphics *g) { return g->state->line_width; }
extern "C" void jgraphics_set_fill_rule(t_jgraphics *g, long r) { g->state->fill_rule = (int)r; }
extern "C" long jgraphics_get_fill_rule(t_jgraphics *g) { return g->state->fill_rule; }
extern "C" void jgraphics_set_line_cap(t_jgraphics *g, long c) { g->state->line_cap = (int)c; }
extern "C" long jgraphics_get_line_cap(t_jgraphics *g) { return g->state->line_cap; }
extern "C" void jgraphics_set_line_join(t_jgraphics *g, long j) { g->state->line_join = (int)j; }
extern "C" long jgraphics_get_line_join(t_jgraphics *g) { return g->state->line_join; }

/* The dasher never ends without a positive length, and a negative count
   would size a negative array: such patterns are refused, the old one kept. */
extern "C" void jgraphics_set_dash(t_jgraphics *g, const double *dashes, long count, double offset) {
  bool ok = count >= 0 && count <= INT32_MAX && (count == 0 || dashes);
  bool positive = false;
  for (long i = 0; ok && i < count; i++) {
    if (!std::isfinite(dashes[i]) || dashes[i] < 0) ok = false;
    if (dashes[i] > 0) positive = true;
  }
  if (!ok || (count > 0 && !positive)) {
    error("jgraphics_set_dash: bad dash pattern");
    return;
  }
  t_jgraphics_state *st = g->state;
  // The state owns this malloc'd array. It is freed only once the whole new pattern has passed,
  // and a count of 0 leaves it null, which makes strokes solid.
  free(st->dash_lengths);
  st->dash_lengths = nullptr;
  if (count > 0) {
    st->dash_lengths = (float *)malloc(sizeof(float) * (size_t)count);
    // A tiny positive double such as 1e-60 becomes 0 here; the period test in dash_path covers a
    // pattern that ends up all zero.
    for (long i = 0; i < count; i++) st->dash_lengths[i] = (float)dashes[i];
  }
  st->dash_count = (int)count;
  st->dash_offset = offset;
}

extern "C" void jgraphics_fill_preserve(t_jgraphics *g) {
  t_jgraphics_state *st = g->state;
  g->path.setUsingNonZeroWinding(st->fill_rule == 0);
  fill_with_source(g, g->path, st->device_transform);
}

extern "C" void jgraphics_fill(t_jgraphics *g) {
  jgraphics_fill_preserve(g);
  jgraphics_new_path(g);
}

// There are two routes. A solid stroke is built in device space, with user and device scale in its
// width, and filled as it stands. A dashed one is built in the path's own space with the user
// scale alone, and the fill applies the device transform. At user scale 2, device scale 1.5 and
// line width 2, the first uses a width of 6; the second uses 4, which the fill turns into 6.
extern "C" void jgraphics_stroke_preserve(t_jgraphics *g) {
  t_jgraphics_state *st = g->state;
  if (g->path.isEmpty()) return;
  g->path.setUsingNonZeroWinding(st->fill_rule == 0);
  juce::Path &outline = g->outline;
  outline.clear();
  if (st->dash_count < 1) {
    double s = jgraphics_scale_factor_from_transform(st->user_transform.followedBy(st->device_transform));
    float width = (float)(s * st->line_width);
    if (!usable_width(width)) return;
    width = std::min(width, MAX_COORD);
    juce::Rectangle<float> b = g->path.getBoundsTransformed(st->device_transform);
    if (!finite_rect(b)) return;
    juce::PathStrokeType type = stroke_type(st, width);
    if (inside_range(b))
      type.createStrokedPath(outline, g->path, st->device_transform);
    else  /* the stroker must not see huge values either */
      type.createStrokedPath(outline, clamped_screen_path(g->path, st->device_transform));
    fill_with_source(g, outline, {});
    return;
  }
  double s = jgraphics_scale_factor_from_transform(st->user_transform);
  float width = (float)(s * st->line_width);
  if (!usable_width(width)) return;
  juce::Rectangle<float> b = g->path.getBounds();
  if (!finite_rect(b)) return;
  juce::HeapBlock<float> dashes((size_t)st->dash_count);
  for (int i = 0; i < st->dash_count; i++) dashes[i] = (float)(s * st->dash_lengths[i]);
  dash_path(g->path, stroke_type(st, std::min(width, MAX_COORD)), dashes, st->dash_count, outline);
  fill_with_source(g, outline, st->device_transform);
}

extern "C" void jgraphics_stroke(t_jgraphics *g) {
  jgraphics_stroke_preserve(g);
  jgraphics_new_path(g);
}

extern "C" void jgraphics_paint_with_alpha(t_jgraphics *g, double alpha) {
  if (juce::Graphics *gr = install_source(g, alpha)) gr->fillAll();
}

extern "C" void jgraphics_paint(t_jgraphics *g) { jgraphics_paint_with_alpha(g, 1); }

namespace {

struct DevicePoint {
  double x, y;
};

// Both coordinates come back finite and within the range: NaN turns into 0, and an infinity into
// the limit.
DevicePoint to_device(t_jgraphics *g, double x, double y) {
  float fx = (float)x, fy = (float)y;
  jgraphics_get_user_to_screen_transform(g).transformPoint(fx, fy);
  return {clamp_device(fx), clamp_device(fy)};
}

// The clamp is repeated because callers also pass differences: two points at opposite limits lie
// 2097152 apart, which becomes 1048576.
int device_round(double v) { return juce::roundToIntAccurate(clamp_device(v)); }

}  // namespace

extern "C" void jgraphics_rectangle_fill_fast(t_jgraphics *g, double x, double y, double width, double height) {
  juce::Graphics *gr = g->state->surface->graphics;
  if (!gr) return;
  DevicePoint a = to_device(g, x, y), b = to_device(g, x + width, y + height);
  gr->setColour(g->state->color);
  gr->fillRect(device_round(a.x), device_round(a.y), device_round(b.x - a.x), device_round(b.y - a.y));
}

extern "C" void jgraphics_rectangle_draw_fast(t_jgraphics *g, double x, double y, double width, double height,
                                              double border) {
  juce::Graphics *gr = g->state->surface->graphics;
  if (!gr) return;
  DevicePoint a = to_device(g, x, y), b = to_device(g, x + width, y + height);
  // The border goes through the transform as a point moved by it along both axes. The x distance
  // from the corner gives the device thickness, which is then rounded to whole pixels.
  DevicePoint c = to_device(g, (float)x + (float)border, (float)y + (float)border);
  gr->setColour(g->state->color);
  gr->drawRect(device_round(a.x), device_round(a.y), device_round(b.x - a.x), device_round(b.y - a.y),
               device_round(c.x - a.x));
}

extern "C" void jgraphics_line_draw_fast(t_jgraphics *g, double x1, double y1, double x2, double y2, double width) {
  juce::Graphics *gr = g->state->surface->graphics;
  if (!gr) return;
  // The thickness is found like the border above: at a scale of 2, a width of 3 gives 6. Nothing
  // is rounded here, so lines may fall between pixels.
  DevicePoint a = to_device(g, x1, y1), b = to_device(g, x2, y2), c = to_device(g, x1 + width, y1 + width);
  float thickness = (float)(c.x - a.x);
  gr->setColour(g->state->color);
  gr->drawLine((float)a.x, (float)a.y, (float)b.x, (float)b.y, thickness);
}

/* Lines start on the top edge every 2.5 x spacing and run down to the
   left at 45 degrees; sizes or spacings that are not positive draw nothing. */
extern "C" void jgraphics_diagonal_line_fill(t_jgraphics *g, double spacing, double x, double y, double width,
                                             double height) {
  (void)x;
  if (!std::isfinite(spacing) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height) ||
      spacing <= 0 || width <= 0 || height <= 0)
    return;
  // The scale and line width set below must not outlast the call, so every way out after this
  // point has to reach jgraphics_restore.
  jgraphics_save(g);
  // One unit is now the given width, so the lengths below are divided by it. For spacing 10, width
  // 100 and height 50, the line width is 0.1, d is 0.5, step is 0.25 and limit is 4, hence 16
  // lines at t = 0 to 3.75.
  jgraphics_scale(g, width, width);
  jgraphics_set_line_width(g, spacing / width);
  double d = height / width;
  double step = 2.5 * spacing / width;
  double limit = std::max(2 * width / height, 2 * height / width);
  for (int i = 0; i < MAX_HATCH_LINES; i++) {
    double t = i * step;
    // The test is negated so that a NaN also ends the loop.
    if (!(t < limit)) break;
    jgraphics_move_to(g, t, y);
    jgraphics_rel_line_to(g, -d, d);
    jgraphics_stroke(g);
  }
  jgraphics_restore(g);
}
