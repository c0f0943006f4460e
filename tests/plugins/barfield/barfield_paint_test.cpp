/* barfield pixels and mouse: signed and unsigned bars, the Thin Line
   block at the minimum, spacing, candycane colours, the scroll styles'
   one column per new list, an empty range, a huge box, and the mouse
   (shift drag, interpolation, scroll styles sending only on release). */
#include <cmath>

#include "plugins/barfield/barfield.h"
#include "tests/plugins/uibox_fixture.h"
#include "tests/support/console_capture.h"

using barfield::t_barfield;
using uitest::paint;
using uitest::pixel;

namespace {

// The limit sits well below the 0.5 grey of a ghost bar, so the run helpers count sliders and
// borders but leave a ghost bar out.
bool dark(const t_jrgba &c) { return c.red < 0.2 && c.green < 0.2 && c.blue < 0.2; }
// The tolerance covers the rounding of a colour to 8 bits per channel (a step of about 0.004).
// Alpha is not compared.
bool same(const t_jrgba &a, const t_jrgba &b) {
  return std::fabs(a.red - b.red) < 0.02 && std::fabs(a.green - b.green) < 0.02 && std::fabs(a.blue - b.blue) < 0.02;
}

/* the dark pixels along column (or row) at, as "first-last" runs */
std::string dark_runs(t_jsurface *s, long at, long length, bool down) {
  std::string out;
  long start = -1;
  // The loop goes one step past the end, where d is forced false without reading a pixel. A run
  // that reaches the last pixel is closed there; with k < length a border at row 99 would never be
  // reported.
  for (long k = 0; k <= length; k++) {
    bool d = k < length && dark(down ? pixel(s, at, k) : pixel(s, k, at));
    if (d && start < 0) start = k;
    if (!d && start >= 0) {
      out += (out.empty() ? "" : " ") + std::to_string(start) + "-" + std::to_string(k - 1);
      start = -1;
    }
  }
  return out;
}
std::string dark_rows(t_jsurface *s, long x, long h) { return dark_runs(s, x, h, true); }
std::string dark_columns(t_jsurface *s, long y, long w) { return dark_runs(s, y, w, false); }

class BarfieldPaint : public uitest::UiBoxTest {
 protected:
  t_barfield *make_field(const char *args) {
    std::string text = std::string("barfield ") + args;
    return (t_barfield *)make(text.c_str());
  }
  // The surface takes its size from the current patching rect, so a draw after jbox_set_size
  // covers the new size. The caller owns the surface and destroys it, also between two draws in
  // one test.
  t_jsurface *draw(t_barfield *x, const char *name = nullptr) {
    t_rect r;
    jbox_get_patching_rect((t_object *)x, &r);
    t_jsurface *s = paint(&x->box, view, r.width, r.height);
    if (name) uitest::keep(s, name);
    return s;
  }
  void mouse(t_barfield *x, const char *what, double px, double py, long mods = 0) {
    jbox_call_mouse((t_object *)x, what, view, {px, py}, mods);
  }
};

TEST_F(BarfieldPaint, SignedBarsGrowFromZeroUnsignedFromTheBottom) {
  t_barfield *x = make_field("@patching_rect 0 0 20 100 @setstyle 1 @signed 1 @echo 0");
  ASSERT_TRUE(x);
  struct Case {
    long is_signed;
    const char *value, *rows;
  };
  // The inner height is 98 rows, 1 to 98. For 0.5 in -1..1 the position is 0.75 * 98 = 73.5, cut
  // to 73. The unsigned bar fills 73 rows plus one at the base, 25 to 98, and joins the border at
  // 99. The signed bar covers only 25 to 49, where zero lies.
  const Case cases[] = {
      {1, "float 0.5", "0-0 25-49 99-99"},  {1, "float -0.5", "0-0 49-73 99-99"},
      {0, "float 0.5", "0-0 25-99"},        {0, "float -0.5", "0-0 74-99"},
      {0, "float -1", "0-0 98-99"}, /* at the minimum: one row at the base */
      {1, "float 1", "0-49 99-99"},
  };
  run(&x->box, "float 0.5");
  // Row 30 lies inside the bar of 25-49, so borders and bar merge into one run. A gap at either
  // side would split it.
  t_jsurface *row = draw(x);
  EXPECT_EQ(dark_columns(row, 30, 20), "0-19") << "the bar spans the inner width, the borders the rest";
  jgraphics_surface_destroy(row);
  for (const Case &c : cases) {
    // One box serves all cases, so each case sets both the mode and the value and depends on
    // nothing left by the case before.
    object_attr_setlong(x, gensym("signed"), c.is_signed);
    run(&x->box, c.value);
    t_jsurface *s = draw(x, c.is_signed ? "barfield_signed" : "barfield_unsigned");
    EXPECT_EQ(dark_rows(s, 10, 100), c.rows) << c.value << " signed " << c.is_signed;
    jgraphics_surface_destroy(s);
  }
}

TEST_F(BarfieldPaint, ThinLineIsABlockOfItsThicknessAtTheMinimum) {
  t_barfield *x = make_field("@patching_rect 0 0 20 100 @setstyle 0 @thickness 3 @echo 0");
  ASSERT_TRUE(x);
  run(&x->box, "float -1");
  t_jsurface *s = draw(x, "barfield_thinline_min");
  EXPECT_EQ(dark_rows(s, 10, 100), "0-0 96-99") << "rows 96-98 and the border";
  jgraphics_surface_destroy(s);
  run(&x->box, "float 0");
  s = draw(x);
  /* value 0: position 49 from the bottom row 99, so the line spans 50-52 */
  EXPECT_EQ(dark_rows(s, 10, 100), "0-0 50-52 99-99");
  jgraphics_surface_destroy(s);
  /* a ghost bar behind it: grey down to the base */
  object_attr_setlong(x, gensym("ghostbar"), 50);
  s = draw(x, "barfield_ghostbar");
  // Row 80 is below the line at 50-52 and above the border at 99, so only the ghost bar can colour
  // it. The check at row 51 then shows that the line is still drawn over the ghost.
  t_jrgba g = pixel(s, 10, 80);
  EXPECT_NEAR(g.red, 0.5, 0.05);
  EXPECT_TRUE(dark(pixel(s, 10, 51)));
  jgraphics_surface_destroy(s);
}

TEST_F(BarfieldPaint, SpacingNarrowsEachSliderOnItsLeft) {
  t_barfield *x = make_field("@patching_rect 0 0 20 100 @setstyle 1 @spacing 2 @size 2 @echo 0");
  ASSERT_TRUE(x);
  run(&x->box, "list 1 1");
  t_jsurface *s = draw(x, "barfield_spacing");
  /* inner 1..19 less 2 at the right: sliders 1-8 and 9-16, each less 2 at the left */
  EXPECT_EQ(dark_columns(s, 50, 20), "0-0 3-8 11-16 19-19");
  jgraphics_surface_destroy(s);
  /* the mouse still maps the whole inner width */
  run(&x->box, "list -1 -1");
  // Column 18 is in the strip left free at the right, where no slider is drawn, yet the press must
  // reach slider 1. Both sliders were put at -1 first, so a write to the wrong one would show.
  mouse(x, "mousedown", 18, 1);
  EXPECT_EQ(x->values[1], 1);
  EXPECT_EQ(x->values[0], -1);
}

TEST_F(BarfieldPaint, CandycaneCyclesColoursThenBoxColours) {
  t_barfield *x = make_field("@patching_rect 0 0 102 40 @setstyle 1 @size 10 @border 0 @echo 0");
  ASSERT_TRUE(x);
  object_attr_setlong(x, gensym("border"), 0);
  // This message puts each slider at the maximum, so the bars fill the height and the samples at
  // row 20 hit slider colour, not background.
  run(&x->box, "rir");
  object_attr_setlong(x, gensym("candycane"), 3);
  t_jsurface *s = draw(x, "barfield_candycane3");
  // With no border, 102 / 10 gives sliders 10 pixels wide, and 10 * i + 5 is the middle of slider
  // i, clear of rounding at its edges.
  auto at = [&](long i) { return pixel(s, 10 * i + 5, 20); };
  EXPECT_TRUE(same(at(0), x->slidercolor));
  EXPECT_TRUE(same(at(1), x->candicane[0]));
  EXPECT_TRUE(same(at(2), x->candicane[1]));
  // The cycle length counts the slider colour itself: with 3, slider i takes entry i % 3, where 0
  // is slidercolor and 1 and 2 are candicane[0] and candicane[1]. Slider 5 therefore shows
  // candicane[1].
  EXPECT_TRUE(same(at(3), x->slidercolor));
  EXPECT_TRUE(same(at(5), x->candicane[1]));
  jgraphics_surface_destroy(s);
  object_attr_setlong(x, gensym("candycane"), 10);
  s = draw(x, "barfield_candycane10");
  t_jrgba c2, c3;
  set_jrgba_from_boxcolor_index(2, &c2);
  set_jrgba_from_boxcolor_index(3, &c3);
  EXPECT_TRUE(same(at(7), x->candicane[6]));
  EXPECT_TRUE(same(at(8), c2)) << "slider 8: box colour 2";
  EXPECT_TRUE(same(at(9), c3)) << "slider 9: box colour 3";
  jgraphics_surface_destroy(s);
}

TEST_F(BarfieldPaint, HorizontalBarsGrowToTheRight) {
  t_barfield *x = make_field("@patching_rect 0 0 100 20 @orientation 0 @setstyle 1 @echo 0");
  ASSERT_TRUE(x);
  run(&x->box, "float 0");
  t_jsurface *s = draw(x, "barfield_horizontal");
  /* inner 1..99: value 0 sits 49 from the left edge 1 */
  EXPECT_EQ(dark_columns(s, 10, 100), "0-49 99-99");
  jgraphics_surface_destroy(s);
  object_attr_setlong(x, gensym("signed"), 1);
  run(&x->box, "float -0.5");
  s = draw(x);
  // For -0.5 the position is 0.25 * 98 = 24.5, cut to 24, and zero is at 49. The bar covers the 25
  // columns 26 to 50.
  EXPECT_EQ(dark_columns(s, 10, 100), "0-0 26-50 99-99") << "from 0 leftwards, one column past it";
  jgraphics_surface_destroy(s);
}

TEST_F(BarfieldPaint, AnEmptyRangeDrawsEverySliderAtItsBase) {
  t_barfield *x = make_field("@patching_rect 0 0 20 100 @setstyle 1 @echo 0");
  ASSERT_TRUE(x);
  // The range message accepts equal ends, so a position computed as (value - min) / (max - min)
  // would divide by zero. The sliders must fall back to the base row 98.
  run(&x->box, "range 0.5 0.5; float 3");
  t_jsurface *s = draw(x);
  EXPECT_EQ(dark_rows(s, 10, 100), "0-0 98-99");
  jgraphics_surface_destroy(s);
  mouse(x, "mousedown", 10, 10);
  EXPECT_EQ(sent(), "") << "a press neither sets nor sends";
}

TEST_F(BarfieldPaint, AHugeBoxIsClippedNotWrapped) {
  t_barfield *x = make_field("@patching_rect 0 0 40000 50 @orientation 0 @setstyle 1 @size 2 @echo 0");
  ASSERT_TRUE(x);
  run(&x->box, "list 1 1");
  t_jgraphics *g;
  // The surface is only 64 pixels wide although the box is 40000, so the context is set up by hand
  // here; draw() would create a surface as wide as the box.
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 64, 50);
  g = jgraphics_create(s);
  uitest::context() = g;
  jbox_call_paint((t_object *)x, view);
  // The shared context is cleared before g is destroyed, so nothing later can paint through a dead
  // pointer.
  uitest::context() = nullptr;
  jgraphics_destroy(g);
  EXPECT_TRUE(dark(pixel(s, 30, 10))) << "the left of a bar reaching past 32767";
  jgraphics_surface_destroy(s);
}

TEST_F(BarfieldPaint, ScrollStylesAddOneColumnPerList) {
  t_barfield *x = make_field("@patching_rect 0 0 30 40 @setstyle 2 @size 1 @setminmax 0 1 @echo 0");
  ASSERT_TRUE(x);
  t_jsurface *s = draw(x);
  jgraphics_surface_destroy(s);
  run(&x->box, "float 1");
  s = draw(x, "barfield_scroll1");
  jgraphics_surface_destroy(s);
  // These extra paints come without new input. Repainting must not advance the history, or the dot
  // would have moved on to column 2 or 3.
  s = draw(x);
  jgraphics_surface_destroy(s);
  s = draw(x);
  /* one dot at the top of the band in column 1 (the new edge), nothing in 2 */
  EXPECT_EQ(dark_rows(s, 1, 40), "0-1 39-39");
  EXPECT_EQ(dark_rows(s, 2, 40), "0-0 39-39") << "three paints, one new column";
  jgraphics_surface_destroy(s);
  // Two values arrive before the next paint, and the old dot still moves by one column only. The
  // history advances per paint with fresh input, so values that come faster than paints share a
  // column.
  run(&x->box, "float 0");
  run(&x->box, "float 0.5");
  s = draw(x, "barfield_scroll2");
  EXPECT_EQ(dark_rows(s, 2, 40), "0-1 39-39") << "the first column moved right once";
  jgraphics_surface_destroy(s);
  /* a line style draws from the base */
  object_attr_setlong(x, gensym("setstyle"), 3);
  run(&x->box, "float 0.5");
  s = draw(x, "barfield_linescroll");
  EXPECT_EQ(dark_rows(s, 1, 40), "0-0 19-37 39-39") << "the band's own base row stays clear";
  jgraphics_surface_destroy(s);
  /* reverse: added at the right edge, history moving left */
  object_attr_setlong(x, gensym("setstyle"), 5);
  run(&x->box, "float 1");
  s = draw(x, "barfield_reverse");
  // The box is 30 wide with its right border at column 29, so 28 is the newest column. The value 1
  // fills rows 1 to 37, which join the border at row 0, while base row 38 stays clear.
  EXPECT_EQ(dark_rows(s, 28, 40), "0-37 39-39");
  jgraphics_surface_destroy(s);
  /* a resize starts an empty history */
  t_size sz = {32, 40};
  jbox_set_size((t_object *)x, &sz);
  s = draw(x, "barfield_resized");
  // The new inner width is columns 1 to 30. All must be blank although the slider still holds 1,
  // because only new input may add a column.
  for (long c = 1; c < 31; c++) EXPECT_EQ(dark_rows(s, c, 40), "0-0 39-39") << c;
  jgraphics_surface_destroy(s);
}

TEST_F(BarfieldPaint, HorizontalScrollAddsOneRow) {
  t_barfield *x = make_field("@patching_rect 0 0 40 30 @orientation 0 @setstyle 3 @size 2 @setminmax 0 1");
  ASSERT_TRUE(x);
  run(&x->box, "list 1 0.5");
  t_jsurface *s = draw(x, "barfield_hscroll");
  /* two bands, 1..19 and 20..38, each drawn from its start */
  EXPECT_EQ(dark_columns(s, 1, 40), "0-18 20-28 39-39");
  // In this orientation time runs downwards. The list filled row 1 for both sliders at once, so
  // row 2 still shows only the side borders.
  EXPECT_EQ(dark_columns(s, 2, 40), "0-0 39-39");
  jgraphics_surface_destroy(s);
}

TEST_F(BarfieldPaint, WithoutArraysPaintShowsTheErrorRectangle) {
  t_barfield *x = make_field("@patching_rect 0 0 20 20");
  ASSERT_TRUE(x);
  // The field is written directly because the size attribute raises 0 to 1 and could not produce
  // this state.
  x->size = 0; /* as a failed allocation leaves it */
  systhread_mutex_lock(x->mutex);
  free(x->values);
  free(x->peaks);
  free(x->outlist);
  // The pointers are nulled while the lock is held, so other users of the mutex see either whole
  // arrays or none, never freed memory.
  x->values = x->peaks = nullptr;
  x->outlist = nullptr;
  systhread_mutex_unlock(x->mutex);
  ConsoleCapture console;
  t_jsurface *s = draw(x, "barfield_noarrays");
  EXPECT_NEAR(pixel(s, 5, 10).red, 0.875, 0.02);
  jgraphics_surface_destroy(s);
  EXPECT_EQ(console.texts().size(), 1u);
  /* nothing else touches the missing arrays, and a resize recovers */
  EXPECT_EQ(run(&x->box, "bang; set 1 0.5; fetch 1; maximum; normalize 1.; quantiles 0.5; peakreset; recall_preset 0 1"),
            "");
  mouse(x, "mousedown", 10, 10);
  mouse(x, "mousedrag", 10, 5);
  mouse(x, "mouseup", 10, 5);
  long ac = 0;
  // A zero count and null pointer ask the object to allocate. With no values the count must stay
  // 0, so there is nothing to free here.
  t_atom *av = nullptr;
  object_method(x, gensym("getvalueof"), &ac, &av);
  EXPECT_EQ(ac, 0);
  object_attr_setlong(x, gensym("size"), 1);
  EXPECT_EQ(x->size, 1);
  ASSERT_TRUE(x->values);
  EXPECT_EQ(run(&x->box, "float 0.25"), "0:float 0.25");
}

TEST_F(BarfieldPaint, AShiftDragStaysOnThePressedSlider) {
  t_barfield *x = make_field("@patching_rect 0 0 102 102 @setstyle 1 @size 10 @setminmax 0 100 @settype 0");
  ASSERT_TRUE(x);
  run(&x->box, "echo 0; int 0");
  // Column 25 less the border is 24, and 24 / 10 gives slider 2. Row 51 gives 100 * (101 - 51) /
  // 100 = 50. The last argument, 2, is the shift modifier.
  mouse(x, "mousedown", 25, 51, 2);
  EXPECT_EQ(sent(), "0:list 0 0 50 0 0 0 0 0 0 0");
  mouse(x, "mousedrag", 75, 21, 2);
  mouse(x, "mousedrag", 95, 1, 2);
  // Columns 75 and 95 belong to sliders 7 and 9, but shift keeps the edit on slider 2. Without
  // contdata the drag sends nothing.
  EXPECT_EQ(sent(), "");
  // The release no longer carries shift, yet slider 2 must get the final 100: the slider is chosen
  // at the press, not at the release.
  mouse(x, "mouseup", 95, 1, 0);
  EXPECT_EQ(sent(), "0:list 0 0 100 0 0 0 0 0 0 0");
}

TEST_F(BarfieldPaint, AFastDragFillsTheSkippedSlidersOnTheLine) {
  t_barfield *x = make_field("@patching_rect 0 0 102 102 @setstyle 1 @size 10 @setminmax 0 100 @settype 0");
  ASSERT_TRUE(x);
  run(&x->box, "echo 0; int 0");
  mouse(x, "mousedown", 25, 91);
  mouse(x, "mousedrag", 75, 41);
  mouse(x, "mouseup", 75, 41);
  /* slider 2 at 10, slider 7 at 60: 3..6 on the line between */
  EXPECT_EQ(sent(), "0:list 0 0 10 0 0 0 0 0 0 0; 0:list 0 0 10 20 30 40 50 60 0 0");
  // All sliders return to 0 first; otherwise the values 20 to 50 from the interpolated drag would
  // remain and hide whether interp 0 took effect.
  run(&x->box, "interp 0; int 0");
  mouse(x, "mousedown", 25, 91);
  mouse(x, "mousedrag", 75, 41);
  mouse(x, "mouseup", 75, 41);
  EXPECT_EQ(sent(), "0:list 0 0 10 0 0 0 0 0 0 0; 0:list 0 0 10 0 0 0 0 60 0 0");
  /* with continuous output every step sends */
  object_attr_setlong(x, gensym("contdata"), 1);
  mouse(x, "mousedown", 5, 91);
  mouse(x, "mousedrag", 5, 81);
  mouse(x, "mouseup", 5, 81);
  // Three events give two lists: the press and the drag each send, and the release adds no
  // duplicate. The 10 and 60 are left from the drag before.
  EXPECT_EQ(sent(), "0:list 10 0 10 0 0 0 0 60 0 0; 0:list 20 0 10 0 0 0 0 60 0 0");
}

TEST_F(BarfieldPaint, IntegerModeRoundsHalfAwayFromZero) {
  t_barfield *x = make_field("@patching_rect 0 0 12 102 @setstyle 1 @setminmax -1 1 @settype 0 @echo 0");
  ASSERT_TRUE(x);
  /* 2 (101 - py) / 100 - 1, py the point plus a half, truncated */
  struct Case {
    double py;
    double value;
  };
  // Row 26 gives 2 * 75 / 100 - 1 = 0.5, rounded to 1, and row 27 gives 0.48, so 0. The point 75.6
  // becomes 76.1, row 76, value -0.5 and so -1; 75.4 becomes row 75, value -0.48 and so 0.
  const Case cases[] = {{26, 1}, {76, -1}, {75.6, -1}, {51, 0}, {27, 0}, {75.4, 0}, {1, 1}, {101, -1}};
  for (const Case &c : cases) {
    mouse(x, "mousedown", 5, c.py);
    EXPECT_EQ(x->values[0], c.value) << c.py;
    mouse(x, "mouseup", 5, c.py);
  }
  // Reading the log empties it, so output from the cases above cannot reach a later check.
  sent();
  /* horizontal: px - left + 1 over the width */
  object_attr_setlong(x, gensym("orientation"), 0);
  t_size sz = {102, 12};
  jbox_set_size((t_object *)x, &sz);
  mouse(x, "mousedown", 50, 5);
  EXPECT_EQ(x->values[0], 0) << "2 (50 - 1 + 1) / 100 - 1";
  mouse(x, "mousedown", 75, 5);
  EXPECT_EQ(x->values[0], 1) << "0.5 away from zero";
  sent();
}

TEST_F(BarfieldPaint, ScrollStylesOnlySendOnRelease) {
  t_barfield *x = make_field("@patching_rect 0 0 20 100 @setstyle 2 @size 2 @setminmax 0 1 @echo 0");
  ASSERT_TRUE(x);
  mouse(x, "mousedown", 5, 5);
  mouse(x, "mousedrag", 15, 5);
  EXPECT_EQ(sent(), "");
  // A press at row 5 would set a bar slider close to 1. In a scroll style the value stays as it
  // was, and the release sends the unchanged list.
  EXPECT_EQ(x->values[0], 0);
  mouse(x, "mouseup", 15, 5);
  EXPECT_EQ(sent(), "0:list 0 0");
}

}  // namespace
