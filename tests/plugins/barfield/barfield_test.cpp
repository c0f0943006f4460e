/* barfield: list and indexed input with clamping and peaks, the outputs
   and where they leave, range messages, statistics, presets in chunks,
   the state values, attribute setters, the legacy messages and text form,
   and the faults mended (empty ranges, zero quantiles, missing arrays,
   long setlists, huge floats in integer mode). */
#include <algorithm>
#include <cmath>
#include <limits>

#include "plugins/barfield/barfield.h"
#include "tests/plugins/uibox_fixture.h"
#include "tests/support/console_capture.h"

using barfield::t_barfield;

namespace {

class Barfield : public uitest::UiBoxTest {
 protected:
  t_barfield *make_field(const char *args = "") {
    std::string text = std::string("barfield ") + args;
    return (t_barfield *)make(text.c_str());
  }
  static std::string numbers(const double *v, long n) {
    std::string out;
    for (long i = 0; i < n; i++) {
      char b[32];
      // %g keeps six significant digits, so a float32 0.1, stored as 0.100000001, still compares
      // as "0.1" in the expected strings.
      snprintf(b, sizeof b, "%g", v[i]);
      out += (i ? " " : "") + std::string(b);
    }
    return out;
  }
  // The arrays are read directly, without the mutex and for x->size entries, so this is for use
  // between messages and only while the arrays exist.
  static std::string values(t_barfield *x) { return numbers(x->values, x->size); }
  static std::string peaks(t_barfield *x) { return numbers(x->peaks, x->size); }
};

TEST_F(Barfield, FrameDefaultsAndAssistance) {
  t_barfield *x = make_field();
  ASSERT_TRUE(x);
  EXPECT_EQ(x->size, 1);
  EXPECT_EQ(x->rangemin, -1);
  EXPECT_EQ(x->rangemax, 1);
  // The field holds the style number plus 10, so 10 is style 0. The attribute getter takes the 10
  // off again, and code that reads the field must allow for it.
  EXPECT_EQ(x->setstyle, 10);
  EXPECT_EQ(x->orientation, 1);
  EXPECT_EQ(x->settype, 1);
  EXPECT_TRUE(x->drawlines);
  EXPECT_FALSE(x->drawbars);
  EXPECT_EQ(x->thickness, 2);
  EXPECT_TRUE(x->box.b_drawfirstin && x->box.b_drawinlast && x->box.b_growboth && x->box.b_drawbackground);
  t_rect r;
  jbox_get_patching_rect((t_object *)x, &r);
  EXPECT_EQ(r.width, 20);
  EXPECT_EQ(r.height, 140);
  // A new box leaves itself bound to this symbol, so messages sent to the symbol afterwards reach
  // the box made last.
  EXPECT_EQ(gensym("#M")->s_thing, (t_object *)x);
  char text[512] = "";
  // The first number selects inlet (1) or outlet (2), and the next is its index from 0. The second
  // call therefore asks about the right outlet.
  object_method(x, gensym("assist"), nullptr, 1L, 0L, text);
  EXPECT_STREQ(text, "(list) Sets Sliders");
  object_method(x, gensym("assist"), nullptr, 2L, 1L, text);
  EXPECT_STREQ(text, "(int/float) Value of One Slider");
  t_jboxdrawparams p = {};
  // Three different channel values are used, so the fill colour can only match if it really comes
  // from bgcolor.
  x->bgcolor = {0.2, 0.3, 0.4, 1};
  jbox_call_getdrawparams((t_object *)x, view, &p);
  EXPECT_EQ(p.d_cornersize, 0);
  EXPECT_EQ(p.d_boxfillcolor.green, 0.3);
  t_rect want = {0, 0, 3, 100};
  // A return of 1 reports that the wanted size was changed. Width 3 is raised to 8, while height
  // 100 is already acceptable and stays.
  EXPECT_EQ(jbox_call_oksize((t_object *)x, &want, nullptr), 1);
  EXPECT_EQ(want.width, 8);
  EXPECT_EQ(want.height, 100);
}

TEST_F(Barfield, ListsResizeClampAndRaisePeaks) {
  t_barfield *x = make_field("@size 3 @setminmax 0 10");
  ASSERT_TRUE(x);
  run(&x->box, "list 1 2 3");
  // A list longer than the current size resizes the box to its own length before the values are
  // stored, so all five come out.
  EXPECT_EQ(run(&x->box, "list 4 5 6 7 8"), "0:list 4 5 6 7 8");
  EXPECT_EQ(x->size, 5);
  EXPECT_EQ(peaks(x), "4 5 6 7 8");
  /* the peaks of new sliders start at rangemin (>= 0) */
  object_attr_setfloat(x, gensym("size"), 7);
  EXPECT_EQ(values(x), "4 5 6 7 8 0 0");
  // Here "nan" is message text and so a symbol, which reads as 0. A true NaN is sent separately
  // further down.
  run(&x->box, "list -5 20 nan 3.5 2 1 0");
  EXPECT_EQ(values(x), "0 10 0 3.5 2 1 0") << "below the range, above it, a symbol as 0";
  // Peaks are taken from clamped values: the 20 raises the second peak to 10, not 20, and the -5
  // leaves the first at 4.
  EXPECT_EQ(peaks(x), "4 10 6 7 8 1 0") << "peaks only rise";
  run(&x->box, "peakreset");
  // The reset does not drop the peaks to the minimum; each one takes the current value of its
  // slider.
  EXPECT_EQ(peaks(x), "0 10 0 3.5 2 1 0");
  /* a range wholly below 0: resized sliders start at 0, unclamped */
  run(&x->box, "list 1 2");
  object_attr_setvalueof(x, gensym("setminmax"), 2, boxtest::parse("-10 -5").data());
  // A new range clamps the stored values at once: 1 and 2 both lie above -5 and become -5 without
  // any new input.
  EXPECT_EQ(values(x), "-5 -5");
  object_attr_setlong(x, gensym("size"), 3);
  // The new slider's 0 is above the maximum of -5. Code that reads values cannot assume that each
  // one lies inside the range.
  EXPECT_EQ(values(x), "-5 -5 0");
  /* NaN clamps to the minimum */
  run(&x->box, "echo 0");
  // One float sets all sliders. It is sent as an atom because message text cannot spell NaN. NaN
  // fails ordinary comparisons, so a clamp that only tests < and > would let it through.
  send_float(&x->box, std::nanf(""));
  EXPECT_EQ(values(x), "-10 -10 -10");
  EXPECT_EQ(sent(), "") << "echo off";
}

TEST_F(Barfield, TheClampFormulaHoldsForAReversedRange) {
  t_barfield *x = make_field("@size 4 @echo 0");
  ASSERT_TRUE(x);
  run(&x->box, "range 5 1");
  EXPECT_EQ(x->rangemin, 5);
  EXPECT_EQ(x->rangemax, 1) << "kept in the order given";
  EXPECT_EQ(x->settype, 0) << "two integers choose integer output";
  run(&x->box, "list 0 3 6 100");
  // The lower test comes first: 0 and 3 are below rangemin 5 and become 5; 6 and 100 pass it,
  // exceed rangemax 1 and become 1. Testing the maximum first would give different results for
  // this range.
  EXPECT_EQ(values(x), "5 5 1 1");
  run(&x->box, "range 0. 1");
  // One float among the two ends is enough to choose float output; only two integers choose
  // integer output.
  EXPECT_EQ(x->settype, 1);
  run(&x->box, "range 0 127");
  EXPECT_EQ(x->settype, 0);
  run(&x->box, "range foo 3");
  EXPECT_EQ(x->rangemax, 127) << "a symbol leaves the range";
  /* the range is float32 */
  run(&x->box, "range 0. 0.1");
  // The field must equal 0.1f and not the double 0.1, because the value is narrowed to float32
  // before it is stored. A comparison with plain 0.1 would fail.
  EXPECT_EQ(x->rangemax, 0.1f);
  run(&x->box, "setmin 5");
  // Unlike range, setmin sorts: 5 with the old maximum 0.1 would be reversed, so the ends change
  // places. The setmax -2 below does the same, and setminmax turns 9 3 into 3 9.
  EXPECT_EQ(x->rangemin, 0.1f);
  EXPECT_EQ(x->rangemax, 5);
  run(&x->box, "setmax -2");
  EXPECT_EQ(x->rangemin, -2);
  EXPECT_EQ(x->rangemax, 0.1f);
  object_attr_setvalueof(x, gensym("setminmax"), 2, boxtest::parse("9 3").data());
  EXPECT_EQ(x->rangemin, 3);
  EXPECT_EQ(x->rangemax, 9);
  object_attr_setvalueof(x, gensym("setminmax"), 2, boxtest::parse("4 4").data());
  EXPECT_EQ(x->rangemin, 3) << "equal ends leave the range";
}

TEST_F(Barfield, IndexedEditsAndWhereTheyStop) {
  t_barfield *x = make_field("@size 3 @setminmax 0 1");
  ASSERT_TRUE(x);
  uitest::Listener *l = uitest::listen_to(&x->box);
  ConsoleCapture console;
  struct Case {
    const char *message, *values, *sent, *error;
  };
  // The cases build on each other, so each expected list starts from the row above and the order
  // matters. Slider numbers count from 1 and come in pairs with values: "set 1 3 3 0.25" sets
  // slider 1 to 3, clamped to 1, and slider 3 to 0.25.
  const Case cases[] = {
      {"set 2 0.5", "0 0.5 0", "", nullptr},
      {"set 1 3 3 0.25", "1 0.5 0.25", "", nullptr},
      {"set 2", "1 0.5 0.25", "", nullptr},
      {"set 0 1", "1 0.5 0.25", "", "Slider 0 Out of Range."},
      {"set 1 0 4 1 2 0", "0 0.5 0.25", "", "Slider 4 Out of Range."},
      {"set foo 1", "0 0.5 0.25", "", "Arguments are wrong type."},
      {"set 3 bar", "0 0.5 0.25", "", nullptr},
      {"setone 3 1", "0 0.5 1", "", nullptr},
      {"setlist 0.1 0.2", "0.1 0.2 1", "", nullptr},
      {"setlist 1 0", "1 0 1", "", nullptr},
  };
  for (const Case &c : cases) {
    // The capture is emptied for each case, so the count of one error below belongs to this
    // message alone.
    console.clear();
    EXPECT_EQ(run(&x->box, c.message), c.sent) << c.message;
    EXPECT_EQ(values(x), c.values) << c.message;
    std::vector<std::string> t = console.texts();
    if (c.error) {
      ASSERT_EQ(t.size(), 1u) << c.message;
      EXPECT_NE(t[0].find(c.error), std::string::npos) << t[0];
    } else {
      EXPECT_TRUE(t.empty()) << c.message << ": " << (t.empty() ? "" : t[0]);
    }
  }
  EXPECT_EQ(peaks(x), "0 0 0") << "indexed edits leave the peaks";
  // Ten messages are sent and only "set foo 1" does not count. Messages that change no value, such
  // as "set 2" or "set 0 1", still notify.
  EXPECT_EQ(l->modified, 9) << "every edit but the wrong type notifies";
  uitest::stop_listening(l, &x->box);
  /* select sends once, from the scheduler */
  tick_at(0);
  // Nothing leaves during the call itself. The list appears only after the clock has moved on, and
  // the empty result here proves that select does not also send directly.
  EXPECT_EQ(run(&x->box, "select 2 0.5"), "");
  tick_at(1);
  EXPECT_EQ(sent(), "0:list 1 0.5 1");
  EXPECT_EQ(run(&x->box, "bang"), "0:list 1 0.5 1");
}

TEST_F(Barfield, ALongSetlistChangesNothingAndSaysSo) {
  t_barfield *x = make_field("@size 3 @setminmax 0 100");
  ASSERT_TRUE(x);
  // The values are handled as pairs of slider number and value, so 16384 of them need 32768 atoms,
  // one more than a signed 16-bit count can hold. The 16383 tried below need 32766 and still fit.
  std::vector<t_atom> av(16384);
  for (size_t i = 0; i < av.size(); i++) atom_setlong(&av[i], 7);
  uitest::Listener *l = uitest::listen_to(&x->box);
  ConsoleCapture console;
  // This call drops any redraw still pending from creation, so the later check can only be met by
  // a redraw that setlist caused.
  redrawn(&x->box);
  typedmess((t_object *)x, gensym("setlist"), (long)av.size(), av.data());
  EXPECT_EQ(values(x), "0 0 0");
  EXPECT_EQ(l->modified, 1) << "still notified";
  EXPECT_TRUE(redrawn(&x->box));
  EXPECT_EQ(console.texts().size(), 1u);
  console.clear();
  av.resize(16383);
  typedmess((t_object *)x, gensym("setlist"), (long)av.size(), av.data());
  EXPECT_EQ(values(x), "7 7 7") << "the pairs past slider 3 stop with one error";
  // Thousands of values have no slider, but handling stops at the first bad one. Going on would
  // print an error for each.
  EXPECT_EQ(console.texts().size(), 1u);
  uitest::stop_listening(l, &x->box);
}

TEST_F(Barfield, OutputsAsIntegersFloatsOrOneValue) {
  t_barfield *x = make_field("@setminmax -1000 1000");
  ASSERT_TRUE(x);
  EXPECT_EQ(run(&x->box, "float 2.5"), "0:float 2.5") << "one slider: a single value";
  // Sent without an argument, the message makes its own name the selector of list output. It shows
  // only once there is more than one slider.
  run(&x->box, "setMessage");
  EXPECT_EQ(run(&x->box, "bang"), "0:float 2.5") << "the selector is not used for one slider";
  object_attr_setlong(x, gensym("settype"), 0);
  // Output cuts towards zero: -2.7 leaves as -2 and 1.9 as 1. Mouse edits in integer mode round
  // half away from zero instead, so the two conversions must not be merged.
  EXPECT_EQ(run(&x->box, "float -2.7"), "0:int -2");
  EXPECT_EQ(run(&x->box, "list 1.9 -1.9 3"), "0:setMessage 1 -1 3");
  object_attr_setlong(x, gensym("settype"), 1);
  // The fractions come back, so integer mode converts only what is sent and leaves the stored
  // values as they are.
  EXPECT_EQ(run(&x->box, "bang"), "0:setMessage 1.9 -1.9 3");
  EXPECT_EQ(run(&x->box, "int 4"), "0:setMessage 4 4 4");
  EXPECT_EQ(run(&x->box, "min"), "0:setMessage -1000 -1000 -1000");
  EXPECT_EQ(run(&x->box, "rir"), "0:setMessage 1000 1000 1000");
  // Numbers outside 1 to 3 still get an answer. All sliders hold 1000 at this point, so the result
  // does not depend on which one replies.
  EXPECT_EQ(run(&x->box, "fetch 0; fetch 9"), "1:float 1000; 1:float 1000");
  run(&x->box, "list 1.5 2.5 -3.5");
  EXPECT_EQ(run(&x->box, "fetch 3"), "1:float -3.5");
  object_attr_setlong(x, gensym("settype"), 0);
  EXPECT_EQ(run(&x->box, "fetch 2"), "1:int 2");
}

TEST_F(Barfield, IntegerModeConvertsHugeValuesSafely) {
  t_barfield *x = make_field("@settype 0 @size 3");
  ASSERT_TRUE(x);
  object_attr_setvalueof(x, gensym("setminmax"), 2, boxtest::parse("-1e30 1e30").data());
  t_atom av[3];
  // The atoms are built by hand because infinity and NaN cannot be written in message text.
  atom_setfloat(av, 1e30f);
  atom_setfloat(av + 1, -INFINITY);
  atom_setfloat(av + 2, std::nanf(""));
  boxtest::log().clear();
  typedmess((t_object *)x, gensym("list"), 3, av);
  // The float 1e30 is far beyond a 32-bit integer, and a plain cast would be undefined behaviour,
  // so it saturates at 2147483647. Minus infinity and NaN are first clamped to -1e30 and then
  // saturate at the lower end.
  EXPECT_EQ(sent(), "0:list 2147483647 -2147483648 -2147483648");
  // The sum is taken over the stored floats, 1e30 - 1e30 - 1e30 = -1e30, and saturated at the end.
  // Adding the already converted integers would overflow.
  EXPECT_EQ(run(&x->box, "sum"), "1:int -2147483648");
  EXPECT_EQ(run(&x->box, "maximum"), "1:int 2147483647");
}

TEST_F(Barfield, StatisticsAndWhereTheyAnswer) {
  t_barfield *x = make_field("@setminmax 0 100 @echo 0");
  ASSERT_TRUE(x);
  run(&x->box, "list 1 2 4");
  EXPECT_EQ(run(&x->box, "maximum; minimum; sum"), "1:float 4; 1:float 1; 1:float 7");
  object_attr_setlong(x, gensym("compatibility"), 1);
  // The compatibility attribute moves the answer from the right outlet to the left one, so patches
  // that rely on either place depend on this switch.
  EXPECT_EQ(run(&x->box, "maximum"), "0:float 4");
  // The values are scaled so that the largest becomes the argument: 1, 2 and 4 divided by 4. A
  // maximum of 0 has no such factor, which is why the all-zero list below sends nothing.
  EXPECT_EQ(run(&x->box, "normalize 1."), "0:list 0.25 0.5 1");
  run(&x->box, "list 0 0 0");
  EXPECT_EQ(run(&x->box, "normalize 1."), "") << "all zero: nothing";
  run(&x->box, "list 1 1 1 1");
  // Four equal sliders sum to 4. The quantile 0.5 needs 2 of that, reached after two of the four
  // sliders, so the answer is 2 / 4 = 0.5 of the width.
  EXPECT_EQ(run(&x->box, "quantiles 0. 0.5 1."), "0:list 0 0.5 1");
  /* the walk stops at the last zero slider, which answers its start,
     never NaN */
  run(&x->box, "list 0 0 0 0");
  // With four sliders the last one starts at 3 / 4, hence 0.75 for each quantile. Interpolating
  // inside a slider of value 0 would divide 0 by 0.
  EXPECT_EQ(run(&x->box, "quantiles 0. 0.5 1."), "0:list 0.75 0.75 0.75");
  run(&x->box, "list 2 0");
  // The whole sum is reached at the end of slider 1, but the walk goes on to the zero slider after
  // it and answers its start, 1 / 2.
  EXPECT_EQ(run(&x->box, "quantiles 1."), "0:list 0.5");
  ConsoleCapture console;
  EXPECT_EQ(run(&x->box, "quantiles 0.5 0.2"), "");
  EXPECT_EQ(run(&x->box, "quantiles 0.5 2."), "");
  // The last argument is the integer 1, which is refused by type although 1. is allowed. The other
  // two lines fail on order and on range, and each has its own error text.
  EXPECT_EQ(run(&x->box, "quantiles 0.5 1"), "");
  std::vector<std::string> t = console.texts();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_NE(t[0].find("quantiles message needs an ascending list of floats between 0. and 1."), std::string::npos);
  EXPECT_NE(t[1].find("quantiles message needs a list of floats between 0. and 1."), std::string::npos);
  EXPECT_NE(t[2].find("quantiles message needs a list of floats"), std::string::npos);
}

TEST_F(Barfield, ThreeHundredSlidersStoreFourPresetMessagesAndRecallWithOneOutput) {
  t_barfield *x = make_field("@setminmax 0 1000 @settype 0");
  ASSERT_TRUE(x);
  std::vector<t_atom> av(300);
  // Each slider holds its own index, so a lost, repeated or shifted chunk shows up as a wrong
  // number.
  for (long i = 0; i < 300; i++) atom_setlong(&av[i], i);
  typedmess((t_object *)x, gensym("list"), 300, av.data());
  t_binbuf *buf = binbuf_new();
  // The object finds the buffer to write to through this symbol. It is cleared right after the
  // call, so nothing can write to the buffer once it has been freed.
  gensym("_preset")->s_thing = (t_object *)buf;
  object_method(x, gensym("preset"));
  gensym("_preset")->s_thing = nullptr;
  // One empty message is ready for the first atoms, and each semicolon opens the next. The final
  // semicolon leaves an empty one at the end, which pop_back removes.
  std::vector<std::vector<t_atom>> msgs(1);
  long ti = 0, doff = 0;
  t_atom a;
  while (!binbuf_getatom(buf, &ti, &doff, &a)) {
    if (a.a_type == ATOM_SEMICOLON) msgs.emplace_back();
    else msgs.back().push_back(a);
  }
  msgs.pop_back();
  ASSERT_EQ(msgs.size(), 4u);
  EXPECT_EQ(boxtest::atoms_text(nullptr, 3, msgs[0].data() + 1), "<null> barfield recall_preset 300");
  // Each message starts with four atoms: the object, the class name, recall_preset and the index
  // of the first slider. At most 251 values follow, so 300 sliders split into 251 and 49, the
  // second chunk starting at 251.
  ASSERT_EQ(msgs[1].size(), 4u + 251);
  EXPECT_EQ(atom_getlong(&msgs[1][3]), 0);
  EXPECT_EQ(atom_getlong(&msgs[1][4 + 250]), 250);
  ASSERT_EQ(msgs[2].size(), 4u + 49);
  EXPECT_EQ(atom_getlong(&msgs[2][3]), 251);
  EXPECT_EQ(atom_getlong(&msgs[2].back()), 299);
  // The last message has no arguments. It is the one that makes the box send after all chunks have
  // been stored.
  ASSERT_EQ(msgs[3].size(), 3u);
  /* recall into a fresh box: one output at the end */
  t_barfield *y = make_field("@setminmax 0 1000 @settype 0");
  ASSERT_TRUE(y);
  boxtest::log().clear();
  for (auto &m : msgs) {
    ASSERT_EQ(m[0].a_w.w_obj, (t_object *)x);
    // The first three atoms are object, class and message name, so the arguments begin at atom 3.
    // The target is replaced by y, since the stored pointer still names x.
    typedmess((t_object *)y, atom_getsym(&m[2]), (long)m.size() - 3, m.data() + 3);
  }
  // A single log entry shows that neither the size message nor the value chunks send, so a patch
  // never sees a half-recalled state.
  ASSERT_EQ(boxtest::log().size(), 1u);
  EXPECT_EQ(boxtest::log()[0].substr(0, 14), "0:list 0 1 2 3");
  EXPECT_EQ(y->size, 300);
  EXPECT_EQ(y->values[299], 299);
  freeobject((t_object *)buf);
  /* a short record is one list, up to 251 values */
  run(&x->box, "list 1.5 2");
  // Integer mode also applies to stored presets: 1.5 is written as 1, so the fraction is lost on
  // recall.
  EXPECT_EQ(uitest::preset_text((t_object *)x), "<box> barfield list 1 2 ;");
  for (long n : {251L, 252L}) {
    object_attr_setlong(x, gensym("size"), n);
    std::string text = uitest::preset_text((t_object *)x);
    long messages = (long)std::count(text.begin(), text.end(), ';');
    // At 252 sliders the record needs a size message, chunks of 251 and 1, and the closing
    // message, which makes four.
    EXPECT_EQ(messages, n == 251 ? 1 : 4) << n;
    EXPECT_EQ(text.rfind(n == 251 ? "<box> barfield list" : "<box> barfield recall_preset 252 ;", 0), 0u) << n;
  }
}

TEST_F(Barfield, StateValues) {
  t_barfield *x = make_field("@setminmax 0 10");
  ASSERT_TRUE(x);
  run(&x->box, "list 1.5 2 3");
  long ac = 0;
  t_atom *av = nullptr;
  // With a count of 0 and a null pointer the object allocates the atoms and the caller must free
  // them with sysmem_freeptr.
  object_method(x, gensym("getvalueof"), &ac, &av);
  ASSERT_EQ(ac, 3);
  EXPECT_EQ(atom_getfloat(av), 1.5f);
  sysmem_freeptr(av);
  t_atom two[2];
  // Here the caller supplies room for two atoms while the box has three sliders. The count must
  // stay at 2, or the third value would be written past the array.
  ac = 2;
  av = two;
  object_attr_setlong(x, gensym("settype"), 0);
  object_method(x, gensym("getvalueof"), &ac, &av);
  EXPECT_EQ(ac, 2);
  EXPECT_EQ(two[0].a_type, ATOM_LONG);
  EXPECT_EQ(atom_getlong(two), 1);
  uitest::Listener *l = uitest::listen_to(&x->box);
  std::vector<t_atom> in = boxtest::parse("4 5 6 7");
  boxtest::log().clear();
  // Four values arrive for three sliders, so a state value resizes the box as a list does, and it
  // also sends.
  object_method(x, gensym("setvalueof"), 4L, in.data());
  EXPECT_EQ(values(x), "4 5 6 7");
  EXPECT_EQ(l->modified, 0) << "a state value is no edit";
  EXPECT_EQ(sent(), "0:list 4 5 6 7");
  uitest::stop_listening(l, &x->box);
}

TEST_F(Barfield, AttributeSetters) {
  t_barfield *x = make_field();
  ASSERT_TRUE(x);
  auto disabled = [&](const char *name) {
    t_object *attr = (t_object *)object_attr_get(x, gensym(name));
    return attr && object_attr_getlong(attr, gensym("disabled")) != 0;
  };
  struct SizeCase {
    double in;
    long size;
  };
  // The limits are 1 and 32767; values outside are pulled to the nearer end rather than refused.
  for (const SizeCase &c : {SizeCase{0, 1}, SizeCase{40000, 32767}, SizeCase{-5, 1}, SizeCase{12, 12}}) {
    object_attr_setfloat(x, gensym("size"), c.in);
    EXPECT_EQ(x->size, c.size) << c.in;
  }
  object_attr_setlong(x, gensym("candycane"), 30);
  EXPECT_EQ(x->candycane, 23);
  EXPECT_FALSE(disabled("candicane8"));
  object_attr_setlong(x, gensym("candycane"), 0);
  EXPECT_EQ(x->candycane, 1);
  for (const char *n : {"candicane2", "candicane5", "candicane8"}) EXPECT_TRUE(disabled(n)) << n;
  object_attr_setlong(x, gensym("candycane"), 3);
  // The number in the attribute name counts the slider colour as the first, so a cycle of 3 uses
  // candicane2 and candicane3, and candicane4 onwards is disabled.
  EXPECT_FALSE(disabled("candicane3"));
  EXPECT_TRUE(disabled("candicane4"));
  // The fraction is cut, not rounded: 1.7 becomes style 1, stored as 11. Changing the style also
  // resets drawbars and drawlines and disables ghostbar.
  object_attr_setfloat(x, gensym("setstyle"), 1.7);
  EXPECT_EQ(x->setstyle, 11);
  EXPECT_TRUE(x->drawbars);
  EXPECT_FALSE(x->drawlines);
  EXPECT_TRUE(disabled("ghostbar"));
  EXPECT_EQ(object_attr_getlong(x, gensym("setstyle")), 1);
  object_attr_setlong(x, gensym("setstyle"), 9);
  // Style 9 is limited to 5 before the 10 is added, giving 15.
  EXPECT_EQ(x->setstyle, 15);
  object_attr_setlong(x, gensym("drawpeaks"), 0);
  EXPECT_TRUE(disabled("peakcolor"));
  // The attribute is a bit mask with one bit per side. The value 5 is 4 + 1 and turns on two
  // sides, left and top; the getter packs the four fields back into the same number.
  object_attr_setlong(x, gensym("border"), 5);
  EXPECT_EQ(x->border_left, 1);
  EXPECT_EQ(x->border_right, 0);
  EXPECT_EQ(x->border_top, 1);
  EXPECT_EQ(x->border_bottom, 0);
  EXPECT_EQ(object_attr_getlong(x, gensym("border")), 5);
  object_attr_setlong(x, gensym("thickness"), 0);
  EXPECT_EQ(x->thickness, 1);
  object_attr_setlong(x, gensym("ghostbar"), 300);
  EXPECT_EQ(x->ghostbar, 100);
  std::vector<t_atom> rgb = boxtest::parse("255 0 0");
  object_attr_setvalueof(x, gensym("frgb"), 3, rgb.data());
  EXPECT_EQ(x->slidercolor.red, 1);
  EXPECT_EQ(x->slidercolor.green, 0);
  // One index sets three colours: black sliders, a white background and grey peaks. The red set
  // through frgb is overwritten.
  run(&x->box, "color 0");
  EXPECT_EQ(x->slidercolor.red, 0);
  EXPECT_EQ(x->bgcolor.red, 1);
  EXPECT_EQ(x->peakcolor.red, 0.5);
}

TEST_F(Barfield, LegacyMessages) {
  t_barfield *x = make_field();
  ASSERT_TRUE(x);
  run(&x->box, "cont_data");
  EXPECT_EQ(x->contdata, 1);
  run(&x->box, "setcontdata 0");
  EXPECT_EQ(x->contdata, 0);
  run(&x->box, "peak_hold");
  EXPECT_EQ(x->drawpeaks, 1);
  // A float argument is accepted as a switch value, and 0.0 means off.
  run(&x->box, "setpeakhold 0.0");
  EXPECT_EQ(x->drawpeaks, 0);
  run(&x->box, "interpolate");
  // Sent bare, this message ends with the setting off, where cont_data and peak_hold ended with it
  // on. A bare name must not be read as "switch on".
  EXPECT_EQ(x->interp, 0);
  run(&x->box, "pixborder 3");
  EXPECT_EQ(x->spacing, 3);
  run(&x->box, "displayonly 1");
  EXPECT_EQ(x->box.b_ignoreclick, 1);
  run(&x->box, "setorientation 0");
  EXPECT_EQ(x->orientation, 0);
  run(&x->box, "drawbars 1; drawlines 1");
  // These messages set the two flags independently, so both can be true at once, whereas setting
  // style 1 turns one on and the other off.
  EXPECT_TRUE(x->drawbars && x->drawlines);
  // This message takes one flag per side as four arguments, not the bit mask used by the border
  // attribute.
  run(&x->box, "setborder 1 0 1 0");
  EXPECT_EQ(x->border_top, 1);
  EXPECT_EQ(x->border_left, 0);
  // The messages id and whatever must pass without output, and echo 0 keeps the float that follows
  // from sending.
  EXPECT_EQ(run(&x->box, "id 1 2; whatever 3; interp 1; echo 0; float 0.5"), "");
  EXPECT_EQ(x->interp, 1);
}

TEST_F(Barfield, TheLegacyTextFormBecomesAttributes) {
  uitest::prepare();
  t_barfield *probe = make_field();
  // The word 3441 is 0xD71: 13 - 10 = 3 is the style, 7 - 6 = 1 the type and the last digit the
  // orientation. The next word, 59, is 32 + 16 + 11: the low four bits give border 11, the two
  // above them contdata and drawpeaks.
  ASSERT_TRUE(probe);
  /* style word 0x0D7 1: style 13 - 10, type 7 - 6, vertical; flags 0x3B */
  std::string all = uitest::stdargs_text(
      "barfield", "5 6 40 120 0 127 8 3441 59 1 2 3 4 5 6", nullptr,
      {"patching_rect", "setminmax", "size", "setstyle", "settype", "orientation", "contdata", "drawpeaks", "border",
       "signed", "spacing", "thickness", "candycane", "ghostbar", "compatibility"});
  EXPECT_EQ(all,
            "patching_rect 5. 6. 40. 120.; setminmax 0. 127.; size 8; setstyle 3; settype 1; orientation 1; "
            "contdata 1; drawpeaks 1; border 11; signed 1; spacing 2; thickness 3; candycane 4; ghostbar 5; "
            "compatibility 6");
  EXPECT_EQ(uitest::stdargs_text("barfield", "1 2 3", nullptr, {"patching_rect"}), "patching_rect <missing>");
  // A setting is taken only when all its numbers are present. Five numbers fill the rectangle, but
  // the range has just one of its two ends and is left unset.
  EXPECT_EQ(uitest::stdargs_text("barfield", "1 2 3 4 0", nullptr, {"patching_rect", "setminmax"}),
            "patching_rect 1. 2. 3. 4.; setminmax <missing>");
  /* arithmetic shifts: a negative word keeps its sign bits */
  EXPECT_EQ(uitest::stdargs_text("barfield", "0 0 1 1 0 1 1 -1", nullptr, {"setstyle", "settype", "orientation"}),
            "setstyle 5; settype 9; orientation 7");
}

TEST_F(Barfield, OneSliderRecallWithoutArraysIsSafeAndAResizeRecovers) {
  t_barfield *x = make_field("@size 4");
  ASSERT_TRUE(x);
  // A single argument is the new size, as in the first message of a long preset. It changes the
  // size and sends nothing.
  run(&x->box, "recall_preset 2");
  EXPECT_EQ(x->size, 2);
  EXPECT_EQ(values(x), "0 0");
  // With more arguments the first is the starting slot, counted from 0: 0.5 goes to slot 1, and
  // 0.25 and 0.125 would fall on slots 2 and 3, which do not exist.
  run(&x->box, "recall_preset 1 0.5 0.25 0.125");
  EXPECT_EQ(values(x), "0 0.5") << "slots past the last slider are not written";
  run(&x->box, "recall_preset -1 0.75 0.5");
  // From -1, the 0.75 belongs to slot -1 and is dropped, but the slot count still advances, so 0.5
  // lands on slot 0. Slot 1 keeps its earlier 0.5.
  EXPECT_EQ(values(x), "0.5 0.5") << "slot -1 skipped";
  EXPECT_EQ(run(&x->box, "recall_preset"), "0:list 0.5 0.5");
}

}  // namespace
