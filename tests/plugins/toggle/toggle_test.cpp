/* toggle: its frame (flags, draw parameters, assistance), the state
   messages with what they send and when they repaint, the box colour,
   the state values, the old arguments, and its X. */
#include <cmath>

#include "tests/plugins/uibox_fixture.h"

using uitest::paint;
using uitest::pixel;

namespace {

// Drives a toggle box through messages, direct method calls and a mouse click, and compares what
// it sends, repaints, reports and paints with fixed expectations. Each test makes its own box, so
// no state passes from one test to the next. Inside the state test order matters: a step starts
// from the value the step before it left. Output is read through run() or sent(), and both hand
// over only what is new since the last read.
class Toggle : public uitest::UiBoxTest {};

TEST_F(Toggle, FrameFlagsDrawParametersAndAssistance) {
  t_jbox *b = make("toggle");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->b_firstin, (t_object *)b);
  EXPECT_TRUE(b->b_drawfirstin && b->b_growy && b->b_drawbackground) << "box flags 0x50029";
  EXPECT_FALSE(b->b_growboth);
  t_rect r;
  jbox_get_patching_rect((t_object *)b, &r);
  EXPECT_EQ(r.width, 20);
  EXPECT_EQ(r.height, 20);
  // Zeroed first, so the nonzero corner, border and colour values checked below must come from the
  // call.
  t_jboxdrawparams p = {};
  jbox_call_getdrawparams((t_object *)b, view, &p);
  EXPECT_EQ(p.d_cornersize, 4);
  EXPECT_EQ(p.d_borderthickness, 2);
  EXPECT_NEAR(p.d_bordercolor.red, 0.5, 1e-9);
  EXPECT_EQ(p.d_boxfillcolor.red, 1);
  char text[512] = "";
  object_method(b, gensym("assist"), nullptr, 1L, 0L, text);
  EXPECT_STREQ(text, "int Sets Toggle, bang Reverses It");
  object_method(b, gensym("assist"), nullptr, 2L, 0L, text);
  EXPECT_STREQ(text, "Output 1 or 0 When Toggle Is Set");
  object_method(b, gensym("assist"), nullptr, 2L, 3L, text);
  EXPECT_STREQ(text, "Output 1 or 0 When Toggle Is Set") << "another index leaves the text";
}

TEST_F(Toggle, StateMessagesSendAndRepaintOnlyOnAChange) {
  struct Case {
    const char *messages, *sent;
    bool redraw;
  };
  // The rows run in order on one box. "int 5" leaves a nonzero state, so "bang" sends 0; 0.9 is
  // cut to 0, which is no change, so it is sent without a repaint; -1.5 is cut toward zero to -1.
  // "set" stores and repaints but sends nothing, and the bang after it sends 0 because the stored
  // value was 1.
  const Case cases[] = {
      {"int 0", "0:int 0", true}, /* the first change always repaints */
      {"int 0", "0:int 0", false},
      {"int 5", "0:int 5", true},
      {"bang", "0:int 0", true},
      {"float 0.9", "0:int 0", false},
      {"float -1.5", "0:int -1", true},
      {"set 1", "", true},
      {"set 1", "", false},
      {"bang", "0:int 0", true},
  };
  t_jbox *b = make("toggle");
  ASSERT_TRUE(b);
  // Clears any repaint already noted, so the first row sees only its own.
  redrawn(b);
  for (const Case &c : cases) {
    EXPECT_EQ(run(b, c.messages), c.sent) << c.messages;
    EXPECT_EQ(redrawn(b), c.redraw) << c.messages;
  }
  /* NaN, infinities and huge floats: a defined conversion each */
  const struct {
    float f;
    const char *sent;
  } floats[] = {{std::nanf(""), "0:int 0"}, {INFINITY, "0:int 2147483647"}, {-1e30f, "0:int -2147483648"}};
  for (const auto &k : floats) {
    t_atom a;
    atom_setfloat(&a, k.f);
    typedmess((t_object *)b, gensym("float"), 1, &a);
    EXPECT_EQ(sent(), k.sent) << k.f;
  }
  uitest::Listener *l = uitest::listen_to(b);
  // Four changes give four "modified" reports: the state goes 1, 0, 1, and the click turns it back
  // to 0. run() takes the output of the messages, which leaves only the click's for sent().
  run(b, "int 1; set 0; bang");
  jbox_call_mouse((t_object *)b, "mousedown", view, {5, 5}, 0);
  EXPECT_EQ(sent(), "0:int 0");
  EXPECT_EQ(l->modified, 4);
  long ac = 1;
  t_atom one, *av = &one;
  atom_setlong(&one, 3);
  object_method(b, gensym("setvalueof"), 1L, av);
  EXPECT_EQ(sent(), "0:int 3");
  EXPECT_EQ(l->modified, 4) << "the state system's value is no user change";
  // Overwritten so that reading 3 back proves getvalueof filled the caller's own array.
  atom_setlong(&one, 0);
  object_method(b, gensym("getvalueof"), &ac, &av);
  EXPECT_EQ(atom_getlong(&one), 3);
  // With a null array and a zero count getvalueof allocates the array itself, and the caller has
  // to free it.
  av = nullptr;
  ac = 0;
  object_method(b, gensym("getvalueof"), &ac, &av);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getlong(av), 3);
  sysmem_freeptr(av);
  EXPECT_EQ(uitest::preset_text((t_object *)b), "<box> toggle int 3 ;");
  uitest::stop_listening(l, b);
}

TEST_F(Toggle, BoxColourReachesTheBackgroundOnlyFromItself) {
  t_jbox *b = make("toggle");
  ASSERT_TRUE(b);
  t_jrgba red = {1, 0, 0, 1}, c;
  object_attr_setcolor(b, gensym("color"), &red);
  object_attr_getcolor(b, gensym("bgcolor"), &c);
  EXPECT_EQ(c.green, 0) << "set on the toggle: copied";
  t_jrgba white = {1, 1, 1, 1};
  object_attr_setcolor(b, gensym("bgcolor"), &white);
  // The sender passed here is the patcher, not the box. Green tells the outcomes apart: 0 if the
  // red were copied, 1 if the white stays.
  object_method(b, gensym("notify"), gensym("x"), gensym("attr_modified"), patcher,
                object_attr_get(b, gensym("color")));
  object_attr_getcolor(b, gensym("bgcolor"), &c);
  EXPECT_EQ(c.green, 1) << "another sender's notification: not copied";
}

TEST_F(Toggle, OldArgumentsGiveASquare) {
  ASSERT_TRUE(make("toggle"));
  // The third number serves as both width and height; without it no rectangle is made.
  EXPECT_EQ(uitest::stdargs_text("toggle", "10 20 15", nullptr, {"patching_rect"}), "patching_rect 10. 20. 15. 15.");
  EXPECT_EQ(uitest::stdargs_text("toggle", "10 20", nullptr, {"patching_rect"}), "patching_rect <missing>");
}

TEST_F(Toggle, PaintsAnXOnBothDiagonalsWhenOn) {
  t_jbox *b = make("toggle");
  ASSERT_TRUE(b);
  t_jsurface *off = paint(b, view, 20, 20);
  uitest::keep(off, "toggle_off");
  EXPECT_GT(pixel(off, 10, 10).red, 0.9) << "off: the white background";
  run(b, "int 1");
  t_jsurface *on = paint(b, view, 20, 20);
  uitest::keep(on, "toggle_on");
  for (int i = 5; i <= 14; i++) {
    EXPECT_LT(pixel(on, i, i).red, 0.5) << "falling diagonal at " << i;
    // 19 - i mirrors the column in a box 20 pixels wide: row 5 is tested at columns 5 and 14, so
    // column 10 of that row lies between the arms.
    EXPECT_LT(pixel(on, 19 - i, i).red, 0.5) << "rising diagonal at " << i;
  }
  EXPECT_GT(pixel(on, 10, 5).red, 0.9) << "between the arms";
  EXPECT_GT(pixel(on, 2, 2).red, 0.4) << "the corner is the border, not the X";
  EXPECT_LT(std::fabs(pixel(on, 0, 10).red - 0.5), 0.1) << "grey border";
  jgraphics_surface_destroy(off);
  jgraphics_surface_destroy(on);
}

}  // namespace
