/* The sketch's text: drawn into the buffer where the pen projects, the
   pen moved past it, its measured width, and its place among GL drawing
   on a real software context. */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "graphics/sketch/sketch_text.h"
#include "tests/graphics/sketch_fixture.h"
#include "tests/support/console_capture.h"

using namespace sketchtest;

namespace {

// Built during static initialisation, so the software GL settings and the kernel are in place
// before a test body creates its first sketch or symbol.
const Env s_env;

/* A 2-D sketch with black drawing, the pen at buffer pixel (px, py). */
struct TextSketch : Sketch {
  // Undoubled, the buffer has one pixel per logical pixel; doubled, logical pixel 10 starts at
  // buffer column 20. The view must be square because pen_at() scales both axes by half the width.
  explicit TextSketch(bool doubled = false, long side = 100) : Sketch(side, side, doubled) {
    send("default2d");
    send("glcolor", {0, 0, 0});
    send("fontsize", {16});
  }
  // Inverts the 2-D projection, in which -1 to 1 spans the sketch and y points up while rows count
  // down. With a width of 100, (10, 50) becomes (-0.8, 0). The arguments are logical pixels, also
  // in a doubled sketch.
  void pen_at(double px, double py) {
    const double half = (double)x->width / 2;
    send("moveto", {(px - half) / half, (half - py) / half, 0});
  }
  /* columns and rows holding ink (anything not white) */
  std::set<int> ink_columns() const {
    // luminance() sums three bytes, so white is 765 and the limit of 760 passes over barely tinted
    // pixels. The set is ordered: its first and last elements are the edges of the ink.
    std::set<int> out;
    for (int px = 0; px < x->image->width; px++)
      for (int py = 0; py < x->image->height; py++)
        if (luminance(px, py) < 760) out.insert(px);
    return out;
  }
  std::set<int> ink_rows() const {
    std::set<int> out;
    for (int py = 0; py < x->image->height; py++)
      for (int px = 0; px < x->image->width; px++)
        if (luminance(px, py) < 760) out.insert(py);
    return out;
  }
  // Projects the pen's world position back to logical pixels, the units pen_at() takes.
  std::vector<double> screen_pen() { return call("worldtoscreen", {x->pen[0], x->pen[1], x->pen[2]}); }
};

}  // namespace

TEST(SketchText, FontNamesAndSizes) {
  Sketch s;
  EXPECT_EQ(s.x->fontname, gensym("Geneva"));
  s.send("font", {"DejaVu Serif"});
  EXPECT_EQ(s.x->fontname, gensym("DejaVu Serif"));
  s.send("font", {"Sans Serif"});
  EXPECT_EQ(s.x->fontname, gensym("Geneva"));
  // Leaves the default first, so that the bare message has something to reset.
  s.send("font", {"Courier"});
  s.send("font");
  EXPECT_EQ(s.x->fontname, gensym("Geneva"));
  s.send("fontsize", {12.5});
  EXPECT_FLOAT_EQ(s.x->fontsize, 12.5f);
  s.send("fontsize");
  EXPECT_FLOAT_EQ(s.x->fontsize, 9);
  // Captures from here on, so the single message counted below belongs to the clamp from 5000 to
  // 1024.
  ConsoleCapture console;
  s.send("fontsize", {5000});
  EXPECT_FLOAT_EQ(s.x->fontsize, 1024);
  EXPECT_EQ(console.texts().size(), 1u);
  s.send("textalign", {"center"});
  EXPECT_EQ(s.x->halign, gensym("center"));
  EXPECT_EQ(s.x->valign, gensym("bottom")); /* kept */
  s.send("textalign", {"right", "top"});
  EXPECT_EQ(s.x->valign, gensym("top"));
}

TEST(SketchText, SecondLeftAlignedTextStartsItsWidthFurther) {
  TextSketch once, twice;
  const long W = (long)once.call("gettextinfo", {"Hi"}).at(0);
  once.pen_at(10, 50);
  once.send("text", {"Hi"});
  std::set<int> first = once.ink_columns();
  ASSERT_FALSE(first.empty());
  EXPECT_NEAR(*first.rbegin() - *first.begin() + 1, W - 2, 1); /* the ink plus 2 */
  std::vector<double> pen = once.screen_pen();
  EXPECT_NEAR(pen[0], 10 + W, 1e-3);
  EXPECT_NEAR(pen[1], 50, 1e-3);
  twice.pen_at(10, 50);
  twice.send("text", {"Hi"});
  twice.send("text", {"Hi"});
  std::set<int> both = twice.ink_columns();
  // The first inked column right of the first text's last one, which is where the second text
  // begins. If W were 16 and the first text inked columns 11 to 24, the second would ink 27 to 40.
  auto second = both.upper_bound(*first.rbegin());
  ASSERT_NE(second, both.end());
  EXPECT_EQ(*second, *first.begin() + W);
  EXPECT_EQ(*both.rbegin(), *first.rbegin() + W);
}

TEST(SketchText, OnlyLeftAlignmentMovesThePen) {
  for (const char *align : {"center", "right"}) {
    TextSketch s;
    s.send("textalign", {align});
    s.pen_at(50, 50);
    const std::vector<float> before = s.pen();
    s.send("text", {"Hi"});
    // The tolerance is in world units, where a pixel of this sketch is 0.02 wide.
    for (int i = 0; i < 3; i++) EXPECT_NEAR(s.pen()[i], before[i], 1e-5) << align;
    std::set<int> cols = s.ink_columns();
    ASSERT_FALSE(cols.empty()) << align;
    if (std::string(align) == "right") {
      EXPECT_LT(*cols.rbegin(), 50);
    } else {
      EXPECT_LT(*cols.begin(), 50);
      EXPECT_GT(*cols.rbegin(), 50);
    }
  }
}

TEST(SketchText, VerticalAlignment) {
  TextSketch bottom, top;
  bottom.pen_at(10, 50);
  bottom.send("text", {"Hi"});
  std::set<int> rows = bottom.ink_rows();
  ASSERT_FALSE(rows.empty());
  // Rows count downwards and "Hi" has no descenders, so the lowest ink may reach row 50 but not
  // pass it.
  EXPECT_LT(*rows.rbegin(), 51); /* on the baseline */
  top.send("textalign", {"left", "top"});
  top.pen_at(10, 50);
  top.send("text", {"Hi"});
  rows = top.ink_rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(*rows.begin(), 50); /* hanging below the pen */
  TextSketch centre;
  centre.send("textalign", {"left", "center"});
  centre.pen_at(10, 50);
  centre.send("text", {"Hi"});
  rows = centre.ink_rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_LT(*rows.begin(), 50); /* the baseline half the ascent less the descent below */
  EXPECT_GT(*rows.rbegin(), 50);
}

TEST(SketchText, TextTakesTheCurrentColour) {
  TextSketch s;
  s.send("glcolor", {1, 0, 0});
  s.send("fontsize", {30});
  s.pen_at(10, 60);
  s.send("text", {"H"});
  int reds = 0, others = 0;
  for (int px = 0; px < 100; px++)
    for (int py = 0; py < 100; py++) {
      // Blending red over white lowers green and blue but keeps red at 255: an edge pixel such as
      // (255, 128, 128) counts in neither total, while a darker red byte would betray another
      // colour.
      std::vector<int> p = s.rgba(px, py);
      if (p == std::vector<int>({255, 0, 0, 255})) reds++;
      else if (p != std::vector<int>({255, 255, 255, 255}) && p[0] != 255) others++;
    }
  EXPECT_GT(reds, 30);
  EXPECT_EQ(others, 0); /* antialiasing blends towards red, never away */
}

TEST(SketchText, TextAndGlDrawingKeepEachOther) {
  TextSketch s;
  s.send("linesegment", {-1, -0.5, 0, 1, -0.5, 0}); /* GL before the text: buffer row 75 */
  s.pen_at(10, 50);
  s.send("text", {"Hi"});
  s.send("point", {0.91, 0.91, 0}); /* GL after the text: pixel (95, 4) */
  EXPECT_LT(s.luminance(50, 75), 760);
  EXPECT_LT(s.luminance(95, 4), 760);
  int text_ink = 0;
  // This window holds the text but neither the line at row 75 nor the point at (95, 4), so their
  // ink cannot stand in for it.
  for (int py = 30; py < 52; py++)
    for (int px = 0; px < 50; px++) text_ink += s.luminance(px, py) < 760;
  EXPECT_GT(text_ink, 20);
}

TEST(SketchText, MeasureInDoubleSizeHalvesTheDoubledWidth) {
  Sketch normal(100, 100, false), doubled(100, 100, true);
  // Size 24 undoubled and size 12 doubled cover the same number of buffer pixels, which makes the
  // two widths comparable.
  normal.send("fontsize", {24});
  doubled.send("fontsize", {12});
  const std::vector<double> n = normal.call("gettextinfo", {"Hello"});
  const std::vector<double> d = doubled.call("gettextinfo", {"Hello"});
  ASSERT_EQ(n.size(), 2u);
  ASSERT_EQ(d.size(), 2u);
  // Not a plain half: a normal width of 60 gives 62.5 * 0.5 = 31.25, cut to 31, and 61 gives 31 as
  // well.
  EXPECT_EQ(d[0], std::trunc((n[0] + 2 + 0.5) * 0.5));
  EXPECT_EQ(d[1], 12);
  EXPECT_EQ(n[1], 24);
  EXPECT_EQ(normal.call("gettextinfo", {""}), std::vector<double>({2, 24}));
}

TEST(SketchText, UnknownFontIsReportedAndThePenStillMoves) {
  TextSketch s;
  s.send("font", {"No Such Face Anywhere"});
  s.pen_at(10, 50);
  ConsoleCapture console;
  s.send("text", {"Hi"});
  ASSERT_EQ(console.texts().size(), 1u);
  EXPECT_EQ(console.texts()[0], "atsufont_new: ATSUFindFontFromName failed");
  EXPECT_TRUE(s.ink_columns().empty());
  // With no glyphs drawn the pen still advances by 2, from 10 to 12.
  EXPECT_NEAR(s.screen_pen()[0], 12, 1e-3);
  EXPECT_EQ(atsufont_new(gensym(""), 12), nullptr); /* no name: no font, no message */
  EXPECT_EQ(console.texts().size(), 1u);
}

TEST(SketchText, DoubleSizeTextMovesThePenInLogicalPixels) {
  TextSketch s(true);
  s.pen_at(10, 50);
  const long W = (long)s.call("gettextinfo", {"Hi"}).at(0);
  s.send("text", {"Hi"});
  /* the buffer width W2 = 2W or 2W - 1, halved back to logical pixels */
  EXPECT_NEAR(s.screen_pen()[0], 10 + W, 1.0);
  EXPECT_FALSE(s.ink_columns().empty());
  // ink_columns() counts buffer columns, so the pen's logical 10 is column 20 here.
  EXPECT_GE(*s.ink_columns().begin(), 20);
}

TEST(SketchText, PenFarOffTheBufferDrawsNothing) {
  TextSketch s;
  // 1e30 still fits a float, but its pixel position is far outside the integer range. Both signs
  // are tried on one sketch, so ink left by the first would also fail the second.
  for (double far : {1e30, -1e30}) {
    s.send("moveto", {far, far, 0});
    s.send("text", {"Hi"});
    EXPECT_TRUE(s.ink_columns().empty());
  }
}
