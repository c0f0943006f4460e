/* wordkey: what each mode sends for each message and in which order, the
   label parses, the "symbol" errors, state values and presets, the six
   looks with the dot and half alpha, shortening and the fontlink size,
   and the mouse in both output modes. */
#include <cmath>
#include <cstring>

#include "plugins/wordkey/wordkey.h"
#include "tests/plugins/uibox_fixture.h"
#include "tests/support/console_capture.h"

using uitest::paint;
using uitest::pixel;
using wordkey::t_jwordkey;

namespace {

// Builds one wordkey box per test on the shared box fixture, drives it with messages, attribute
// changes, mouse calls or a simulated clock, and checks both the outlet log and the box's own
// fields. Log entries read "outlet:content" in sending order, so "1:On; 0:bang" means the label
// left outlet 1 before the bang left outlet 0. run() clears the log before it sends, while direct
// method and mouse calls need sent() to read and empty it. Looks are checked by painting into a
// picture and sampling pixels. Mouse tests paint first, because painting lays out the button that
// presses are tested against.
class Wordkey : public uitest::UiBoxTest {
 protected:
  // The arguments follow the class name in the box text, so attributes such as "@mode 1" are in
  // force from creation. The result is null when the box can't be made, hence the ASSERT_TRUE
  // after each call.
  t_jwordkey *make_key(const char *args = "") {
    std::string text = std::string("wordkey ") + args;
    return (t_jwordkey *)make(text.c_str());
  }
  /* paint as the box's own size, which the button measures */
  t_jsurface *paint_at(t_jwordkey *x, double w, double h) {
    t_size sz = {w, h};
    // The width and height given to paint() only size the picture, the background and the border.
    // Label shortening measures the box itself, so both must be set to the same size. The caller
    // destroys the returned surface.
    jbox_set_size((t_object *)x, &sz);
    return paint(&x->box, view, w, h);
  }
  // px and py are box coordinates. In a box painted at 100 x 20, (50, 10) is inside the button and
  // (150, 10) is outside it.
  void mouse(t_jwordkey *x, const char *what, double px, double py, long mods = 0) {
    jbox_call_mouse((t_object *)x, what, view, {px, py}, mods);
  }
};

TEST_F(Wordkey, EachModeAnswersEachMessageLabelFirst) {
  struct Case {
    long mode;
    const char *messages, *sent;
  };
  // The rows share one box, so their order matters: each toggle row starts from the state the row
  // before it left. The silent "set 1" shows only in the next bang, which turns 1 into 0. Likewise
  // "setsymbol Off" stores 0 and "symbol Neither" changes nothing, so the bang after them sends 1.
  // Floats are truncated first: -1.9 becomes -1 and counts as on, 0.9 becomes 0 and counts as off.
  const Case cases[] = {
      {0, "bang", "1:Off; 0:bang"},
      {0, "int 5", "1:Off; 0:bang"},
      {0, "float 0.2", "1:Off; 0:bang"},
      {0, "set 1", ""},
      {0, "symbol Off", "1:Off; 0:bang"},
      {0, "setsymbol Off", ""},
      {1, "int 5", "1:On; 0:int 1"},
      {1, "int 0", "1:Off; 0:int 0"},
      {1, "bang", "1:On; 0:int 1"},
      {1, "bang", "1:Off; 0:int 0"},
      {1, "float -1.9", "1:On; 0:int 1"},
      {1, "float 0.9", "1:Off; 0:int 0"},
      {1, "set 1", ""},
      {1, "bang", "1:Off; 0:int 0"},
      {1, "symbol On", "1:On; 0:int 1"},
      {1, "setsymbol Off", ""},
      {1, "symbol Neither", ""},
      {1, "bang", "1:On; 0:int 1"},
      {2, "bang", ""},
      {2, "int 1", ""},
      {2, "set 1", ""},
      {2, "symbol On", ""},
  };
  t_jwordkey *x = make_key("@text Off @texton On");
  ASSERT_TRUE(x);
  for (const Case &c : cases) {
    object_attr_setlong(x, gensym("mode"), c.mode);
    EXPECT_EQ(run(&x->box, c.messages), c.sent) << "mode " << c.mode << ": " << c.messages;
  }
  // The mode 2 rows ran after that bang, so this also shows that "int 1", "set 1", "symbol On" and
  // a bang leave the state alone there.
  EXPECT_EQ(x->state, 1) << "the last toggle bang left it on";
}

TEST_F(Wordkey, ALabelIsParsedWhenNotSentAsOneSymbol) {
  struct Case {
    const char *label, *sent;
  };
  // A first word that is a number decides the form: one number goes out as int or float, several
  // as a list. Blanks or a lone semicolon hold nothing to send, so outlet 1 stays silent, yet the
  // bang still follows.
  const Case cases[] = {
      {"play 1 2", "1:play 1 2; 0:bang"},
      {"60", "1:int 60; 0:bang"},
      {"1 2", "1:list 1 2; 0:bang"},
      {"2.5", "1:float 2.5; 0:bang"},
      {"   ", "0:bang"},
      {";", "0:bang"},
  };
  t_jwordkey *x = make_key("@tosymbol 0");
  ASSERT_TRUE(x);
  for (const Case &c : cases) {
    object_attr_setsym(x, gensym("text"), gensym(c.label));
    EXPECT_EQ(run(&x->box, "bang"), c.sent) << c.label;
  }
  object_attr_setlong(x, gensym("tosymbol"), 1);
  object_attr_setsym(x, gensym("text"), gensym("play 1 2"));
  EXPECT_EQ(run(&x->box, "bang"), "1:play 1 2; 0:bang");
  std::string big;
  // The label is the numbers 0 to 699. Checking its start and its end shows that the list is
  // neither cut off nor missing its last atom.
  for (int i = 0; i < 700; i++) big += std::to_string(i) + " ";
  object_attr_setlong(x, gensym("tosymbol"), 0);
  object_attr_setsym(x, gensym("text"), gensym(big.c_str()));
  std::string out = run(&x->box, "bang");
  EXPECT_EQ(out.rfind("1:list 0 1 2", 0), 0u) << "more atoms than the local buffer holds";
  EXPECT_NE(out.find(" 699; 0:bang"), std::string::npos);
}

TEST_F(Wordkey, LabelsFromNumbersAndTheSymbolErrors) {
  t_jwordkey *x = make_key();
  ASSERT_TRUE(x);
  EXPECT_STREQ(x->text->s_name, "Button");
  EXPECT_STREQ(x->texton->s_name, "Button On");
  t_atom a;
  // A float label keeps two decimals, so 3.14159 becomes "3.14"; an integer is written as it is.
  atom_setfloat(&a, 3.14159f);
  object_attr_setvalueof(x, gensym("text"), 1, &a);
  EXPECT_STREQ(x->text->s_name, "3.14");
  atom_setlong(&a, 42);
  object_attr_setvalueof(x, gensym("texton"), 1, &a);
  EXPECT_STREQ(x->texton->s_name, "42");
  atom_setobj(&a, x);
  object_attr_setvalueof(x, gensym("text"), 1, &a);
  EXPECT_STREQ(x->text->s_name, "3.14") << "another atom type changes nothing";
  // The capture starts only now, so exactly the three errors below are counted: no argument, two
  // arguments, and one argument that is a number and not a symbol.
  ConsoleCapture console;
  run(&x->box, "symbol");
  run(&x->box, "setsymbol 1 2");
  run(&x->box, "symbol 5");
  std::vector<std::string> t = console.texts();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_NE(t[0].find("missing argument for message symbol"), std::string::npos) << t[0];
  EXPECT_NE(t[1].find("bad argument(s) for message setsymbol"), std::string::npos) << t[1];
  EXPECT_NE(t[2].find("bad argument(s) for message symbol"), std::string::npos) << t[2];
}

TEST_F(Wordkey, StateValuesPresetsAndTheToggleOnlyAttributes) {
  t_jwordkey *x = make_key();
  ASSERT_TRUE(x);
  long ac = 0;
  t_atom *av = nullptr;
  // With a count of 0 and a null pointer the method allocates the atom itself, and the caller has
  // to free it. Further down, a count of 1 and a pointer to a local atom make it fill that atom in
  // place, so nothing is freed there.
  object_method(x, gensym("getvalueof"), &ac, &av);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getlong(av), -1) << "a button holds no state";
  sysmem_freeptr(av);
  EXPECT_EQ(uitest::preset_text((t_object *)x), "") << "a button stores nothing";
  t_atom one;
  atom_setlong(&one, 1);
  boxtest::log().clear();
  object_method(x, gensym("setvalueof"), 1L, &one);
  EXPECT_EQ(x->mode, 1) << "a state value makes it a toggle";
  EXPECT_EQ(sent(), "1:Button On; 0:int 1");
  // The mode is stored ahead of the value because order counts on recall: an int that reached a
  // box still in button mode would send a bang and not set a state.
  EXPECT_EQ(uitest::preset_text((t_object *)x), "<box> wordkey mode 1 ; <box> wordkey int 1 ;");
  t_atom minus;
  atom_setlong(&minus, -1);
  // The value -1 is what a button reports for itself, so setting it turns the toggle back into a
  // button, without any output.
  object_method(x, gensym("setvalueof"), 1L, &minus);
  EXPECT_EQ(x->mode, 0);
  EXPECT_EQ(sent(), "");
  ac = 1;
  t_atom mine, *p = &mine;
  object_method(x, gensym("getvalueof"), &ac, &p);
  EXPECT_EQ(atom_getlong(&mine), -1);
  /* the on-state attributes are greyed out unless toggling */
  auto disabled = [&](const char *name) {
    t_object *attr = (t_object *)object_attr_get(x, gensym(name));
    return attr && object_attr_getlong(attr, gensym("disabled")) != 0;
  };
  EXPECT_TRUE(disabled("texton"));
  object_attr_setlong(x, gensym("mode"), 1);
  EXPECT_FALSE(disabled("texton"));
  EXPECT_FALSE(disabled("textoveroncolor"));
  object_attr_setlong(x, gensym("mode"), 7);
  EXPECT_EQ(x->mode, 2) << "clipped";
  // Mode 7 was clipped to 2, which is not the toggle mode, so the on-state attributes are greyed
  // out again.
  EXPECT_TRUE(disabled("bgoveroncolor"));
}

/* the old "color n": box colour n + 1, 16 from 16 on, grey below 1 */
TEST_F(Wordkey, OldColorIndexSetsTheBackground) {
  t_jwordkey *x = make_key();
  ASSERT_TRUE(x);
  struct Case {
    long n, index;
  };
  // Each pair is the number sent and the palette index expected: 3 gives 4, 15 gives 16, and 99
  // stays at 16. Index 0 stands for no palette colour, so the grey in "want" is left as the
  // expected value.
  for (const Case &k : {Case{0, 0}, Case{3, 4}, Case{14, 15}, Case{15, 16}, Case{16, 16}, Case{99, 16}}) {
    t_jrgba want = {0.75, 0.75, 0.75, 1}, c;
    if (k.index) set_jrgba_from_boxcolor_index(k.index, &want);
    run(&x->box, ("color " + std::to_string(k.n)).c_str());
    object_attr_getcolor(x, gensym("bgcolor"), &c);
    EXPECT_NEAR(c.red, want.red, 1e-6) << k.n;
    EXPECT_NEAR(c.green, want.green, 1e-6) << k.n;
    EXPECT_NEAR(c.blue, want.blue, 1e-6) << k.n;
  }
}

TEST_F(Wordkey, AButtonBlinksForItsBlinkTime) {
  t_jwordkey *x = make_key("@blinktime 100");
  ASSERT_TRUE(x);
  // The clock is put at 0 before the bang, so a blink time of 100 ends at 100: still lit at 90,
  // dark at 101.
  tick_at(0);
  run(&x->box, "bang");
  EXPECT_EQ(x->lit, 1);
  tick_at(90);
  EXPECT_EQ(x->lit, 1);
  tick_at(101);
  EXPECT_EQ(x->lit, 0);
  object_attr_setlong(x, gensym("blinktime"), 5);
  EXPECT_EQ(x->blinktime, 20) << "clipped to 20..2000";
}

/* the button's centre-left and the text are clear of each other at x = 8 */
t_jrgba bg_at(t_jsurface *s) { return pixel(s, 8, 10); }

// Colours are read back from 8-bit channels, where one step is about 0.004, so the tolerance of
// 0.02 allows for up to five steps of rounding.
bool near(const t_jrgba &a, const t_jrgba &b) {
  return std::fabs(a.red - b.red) < 0.02 && std::fabs(a.green - b.green) < 0.02 &&
         std::fabs(a.blue - b.blue) < 0.02 && std::fabs(a.alpha - b.alpha) < 0.02;
}

TEST_F(Wordkey, SixLooksFromStateLitAndHover) {
  t_jwordkey *x = make_key("@mode 1 @text . @texton .");
  ASSERT_TRUE(x);
  x->bgcolor = {1, 0, 0, 1};
  x->bgovercolor = {0, 1, 0, 1};
  x->bgoncolor = {0, 0, 1, 1};
  x->bgoveroncolor = {1, 1, 0, 1};
  struct Case {
    long state, lit, hover;
    t_jrgba want;
    const char *name;
  };
  // Lit shows the other state's colour: an off button flashes in bgoncolor, an on button in
  // bgcolor. It also beats hover, as the last row shows, where all three flags are set and plain
  // bgcolor appears.
  const Case cases[] = {
      {0, 0, 0, {1, 0, 0, 1}, "off"},   {0, 0, 1, {0, 1, 0, 1}, "off hover"}, {0, 1, 0, {0, 0, 1, 1}, "off lit"},
      {1, 0, 0, {0, 0, 1, 1}, "on"},    {1, 0, 1, {1, 1, 0, 1}, "on hover"},  {1, 1, 1, {1, 0, 0, 1}, "on lit"},
  };
  for (const Case &c : cases) {
    // The fields are written directly, which sends nothing and starts no blink clock, so each
    // combination holds still while it is painted.
    x->state = c.state;
    x->lit = c.lit;
    x->hover = c.hover;
    x->mouseover = c.hover;
    t_jsurface *s = paint(&x->box, view, 100, 20);
    uitest::keep(s, (std::string("wordkey_") + c.name).c_str());
    t_jrgba p = bg_at(s);
    EXPECT_TRUE(near(p, c.want)) << c.name << ": " << p.red << " " << p.green << " " << p.blue;
    jgraphics_surface_destroy(s);
  }
  /* hover needs the pointer over the box as well */
  x->state = 0;
  x->lit = 0;
  x->hover = 1;
  x->mouseover = 0;
  t_jsurface *s = paint(&x->box, view, 100, 20);
  EXPECT_TRUE(near(bg_at(s), {1, 0, 0, 1}));
  jgraphics_surface_destroy(s);
}

TEST_F(Wordkey, InactiveHalvesAlphaAndModeTwoDrawsOnlyADot) {
  t_jwordkey *x = make_key("@text . @active 0");
  ASSERT_TRUE(x);
  x->bgcolor = {0, 0, 1, 1};
  x->lit = 1;
  t_jsurface *s = paint(&x->box, view, 100, 20);
  uitest::keep(s, "wordkey_inactive");
  // The flag was set by hand above; painting an inactive box clears it, so the picture shows
  // bgcolor and not the lit colour.
  EXPECT_EQ(x->lit, 0) << "an inactive button shows no blink";
  t_jrgba p = bg_at(s);
  EXPECT_NEAR(p.blue, 1.0, 0.02);
  EXPECT_NEAR(p.alpha, 0.5, 0.02) << "half alpha";
  jgraphics_surface_destroy(s);
  t_jboxdrawparams dp = {};
  jbox_call_getdrawparams((t_object *)x, view, &dp);
  EXPECT_NEAR(dp.d_bordercolor.alpha, 0.5, 1e-9);
  EXPECT_EQ(dp.d_cornersize, 14);
  EXPECT_EQ(dp.d_borderthickness, 2);

  // The box is made active again first, since otherwise the halved alpha would make the opaque
  // colours expected below fail.
  object_attr_setlong(x, gensym("active"), 1);
  object_attr_setlong(x, gensym("mode"), 2);
  x->textcolor = {1, 0, 0, 1};
  s = paint(&x->box, view, 100, 20);
  uitest::keep(s, "wordkey_dot");
  /* the dot: 4 x 4 around ((2 + 98) / 2, (2 + 18) / 2) = (50, 10) */
  EXPECT_TRUE(near(pixel(s, 49, 9), {1, 0, 0, 1}));
  EXPECT_TRUE(near(pixel(s, 50, 10), {1, 0, 0, 1}));
  EXPECT_TRUE(near(pixel(s, 8, 10), {0, 0, 1, 1}));
  // The dot covers x from 48 to 52, so 49 and 50 lie on it while 54 is already background.
  EXPECT_TRUE(near(pixel(s, 54, 10), {0, 0, 1, 1}));
  jgraphics_surface_destroy(s);
}

TEST_F(Wordkey, ALongLabelIsShortenedAtTheRightOrInTheMiddle) {
  t_jwordkey *x = make_key("@text abcdefghijklmnopqrst");
  ASSERT_TRUE(x);
  t_jsurface *s = paint_at(x, 300, 20);
  EXPECT_STREQ(x->textbuf, "abcdefghijklmnopqrst") << "it fits";
  jgraphics_surface_destroy(s);
  s = paint_at(x, 60, 20);
  uitest::keep(s, "wordkey_truncate1");
  // The text is copied because the next paint rewrites the box's buffer.
  std::string right = x->textbuf;
  jgraphics_surface_destroy(s);
  ASSERT_GE(right.size(), 4u);
  EXPECT_EQ(right.substr(right.size() - 3), "...");
  EXPECT_EQ(std::string("abcdefghijklmnopqrst").rfind(right.substr(0, right.size() - 3), 0), 0u) << right;
  /* display length a: a - 1 characters and the dots */
  EXPECT_EQ((long)right.size(), x->textlen[0] + 2);
  object_attr_setlong(x, gensym("truncate"), 2);
  s = paint_at(x, 60, 20);
  uitest::keep(s, "wordkey_truncate2");
  std::string middle = x->textbuf;
  jgraphics_surface_destroy(s);
  long a = x->textlen[0], h = a / 2;
  ASSERT_GE(a, 4);
  // With a display length a, h is a / 2; the label keeps h - 1 characters, the dots and the last
  // h. For a = 8 that is "abc...qrst". An odd a rounds down, so 9 gives the same text.
  EXPECT_EQ(middle, std::string("abcdefghijklmnopqrst").substr(0, h - 1) + "..." +
                        std::string("abcdefghijklmnopqrst").substr(20 - h));
  /* very narrow: below four characters no dots, never below one */
  s = paint_at(x, 12, 20);
  EXPECT_EQ(x->textlen[0], 1);
  EXPECT_STREQ(x->textbuf, "a");
  jgraphics_surface_destroy(s);
  object_attr_setlong(x, gensym("truncate"), 0);
  s = paint_at(x, 12, 20);
  EXPECT_STREQ(x->textbuf, "abcdefghijklmnopqrst") << "no shortening";
  jgraphics_surface_destroy(s);
}

TEST_F(Wordkey, LabelsAreCountedAndCutInCharacters) {
  /* 20 two-byte characters; shortening keeps whole characters */
  std::string label;
  for (int i = 0; i < 20; i++) label += "\xc3\xa9";
  t_jwordkey *x = make_key();
  ASSERT_TRUE(x);
  object_attr_setsym(x, gensym("text"), gensym(label.c_str()));
  t_jsurface *s = paint_at(x, 50, 20);
  jgraphics_surface_destroy(s);
  long bytes = 0;
  // The count is in characters, not bytes: a - 1 kept characters and three dots make a + 2, the
  // same rule as for plain letters.
  EXPECT_EQ(charset_utf8_count(x->textbuf, &bytes), x->textlen[0] + 2);
  EXPECT_EQ(charset_isvalidutf8(x->textbuf, (long)strlen(x->textbuf), nullptr), 1);
  /* a label longer than the display buffer is cut at a character edge */
  std::string huge;
  for (int i = 0; i < 400; i++) huge += "\xe2\x82\xac";
  object_attr_setsym(x, gensym("text"), gensym(huge.c_str()));
  // Shortening is switched off so that only the buffer's size limits the text. The label has 1200
  // bytes; 170 characters take 510, and a 171st would need 513.
  object_attr_setlong(x, gensym("truncate"), 0);
  s = paint_at(x, 50, 20);
  jgraphics_surface_destroy(s);
  EXPECT_EQ(strlen(x->textbuf), 510u) << "170 whole characters of three bytes";
  EXPECT_EQ(charset_isvalidutf8(x->textbuf, (long)strlen(x->textbuf), nullptr), 1);
}

TEST_F(Wordkey, FontlinkSizesTheBoxToItsLabel) {
  // The quotes keep the spaces inside one symbol; without them the label would be split into
  // several atoms.
  t_jwordkey *x = make_key("@mode 1 @text Hi @texton \"A much longer label\"");
  ASSERT_TRUE(x);
  object_attr_setlong(x, gensym("fontlink"), 1);
  EXPECT_TRUE(x->box.b_nogrow);
  EXPECT_FALSE(x->box.b_growboth);
  t_symbol *name = jbox_get_fontname((t_object *)x);
  // The test measures with the box's own font name and size, since any other font would give a
  // different width.
  t_jfont *f = jfont_create(name ? name->s_name : "", 0, 0, jbox_get_fontsize((t_object *)x));
  double w = 0, h = 0;
  jfont_text_measure(f, "A much longer label", &w, &h);
  t_rect r;
  jbox_get_patching_rect((t_object *)x, &r);
  // The width is the label plus spacing_x on both sides plus 8. A label 100 wide gives 100 + 2 * 4
  // + 8 = 116, and 128 once the spacing is 10. The box is resized by the attribute change alone,
  // with no paint between.
  EXPECT_NEAR(r.width, w + 2 * 4 + 8, 0.01) << "the wider of the two labels";
  EXPECT_NEAR(r.height, h + 2 * 4, 0.01);
  object_attr_setfloat(x, gensym("spacing_x"), 10);
  jbox_get_patching_rect((t_object *)x, &r);
  EXPECT_NEAR(r.width, w + 2 * 10 + 8, 0.01);
  // Back in button mode the longer on label no longer counts, so the box shrinks to fit "Hi".
  object_attr_setlong(x, gensym("mode"), 0);
  jfont_text_measure(f, "Hi", &w, &h);
  jbox_get_patching_rect((t_object *)x, &r);
  EXPECT_NEAR(r.width, w + 2 * 10 + 8, 0.01) << "a button measures its one label";
  jfont_destroy(f);
  object_attr_setlong(x, gensym("fontlink"), 0);
  EXPECT_TRUE(x->box.b_growboth);
}

TEST_F(Wordkey, MouseUpModeTogglesOnlyOnAReleaseInside) {
  t_jwordkey *x = make_key("@mode 1");
  ASSERT_TRUE(x);
  jgraphics_surface_destroy(paint(&x->box, view, 100, 20));
  boxtest::log().clear();
  mouse(x, "mousedown", 50, 10);
  EXPECT_EQ(x->lit, 1);
  mouse(x, "mousedrag", 150, 10);
  EXPECT_EQ(x->lit, 0) << "dragged out";
  mouse(x, "mouseup", 150, 10);
  EXPECT_EQ(sent(), "") << "released outside";
  EXPECT_EQ(x->state, 0);
  mouse(x, "mousedown", 50, 10);
  mouse(x, "mousedrag", 150, 10);
  mouse(x, "mousedrag", 60, 10);
  EXPECT_EQ(x->lit, 1) << "back in";
  mouse(x, "mouseup", 60, 10);
  EXPECT_EQ(sent(), "1:Button On; 0:int 1");
  EXPECT_EQ(x->hover, 1);
  /* a press outside the button never lights it */
  mouse(x, "mousedown", 150, 10);
  // Whether a press counts is settled where it starts, so dragging in from outside and releasing
  // inside sends nothing.
  mouse(x, "mousedrag", 50, 10);
  mouse(x, "mouseup", 50, 10);
  EXPECT_EQ(sent(), "");
  /* mouse-down mode acts at once */
  object_attr_setlong(x, gensym("outputmode"), 0);
  mouse(x, "mousedown", 50, 10);
  // The earlier toggle left the state at 1, so this press turns it to 0 and sends the off label.
  // The release after it adds nothing.
  EXPECT_EQ(sent(), "1:Button; 0:int 0");
  mouse(x, "mouseup", 50, 10);
  EXPECT_EQ(sent(), "");
}

TEST_F(Wordkey, HoverAndTheMouseOverOutletEvenWhenDisabled) {
  t_jwordkey *x = make_key();
  ASSERT_TRUE(x);
  jgraphics_surface_destroy(paint(&x->box, view, 100, 20));
  mouse(x, "mouseenter", 50, 10);
  EXPECT_EQ(sent(), "2:int 1");
  mouse(x, "mousemove", 50, 10);
  EXPECT_EQ(x->hover, 1);
  mouse(x, "mouseleave", 150, 10);
  EXPECT_EQ(sent(), "2:int 0");
  EXPECT_EQ(x->hover, 0);
  object_attr_setlong(x, gensym("active"), 0);
  // The whole sequence runs while the box is inactive: enter and leave still reach outlet 2, but
  // the move sets no hover and the click sends nothing.
  mouse(x, "mouseenter", 50, 10);
  mouse(x, "mousemove", 50, 10);
  mouse(x, "mousedown", 50, 10);
  mouse(x, "mouseup", 50, 10);
  mouse(x, "mouseleave", 150, 10);
  EXPECT_EQ(sent(), "2:int 1; 2:int 0") << "only the mouse-over reports";
  EXPECT_EQ(x->hover, 0);
  // Being inactive blocks only the mouse; a message takes its normal path and sends label and
  // bang.
  EXPECT_EQ(run(&x->box, "bang"), "1:Button; 0:bang") << "messages still work";
}

TEST_F(Wordkey, AssistanceFollowsTheMode) {
  t_jwordkey *x = make_key();
  ASSERT_TRUE(x);
  auto assist = [&](long kind, long index) {
    // The buffer starts empty, so a method that writes no text reads back as "".
    char text[512] = "";
    object_method(x, gensym("assist"), nullptr, kind, index, text);
    return std::string(text);
  };
  EXPECT_EQ(assist(1, 0), "Messages in");
  // In the calls here kind 1 asks about the inlet and kind 2 about an outlet, with the index
  // choosing which one. The button's text for outlet 0 also depends on outputmode, as the next
  // check shows.
  EXPECT_EQ(assist(2, 0), "Bang when Mouse Up");
  object_attr_setlong(x, gensym("outputmode"), 0);
  EXPECT_EQ(assist(2, 0), "Bang when Mouse Down");
  object_attr_setlong(x, gensym("mode"), 1);
  EXPECT_EQ(assist(2, 0), "Int (0/1)");
  EXPECT_EQ(assist(2, 1), "Item Symbol");
  EXPECT_EQ(assist(2, 2), "Idle Mouse");
  object_attr_setlong(x, gensym("mode"), 2);
  // Outlet 0 has no description in mode 2, in line with that mode sending nothing for a bang or a
  // number.
  EXPECT_EQ(assist(2, 0), "");
}

}  // namespace
