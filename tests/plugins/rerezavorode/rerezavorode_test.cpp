/* rerezavorode~: creation, attributes and their setter rules, legacy
   arguments and colour messages, the cursor read-out and painting before
   any signal set-up. */
#include <cmath>
#include <string>
#include <vector>

#include "tests/plugins/rerezavorode_fixture.h"
#include "tests/support/console_capture.h"

namespace {

using scopetest::make_scope;

// Each test gets its own box, made from typed text in a shared patcher, drives it with text
// messages or by fetching a method's address, then reads the box's struct fields directly. The
// bundle must be installed before the box is made, which fixes the order in SetUp. State that
// outlives a test is the recorder's log and the binding of "#X", so the tests that use the log
// clear it before each step. No test here sets up the signal side, so the box keeps its creation
// rate and has no buffers.
class Sscope : public ::testing::Test {
 protected:
  void SetUp() override {
    // An ASSERT inside prepare() only leaves prepare() itself; this wrapper makes SetUp stop too,
    // and gtest then skips the test body.
    ASSERT_NO_FATAL_FAILURE(scopetest::prepare());
    x = make_scope();
    ASSERT_TRUE(x);
  }
  void TearDown() override {
    // TearDown runs even when SetUp failed, so x can still be null here.
    if (x) freeobject((t_object *)x);
  }
  // The text goes in as a message, so the attribute setters and their clipping run; tests that
  // write a field directly bypass them.
  void send(const char *text) { boxtest::send_text((t_object *)x, text); }
  t_sscope *x = nullptr;
};

TEST_F(Sscope, CreationDefaults) {
  EXPECT_EQ(x->framehost, nullptr);
  EXPECT_EQ(x->interval, 20);
  EXPECT_EQ(x->logamp, 1);
  EXPECT_EQ(x->monochrome, 1);
  EXPECT_EQ(x->border, 1);
  EXPECT_EQ(x->rounded, 8);
  EXPECT_FLOAT_EQ(x->range[1], 1.2f);
  // The upper limit follows the box's own rate: at 44100 it is 22050, and the third linear marker
  // below is 44100 * 0.375 = 16537.5.
  EXPECT_FLOAT_EQ(x->domain[1], (float)(x->sr / 2));
  EXPECT_EQ(x->fftsize, 1024);
  EXPECT_EQ(x->hop, 512);
  EXPECT_EQ(x->sonoreset, 1);
  // Creation allocates no ring; painting and the cursor read-out have to work without one.
  EXPECT_EQ(x->ring, nullptr);
  EXPECT_FLOAT_EQ(x->linmarkers[2], (float)(x->sr * 0.375));
  EXPECT_FLOAT_EQ(x->logmarkers[3], 10000);
  t_rect r;
  jbox_get_patching_rect((t_object *)x, &r);
  EXPECT_EQ(r.width, 300);
  EXPECT_EQ(r.height, 100);
  t_jrgba c = x->colors[SC_BG];
  EXPECT_NEAR(c.red, 0.94267, 1e-6);
  EXPECT_NEAR(x->colors[SC_SONOMEDHI].green, 0.75, 1e-6);
  EXPECT_EQ(jbox_numinlets((t_jbox *)x), 2);
  EXPECT_EQ(outlet_count((t_object *)x), 1);
}

TEST_F(Sscope, RangeAndDomainSetterRules) {
  struct Case {
    const char *msg;
    float lo, hi;
  };
  // One value is the maximum with a minimum of 0, negatives become 0, and a reversed pair is
  // swapped: 3 -2 becomes 3 0 and then 0 3. A maximum of 0 is lifted to 0.00001, so the range
  // never has zero height, as with -4.
  const Case kRange[] = {
      {"range 5", 0, 5}, {"range 3 -2", 0, 3}, {"range 0 0", 0, 0.00001f},
      {"range 0.5 0.2", 0.2f, 0.5f}, {"range -4", 0, 0.00001f},
  };
  for (const Case &c : kRange) {
    send(c.msg);
    EXPECT_FLOAT_EQ(x->range[0], c.lo) << c.msg;
    EXPECT_FLOAT_EQ(x->range[1], c.hi) << c.msg;
  }
  struct Dom {
    const char *msg;
    float lo, hi, dlo, dhi;
  };
  // The domain as asked for is stored apart from the one drawn: 30000 stays in domain, while
  // drawndomain stops at half the rate, 22050 at 44100. Unlike the range, a domain of 0 0 is kept
  // as it is.
  const Dom kDomain[] = {
      {"domain 30000", 0, 30000, 0, 22050},
      {"domain 500 100", 100, 500, 100, 500},
      {"domain -5 -10", 0, 0, 0, 0},
      {"domain -5", 0, 0, 0, 0},
  };
  for (const Dom &c : kDomain) {
    send(c.msg);
    EXPECT_FLOAT_EQ(x->domain[0], c.lo) << c.msg;
    EXPECT_FLOAT_EQ(x->domain[1], c.hi) << c.msg;
    EXPECT_FLOAT_EQ(x->drawndomain[0], c.dlo) << c.msg;
    EXPECT_FLOAT_EQ(x->drawndomain[1], c.dhi) << c.msg;
  }
  // Gives the range known values, so the checks at the end can show that a message without
  // arguments changes nothing.
  send("range 1 2");
  ConsoleCapture cap;
  send("range");
  send("domain");
  const std::vector<std::string> lines = cap.texts();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("range requires (optional) min, rir gain"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("domain requires (optional) min, rir freq"), std::string::npos) << lines[1];
  EXPECT_FLOAT_EQ(x->range[0], 1);
  EXPECT_FLOAT_EQ(x->range[1], 2);
}

TEST_F(Sscope, ClippedAttributes) {
  send("orientation 7");
  EXPECT_EQ(x->orientation, 3);
  send("scroll -1");
  EXPECT_EQ(x->scroll, 0);
  send("rounded 50");
  EXPECT_EQ(x->rounded, 20);
  send("interval -5");
  EXPECT_EQ(x->interval, 0);
}

/* Which colours the inspector greys out follows sono and monochrome. */
TEST_F(Sscope, ColourAttributesEnabledByMode) {
  // Reads the "disabled" attribute that belongs to the attribute itself, not the colour's value.
  auto disabled = [&](const char *a) { return object_attr_attr_getlong(x, gensym(a), gensym("disabled")) != 0; };
  struct Case {
    const char *msgs;
    bool bg, sonohi, sonomono;
  };
  // The rows build on each other, as sono and monochrome carry over: the last one runs with
  // monochrome still 0 and sono back to 0, where both sonogram groups are disabled.
  const Case kCases[] = {
      {"sono 0", false, true, true},
      {"sono 1", true, false, false},   /* monochrome still 1: mono colours on */
      {"monochrome 0", true, true, false},
      {"sono 0", false, true, true},
  };
  send("monochrome 1");
  for (const Case &c : kCases) {
    send(c.msgs);
    const bool mono = x->monochrome != 0;
    // With sono on exactly one of the two sonogram groups is enabled, and with sono off neither
    // is.
    const bool expect_sonohi_enabled = x->sono && !mono, expect_mono_enabled = x->sono && mono;
    EXPECT_EQ(disabled("bgcolor"), x->sono != 0) << c.msgs;
    EXPECT_EQ(disabled("fgcolor"), x->sono != 0) << c.msgs;
    EXPECT_EQ(disabled("sonohicolor"), !expect_sonohi_enabled) << c.msgs;
    EXPECT_EQ(disabled("sonolocolor"), !expect_sonohi_enabled) << c.msgs;
    EXPECT_EQ(disabled("sonomonofgcolor"), !expect_mono_enabled) << c.msgs;
  }
  /* switching the sonogram on asks for a cleared image */
  x->sonoreset = 0;
  // The last row left sono at 0, so this is a real switch from 0 to 1. The flag was cleared by
  // hand because creation already sets it.
  send("sono 1");
  EXPECT_EQ(x->sonoreset, 1);
}

TEST_F(Sscope, OksizeHoldsTheLimits) {
  struct Case {
    double w, h, ow, oh;
  };
  // The limits are 64 x 32 and 1024 x 512. Within them the width is rounded to a whole number,
  // 300.6 to 301, but the height keeps its fraction, 40.5.
  const Case kCases[] = {{10, 10, 64, 32}, {2000, 900, 1024, 512}, {300.6, 100, 301, 100}, {99.4, 40.5, 99, 40.5}};
  method m = zgetfn((t_object *)x, gensym("oksize"));
  ASSERT_TRUE(m);
  for (const Case &c : kCases) {
    t_rect r = {0, 0, c.w, c.h};
    // The rectangle is changed in place, and the result 1 is checked as well as the size.
    EXPECT_EQ(((long (*)(t_sscope *, t_rect *))m)(x, &r), 1);
    EXPECT_EQ(r.width, c.ow) << c.w;
    EXPECT_EQ(r.height, c.oh) << c.h;
  }
}

TEST_F(Sscope, LegacyColourMessages) {
  // The foreground takes the palette colour and the others are offsets from it: the background
  // adds 0.15625 to each channel, so a red of 1 becomes 1.15625.
  send("color 21");
  EXPECT_NEAR(x->colors[SC_FG].red, 1, 1e-9);
  EXPECT_NEAR(x->colors[SC_FG].green, 1, 1e-9);
  EXPECT_NEAR(x->colors[SC_FG].blue, 0.43137, 1e-9);
  EXPECT_NEAR(x->colors[SC_BG].blue, 0.43137 + 0.15625, 1e-9); /* not clamped */
  EXPECT_NEAR(x->colors[SC_BG].red, 1.15625, 1e-9);
  t_jrgba zero;
  set_jrgba_from_boxcolor_index(0, &zero);
  // Index 0 and these indices outside the accepted ones all give the colour of index 0. Sending 21
  // first makes every case start from the same other colour.
  for (const char *m : {"color 40", "color 0", "color -3", "color 16"}) {
    send("color 21");
    send(m);
    EXPECT_NEAR(x->colors[SC_FG].red, zero.red, 1e-9) << m;
    EXPECT_NEAR(x->colors[SC_FG].blue, zero.blue, 1e-9) << m;
  }
  send("rgb 255 0 127.5");
  EXPECT_NEAR(x->colors[SC_FG].red, 1, 1e-9);
  EXPECT_NEAR(x->colors[SC_FG].blue, 0.5, 1e-9);
  // The marker is the foreground less 0.15625 and the peak is the foreground plus 0.07813, so
  // channels can leave 0 .. 1 at either end.
  EXPECT_NEAR(x->colors[SC_MARKER].green, -0.15625, 1e-9);
  EXPECT_NEAR(x->colors[SC_PEAK].red, 1.07813, 1e-9);
  EXPECT_EQ(x->colors[SC_CURVE].red + x->colors[SC_CURVE].alpha, 1);
  // A symbol counts as 0 here, and leaves green at 1 for the next check: had "rgb 1 2" been
  // applied, green would be 2/255.
  send("rgb foo 255 255");
  EXPECT_NEAR(x->colors[SC_FG].red, 0, 1e-9);
  send("rgb 1 2"); /* too few: only a redraw */
  EXPECT_NEAR(x->colors[SC_FG].green, 1, 1e-9);
  /* the alias takes 0 .. 255 components */
  send("rgb2 0 255 0");
  EXPECT_NEAR(x->colors[SC_CURVE].green, 1, 1e-6);
}

TEST_F(Sscope, MethodsAndAssistance) {
  for (const char *m : {"bang", "rgb", "color", "done"}) {
    t_method_object *mo = object_getmethod_object(x, gensym(m));
    ASSERT_TRUE(mo) << m;
    EXPECT_EQ(object_attr_getlong(mo, gensym("undocumented")), 1) << m;
  }
  char text[512] = "";
  // The first number picks the side, 1 for inlets and 2 for outlets, and the second is the index
  // counted from 0.
  object_method(x, gensym("assist"), nullptr, 1L, 1L, text);
  EXPECT_STREQ(text, "(signal) Imaginary Signal (Inside pfft~)");
  object_method(x, gensym("assist"), nullptr, 1L, 0L, text);
  EXPECT_STREQ(text, "(signal) Input signal");
  object_method(x, gensym("assist"), nullptr, 2L, 0L, text);
  EXPECT_STREQ(text, "undefined");
  t_jboxdrawparams p = {};
  object_method(x, gensym("getdrawparams"), nullptr, &p);
  EXPECT_EQ(p.d_cornersize, 8);
  EXPECT_EQ(p.d_borderthickness, 1);
  EXPECT_NEAR(p.d_bordercolor.red, 0.62817, 1e-6);
  EXPECT_NEAR(p.d_boxfillcolor.red, 0.94267, 1e-6);
}

/* Messages to "#X" reach the newest box until "done". */
TEST_F(Sscope, PoundXIsBoundUntilDone) {
  EXPECT_EQ(gensym("#X")->s_thing, (t_object *)x);
  t_sscope *y = make_scope();
  ASSERT_TRUE(y);
  EXPECT_EQ(gensym("#X")->s_thing, (t_object *)y);
  // Goes through the symbol's binding rather than y, so it proves that the newer box replaced x as
  // the receiver.
  boxtest::send_text(gensym("#X")->s_thing, "interval 77");
  EXPECT_EQ(y->interval, 77);
  boxtest::send_text((t_object *)y, "done");
  EXPECT_EQ(gensym("#X")->s_thing, nullptr);
  freeobject((t_object *)y);
  // z is freed without a "done", so freeing alone has to clear the binding; otherwise the symbol
  // would point at freed memory.
  t_sscope *z = make_scope();
  freeobject((t_object *)z);
  EXPECT_EQ(gensym("#X")->s_thing, nullptr); /* a freed box is never left bound */
}

/* A legacy box line hands the constructor its words after the dictionary. */
TEST_F(Sscope, LegacyArgumentsBecomeAttributes) {
  t_dictionary *bd = dictionary_new();
  dictionary_appendobject_flags(bd, gensym("#P"), scopetest::patcher(), 1);
  std::vector<t_atom> args(1);
  atom_setobj(&args[0], bd);
  // The first four words are the rectangle and the fifth is the interval. No word sets the corner
  // radius, yet it ends as 0, not the 8 of a new box.
  for (const t_atom &a : boxtest::parse("10 20 300 100 50 0 1 2 0 1 0 1 0")) args.push_back(a);
  t_sscope *y = (t_sscope *)object_new_typed(gensym("box"), gensym("rerezavorode~"), (long)args.size(), args.data());
  object_free(bd);
  ASSERT_TRUE(y);
  t_rect r;
  jbox_get_patching_rect((t_object *)y, &r);
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.y, 20);
  EXPECT_EQ(r.width, 300);
  EXPECT_EQ(r.height, 100);
  EXPECT_EQ(y->interval, 50);
  EXPECT_EQ(y->orientation, 0);
  EXPECT_EQ(y->sono, 1);
  EXPECT_EQ(y->scroll, 2);
  EXPECT_EQ(y->monochrome, 0);
  EXPECT_EQ(y->border, 1);
  EXPECT_EQ(y->logamp, 1);
  EXPECT_EQ(y->logfreq, 1);
  EXPECT_EQ(y->phasespect, 0);
  EXPECT_EQ(y->rounded, 0);
  freeobject((t_object *)y);

  /* three or fewer arguments add nothing */
  method stdargs = zgetfn((t_object *)x, gensym("stdargs"));
  // x only serves to look up the address: the routine takes a dictionary, not a box, as its first
  // argument.
  ASSERT_TRUE(stdargs);
  t_dictionary *d = dictionary_new();
  std::vector<t_atom> av = boxtest::parse("1 2 3");
  ((void (*)(t_dictionary *, t_symbol *, long, t_atom *))stdargs)(d, gensym("rerezavorode~"), 3, av.data());
  EXPECT_EQ(dictionary_getentrycount(d), 0);
  av = boxtest::parse("1 2 3 4 5 6");
  ((void (*)(t_dictionary *, t_symbol *, long, t_atom *))stdargs)(d, gensym("rerezavorode~"), 6, av.data());
  // Six words fill three entries, four of them going into the rectangle; rounded is added without
  // a word of its own.
  EXPECT_EQ(dictionary_getentrycount(d), 4); /* patching_rect, interval, orientation, rounded */
  object_free(d);
}

// Calls the box's mouse method with its C signature. The ASSERT ends only this helper, so the
// calling test goes on after a failed lookup.
void mouse(t_sscope *x, const char *sel, t_object *view, double px, double py) {
  method m = zgetfn((t_object *)x, gensym(sel));
  ASSERT_TRUE(m) << sel;
  ((void (*)(t_sscope *, t_object *, t_pt, long))m)(x, view, t_pt{px, py}, 0);
}

TEST_F(Sscope, CursorReadOutAtTheCorners) {
  boxtest::Recorder *rec = boxtest::recorder_new(0);
  outlet_add(outlet_nth((t_object *)x, 0), &rec->ob);
  scopetest::View *view = scopetest::view_new();
  struct Case {
    int orientation;
    double px, py;
    const char *heard;
  };
  // Pixels count down from the top, so y = 100 is amplitude 0 and y = 0 is 1.2. The scale is
  // linear although logamp is 1 by default: the middle, 150 50, reads 22050 / 2 = 11025 and 1.2 /
  // 2 = 0.6.
  const Case kCases[] = {
      {0, 0, 100, "0:list 0 0"},       {0, 0, 0, "0:list 0 1.2"},
      {0, 300, 0, "0:list 22050 1.2"}, {0, 300, 100, "0:list 22050 0"},
      {1, 0, 100, "0:list 0 0"},       {1, 300, 0, "0:list 22050 1.2"},
      {1, 150, 50, "0:list 11025 0.6"},
  };
  for (const Case &c : kCases) {
    x->orientation = c.orientation;
    boxtest::log().clear();
    mouse(x, "mousemove", &view->ob, c.px, c.py);
    ASSERT_EQ(boxtest::log().size(), 1u);
    EXPECT_EQ(boxtest::log()[0], c.heard) << c.orientation << " " << c.px << " " << c.py;
  }
  boxtest::log().clear();
  mouse(x, "mouseleave", &view->ob, 0, 0);
  // Neither value can be a real reading, as domain and range start at 0; a listener can take the
  // pair as "no cursor".
  EXPECT_EQ(boxtest::log(), (std::vector<std::string>{"0:list -1 -1"}));
  boxtest::log().clear();
  // In sonogram mode both moving and leaving send nothing.
  x->sono = 1;
  mouse(x, "mousemove", &view->ob, 10, 10);
  mouse(x, "mouseleave", &view->ob, 0, 0);
  EXPECT_TRUE(boxtest::log().empty());
  freeobject(&view->ob);
  freeobject(&rec->ob);
}

/* Before any signal set-up only the background and the markers show. */
TEST_F(Sscope, PaintBeforeDspDrawsBackgroundAndMarkers) {
  scopetest::View *view = scopetest::view_new();
  t_jsurface *s = scopetest::paint(x, &view->ob);
  // x = 110 lies between the markers at 75 and 150, so this pixel is plain background.
  const t_jrgba bg = scopetest::pixel(s, 110, 50);
  EXPECT_NEAR(bg.red, 0.94267, 0.01);
  /* linear markers at sr/8, sr/4, 3sr/8 of a 0 .. sr/2 domain: x = 75, 150, 225 */
  for (long mx : {75L, 150L, 225L}) EXPECT_LT(scopetest::pixel(s, mx, 50).red + scopetest::pixel(s, mx + 1, 50).red, 1.5) << mx;
  EXPECT_GT(scopetest::pixel(s, 100, 50).red, 0.9);
  /* the line of amplitude 1 in the logarithmic scale, near the top */
  const long y1 = (long)(100 - (std::log(1 / 1.2 + 0.0001) / 9.21034 + 1) / 1.000011 * 100);
  // The line may be spread over two rows, so their sum is tested: two background pixels would give
  // about 1.89.
  EXPECT_LT(scopetest::pixel(s, 40, y1).red + scopetest::pixel(s, 40, y1 - 1).red, 1.5) << y1;
  /* rounded corners leave the corner pixel clear */
  EXPECT_LT(scopetest::pixel(s, 0, 0).alpha, 0.5);
  // paint() destroys only its drawing context; the surface belongs to the caller.
  jgraphics_surface_destroy(s);
  freeobject(&view->ob);
}

}  // namespace
