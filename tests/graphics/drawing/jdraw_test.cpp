/* Fill, stroke, dashes, the direct calls, hatching, and bad input that
   must neither hang nor reach the rasteriser. */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#include "graphics/drawing/jgraphics_internal.h"
#include "tests/support/console_capture.h"

namespace {

// Owns one surface and one context for a test. The measuring methods read alpha alone, so they
// expect an opaque source drawn on a surface that starts out transparent.
struct Ctx {
  t_jsurface *surface;
  t_jgraphics *g;
  Ctx(int w, int h, double zoom = 1) {
    surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h);
    // A zoom of 1 takes the plain constructor, so most tests exercise that path and not a zoomed
    // context with factor 1.
    g = zoom == 1 ? jgraphics_create(surface) : jgraphics_create_zoomed(surface, zoom);
  }
  ~Ctx() {
    // The context goes first, while its target surface still exists; the second call then gives up
    // the reference this struct got from creating the surface.
    jgraphics_destroy(g);
    jgraphics_surface_destroy(surface);
  }
  int alpha(int x, int y) const { return surface->image->getPixelAt(x, y).getAlpha(); }
  /* coverage summed down one column, in pixels */
  double column(int x) const {
    double sum = 0;
    // Summing partial alpha makes the result independent of where an edge falls: a line one pixel
    // thick lying half on each of two rows gives about 0.5 + 0.5 = 1.
    for (int y = 0; y < surface->image->getHeight(); y++) sum += alpha(x, y) / 255.0;
    return sum;
  }
  double row(int y) const {
    double sum = 0;
    for (int x = 0; x < surface->image->getWidth(); x++) sum += alpha(x, y) / 255.0;
    return sum;
  }
  /* lengths of the alternating covered and empty runs along row y */
  std::vector<int> runs(int y, int from, int to) const {
    // The first length belongs to whatever state the pixel at from has, covered or not. The last
    // run is added after the loop, so the lengths sum to to - from when from is below to. Alpha
    // above 127 counts as covered.
    std::vector<int> out;
    bool on = alpha(from, y) > 127;
    int n = 0;
    for (int x = from; x < to; x++) {
      bool now = alpha(x, y) > 127;
      if (now != on) {
        out.push_back(n);
        n = 0;
        on = now;
      }
      n++;
    }
    out.push_back(n);
    return out;
  }
};

}  // namespace

TEST(JDraw, FillFastRoundsToDevicePixels) {
  Ctx c(20, 20);
  jgraphics_set_source_rgb(c.g, 1, 1, 1);
  // The position 0.4 rounds to 0 and the size 10.2 to 10, each by itself. Rounding the right edge
  // instead, 0.4 + 10.2 = 10.6, would fill eleven pixels. No pixel may be partly covered.
  jgraphics_rectangle_fill_fast(c.g, 0.4, 0.4, 10.2, 10.2);
  for (int i = 0; i < 12; i++) {
    EXPECT_EQ(c.alpha(i, 5), i < 10 ? 255 : 0) << i;
    EXPECT_EQ(c.alpha(5, i), i < 10 ? 255 : 0) << i;
  }
}

TEST(JDraw, DrawFastAndLineFastUseDeviceWidths) {
  Ctx c(40, 40);
  jgraphics_scale(c.g, 2, 2);
  jgraphics_set_source_rgb(c.g, 1, 1, 1);
  jgraphics_rectangle_draw_fast(c.g, 1, 1, 10, 10, 1);  // device (2, 2, 20, 20), border 2
  EXPECT_EQ(c.alpha(2, 10), 255);
  EXPECT_EQ(c.alpha(3, 10), 255);
  EXPECT_EQ(c.alpha(4, 10), 0);
  // The right border takes columns 20 and 21, inside the rectangle's edge at 22, just as the left
  // one takes 2 and 3.
  EXPECT_EQ(c.alpha(21, 10), 255);
  EXPECT_EQ(c.alpha(10, 10), 0);
  // User y 15 is device y 30, clear of the rectangle that ends at 22, so the three thicknesses in
  // column 10 add up to 6 without overlap.
  jgraphics_line_draw_fast(c.g, 0, 15, 15, 15, 1);  // 2 device pixels thick
  EXPECT_NEAR(c.column(10), 2 + 2 + 2, 0.05);       // the line and the two borders
}

// The pen width is checked under a scale, a zoom and a quarter turn. In the last case the cosine
// is about 0, so a width read from a single matrix element would vanish, while the line must stay
// one pixel thick.
TEST(JDraw, StrokeWidthIsOneNumberFromTheWholeTransform) {
  struct Case {
    double scale, angle, zoom, width;
  };
  const Case cases[] = {{1, 0, 1, 1}, {2, 0, 1, 2}, {1, 0, 2, 2}, {1, 1.5707963267948966, 1, 1}};
  for (const Case &k : cases) {
    Ctx c(60, 60, k.zoom);
    // Dividing by the zoom puts the origin at device (30, 30) in each case, so the same row or
    // column can be measured.
    jgraphics_translate(c.g, 30 / k.zoom, 30 / k.zoom);
    jgraphics_scale(c.g, k.scale, k.scale);
    jgraphics_rotate(c.g, k.angle);
    jgraphics_set_source_rgb(c.g, 1, 1, 1);
    jgraphics_move_to(c.g, -10 / k.scale, 0);
    jgraphics_line_to(c.g, 10 / k.scale, 0);
    jgraphics_stroke(c.g);
    // A line turned by a quarter is vertical, so its thickness lies along a row and not down a
    // column.
    double covered = k.angle == 0 ? c.column(30) : c.row(30);
    EXPECT_NEAR(covered, k.width, 0.05) << k.scale << " " << k.angle << " " << k.zoom;
  }
}

TEST(JDraw, DashesScaleWithUserAndDeviceTransformAlike) {
  double dashes[2] = {4, 2};
  for (int zoom : {1, 2}) {
    Ctx c(100, 20, zoom);
    // Exactly one of the two factors is 2 in each round: the user scale at zoom 1, the device zoom
    // at 2. Both must give the same runs.
    if (zoom == 1) jgraphics_scale(c.g, 2, 2);
    jgraphics_set_source_rgb(c.g, 1, 1, 1);
    jgraphics_set_line_width(c.g, 4);
    jgraphics_set_dash(c.g, dashes, 2, 0);
    jgraphics_move_to(c.g, 0, 5);
    jgraphics_line_to(c.g, 40, 5);
    jgraphics_stroke(c.g);
    // Dashes of 4 and gaps of 2 become 8 and 4 device pixels, and the line is 80 long: seven
    // dashes and six gaps, 56 + 24 = 80. Row 10 is the middle of the stroke, since user y 5
    // doubles.
    EXPECT_EQ(c.runs(10, 0, 80), (std::vector<int>{8, 4, 8, 4, 8, 4, 8, 4, 8, 4, 8, 4, 8})) << zoom;
  }
}

TEST(JDraw, EachSubPathStartsWithTheFirstDashAndNoneTurnsDashingOff) {
  double dashes[2] = {4, 2};
  Ctx c(40, 20);
  jgraphics_set_source_rgb(c.g, 1, 1, 1);
  jgraphics_set_line_width(c.g, 2);
  jgraphics_set_dash(c.g, dashes, 2, 3);  // the offset is kept but not applied
  EXPECT_EQ(c.g->state->dash_offset, 3);
  jgraphics_move_to(c.g, 0, 5);
  jgraphics_line_to(c.g, 7, 5);
  jgraphics_move_to(c.g, 10, 5);
  jgraphics_line_to(c.g, 17, 5);
  jgraphics_stroke(c.g);
  // Each line of 7 gives a dash of 4, a gap of 2 and a rest of 1; the 3 between is the space from
  // x 7 to 10. An applied offset of 3 would shorten the first dash to 1, and a pattern carried
  // over from the first line would start the second with 3.
  EXPECT_EQ(c.runs(5, 0, 20), (std::vector<int>{4, 2, 1, 3, 4, 2, 1, 3}));

  // A count of 0 turns dashing off even though an array is passed.
  jgraphics_set_dash(c.g, dashes, 0, 0);
  jgraphics_move_to(c.g, 0, 15);
  jgraphics_line_to(c.g, 20, 15);
  jgraphics_stroke(c.g);
  EXPECT_EQ(c.runs(15, 0, 20), std::vector<int>{20});
}

// The inner rectangle is wound twice in the same direction. Rule 0 counts any winding other than
// zero as inside and fills it; rule 1 counts two as even and leaves a hole.
TEST(JDraw, FillRulesAndPreservation) {
  for (long rule : {0L, 1L}) {
    Ctx c(30, 30);
    jgraphics_set_source_rgb(c.g, 1, 1, 1);
    jgraphics_set_fill_rule(c.g, rule);
    EXPECT_EQ(jgraphics_get_fill_rule(c.g), rule);
    jgraphics_rectangle(c.g, 0, 0, 30, 30);
    jgraphics_rectangle(c.g, 10, 10, 10, 10);  // same direction: a hole only under even-odd
    // The preserving fill must leave the path for the second fill, which then empties it. The
    // pixels are read between the two, so they show the first fill alone.
    jgraphics_fill_preserve(c.g);
    EXPECT_FALSE(c.g->path.isEmpty());
    EXPECT_EQ(c.alpha(15, 15), rule == 0 ? 255 : 0);
    EXPECT_EQ(c.alpha(5, 5), 255);
    jgraphics_fill(c.g);
    EXPECT_TRUE(c.g->path.isEmpty());
  }
}

TEST(JDraw, UnknownCapsAndJoinsAreSquareAndBevelled) {
  auto draw = [](long cap, long join) {
    // The struct is passed back by pointer because a copied Ctx would destroy the same context and
    // surface twice.
    auto *c = new Ctx(40, 40);
    jgraphics_set_source_rgb(c->g, 1, 1, 1);
    jgraphics_set_line_width(c->g, 8);
    jgraphics_set_line_cap(c->g, cap);
    jgraphics_set_line_join(c->g, join);
    // An open path with a sharp corner has both two ends and a join in view, so one picture shows
    // caps and joins together.
    jgraphics_move_to(c->g, 8, 30);
    jgraphics_line_to(c->g, 20, 8);
    jgraphics_line_to(c->g, 32, 30);
    jgraphics_stroke(c->g);
    return c;
  };
  Ctx *odd = draw(5, 7), *square = draw(2, 2), *butt = draw(0, 0);
  bool same = true, differs = false;
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 40; x++) {
      same &= odd->alpha(x, y) == square->alpha(x, y);
      // The picture with cap and join 0 must differ from the odd one. Otherwise the equality above
      // could hold just because the settings had no effect.
      differs |= odd->alpha(x, y) != butt->alpha(x, y);
    }
  EXPECT_TRUE(same);
  EXPECT_TRUE(differs);
  // The getters give back the numbers as they were set; the fallback to square and bevel affects
  // the drawing alone.
  EXPECT_EQ(jgraphics_get_line_cap(odd->g), 5);
  EXPECT_EQ(jgraphics_get_line_join(odd->g), 7);
  delete odd;
  delete square;
  delete butt;
}

TEST(JDraw, HatchingDrawsSevenLinesAtTheirPlaces) {
  Ctx c(100, 12);
  jgraphics_set_source_rgb(c.g, 1, 1, 1);
  jgraphics_diagonal_line_fill(c.g, 5, 0, 0, 20, 10);
  /* each line runs from (x, 0) to (x - 10, 10): its middle row is y = 5 */
  for (double x : {0.0, 12.5, 25.0, 37.5, 50.0, 62.5, 75.0}) {
    // The line from x = 0 crosses the middle row at -5, outside the image, so it has no pixel to
    // read. The one from 12.5 crosses at 7.5 and is read at pixel 7.
    if (x >= 5) EXPECT_EQ(c.alpha((int)(x - 5), 5), 255) << x;
    // Lines are 12.5 apart, so 6.25 further on is halfway to the next one: after 12.5 that is
    // 13.75, pixel 13.
    EXPECT_EQ(c.alpha((int)(x - 5 + 6.25), 5), 0) << x;  // between lines
  }
  // An eighth line would start at 87.5 and cross the middle row at 82.5.
  EXPECT_EQ(c.alpha(82, 5), 0);  // no eighth line
  EXPECT_EQ(jgraphics_get_line_width(c.g), 1);  // the state comes back
}

TEST(JDraw, BadDashPatternsAreRefusedWithOneLine) {
  ConsoleCapture console;
  Ctx c(10, 10);
  double good[2] = {3, 1};
  // A valid pattern is set first, so that each refusal can be seen to leave it in place and not
  // merely to leave dashing off.
  jgraphics_set_dash(c.g, good, 2, 0);
  const double zero[2] = {0, 0}, nan[2] = {NAN, 1}, inf[1] = {INFINITY}, neg[2] = {2, -1};
  struct Case {
    const double *d;
    long n;
  };
  // A negative count is tried with valid lengths, so the count alone must cause the refusal. The
  // others have a valid count and bad lengths: a zero sum, which would never advance along a path,
  // then not a number, infinity and a negative length.
  const Case cases[] = {{good, -3}, {zero, 2}, {nan, 2}, {inf, 1}, {neg, 2}};
  for (const Case &k : cases) {
    // Clearing before each call means the comparison below sees that call's message alone, and
    // exactly one of it.
    console.clear();
    jgraphics_set_dash(c.g, k.d, k.n, 0);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"jgraphics_set_dash: bad dash pattern"}) << k.n;
    EXPECT_EQ(c.g->state->dash_count, 2);
    EXPECT_EQ(c.g->state->dash_lengths[0], 3);
  }
}

/* Each case must come back promptly: a hang here is the fault, so the
   bound is generous and only guards against never returning. */
TEST(JDraw, BadInputReturnsPromptlyAndDrawsSanely) {
  ConsoleCapture console;
  // 1e30 is still finite in single precision, but its square is not. The 1e300 used further down
  // is beyond the float range already, and 1e-300 is too small for it, so conversion alone changes
  // them.
  const double big = 1e30, inf = INFINITY, nan = NAN;
  using Draw = std::function<void(t_jgraphics *)>;
  const std::vector<std::pair<const char *, Draw>> cases = {
      {"nan line", [&](t_jgraphics *g) { jgraphics_move_to(g, nan, 0); jgraphics_line_to(g, 10, nan); jgraphics_line_to(g, 10, 10); jgraphics_stroke(g); }},
      {"inf rect", [&](t_jgraphics *g) { jgraphics_rectangle(g, -inf, 0, inf, 5); jgraphics_fill(g); }},
      {"huge rect", [&](t_jgraphics *g) { jgraphics_rectangle(g, -big, -big, 2 * big, 2 * big); jgraphics_fill(g); }},
      {"huge line", [&](t_jgraphics *g) { jgraphics_move_to(g, 0, 0); jgraphics_line_to(g, big, 5); jgraphics_stroke(g); }},
      {"huge curve", [&](t_jgraphics *g) { jgraphics_move_to(g, 0, 0); jgraphics_curve_to(g, big, 0, 0, big, 5, 5); jgraphics_stroke(g); }},
      {"huge width", [&](t_jgraphics *g) { jgraphics_set_line_width(g, big); jgraphics_move_to(g, 0, 0); jgraphics_line_to(g, 5, 5); jgraphics_stroke(g); }},
      {"nan width", [&](t_jgraphics *g) { jgraphics_set_line_width(g, nan); jgraphics_move_to(g, 0, 0); jgraphics_line_to(g, 5, 5); jgraphics_stroke(g); }},
      {"scale 0", [&](t_jgraphics *g) { jgraphics_scale(g, 0, 0); jgraphics_move_to(g, 1, 1); jgraphics_arc(g, 5, 5, 3, 0, 1); jgraphics_rel_line_to(g, 1, 1); jgraphics_stroke(g); }},
      {"scale huge", [&](t_jgraphics *g) { jgraphics_scale(g, big, big); jgraphics_ellipse(g, 0, 0, 1, 1); jgraphics_fill(g); }},
      {"arc inf", [&](t_jgraphics *g) { jgraphics_arc(g, 5, 5, 3, 0, inf); jgraphics_arc_negative(g, 5, 5, 3, -inf, 0); jgraphics_stroke(g); }},
      {"arc huge", [&](t_jgraphics *g) { jgraphics_arc(g, 5, 5, 3, 1e300, -1e300); jgraphics_arc(g, 5, 5, 3, 0, 1e300); jgraphics_ovalarc(g, 5, 5, big, 3, 0, 1); jgraphics_stroke(g); }},
      {"arc nan", [&](t_jgraphics *g) { jgraphics_arc(g, nan, 5, 3, 0, 1); jgraphics_arc(g, 5, 5, nan, 0, 1); jgraphics_fill(g); }},
      {"dash tiny", [&](t_jgraphics *g) { double d[2] = {1e-30, 1e-30}; jgraphics_set_dash(g, d, 2, 0); jgraphics_move_to(g, 0, 0); jgraphics_line_to(g, 10, 10); jgraphics_stroke(g); }},
      {"dash long path", [&](t_jgraphics *g) { double d[2] = {1, 1}; jgraphics_set_dash(g, d, 2, 0); jgraphics_move_to(g, 0, 0); jgraphics_line_to(g, 1e9, 0); jgraphics_stroke(g); }},
      {"hatch zero", [&](t_jgraphics *g) { jgraphics_diagonal_line_fill(g, 5, 0, 0, 20, 0); jgraphics_diagonal_line_fill(g, 0, 0, 0, 20, 10); jgraphics_diagonal_line_fill(g, -1, 0, 0, 20, 10); }},
      {"hatch nan", [&](t_jgraphics *g) { jgraphics_diagonal_line_fill(g, nan, 0, 0, 20, 10); jgraphics_diagonal_line_fill(g, 5, 0, 0, inf, 10); jgraphics_diagonal_line_fill(g, 1e-300, 0, 0, 20, 10); }},
      {"fast huge", [&](t_jgraphics *g) { jgraphics_rectangle_fill_fast(g, -big, nan, big, inf); jgraphics_rectangle_draw_fast(g, 0, 0, big, big, big); jgraphics_line_draw_fast(g, nan, 0, big, 0, inf); }},
      {"nan colour", [&](t_jgraphics *g) { jgraphics_set_source_rgba(g, nan, inf, -inf, nan); jgraphics_paint_with_alpha(g, nan); }},
      {"shared 5", [&](t_jgraphics *g) { jgraphics_set_source_shared(g, 5); jgraphics_paint(g); }},
      {"gradient nan", [&](t_jgraphics *g) {
         // Three patterns are painted: one with a coordinate and a stop that are not numbers, one
         // whose ends coincide, and a radial one without stops. Each is released by its creator
         // after painting, while the context still holds its own reference as the source.
         t_jpattern *p = jgraphics_pattern_create_linear(nan, 0, 5, 5);
         jgraphics_pattern_add_color_stop_rgba(p, nan, 1, 0, 0, 1);
         jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 1, 0, 1);
         jgraphics_set_source(g, p);
         jgraphics_paint(g);
         jgraphics_pattern_destroy(p);
         p = jgraphics_pattern_create_linear(3, 3, 3, 3);  // no length
         jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
         jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 1, 0, 1);
         jgraphics_set_source(g, p);
         jgraphics_paint(g);
         jgraphics_pattern_destroy(p);
         p = jgraphics_pattern_create_radial(0, 0, 1, 0, 0, 1);  // no stops
         jgraphics_set_source(g, p);
         jgraphics_paint(g);
         jgraphics_pattern_destroy(p);
       }},
      {"image tiny scale", [&](t_jgraphics *g) {
         t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_RGB24, 2, 2);
         t_jpattern *p = jgraphics_pattern_create_for_surface(s);
         t_jmatrix m;
         // 1e-9 is tiny but can be inverted, giving a factor of 1e9; the scale of 0 that follows
         // has no inverse. The two paints therefore meet a huge mapping and an impossible one.
         jgraphics_matrix_init_scale(&m, 1e-9, 1e-9);
         jgraphics_pattern_set_matrix(p, &m);
         jgraphics_set_source(g, p);
         jgraphics_paint(g);
         jgraphics_matrix_init_scale(&m, 0, 0);
         jgraphics_pattern_set_matrix(p, &m);
         jgraphics_paint(g);
         jgraphics_pattern_destroy(p);
         jgraphics_surface_destroy(s);
       }},
  };
  for (const auto &[name, draw] : cases) {
    // Each case gets a new context, so a transform, width or source spoilt by one cannot affect
    // the next.
    Ctx c(16, 16);
    jgraphics_set_source_rgb(c.g, 1, 1, 1);
    // Only the drawing is timed, not making or destroying the context. A steady clock does not
    // jump when the system time is changed.
    auto start = std::chrono::steady_clock::now();
    draw(c.g);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    /* a guard against endless loops, not a speed target: loaded sanitizer
       builds take far longer than a release build */
    EXPECT_LT(seconds, 20.0) << name;
    // Setting this environment variable prints the time of every case, whether it passes or not.
    if (getenv("ZEK_SHOW_TIMES")) printf("%s %.3f\n", name, seconds);
  }
  /* the huge rectangle still covers the image: clamping keeps what is seen */
  Ctx c(16, 16);
  jgraphics_set_source_rgb(c.g, 1, 1, 1);
  jgraphics_rectangle(c.g, -big, -big, 2 * big, 2 * big);
  jgraphics_fill(c.g);
  EXPECT_EQ(c.alpha(8, 8), 255);
  EXPECT_EQ(jgraphics_round(nan), 0);
  EXPECT_EQ(jgraphics_round(2.5), 3);
  // Halves go up and not away from zero: 2.5 gives 3, but -2.5 gives -2, where std::round would
  // give -3. Not a number gives 0.
  EXPECT_EQ(jgraphics_round(-2.5), -2);
  EXPECT_EQ(jgraphics_round(3e6), 3000000);
}
