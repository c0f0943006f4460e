/* number and flonum: the value rules (limits, "modified", redisplay),
   the display formats both ways, the legacy flags and arguments, the
   state values, dragging, keys and editing, focus, and their painting. */
#include <cmath>
#include <cstring>

#include "tests/plugins/uibox_fixture.h"

using uitest::paint;
using uitest::pixel;

namespace {

// Fixture for both boxes, reaching them as the program would, through messages and the jbox_call_
// functions. The base class supplies make, run, sent and the view. Output is compared as text of
// the form outlet:message, so 0:int 5 is the value 5 from outlet 0 and 1:bang is the bang from
// outlet 1.
class Number : public uitest::UiBoxTest {
 protected:
  /* the display text the box gives its text field */
  static std::string shown(t_jbox *b) {
    // Starts empty, so a box that writes nothing compares as an empty string and not as stray
    // memory.
    char text[256] = "";
    object_method(b, gensym("tostring"), text);
    return text;
  }
  // Reads what the text field holds now, while shown asks the box to format its current value.
  // After a new value the two can differ until the queued redisplay has run, so tests call
  // pump_queue before reading this one.
  static std::string field(t_jbox *b) {
    const char *t = (const char *)object_method(b->b_textfield, gensym("getptr"));
    return t ? t : "";
  }
  // Replaces the whole field text and ends the edit as Return does. The characters do not pass the
  // key filter, so text that could not be typed can still be given to the parser.
  static void type(t_jbox *b, const char *text) {
    object_method(b->b_textfield, gensym("settext"), text);
    jbox_call_enter((t_object *)b);
  }
  // Moves by dy pixels since the last call, not since the mouse-down. Up is negative and raises
  // the value: a dy of -3 takes 0 to 3.
  void drag(t_jbox *b, double dy, long modifiers = 0) {
    jbox_call_mousedragdelta((t_object *)b, view, {0, dy}, modifiers);
  }
  // Returns 1 when the box takes the key and 0 when it leaves it.
  long key(t_jbox *b, long keycode, long c) { return jbox_call_key((t_object *)b, view, keycode, 0, c); }
  // Asks what happens to a key during an edit: 1 lets it through to the text field, 0 keeps it
  // out. The filter gets the addresses of local copies, so changes it makes to them are not seen
  // here.
  long filter(t_jbox *b, long keycode, long c) {
    long m = 0;
    return jbox_call_keyfilter((t_object *)b, view, &keycode, &m, &c);
  }
};

TEST_F(Number, BothClassesLoadFromTheNumberBundle) {
  t_jbox *n = make("number");
  t_jbox *f = make("flonum");
  ASSERT_TRUE(n && f);
  EXPECT_EQ(object_classname(n), gensym("number"));
  EXPECT_EQ(object_classname(f), gensym("flonum"));
  EXPECT_EQ(outlet_count((t_object *)n), 2);
  EXPECT_TRUE(n->b_textfield);
  char text[512] = "";
  // The first number chooses the side, 2 for outlets and 1 for inlets, and the second is the index
  // counted from 0.
  object_method(n, gensym("assist"), nullptr, 2L, 1L, text);
  EXPECT_STREQ(text, "bang When Tab Key Pressed");
  object_method(f, gensym("assist"), nullptr, 1L, 0L, text);
  EXPECT_STREQ(text, "Set Displayed Number and Repeat to Output");
  t_jboxdrawparams p = {};
  jbox_call_getdrawparams((t_object *)n, view, &p);
  EXPECT_EQ(p.d_cornersize, 6);
  EXPECT_EQ(p.d_borderthickness, 2);
}

TEST_F(Number, ValuesClipStoreNotifyAndRedisplayOnlyOnAChange) {
  t_jbox *b = make("number");
  ASSERT_TRUE(b);
  uitest::Listener *l = uitest::listen_to(b);
  // The redisplay is queued, so the field has its first text only once the queue has run.
  uitest::pump_queue();
  EXPECT_EQ(field(b), "0");
  EXPECT_EQ(run(b, "int 5"), "0:int 5");
  uitest::pump_queue();
  EXPECT_EQ(field(b), "5");
  // The answer is dropped on purpose: asking clears the redraws noted so far, so that the next
  // question covers the second int 5 alone.
  redrawn(b);
  EXPECT_EQ(run(b, "int 5"), "0:int 5");
  uitest::pump_queue();
  EXPECT_FALSE(redrawn(b)) << "shown already";
  // Both int 5 messages count as modified, although the second changed nothing on the screen.
  // Notification goes by values received, redrawing by values changed.
  EXPECT_EQ(l->modified, 2);
  EXPECT_EQ(run(b, "float 2.9; float -2.9"), "0:int 2; 0:int -2");
  // Values with no int counterpart are settled before the conversion: NaN becomes 0, and anything
  // beyond the 32-bit range stops at its nearer end.
  EXPECT_EQ(send_float(b, std::nanf("")), "0:int 0");
  EXPECT_EQ(send_float(b, 1e30f), "0:int 2147483647");
  EXPECT_EQ(send_float(b, -INFINITY), "0:int -2147483648");
  EXPECT_EQ(run(b, "set 7; bang"), "0:int 7");
  // The minimum is applied first and the maximum last. With minimum 10 and maximum 5, the value 1
  // goes up to 10 and then down to 5, and 99 goes straight down to 5.
  EXPECT_EQ(run(b, "min 10; rir 5; int 1; int 99"), "0:int 5; 0:int 5") << "the maximum wins";
  EXPECT_EQ(run(b, "rir; min <none>; int 99"), "0:int 99");
  long before = l->modified;
  // The value held is 99, so the new minimum lifts it to 200. That counts as one modification even
  // though nothing leaves the outlet.
  EXPECT_EQ(run(b, "min 200"), "") << "a new minimum clips at once, sending nothing";
  EXPECT_EQ(l->modified, before + 1);
  t_atom *av = nullptr;
  long ac = 0;
  object_attr_getvalueof(b, gensym("minimum"), &ac, &av);
  EXPECT_EQ(atom_getlong(av), 200);
  // The getter allocates the atoms when it is given a null pointer, and the caller must free them.
  // Both variables are reset before the next call for that reason.
  sysmem_freeptr(av);
  EXPECT_EQ(run(b, "min foo; int 3"), "0:int 200") << "another symbol leaves the limit";
  EXPECT_EQ(run(b, "min; int 3"), "0:int 3");
  ac = 0;
  av = nullptr;
  object_attr_getvalueof(b, gensym("maximum"), &ac, &av);
  EXPECT_EQ(atom_getsym(av), gensym("<none>"));
  sysmem_freeptr(av);
  uitest::stop_listening(l, b);
}

TEST_F(Number, FlonumValuesAndTheirText) {
  t_jbox *f = make("flonum");
  ASSERT_TRUE(f);
  // An int sent to flonum comes out as a float, and 1 is lifted to the minimum 4.5.
  EXPECT_EQ(run(f, "float 2.5; int 3; min 4.5; float 1"), "0:float 2.5; 0:float 3; 0:float 4.5");
  EXPECT_EQ(shown(f), "4.5");
  run(f, "min; set 3");
  // Without a set number of decimals a whole value keeps its point, which marks it as a float on
  // the screen.
  EXPECT_EQ(shown(f), "3.");
  object_attr_setlong(f, gensym("numdecimalplaces"), 2);
  EXPECT_EQ(shown(f), "3.00");
  object_attr_setlong(f, gensym("numdecimalplaces"), 99);
  // The number of decimals is clipped when it is set: 99 is stored as 52.
  EXPECT_EQ(object_attr_getlong(f, gensym("numdecimalplaces")), 52);
  // 0 means automatic, not "no decimals": 3.14 then shows as 3.14 and not as 3.
  object_attr_setlong(f, gensym("numdecimalplaces"), 0);
  run(f, "set 3.14");
  EXPECT_EQ(shown(f), "3.14");
  type(f, "1.25");
  EXPECT_EQ(sent(), "0:float 1.25");
  // Text with no number in it is not refused. It counts as 0 and is sent, and the preset below
  // then stores that 0.
  type(f, "junk");
  EXPECT_EQ(sent(), "0:float 0");
  EXPECT_EQ(uitest::preset_text((t_object *)f), "<box> flonum float 0 ;");
}

// Formats a value in each display format and then parses typed text back. The pairs are not all
// mirror images, since the parser also has to settle text that the display would never produce.
TEST_F(Number, DisplayFormatsBothWays) {
  struct Case {
    long format;
    t_atom_long value;
    const char *text;
  };
  // Format 2 writes two digits that each run from 1 to 8: 63 is 7 * 8 + 7, and adding 1 to each
  // digit gives 88. Formats 4 and 5 are note names one octave apart, with 60 as C3 or C4. In
  // format 4, values below 0 show as - and values above 127 as +.
  const Case shows[] = {
      {0, -42, "-42"},     {1, 255, "FF"},    {1, -1, "FFFFFFFF"}, {2, 0, "11"},   {2, 7, "18"},
      {2, 8, "21"},        {2, 63, "88"},     {3, 0, "0"},         {3, 5, "101"},  {3, -1, "11111111111111111111111111111111"},
      {4, 60, "C3"},       {4, 0, "C-2"},     {4, 127, "G8"},      {4, -1, "-"},   {4, 128, "+"},
      {5, 60, "C4"},       {5, 0, "C-1"},     {5, 127, "G9"},      {4, 61, "C#3"},
  };
  t_jbox *b = make("number");
  ASSERT_TRUE(b);
  for (const Case &c : shows) {
    object_attr_setlong(b, gensym("format"), c.format);
    t_atom v;
    atom_setlong(&v, c.value);
    // Sets the value without a redisplay in between; shown formats it on demand, so the queue need
    // not run here.
    object_method(b, gensym("setvalueof"), 1L, &v);
    EXPECT_EQ(shown(b), c.text) << c.format << " " << c.value;
  }
  // Here value is the expected result of typing text. Too many digits saturate: the long decimals
  // stop at the int limits, and the long hex and binary texts give all bits set, which is -1.
  // Binary skips other characters, so 1x0y1 is 101, or 5. A note without an octave means octave 0:
  // c is 24 in format 4 and 12 in format 5.
  const Case parses[] = {
      {2, 63, "88"},          {2, 0, "19"},         {4, 0, "C-2"},       {4, 127, "G8"},    {4, 61, "c#3"},
      {5, 48, "C3"},          {1, -1, "FFFFFFFF"},  {1, -255, "-ff"},    {1, -1, "123456789ABCDEF"},
      {0, 2147483647, "99999999999999999999"},     {0, -2147483648, "-99999999999"}, {0, 12, "12abc"},
      {0, 0, "abc"},          {3, 5, "1x0y1"},      {3, -1, "111111111111111111111111111111111111"},
      {4, 24, "x"},           {4, 24, "c"},         {5, 12, "c"},        {4, 9, "a-2"},
  };
  // setvalueof also sends, so the output of the first table is thrown away before the typed values
  // are compared.
  sent();
  for (const Case &c : parses) {
    object_attr_setlong(b, gensym("format"), c.format);
    type(b, c.text);
    EXPECT_EQ(sent(), "0:int " + std::to_string((long)c.value)) << c.format << " '" << c.text << "'";
  }
}

TEST_F(Number, LegacyFlagsAndArguments) {
  t_jbox *b = make("number");
  ASSERT_TRUE(b);
  // 8193 is 0x2001. The 0x2000 bit hides the triangle and makes the three colours below
  // transparent, and bit 0 says that the minimum is in use. No bit stands for the maximum, so the
  // 9 is dropped.
  run(b, "min 1; rir 9; flags 8193");
  t_jrgba c;
  EXPECT_EQ(object_attr_getchar(b, gensym("triangle")), 0) << "0x2000";
  for (const char *name : {"bgcolor", "hbgcolor", "bordercolor"}) {
    object_attr_getcolor(b, gensym(name), &c);
    EXPECT_EQ(c.alpha, 0) << name;
  }
  EXPECT_EQ(run(b, "int 0"), "0:int 1") << "bit 0 kept the minimum";
  EXPECT_EQ(run(b, "int 20"), "0:int 20") << "the maximum was cleared";
  // 48 is 0x10 + 0x20. The 0x2000 bit is absent this time, so the background becomes opaque again:
  // each flags message sets the whole state and does not add to the one before.
  run(b, "flags 48");
  EXPECT_EQ(object_attr_getlong(b, gensym("format")), 1) << "0x10 Hex";
  EXPECT_EQ(object_attr_getchar(b, gensym("triangle")), 0) << "0x20";
  object_attr_getcolor(b, gensym("bgcolor"), &c);
  EXPECT_EQ(c.alpha, 1);
  // 196 is 0x80 + 0x40 + 0x04, which between them turn on mouseup, cantchange and font face 1.
  run(b, "flags 196");
  EXPECT_EQ(object_attr_getchar(b, gensym("mouseup")), 1);
  EXPECT_EQ(object_attr_getchar(b, gensym("cantchange")), 1);
  EXPECT_EQ(object_attr_getlong(b, gensym("fontface")), 1);
  // Goes through further single bits and ends with 0. Only the state after the last is checked, so
  // the 0 must stay at the end: it brings the format back to 0.
  for (long flags : {0x800L, 0x400L, 0x1000L, 0x100L, 0L}) {
    t_atom a;
    atom_setlong(&a, flags);
    object_method_typed(b, gensym("flags"), 1, &a, nullptr);
  }
  EXPECT_EQ(object_attr_getlong(b, gensym("format")), 0);
  std::vector<const char *> keys = {"patching_rect", "minimum", "maximum", "triangle", "format", "bgcolor",
                                    "textcolor"};
  EXPECT_EQ(uitest::stdargs_text("number", "10 20 30 9 -5 5.7 19 0 255 0 0 10 20 30", nullptr, keys),
            uitest::stdargs_text("number", "10 20 30 9 -5 5 19 0 255 0 0 10 20 30", nullptr, keys))
      << "the float maximum truncated for number";
  // 8241 is 0x2000 + 0x20 + 0x10 + 1: no triangle, format 1 and a minimum in use. With no bit for
  // the maximum, the 5.7 is left out of the dictionary altogether.
  std::string legacy = uitest::stdargs_text("number", "10 20 30 9 -5 5.7 8241 0", nullptr, keys);
  EXPECT_NE(legacy.find("triangle 0"), std::string::npos) << legacy;
  EXPECT_NE(legacy.find("format 1"), std::string::npos) << legacy;
  EXPECT_NE(legacy.find("minimum -5"), std::string::npos) << legacy;
  EXPECT_NE(legacy.find("maximum <missing>"), std::string::npos) << legacy;
  // Two arguments are too few for a rectangle, so no key is written.
  EXPECT_EQ(uitest::stdargs_text("number", "1 2", nullptr, {"patching_rect"}), "patching_rect <missing>");
  // A NaN in the place of the flags counts as no flags, and no format is written.
  EXPECT_EQ(uitest::stdargs_text("flonum", "1 2 3 9 0 0 nan", nullptr, {"format"}), "format <missing>");
  // Each pair is the colour number sent and the palette index expected: the number plus 1, kept
  // within 1 to 16. So 3 gives 4, -3 gives 1 and 20 gives 16.
  int entries[][2] = {{0, 1}, {-3, 1}, {3, 4}, {20, 16}};
  for (auto &e : entries) {
    t_jrgba want, got;
    set_jrgba_from_boxcolor_index(e[1], &want);
    t_atom a;
    atom_setlong(&a, e[0]);
    object_method_typed(b, gensym("color"), 1, &a, nullptr);
    object_attr_getcolor(b, gensym("bgcolor"), &got);
    EXPECT_NEAR(got.red, want.red, 1e-6) << e[0];
    EXPECT_NEAR(got.blue, want.blue, 1e-6) << e[0];
  }
}

// setvalueof truncates and sends as a float message does, 12.7 giving 12, but it leaves the
// modified count at 0.
TEST_F(Number, StateValuesNotifyNothing) {
  t_jbox *b = make("number");
  ASSERT_TRUE(b);
  uitest::Listener *l = uitest::listen_to(b);
  t_atom v;
  atom_setfloat(&v, 12.7f);
  object_method(b, gensym("setvalueof"), 1L, &v);
  EXPECT_EQ(sent(), "0:int 12");
  EXPECT_EQ(l->modified, 0);
  long ac = 0;
  t_atom *av = nullptr;
  object_method(b, gensym("getvalueof"), &ac, &av);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getlong(av), 12);
  sysmem_freeptr(av);
  EXPECT_EQ(uitest::preset_text((t_object *)b), "<box> number int 12 ;");
  uitest::stop_listening(l, b);
}

TEST_F(Number, IntegerDragsStepByPixelsAndStopAtTheEnds) {
  t_jbox *b = make("number");
  ASSERT_TRUE(b);
  jbox_call_mouse((t_object *)b, "mousedown", view, {20, 5}, 0);
  drag(b, -3);
  EXPECT_EQ(sent(), "0:int 3");
  // With shift a pixel is worth a tenth: 25 pixels are 2.5 units, so 3 becomes 5 and 0.5 is
  // carried over. The next 5 pixels add another 0.5, which completes a unit and gives 6.
  drag(b, -25, eShiftKey);
  EXPECT_EQ(sent(), "0:int 5");
  drag(b, -5, eShiftKey);
  EXPECT_EQ(sent(), "0:int 6") << "the half unit kept from before";
  drag(b, 1e30);
  EXPECT_EQ(sent(), "0:int -2147483648");
  drag(b, 10);
  EXPECT_EQ(sent(), "") << "at the end nothing moves";
  jbox_call_mouse((t_object *)b, "mouseup", view, {20, 5}, 0);
  run(b, "set 0; rir 4");
  jbox_call_mouse((t_object *)b, "mousedown", view, {20, 5}, 0);
  drag(b, -40);
  EXPECT_EQ(sent(), "0:int 4");
  // Clears the redraws noted during the drag up to the maximum, so that the check below sees only
  // the pixel beyond it.
  redrawn(b);
  drag(b, -1);
  EXPECT_EQ(sent(), "");
  EXPECT_FALSE(redrawn(b)) << "at the maximum: no redraw";
  jbox_call_mouse((t_object *)b, "mouseup", view, {20, 5}, 0);
  // From here on a drag sends once, at its end, and a click sends at once. Both attributes stay on
  // to the end of the test.
  object_attr_setchar(b, gensym("mouseup"), 1);
  object_attr_setchar(b, gensym("outputonclick"), 1);
  run(b, "rir; set 0");
  jbox_call_mouse((t_object *)b, "mousedown", view, {20, 5}, 0);
  EXPECT_EQ(sent(), "0:int 0") << "sent on the click";
  drag(b, -2);
  EXPECT_EQ(sent(), "") << "only on mouse-up";
  jbox_call_mouse((t_object *)b, "mouseup", view, {20, 5}, 0);
  EXPECT_EQ(sent(), "0:int 2");
  jbox_call_mouse((t_object *)b, "mousedown", view, {20, 5}, 0);
  jbox_call_mouse((t_object *)b, "mouseup", view, {20, 5}, 0);
  EXPECT_EQ(sent(), "0:int 2") << "unchanged: the click alone";
  // outputonclick is still on, so the empty output shows that cantchange also silences the click.
  object_attr_setchar(b, gensym("cantchange"), 1);
  jbox_call_mouse((t_object *)b, "mousedown", view, {20, 5}, 0);
  drag(b, -5);
  EXPECT_EQ(sent(), "");
}

TEST_F(Number, FlonumStepIsTheDigitUnderTheMouse) {
  t_jbox *f = make("flonum @patching_rect 0 0 80 20");
  ASSERT_TRUE(f);
  run(f, "float 1.5");
  sent();
  /* find the x of the '5' from the layout the box paints: with six
     decimals during the drag the text is "1.500000" */
  jbox_call_mouse((t_object *)f, "mousedown", view, {0, 10}, 0);
  // A first click and release before the position of the digit is measured.
  jbox_call_mouse((t_object *)f, "mouseup", view, {0, 10}, 0);
  // Stays at -1 when the layout has no third character or gives no box for it; the check after the
  // block then stops the test.
  double x5 = -1;
  {
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 80, 20);
    t_jgraphics *g = jgraphics_create(s);
    t_jfont *font = jbox_createfont((t_object *)f);
    t_jtextlayout *l = jtextlayout_withbgcolor(g, nullptr);
    double left = 0, top = 0, right = 0, bottom = 0;
    textfield_get_textmargins(f->b_textfield, &left, &top, &right, &bottom);
    // With no left margin set on the field, the text is taken to start at 6 + 4 + 2 = 12, just
    // right of the triangle.
    if (left == 0) left = 1 * 6 + 4 + 2;
    jtextlayout_set(l, "1.500000", font, left, 3, 80 - left - 4, 14, 1, 1);
    t_rect r;
    // In 1.500000 the characters 0, 1 and 2 are the 1, the point and the 5. A result of 0 means
    // the box was found, and its middle is taken so that small layout differences do not reach a
    // neighbouring digit.
    if (jtextlayout_getnumchars(l) > 2 && !jtextlayout_getcharbox(l, 2, &r)) x5 = r.x + r.width / 2;
    jtextlayout_destroy(l);
    jfont_destroy(font);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
  }
  ASSERT_GT(x5, 0) << "no text layout";
  jbox_call_mouse((t_object *)f, "mousedown", view, {x5, 10}, 0);
  EXPECT_EQ(shown(f), "1.5") << "one decimal during the drag";
  // The first decimal steps by 0.1, so three pixels up take 1.5 to 1.8.
  drag(f, -3);
  EXPECT_EQ(sent(), "0:float 1.8");
  jbox_call_mouse((t_object *)f, "mouseup", view, {x5, 10}, 0);
  EXPECT_EQ(object_attr_getlong(f, gensym("numdecimalplaces")), 0) << "automatic again";
  /* on the integer part: steps of 1 */
  jbox_call_mouse((t_object *)f, "mousedown", view, {1, 10}, 0);
  // Two steps up from 1.8 give 4 and not 3.8, because a drag on the integer part yields whole
  // numbers.
  drag(f, -2);
  EXPECT_EQ(sent(), "0:float 4");
  jbox_call_mouse((t_object *)f, "mouseup", view, {1, 10}, 0);
  /* 100000000: the step rises to the float spacing there */
  send_float(f, 100000000.f);
  // Floats near 100000000 lie 8 apart, so adding 1 would be lost in rounding and the drag would
  // never move. The step becomes 10, and 100000010 rounds to 100000008.
  jbox_call_mouse((t_object *)f, "mousedown", view, {1, 10}, 0);
  drag(f, -1);
  EXPECT_EQ(sent(), "0:float 1e+08") << "moved by 10, below the printing precision";
  long ac = 0;
  t_atom *av = nullptr;
  // The printed output looks unchanged, so the exact value is read from the state instead.
  object_method(f, gensym("getvalueof"), &ac, &av);
  EXPECT_EQ(atom_getfloat(av), 100000008.f) << "10 up, snapped to the float spacing";
  sysmem_freeptr(av);
  jbox_call_mouse((t_object *)f, "mouseup", view, {1, 10}, 0);
  /* huge values and NaN: no undefined conversion */
  send_float(f, 3e38f);
  jbox_call_mouse((t_object *)f, "mousedown", view, {x5, 10}, 0);
  // 3e38 is close to the largest float, and this drag asks for far more. Nothing is compared:
  // reaching the next line is the check.
  drag(f, -1e30);
  jbox_call_mouse((t_object *)f, "mouseup", view, {x5, 10}, 0);
  send_float(f, std::nanf(""));
  jbox_call_mouse((t_object *)f, "mousedown", view, {1, 10}, 0);
  drag(f, -2);
  EXPECT_EQ(sent(), "0:float 2") << "NaN counts as 0 on a click";
}

TEST_F(Number, KeysStartAnEditAndTheFilterFollowsTheFormat) {
  t_jbox *b = make("number");
  ASSERT_TRUE(b);
  jbox_call_focus((t_object *)b, "focusgained", view);
  EXPECT_EQ(key(b, '4', '4'), 1);
  // The box does not change its value on a digit; it asks the view to open an edit that begins
  // with that character.
  EXPECT_EQ(uitest::viewlog(), (std::vector<std::string>{"insertboxtext 4"}));
  EXPECT_EQ(key(b, 'a', 'a'), 0) << "Decimal takes no letter";
  EXPECT_EQ(key(b, JKEY_UPARROW, 0), 1);
  EXPECT_EQ(key(b, JKEY_UPARROW, 0), 1);
  EXPECT_EQ(key(b, JKEY_DOWNARROW, 0), 1);
  EXPECT_EQ(sent(), "0:int 1; 0:int 2; 0:int 1");
  EXPECT_EQ(key(b, JKEY_TAB, 0), 1);
  EXPECT_EQ(sent(), "1:bang");
  run(b, "int 2147483647");
  sent();
  key(b, JKEY_UPARROW, 0);
  // Unlike a drag at the end, which sends nothing, an arrow key sends the limit again.
  EXPECT_EQ(sent(), "0:int 2147483647") << "arrows stop at the end";
  struct Case {
    long format;
    long c;
    long through;
  };
  // Format 2 refuses 0, 9 and the minus sign, since its digits run from 1 to 8. The note formats
  // take the letters of note names in either case and the sharp sign. The point is refused here
  // but let through by flonum below.
  const Case filters[] = {{0, 'a', 0}, {0, '7', 1}, {0, '-', 1}, {1, 'F', 1}, {1, 'g', 0}, {2, '9', 0},
                          {2, '0', 0}, {2, '-', 0}, {2, '8', 1}, {3, '2', 0}, {3, '1', 1}, {4, '#', 1},
                          {4, 'G', 1}, {4, 'h', 0}, {5, 'c', 1}, {0, '.', 0}};
  for (const Case &c : filters) {
    object_attr_setlong(b, gensym("format"), c.format);
    EXPECT_EQ(filter(b, c.c, c.c), c.through) << c.format << " '" << (char)c.c << "'";
  }
  for (long k : {(long)JKEY_LEFTARROW, (long)JKEY_BACKSPACE, (long)JKEY_RETURN, (long)JKEY_HOME})
    EXPECT_EQ(filter(b, k, 0), 1) << k;
  // The table ends in format 5, where 42 would show as a note name; the checks below need decimal
  // text.
  object_attr_setlong(b, gensym("format"), 0);
  run(b, "set 42");
  uitest::viewlog().clear();
  // Sets the text without entering it, as if an edit were still open.
  object_method(b->b_textfield, gensym("settext"), "17");
  EXPECT_EQ(filter(b, JKEY_ESC, 0), 0);
  EXPECT_EQ(field(b), "42") << "Escape restores the text";
  EXPECT_EQ(filter(b, JKEY_TAB, 0), 0);
  EXPECT_EQ(sent(), "1:bang");
  // One entry comes from Escape and one from Tab. Both keys end the edit themselves and return 0,
  // so the text field never sees them.
  EXPECT_EQ(uitest::viewlog(), (std::vector<std::string>{"endeditbox", "endeditbox"}));
  // The entered text equals the value already held, and it is sent all the same.
  type(b, "42");
  EXPECT_EQ(sent(), "0:int 42") << "Return ends the edit: enter";
  object_attr_setchar(b, gensym("cantchange"), 1);
  EXPECT_EQ(key(b, '5', '5'), 0);
  jbox_call_focus((t_object *)b, "focuslost", view);
  t_jbox *f = make("flonum");
  EXPECT_EQ(filter(f, '.', '.'), 1);
  EXPECT_EQ(filter(f, 'a', 'a'), 0);
  EXPECT_EQ(key(f, '.', '.'), 1);
}

// Losing the focus must close an edit only when the view is editing this very box, so the view is
// told that it is and the log must show one endeditbox.
TEST_F(Number, FocusLostEndsAnEditOfThisBox) {
  t_jbox *b = make("number");
  ASSERT_TRUE(b);
  ((uitest::TestView *)view)->editbox = (t_object *)b;
  jbox_call_focus((t_object *)b, "focusgained", view);
  jbox_call_focus((t_object *)b, "focuslost", view);
  EXPECT_EQ(uitest::viewlog(), (std::vector<std::string>{"endeditbox"}));
  ((uitest::TestView *)view)->editbox = nullptr;
}

TEST_F(Number, PaintsTheTriangleAndFlonumItsText) {
  t_jbox *n = make("number @patching_rect 0 0 50 20");
  t_jbox *f = make("flonum @patching_rect 0 0 50 20");
  ASSERT_TRUE(n && f);
  t_jsurface *s = paint(n, view, 50, 20);
  uitest::keep(s, "number");
  // The three points fix the triangle's place: inside it at the left, just past its tip at x 12,
  // and above it near the top edge.
  EXPECT_LT(pixel(s, 6, 10).red, 0.8) << "grey triangle";
  EXPECT_GT(pixel(s, 12, 10).red, 0.95) << "right of the triangle's tip";
  EXPECT_GT(pixel(s, 6, 2).red, 0.95) << "above the triangle";
  jgraphics_surface_destroy(s);
  jbox_call_focus((t_object *)n, "focusgained", view);
  s = paint(n, view, 50, 20);
  uitest::keep(s, "number_focused");
  // Yellow has little blue in it, so a low blue value tells the highlight apart from the grey seen
  // before.
  EXPECT_LT(pixel(s, 6, 10).blue, 0.5) << "the highlighted triangle is yellow";
  jgraphics_surface_destroy(s);
  run(f, "float 3.25");
  s = paint(f, view, 50, 20);
  uitest::keep(s, "flonum");
  long dark = 0;
  // The search starts right of the triangle and keeps 3 or more pixels from the other edges, so
  // neither triangle nor border is counted as text.
  for (long x = 12; x < 46; x++)
    for (long y = 3; y < 17; y++)
      if (pixel(s, x, y).red < 0.5) dark++;
  EXPECT_GT(dark, 10) << "the value text";
  jgraphics_surface_destroy(s);
  // Only 22 pixels wide, far too narrow for the number. The picture is kept to look at, and the
  // test asks only that painting gets through.
  t_jbox *narrow = make("flonum @patching_rect 0 0 22 20");
  run(narrow, "float 123456.5");
  s = paint(narrow, view, 22, 20);
  uitest::keep(s, "flonum_narrow");
  jgraphics_surface_destroy(s);
  t_rect r = {0, 0, 5, 100};
  // The box corrects the proposed rectangle in place: the width 5 is raised and the height 100 is
  // lowered.
  jbox_call_oksize((t_object *)n, &r, gensym("patching_rect"));
  EXPECT_GT(r.width, 20);
  EXPECT_LT(r.height, 40);
}

}  // namespace
