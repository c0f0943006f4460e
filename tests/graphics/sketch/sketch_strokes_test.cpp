/* Strokes: curve evaluation (open curves clamped to their ends, closed
   ones periodic), the stroke parameters, and what the line and ribbon
   strokes draw (recorded, passed on to a real software context). */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/sketch/sketch_spline.h"
#include "tests/graphics/sketch_fixture.h"
#include "tests/graphics/sketch_glrecorder.h"
#include "tests/support/console_capture.h"

using namespace sketchtest;

namespace {

const Env s_env;

/* A curve of one dimension over the values, evaluated. */
std::vector<double> evaluate(const std::vector<double> &values, long degree, bool closed, long segments) {
  // One dimension is enough because these tests look only at the sampled numbers.
  t_spline_curve *c = spline_curve_new(1, degree);
  if (closed) c->flags |= SPLINE_CLOSED;
  t_spline_point tmpl{0, 1, nullptr};
  for (double v : values) {
    double value = v;
    // Points at a variable that lives for this iteration only, so the template must be used up
    // before the loop comes round again.
    tmpl.values = &value;
    linklist_append(c->points, spline_curve_point_new(1, &tmpl));
  }
  t_spline_eval *r = nullptr;
  spline_curve_evaluate(c, segments, &r);
  std::vector<double> out;
  // The result is null when nothing could be evaluated, and the caller then gets an empty vector.
  // The samples are copied out before the evaluation that owns them is freed.
  if (r) out.assign(r->dim[0].samples, r->dim[0].samples + r->dim[0].count);
  spline_curve_eval_free(r);
  spline_curve_free(c);
  return out;
}

// Gives the stroke that is open now, or null if there is none. The pointer is good only until the
// stroke ends or is dropped.
t_sketch_stroke *stroke(const Sketch &s) { return (t_sketch_stroke *)s.x->stroke; }

// Positions of the whole recording in order, without regard to which primitive they belong to.
std::vector<std::vector<double>> vertices(const Recorder &r) {
  std::vector<std::vector<double>> out;
  for (const Call &c : r.calls("Vertex3f")) out.push_back(c.args);
  return out;
}

/* The vertex counts of each primitive drawn, by primitive. */
std::vector<std::pair<double, int>> prims(const Recorder &r) {
  std::vector<std::pair<double, int>> out;
  for (const Call &c : r.all()) {
    // Each Begin opens an entry with a count of zero, which the vertices after it raise. A vertex
    // before the first Begin is not counted.
    if (c.name == "Begin") out.push_back({c.args[0], 0});
    if (c.name == "Vertex3f" && !out.empty()) out.back().second++;
  }
  return out;
}

}  // namespace

TEST(SketchSpline, OpenCurveRunsFromTheFirstPointToTheLast) {
  std::vector<double> v = evaluate({0, 5, 10}, 3, false, 20);
  // An open curve has one interval fewer than it has points, and each is sampled at both ends: 2 x
  // (20 + 1) = 42.
  ASSERT_EQ(v.size(), 42u); /* knots 0 0 0 1 2 2 2: two intervals of 21 samples */
  EXPECT_DOUBLE_EQ(v.front(), 0);
  EXPECT_DOUBLE_EQ(v.back(), 10);
  EXPECT_DOUBLE_EQ(v[20], v[21]); /* an interval's end repeats as the next one's start */
  // Two intervals of one segment each, with two samples apiece.
  EXPECT_EQ(evaluate({0, 5, 10}, 3, false, 0).size(), 4u); /* segments below 1 are 1 */
  EXPECT_TRUE(evaluate({7}, 3, false, 20).empty());        /* one point: no interval */
  // Degree 1 is a straight line, and quarter steps are exact in binary, so plain equality works.
  EXPECT_EQ(evaluate({0, 1}, 1, false, 4), std::vector<double>({0, 0.25, 0.5, 0.75, 1}));
}

TEST(SketchSpline, ConstantsAndEmptyCurves) {
  // Zero dimensions and degree zero are replaced by defaults, not rejected.
  t_spline_curve *c = spline_curve_new(0, 0); /* one dimension of degree 3 */
  ASSERT_EQ(c->dims, 1);
  EXPECT_EQ(c->orders[0], 3);
  // Deliberately not null, so that the check below proves the evaluation wrote null itself. This
  // value must never be dereferenced or freed.
  t_spline_eval *r = (t_spline_eval *)1;
  spline_curve_evaluate(c, 10, &r);
  EXPECT_EQ(r, nullptr); /* no points */
  // A negative order marks the dimension as constant. It needs no points: the result is a single
  // sample of 0.
  c->orders[0] = -1;
  spline_curve_evaluate(c, 10, &r);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->dim[0].constant);
  ASSERT_EQ(r->dim[0].count, 1);
  EXPECT_EQ(r->dim[0].samples[0], 0);
  spline_curve_eval_free(r);
  spline_curve_free(c);
  /* a template with too few values gives zeros */
  double two[2] = {1, 2};
  t_spline_point tmpl{9, 2, two};
  // Three values are wanted and the template has two. The result is all zeros, not 1, 2, 0, so a
  // short template is ignored as a whole.
  t_spline_point *p = spline_curve_point_new(3, &tmpl);
  EXPECT_EQ(std::vector<double>(p->values, p->values + 3), std::vector<double>({0, 0, 0}));
  EXPECT_EQ(p->tag, 0);
  spline_curve_point_free(p);
}

TEST(SketchSpline, ClosedCurvesStayInRangeAndCloseUp) {
  for (long points = 2; points <= 6; points++) {
    // Includes degrees higher than the number of points, such as degree 4 over two points.
    for (long degree = 1; degree <= 4; degree++) {
      std::vector<double> values;
      // Shuffles the values so that the curve goes up and down: five points give 0, 20, 40, 10,
      // 30. Since 7 shares no factor with 2 to 6, no value occurs twice.
      for (long i = 0; i < points; i++) values.push_back(10.0 * (double)((i * 7) % points));
      const double lo = *std::min_element(values.begin(), values.end());
      const double hi = *std::max_element(values.begin(), values.end());
      std::vector<double> v = evaluate(values, degree, true, 8);
      // A closed curve has an interval for each point, one more than an open curve, and each has 8
      // + 1 samples.
      ASSERT_EQ(v.size(), (size_t)(points * 9)) << points << " points, degree " << degree;
      for (double x : v) {
        ASSERT_TRUE(std::isfinite(x)) << points << " points, degree " << degree;
        // A spline point is a weighted mean of the control values and cannot leave their range;
        // the slack is for rounding only.
        EXPECT_GE(x, lo - 1e-9);
        EXPECT_LE(x, hi + 1e-9);
      }
      // Exact equality, so that a closed outline drawn from the samples has no gap.
      EXPECT_EQ(v.back(), v.front()) << points << " points, degree " << degree;
    }
  }
  std::vector<double> v = evaluate({0, 10, 20, 30}, 3, true, 20);
  EXPECT_LE(*std::max_element(v.begin(), v.end()), 30);
}

TEST(SketchStrokes, LineStrokeDrawsItsSamples) {
  Sketch s;
  s.send("beginstroke");
  ASSERT_TRUE(s.x->stroke);
  EXPECT_EQ(object_classname(s.x->stroke), gensym("sketch_stroke_line"));
  s.send("strokepoint", {0, 0, 0});
  // Two coordinates leave z at its last value, 0. The next point gives x alone and becomes (1,
  // 0.5, 0).
  s.send("strokepoint", {0.5, 0.5});
  s.send("strokepoint", {1});
  // Attached only after the points are in, so everything recorded comes from ending the stroke.
  Recorder r;
  s.send("endstroke");
  EXPECT_FALSE(s.x->stroke);
  std::vector<std::vector<double>> v = vertices(r);
  // Three points make two intervals, each with 20 segments by default: 2 x 21.
  ASSERT_EQ(v.size(), 42u);
  EXPECT_EQ(v.front(), std::vector<double>({0, 0, 0}));
  EXPECT_EQ(v.back(), std::vector<double>({1, 0.5, 0})); /* missing coordinates keep the last */
  EXPECT_EQ(prims(r), (std::vector<std::pair<double, int>>{{GL_LINE_STRIP, 42}}));
  EXPECT_EQ(r.count("Color4f"), 1u); /* constant colour: set once */
  EXPECT_EQ(r.calls("Color4f")[0].args, std::vector<double>({0, 0, 0, 1}));
}

TEST(SketchStrokes, OrderAndSegmentsAreClamped) {
  Sketch s;
  s.send("beginstroke", {"basic2d"});
  t_sketch_stroke *st = stroke(s);
  ASSERT_TRUE(st);
  s.send("strokeparam", {"order", 100});
  EXPECT_EQ(st->curve->orders[0], 64);
  EXPECT_EQ(st->curve->orders[1], 64);
  EXPECT_EQ(st->curve->orders[2], -1); /* constant dimensions stay constant */
  s.send("strokeparam", {"order", 0});
  EXPECT_EQ(st->curve->orders[0], 1);
  s.send("strokeparam", {"order"}); /* no value: dimension 0's own */
  // Dimension 0 was set to 1 just above, and that order is handed to the others.
  EXPECT_EQ(st->curve->orders[1], 1);
  s.send("strokeparam", {"segments", 0});
  EXPECT_EQ(st->segments, 1);
  ConsoleCapture console;
  // Another name for the segment count, as the field checked below shows.
  s.send("strokeparam", {"slices", 100000});
  EXPECT_EQ(st->segments, SKETCH_MAX_SEGMENTS);
  EXPECT_EQ(console.texts().size(), 1u);
  // An unknown parameter is passed over and leaves the capped count as it was.
  s.send("strokeparam", {"frobnicate", 3});
  EXPECT_EQ(st->segments, SKETCH_MAX_SEGMENTS);
}

TEST(SketchStrokes, ColourBeforeTheFirstPointIsTheWholeRibbons) {
  Sketch s;
  s.send("beginstroke", {"basic2d"});
  // Three components are enough; alpha comes out as 1. With no point stored yet, the colour
  // applies to the whole stroke instead of being interpolated.
  s.send("strokeparam", {"color", 1, 0, 0});
  s.send("strokepoint", {-0.5, 0});
  s.send("strokepoint", {0.5, 0});
  Recorder r;
  s.send("endstroke");
  ASSERT_GT(r.count("Color4f"), 0u);
  for (const Call &c : r.calls("Color4f")) EXPECT_EQ(c.args, std::vector<double>({1, 0, 0, 1}));
  /* one strip, and the outline as one loop in the same colour */
  std::vector<std::pair<double, int>> p = prims(r);
  ASSERT_EQ(p.size(), 2u);
  // Two points give one interval of 21 samples, and each sample sends a left and a right vertex.
  EXPECT_EQ(p[0], (std::pair<double, int>{GL_TRIANGLE_STRIP, 42}));
  EXPECT_EQ(p[1], (std::pair<double, int>{GL_LINE_LOOP, 42}));
}

TEST(SketchStrokes, ColourAfterTheFirstPointVariesAlongTheRibbon) {
  Sketch s;
  s.send("beginstroke", {"basic2d"});
  s.send("strokepoint", {-0.5, 0});
  // With a point already stored, the colour can no longer be one constant, so its dimensions go
  // from order -1 to 3.
  s.send("strokeparam", {"color", 1, 0, 0});
  EXPECT_EQ(stroke(s)->curve->orders[2], 3); /* interpolated from now on */
  s.send("strokepoint", {0, 0});
  s.send("strokeparam", {"color", 0, 0, 1});
  s.send("strokepoint", {0.5, 0});
  Recorder r;
  s.send("endstroke");
  std::vector<Call> colours = r.calls("Color4f");
  ASSERT_FALSE(colours.empty());
  EXPECT_EQ(colours.front().args, std::vector<double>({0, 0, 0, 1})); /* the first point kept black */
  EXPECT_NEAR(colours.back().args[2], 1, 1e-9);                        /* the last blue */
  /* the segment path: a strip of four vertices a segment */
  std::vector<std::pair<double, int>> p = prims(r);
  // Three points give 42 samples and so 41 steps between them, counting the zero-length one where
  // the two intervals meet.
  EXPECT_EQ(std::count(p.begin(), p.end(), std::pair<double, int>{GL_TRIANGLE_STRIP, 4}), 41);
}

TEST(SketchStrokes, RibbonWidthIsItsScale) {
  Sketch s;
  s.send("beginstroke", {"basic2d"});
  s.send("strokeparam", {"scale", 0.2});
  // Without this the outline's vertices would be mixed in with the strip's, and the left and right
  // check below would fail.
  s.send("strokeparam", {"outline", 0});
  s.send("strokepoint", {0, 0});
  s.send("strokepoint", {1, 0});
  Recorder r;
  s.send("endstroke");
  std::vector<std::vector<double>> v = vertices(r);
  ASSERT_EQ(v.size(), 42u);
  // The scale is the full width, so each edge lies 0.1 from the centre line. Going towards +x,
  // left is +y.
  for (size_t i = 0; i < v.size(); i++) EXPECT_NEAR(v[i][1], i % 2 ? -0.1 : 0.1, 1e-6) << i; /* left, right */
  EXPECT_NEAR(v[0][0], 0, 1e-9);
  EXPECT_NEAR(v.back()[0], 1, 1e-9);
  EXPECT_EQ(r.count("Begin"), 1u); /* outline 0: no outline, no caps */
}

TEST(SketchStrokes, OutlineCapsOnlyOnOpenRibbons) {
  for (bool closed : {false, true}) {
    Sketch s;
    s.send("beginstroke", {"basic2d"});
    s.send("strokeparam", {"outcolor", 0, 0, 1}); /* the outline's own colour: segment path */
    if (closed) s.send("strokeparam", {"closed"});
    for (auto [px, py] : {std::pair{0.0, 0.0}, {0.5, 0.5}, {1.0, 0.0}}) s.send("strokepoint", {px, py});
    Recorder r;
    s.send("endstroke");
    std::vector<std::pair<double, int>> p = prims(r);
    // The vertex count tells the two kinds of line apart: a cap is one line across an end, while
    // the sides are sent as a pair of lines.
    const long caps = std::count(p.begin(), p.end(), std::pair<double, int>{GL_LINES, 2});
    const long sides = std::count(p.begin(), p.end(), std::pair<double, int>{GL_LINES, 4});
    EXPECT_EQ(caps, closed ? 0 : 2) << closed;
    EXPECT_GT(sides, 0) << closed;
  }
}

TEST(SketchStrokes, OnePointRibbonDrawsNothing) {
  Sketch s;
  s.send("beginstroke", {"basic2d"});
  s.send("strokepoint", {0.5, 0.5});
  Recorder r;
  s.send("endstroke");
  // One point makes no interval, so there are no samples and not even an empty primitive.
  EXPECT_EQ(r.count("Begin"), 0u);
  s.send("strokepoint", {1, 1}); /* no stroke open: nothing */
  s.send("endstroke");
  EXPECT_EQ(r.count("Begin"), 0u);
}

TEST(SketchStrokes, EndCapChecksTheErrorStateAsYowser2) {
  Sketch s;
  s.send("beginstroke", {"basic2d"});
  // Gives the outline its own colour, which selects the segment path with its end caps.
  s.send("strokeparam", {"outcolor", 1, 0, 0});
  s.send("strokepoint", {0, 0});
  s.send("strokepoint", {1, 1});
  ConsoleCapture console;
  // Makes the sketch's context current first, so that the error raised next is left pending in
  // that context.
  sketch_enforcecontext(s.x);
  // Not a valid capability, so GL stores an error and holds it until someone asks. Asking also
  // clears it, which fits the single message expected below.
  sketch_gl_real().Enable(0x7FFF);
  s.send("endstroke");
  ASSERT_EQ(console.texts().size(), 1u);
  EXPECT_EQ(console.texts()[0], "sketch - YOWSER2:: GL Error: Invalid enumeration");
}

TEST(SketchStrokes, ANewStrokeDrawsTheOpenOneAndARebuildDropsIt) {
  Sketch s;
  s.send("beginstroke");
  s.send("strokepoint", {0, 0, 0});
  s.send("strokepoint", {1, 0, 0});
  Recorder r;
  s.send("beginstroke", {"basic2d"});
  // The open line stroke is drawn before the new one replaces it, so these 21 vertices belong to
  // the old stroke.
  EXPECT_EQ(r.count("Vertex3f"), 21u); /* two points: one interval */
  EXPECT_EQ(object_classname(s.x->stroke), gensym("sketch_stroke_basic2d"));
  s.send("strokepoint", {0, 0});
  s.send("strokepoint", {1, 0});
  r.clear();
  t_atom v;
  atom_setlong(&v, 64);
  // Changing the size rebuilds the drawing surface. The open stroke is discarded, not finished, so
  // nothing is recorded after the clear above.
  object_attr_setvalueof(s.x, gensym("size"), 1, &v);
  EXPECT_FALSE(s.x->stroke);
  EXPECT_EQ(r.count("Vertex3f"), 0u);
}
