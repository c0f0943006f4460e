/* button: every message bangs; a message lights the disc for 150 ms from
   the paint that shows it (one repaint however many arrive), a click for
   as long as it is held; the old arguments and the box colour. */
#include "tests/plugins/uibox_fixture.h"

using uitest::paint;
using uitest::pixel;

namespace {

class Button : public uitest::UiBoxTest {};

/* the inner disc's centre is blink yellow (blue channel low) */
bool lit(t_jsurface *s) { return pixel(s, 10, 10).blue < 0.3; }

TEST_F(Button, TenBangsInABlinkSendTenAndRepaintOnce) {
  t_jbox *b = make("button");
  ASSERT_TRUE(b);
  // redrawn reports a pending repaint and clears it, so this call discards the one left over from
  // creation and the later checks see new requests only.
  redrawn(b);
  tick_at(0);
  EXPECT_EQ(run(b, "bang"), "0:bang");
  EXPECT_TRUE(redrawn(b));
  // The blink is timed from this paint at 0 ms, not from the bang.
  t_jsurface *s = paint(b, view, 20, 20);
  uitest::keep(s, "button_blink");
  EXPECT_TRUE(lit(s));
  jgraphics_surface_destroy(s);
  std::string nine;
  for (int i = 0; i < 9; i++) {
    tick_at(10.0 * (i + 1));
    // Cycles through an int, a list and an unknown message at 10 to 90 ms, all inside the first
    // blink. Whatever the form or the arguments, the output is a bare bang.
    nine += run(b, i % 3 == 0 ? "int 3" : i % 3 == 1 ? "list 1 2" : "foo bar");
  }
  EXPECT_EQ(nine, "0:bang0:bang0:bang0:bang0:bang0:bang0:bang0:bang0:bang");
  EXPECT_FALSE(redrawn(b)) << "still blinking: no second repaint";
  tick_at(140);
  EXPECT_FALSE(redrawn(b)) << "150 ms from the paint at 0 have not passed";
  tick_at(151);
  EXPECT_TRUE(redrawn(b)) << "the blink clock ends it";
  s = paint(b, view, 20, 20);
  EXPECT_FALSE(lit(s));
  jgraphics_surface_destroy(s);
}

TEST_F(Button, TheBlinkLastsFromEachPaint) {
  t_jbox *b = make("button");
  ASSERT_TRUE(b);
  tick_at(0);
  run(b, "bang");
  tick_at(500);
  // Nothing has painted the box yet, so no blink time is running even after 500 ms. This call
  // clears the request made by the bang.
  redrawn(b);
  EXPECT_FALSE(redrawn(b)) << "an unshown box keeps its blink";
  jgraphics_surface_destroy(paint(b, view, 20, 20));
  tick_at(600);
  jgraphics_surface_destroy(paint(b, view, 20, 20));
  // The paint at 500 alone would have ended the blink at 650. The one at 600 moved the end to 750,
  // so nothing happens at 700 and the repaint is due by 751.
  tick_at(700);
  EXPECT_FALSE(redrawn(b)) << "the second paint started the 150 ms again";
  tick_at(751);
  EXPECT_TRUE(redrawn(b));
}

TEST_F(Button, AClickBangsAtOnceAndLightsUntilReleased) {
  t_jbox *b = make("button");
  ASSERT_TRUE(b);
  jbox_call_mouse((t_object *)b, "mousedown", view, {10, 10}, 0);
  EXPECT_EQ(sent(), "0:bang");
  t_jsurface *down = paint(b, view, 20, 20);
  uitest::keep(down, "button_pressed");
  EXPECT_TRUE(lit(down));
  // Far beyond 150 ms. A press is ended by the mouseup, not by time.
  tick_at(1000);
  t_jsurface *held = paint(b, view, 20, 20);
  EXPECT_TRUE(lit(held)) << "no clock ends a press";
  jbox_call_mouse((t_object *)b, "mouseup", view, {10, 10}, 0);
  t_jsurface *up = paint(b, view, 20, 20);
  uitest::keep(up, "button_rest");
  EXPECT_FALSE(lit(up));
  EXPECT_GT(pixel(up, 10, 10).red, 0.95) << "white inner disc";
  // The centre is (10, 10), so this pixel lies about 7 from it: outside the inner disc of radius
  // 6, inside the outline disc of radius 8.
  t_jrgba ring = pixel(up, 10, 3);
  EXPECT_NEAR(ring.red, 0.71328, 0.03) << "the outline disc between radius 6 and 8";
  for (auto *s : {down, held, up}) jgraphics_surface_destroy(s);
}

TEST_F(Button, RadiiFollowTheWidth) {
  // The inner radius is 0.3 of the width: 6 at 20 pixels, 12 here. With a height of 20 the top and
  // bottom edges are only about 10 from the centre and still fall inside the disc.
  t_jbox *b = make("button @patching_rect 0 0 40 20");
  ASSERT_TRUE(b);
  t_jsurface *s = paint(b, view, 40, 20);
  uitest::keep(s, "button_wide");
  /* inner radius 12, centred at (20, 10): the clip cuts it top and bottom */
  EXPECT_GT(pixel(s, 20, 0).red, 0.95);
  EXPECT_GT(pixel(s, 20, 19).red, 0.95);
  EXPECT_GT(pixel(s, 9, 10).red, 0.95) << "radius 11 from the centre is still inner disc";
  jgraphics_surface_destroy(s);
}

TEST_F(Button, OldArgumentsAndTheBoxColour) {
  t_jbox *b = make("button");
  ASSERT_TRUE(b);
  t_jrgba six;
  set_jrgba_from_boxcolor_index(6, &six);
  t_dictionary *d = dictionary_new();
  // The old-argument reader fills a dictionary before a box exists, so it is fetched from the
  // class and called directly.
  auto f = (t_jbox_stdargs_fn)uitest::class_method_of("button", "stdargs");
  // Left, top, size and colour number. The size serves as both width and height, and colour 5
  // selects box colour 6. Colour 0, tested below, writes no fgcolor.
  std::vector<t_atom> av = boxtest::parse("10 20 30 5");
  f(d, gensym("button"), (long)av.size(), av.data());
  EXPECT_EQ(dict_text(d, "patching_rect"), "10. 20. 30. 30.");
  double fg[4] = {};
  long n = 0;
  t_atom *got = nullptr;
  ASSERT_EQ(dictionary_getatoms(d, gensym("fgcolor"), &n, &got), 0);
  ASSERT_EQ(n, 4);
  // The atoms belong to the dictionary, so the values are copied out before it is freed.
  for (int i = 0; i < 4; i++) fg[i] = atom_getfloat(got + i);
  EXPECT_NEAR(fg[0], six.red, 1e-6);
  EXPECT_NEAR(fg[1], six.green, 1e-6);
  EXPECT_NEAR(fg[2], six.blue, 1e-6);
  object_free(d);
  EXPECT_EQ(uitest::stdargs_text("button", "10 20 30 0", nullptr, {"fgcolor"}), "fgcolor <missing>");
  EXPECT_EQ(uitest::stdargs_text("button", "10 20 30", nullptr, {"patching_rect"}), "patching_rect <missing>");
  // Values wrap to signed 16 bits: 70000 - 65536 is 4464 and 65556 - 65536 is 20, while -1 fits
  // and stays.
  EXPECT_EQ(uitest::stdargs_text("button", "70000 -1 65556 0", nullptr, {"patching_rect"}),
            "patching_rect 4464. -1. 20. 20.")
      << "16-bit geometry";
  t_jrgba green = {0, 1, 0, 1}, c;
  object_method(b, gensym("notify"), gensym("x"), gensym("attr_modified"), patcher, nullptr);
  // Set under "color" and read back under "fgcolor": both names reach the same colour.
  object_attr_setcolor(b, gensym("color"), &green);
  object_attr_getcolor(b, gensym("fgcolor"), &c);
  EXPECT_EQ(c.red, 0);
  EXPECT_EQ(c.green, 1);
}

}  // namespace
