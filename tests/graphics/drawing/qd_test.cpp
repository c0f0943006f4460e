/* The older drawing style: pen offsets and caps, arcs and their angles,
   insets, recording, colour conversions and the rectangle helpers. */
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/drawing/jgraphics_internal.h"
#include "zek/zek_qd.h"

namespace {

// Exercises the pen-based drawing calls, which keep their pen, colours and recording mode in a
// t_qd record and draw through a jgraphics context. The helper ties a fresh record to a context
// over a cleared image, and the tests then look at pixels, at the record, or at the line width and
// cap left behind in the context. Several calls share that context state, so the order of calls
// within a test matters. The later tests cover conversions between the integer and floating-point
// types, which mostly need no context.
struct Ctx {
  t_jsurface *surface;
  t_jgraphics *g;
  t_qd q;
  Ctx(int w, int h) {
    surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h);
    g = jgraphics_create(surface);
    qd_initialize(&q, g);
  }
  ~Ctx() {
    jgraphics_destroy(g);
    jgraphics_surface_destroy(surface);
  }
  int alpha(int x, int y) const { return surface->image->getPixelAt(x, y).getAlpha(); }
  juce::Colour at(int x, int y) const { return surface->image->getPixelAt(x, y); }
  // Any trace of alpha counts as drawing, whatever the colour.
  bool blank() const {
    for (int y = 0; y < surface->image->getHeight(); y++)
      for (int x = 0; x < surface->image->getWidth(); x++)
        if (alpha(x, y)) return false;
    return true;
  }
};

Rect rect(short left, short top, short right, short bottom) {
  Rect r;
  qd_SetRect(&r, left, top, right, bottom);
  return r;
}

}  // namespace

TEST(Qd, InitialiseSetsTheStateAndLeavesTheSourceAlone) {
  Ctx c(10, 10);
  jgraphics_set_source_rgba(c.g, 1, 0, 0, 1);
  // Dirties some fields first, to tell those that initialising resets from those it must leave:
  // the colour channels return to 0, while this alpha and the reserved slot stay.
  c.q.q_opcolor = {0.5, 0.5, 0.5, 0.25};
  c.q.q_reserved3[1] = 7;
  qd_initialize(&c.q, c.g);
  t_jrgba fore, back, op;
  qd_GetForeJColor(&c.q, &fore);
  qd_GetBackJColor(&c.q, &back);
  qd_GetOpJColor(&c.q, &op);
  EXPECT_EQ(fore.alpha, 1);
  EXPECT_EQ(back.red + back.green + back.blue, 0);
  EXPECT_EQ(op.red, 0);
  EXPECT_EQ(op.alpha, 0.25);  // alpha untouched
  EXPECT_EQ(c.q.q_reserved3[1], 7);
  double w, h, ph, pv;
  qd_GetPenSize(&c.q, &w, &h);
  qd_GetPenLoc(&c.q, &ph, &pv);
  EXPECT_EQ(w + h, 2);
  EXPECT_EQ(ph + pv, 0);
  Rect r = rect(0, 0, 10, 10);
  qd_PaintRect(&c.q, &r);
  // The record has its own fore colour, but initialising doesn't hand it to the context, so
  // painting still uses the red set earlier.
  EXPECT_EQ(c.at(5, 5), juce::Colour(0xffff0000));  // the context's own source
}

TEST(Qd, LineToOffsetsByHalfThePenAndCapsByDirection) {
  Ctx c(20, 20);
  qd_MoveTo(&c.q, 0, 0);
  qd_LineTo(&c.q, 10, 0);
  // The half-pixel offset puts the line in the middle of row 0, from 0.5 to 10.5. Square caps add
  // half a pixel at both ends, so columns 0 to 10 are fully covered and column 11 is not touched.
  for (int x = 0; x <= 10; x++) EXPECT_EQ(c.alpha(x, 0), 255) << x;
  EXPECT_EQ(c.alpha(11, 0), 0);
  EXPECT_EQ(c.alpha(5, 1), 0);
  EXPECT_EQ(jgraphics_get_line_cap(c.g), JGRAPHICS_LINE_CAP_SQUARE);
  double h, v;
  qd_GetPenLoc(&c.q, &h, &v);
  EXPECT_EQ(h, 10);
  qd_Line(&c.q, 5, 5);  // diagonal
  EXPECT_EQ(jgraphics_get_line_cap(c.g), JGRAPHICS_LINE_CAP_ROUND);
  qd_PenSize(&c.q, 3, 9);
  qd_LineSegment(&c.q, 0, 10, 0, 18);
  EXPECT_EQ(jgraphics_get_line_width(c.g), 3);  // the pen height is not used
  // With a pen of 3 the offset is 1.5, so the vertical line covers columns 0 to 2.
  EXPECT_GT(c.alpha(2, 12), 200);
  qd_GetPenLoc(&c.q, &h, &v);
  EXPECT_EQ(v, 5);  // a segment leaves the pen where it was
}

TEST(Qd, RecordingOnlyBuildsThePathAndPaintsAsItsFill) {
  Ctx c(30, 30), direct(30, 30);
  qd_OpenPoly(&c.q);
  qd_OpenRgn(&c.q);  // ignored while recording
  EXPECT_EQ(c.q.q_recording, 1);
  qd_MoveTo(&c.q, 2, 2);
  qd_LineTo(&c.q, 25, 4);
  qd_LineSegment(&c.q, 25, 4, 12, 27);
  qd_LineTo(&c.q, 2, 2);
  EXPECT_TRUE(c.blank());
  // Closing the wrong kind returns null and leaves the recording running, as the successful
  // qd_ClosePoly below shows.
  EXPECT_EQ(qd_CloseRgn(&c.q), nullptr);  // the other kind
  c.q.q_reserved2 = 5;
  t_jpath *poly = qd_ClosePoly(&c.q);
  ASSERT_NE(poly, nullptr);
  EXPECT_EQ(c.q.q_recording, 0);
  EXPECT_EQ(c.q.q_reserved2, 0);
  // The recording has ended, so a second close has nothing to return.
  EXPECT_EQ(qd_ClosePoly(&c.q), nullptr);
  qd_PaintPoly(&c.q, poly);
  // Filling the same path on a second context gives the reference. Alpha must agree at each pixel,
  // edges included.
  jgraphics_append_path(direct.g, poly);
  jgraphics_fill(direct.g);
  EXPECT_FALSE(c.blank());
  for (int y = 0; y < 30; y++)
    for (int x = 0; x < 30; x++) ASSERT_EQ(c.alpha(x, y), direct.alpha(x, y)) << x << "," << y;
  qd_KillPoly(&c.q, poly);

  qd_OpenRgn(&c.q);
  c.q.q_reserved2 = 5;
  qd_MoveTo(&c.q, 0, 0);
  qd_LineTo(&c.q, 5, 0);
  t_jpath *rgn = qd_CloseRgn(&c.q);
  EXPECT_EQ(c.q.q_reserved2, 5);  // only the polygon clears it
  qd_DisposeRgn(&c.q, rgn);
}

TEST(Qd, ArcAnglesStartAtTwelveAndRunClockwise) {
  struct Case {
    // The flags stand for the upper left, upper right and lower right quarters. Starting at
    // twelve, 90 degrees clockwise fills the upper right, and -90 the upper left.
    double start, arc;
    bool nw, ne, se;
  } cases[] = {
      {0, 90, false, true, false},
      {90, 90, false, false, true},
      {0, -90, true, false, false},  // counter-clockwise: the wedge named, not its complement
      {0, 360, true, true, true},
  };
  for (const Case &k : cases) {
    // A new image for each case keeps earlier wedges out of the check.
    Ctx c(40, 20);
    Rect r = rect(0, 0, 20, 20);
    qd_PaintArc(&c.q, &r, k.start, k.arc);
    EXPECT_EQ(c.alpha(5, 5) > 128, k.nw) << k.start << " " << k.arc;
    EXPECT_EQ(c.alpha(14, 5) > 128, k.ne) << k.start << " " << k.arc;
    EXPECT_EQ(c.alpha(14, 14) > 128, k.se) << k.start << " " << k.arc;
  }
  Ctx c(40, 20);
  jgraphics_rectangle(c.g, 30, 5, 8, 8);  // the arc calls keep what the path had
  Rect r = rect(0, 0, 20, 20);
  qd_PaintArc(&c.q, &r, 0, 90);
  // The rectangle was only in the path, never filled on its own; it appears because the arc call
  // paints it along with the wedge.
  EXPECT_GT(c.alpha(34, 9), 128);
}

TEST(Qd, FramesInsetByHalfThePenAndSomeStrokeWithTheContextsWidth) {
  Ctx c(24, 12);
  qd_PenSize(&c.q, 4, 4);
  Rect r = rect(0, 0, 20, 10);
  qd_FrameOval(&c.q, &r);
  EXPECT_EQ(jgraphics_get_line_width(c.g), 4);
  // A pen of 4 insets the oval by 2, to 2..18 by 2..8. The stroke reaches 2 to either side, so it
  // ends at the rectangle's edge and leaves only rows 4 and 5 open inside.
  EXPECT_GT(c.alpha(1, 5), 200);  // the inset ellipse's left edge at 2, stroked ±2
  EXPECT_LT(c.alpha(10, 5), 8);   // its inside, 2 rows between the strokes
  EXPECT_EQ(c.alpha(0, 0), 0);
  EXPECT_EQ(c.alpha(21, 5), 0);   // nothing past the rectangle

  Ctx d(30, 30);
  // The context's width of 7 differs from the pen's 1, which shows whose width a call uses.
  // Painting a round rectangle and framing a pie keep the 7; framing a round rectangle or an arc
  // sets the pen's width.
  jgraphics_set_line_width(d.g, 7);
  qd_PenSize(&d.q, 1, 1);
  Rect rr = rect(5, 5, 25, 25);
  qd_PaintRoundRect(&d.q, &rr, 6, 6);
  EXPECT_EQ(jgraphics_get_line_width(d.g), 7);
  // The left edge is at 5 and half the stroke is 3.5, so the paint starts at 1.5 and covers column
  // 3.
  EXPECT_GT(d.alpha(3, 15), 128);  // the 7-wide stroke reaches past the rectangle
  qd_FramePie(&d.q, &rr, 0, 90);
  EXPECT_EQ(jgraphics_get_line_width(d.g), 7);
  qd_FrameRoundRect(&d.q, &rr, 6, 6);
  EXPECT_EQ(jgraphics_get_line_width(d.g), 1);
  qd_PenSize(&d.q, 2, 2);
  qd_FrameArc(&d.q, &rr, 0, 180);
  EXPECT_EQ(jgraphics_get_line_width(d.g), 2);
}

TEST(Qd, EraseUsesTheBackColourThenRestoresTheFore) {
  Ctx c(10, 10);
  t_jrgba red = {1, 0, 0, 1}, white = {1, 1, 1, 1};
  qd_SetForeJColor(&c.q, &red);
  qd_SetBackJColor(&c.q, &white);
  Rect all = rect(0, 0, 10, 10), half = rect(0, 0, 5, 10);
  qd_EraseRect(&c.q, &all);
  EXPECT_EQ(c.at(7, 5), juce::Colour(0xffffffff));
  // Erasing draws with the back colour and must put the fore colour back, otherwise this half
  // would come out white.
  qd_PaintRect(&c.q, &half);
  EXPECT_EQ(c.at(2, 5), juce::Colour(0xffff0000));
  qd_White(&c.q);
  qd_FrameRect(&c.q, &all);
  // This pixel was painted red just before, so white here proves that the frame used the new fore
  // colour.
  EXPECT_EQ(c.at(0, 0), juce::Colour(0xffffffff));
}

TEST(Qd, ColourConversionsRoundAndClamp) {
  RGBColor out;
  const struct {
    double in;
    // Channels scale to 65535 and round: 0.5 gives 32767.5, which becomes 32768. Values outside
    // 0..1 stop at the ends, and NaN gives 0.
    unsigned short out;
  } cases[] = {{0.5, 32768}, {1, 65535}, {0, 0}, {1.5, 65535}, {-0.2, 0}, {NAN, 0}};
  for (auto k : cases) {
    t_jrgba c = {k.in, k.in, k.in, 1};
    qd_JRGBAToRGBColor(&c, &out);
    EXPECT_EQ(out.red, k.out) << k.in;
    EXPECT_EQ(out.blue, k.out) << k.in;
  }
  RGBColor full = {65535, 0, 32768};
  t_jrgba j;
  qd_RGBColorToJRGBA(&full, &j);
  EXPECT_EQ(j.red, 1.0);
  // RGBColor has no alpha, so the converted colour is opaque.
  EXPECT_EQ(j.alpha, 1.0);

  Ctx c(4, 4);
  // Three different channels make a stray change easy to notice: the refused indices must leave
  // this colour in place, while index 3 must replace it.
  t_jrgba before = {0.25, 0.5, 0.75, 1};
  qd_SetForeJColor(&c.q, &before);
  for (long bad : {0L, 17L, -5L, 1L << 20}) qd_BoxcolorIndexForeColor(&c.q, bad);
  for (long bad : {-1L, 48L, 70000L}) qd_IndexForeColor(&c.q, bad), qd_IndexBackColor(&c.q, bad);
  qd_GetForeJColor(&c.q, &j);
  EXPECT_TRUE(jrgba_compare(&j, &before));
  qd_BoxcolorIndexForeColor(&c.q, 3);
  qd_GetForeJColor(&c.q, &j);
  EXPECT_FALSE(jrgba_compare(&j, &before));

  qd_RGBBackColor(&c.q, &full);
  qd_GetBackColor(&c.q, &out);
  EXPECT_EQ(out.blue, 32768);
  qd_OpColor(&c.q, &full);
  qd_GetPortOpColor(&c.q, &out);
  EXPECT_EQ(out.red, 65535);
}

TEST(Qd, PixelsRoundTripAndOutsideIsIgnored) {
  Ctx c(4, 4);
  // The image holds 8 bits a channel. 32896 is 128 * 257 and 65535 is 255 * 257, so both survive
  // the trip to 8 bits and back; most other values would come back changed.
  RGBColor in = {65535, 32896, 0}, out;
  qd_SetCPixel(c.surface, 2, 1, &in);
  qd_SetCPixel(c.surface, -1, 1, &in);
  qd_SetCPixel(c.surface, 4, 0, &in);
  // Fractions are cut off, so (2.9, 1.2) reads pixel (2, 1).
  qd_GetCPixel(c.surface, 2.9, 1.2, &out);
  EXPECT_EQ(out.red, 65535);
  EXPECT_EQ(out.green, 32896);
  EXPECT_EQ(c.alpha(2, 1), 255);
  // Reading outside the image overwrites the result with 0 and does not keep the previous pixel.
  qd_GetCPixel(c.surface, 9, 1, &out);
  EXPECT_EQ(out.red, 0);
}

TEST(Qd, PointsAndRectangles) {
  Point p;
  // -0.7 must give 0, where rounding to the nearest would give -1. Adding a half and cutting
  // towards zero fits both values: -0.2 becomes 0 and 3.1 becomes 3.
  qd_TPtToPoint({-0.7, 2.6}, &p);
  EXPECT_EQ(p.h, 0);
  EXPECT_EQ(p.v, 3);
  qd_TPtToPoint({1e9, NAN}, &p);  // out of range stops at the ends
  EXPECT_EQ(p.h, 32767);
  EXPECT_EQ(p.v, 0);
  // The copy relies on little-endian byte order, where the low half of the word comes first in
  // memory and so fills v.
  uint32_t word = (uint32_t)(7u << 16) | 3u;  // by value: v low, h high
  memcpy(&p, &word, 4);
  EXPECT_EQ(p.h, 7);
  EXPECT_EQ(p.v, 3);
  t_pt tp;
  qd_PointToTPt(p, &tp);
  EXPECT_EQ(tp.x, 7);

  Rect r = rect(10, 20, 30, 40);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 30);
  EXPECT_TRUE(qd_PtInRect({40, 30}, &r));   // v 40, h 30: the bottom-right corner counts
  EXPECT_FALSE(qd_PtInRect({41, 30}, &r));
  t_rect t;
  qd_RectToTRect(&r, &t);
  EXPECT_EQ(t.x, 10);
  EXPECT_EQ(t.height, 20);
  EXPECT_TRUE(qd_TPtInTRect({30, 40}, &t));
  EXPECT_FALSE(qd_TPtInTRect({30.01, 40}, &t));
  // The inset takes its amount from both sides: the width is 20 - 2 * 1 = 18 and the height 20 - 2
  // * 2 = 16. The left edge moves to 11, then to 11.5 with the offset.
  qd_InsetTRect(&t, 1, 2);
  qd_OffsetTRect(&t, 0.5, 0);
  EXPECT_EQ(t.x, 11.5);
  EXPECT_EQ(t.width, 18);
  EXPECT_EQ(t.height, 16);
  Rect back;
  qd_TRectToRect(&t, &back);
  // The integer edges are cut, not rounded: 11.5 gives 11, and the right edge at 29.5 gives 29.
  EXPECT_EQ(back.left, 11);
  EXPECT_EQ(back.right, 29);
  qd_TRectToRectZero(&t, &back);
  EXPECT_EQ(back.left, 0);
  EXPECT_EQ(back.bottom, 16);
  t_rect z, s;
  qd_TRectToTRectZero(&t, &z);
  EXPECT_EQ(z.x, 0);
  EXPECT_EQ(z.width, 18);
  // Takes edges, not sizes: the height is 8 - 2 = 6.
  EXPECT_EQ(qd_SetTRect(&s, 1, 2, 4, 8)->height, 6);
  t_rect s2 = s;
  EXPECT_TRUE(qd_EqualTRect(&s, &s2));
  // Equality is exact, so even a difference of 1e-9 counts.
  s2.width += 1e-9;
  EXPECT_FALSE(qd_EqualTRect(&s, &s2));
  Rect r2 = r;
  qd_InsetRect(&r2, 2, 3);
  qd_OffsetRect(&r2, 1, 1);
  // Left is 10 + 2 + 1 = 13 and bottom is 40 - 3 + 1 = 38.
  EXPECT_EQ(r2.left, 13);
  EXPECT_EQ(r2.bottom, 38);
  EXPECT_FALSE(qd_EqualRect(&r, &r2));
}

TEST(Qd, AStateMadeAsAnObject) {
  zek_kernel_init();
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 4, 4);
  t_jgraphics *g = jgraphics_create(s);
  // The class has to be registered before an object can be made from it by name.
  qd_initclass();
  auto *q = (t_qd *)object_new(gensym("nobox"), gensym("qd"), g);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(object_classname(q), gensym("qd"));
  EXPECT_EQ(q->q_graphics, g);
  EXPECT_EQ(q->q_penwidth, 1);

  t_qd copy;
  qd_initialize(&copy, nullptr);
  qd_PenSize(q, 5, 6);
  qd_MoveTo(q, 3, 4);
  q->q_reserved2 = 9;
  qd_copystate(&copy, q);
  EXPECT_EQ(copy.q_penheight, 6);
  EXPECT_EQ(copy.q_penv, 4);
  // Copying the state carries over the pen but not the context or the reserved field, so the copy
  // keeps its own null and 0.
  EXPECT_EQ(copy.q_graphics, nullptr);
  EXPECT_EQ(copy.q_reserved2, 0);
  object_free(q);
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
}
