/* kyvo.gain~: outlets, messages and keys against the parameter, the gain
   ramp and the meters run vector by vector through caught routines, the
   meter clock on the simulated clock, layout, painting into an image and
   the mouse, and the faults of non-finite input. */
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plugins/kyvo.gain~/kyvogain.h"
#include "tests/plugins/outdev_fixture.h"
#include "params/param_private.h"
#include "tests/support/box_fixture.h"
#include "tests/support/hostbridge.h"

using boxtest::log;

namespace {
// The pointer holds its own address, which gives a view that is non-null and equal to no other
// object. It serves only for comparison, as no real object lies behind it.
t_object *s_view = (t_object *)&s_view;
// Set by paint() just for the time of its two paint calls and null otherwise.
t_jgraphics *s_context;
// Positions the box asked the mouse pointer to take, in order. It outlives a single test, so SetUp
// empties it.
std::vector<std::pair<double, double>> s_pointer;
}  // namespace
// Stands in for the view's drawing context: a box paints into the test's image only when it is
// handed s_view, and any other view yields null.
extern "C" t_jgraphics *patcherview_get_jgraphics(t_object *view) { return view == s_view ? s_context : nullptr; }
// Records the wanted position instead of moving a pointer, so the mouse tests need no window. Both
// objects are ignored.
extern "C" void jmouse_setposition_box(t_object *, t_object *, double x, double y) { s_pointer.push_back({x, y}); }

namespace {

// Gives each test a fresh patcher on the simulated scheduler, plus recorders that write what a box
// sends into the shared log.
class KyvoGain : public SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    // A fatal assertion inside prepare() would only leave prepare() itself; the wrapper makes
    // SetUp stop as well.
    ASSERT_NO_FATAL_FAILURE(plugtest::prepare());
    patcher = test_patcher();
    ASSERT_TRUE(patcher);
    s_pointer.clear();
  }
  // The patcher may be null here, either because SetUp failed or because a test freed it early and
  // cleared the field. The base class goes last, since it was set up first.
  void TearDown() override {
    for (auto *r : recs) freeobject(r);
    if (patcher) object_free(patcher);
    SchedTest::TearDown();
  }
  // Makes a 48 by 136 box with the given attributes added after the fixed ones. Returns null if
  // the box can't be made, so callers assert on the result before using it.
  t_kyvogain *make(const char *attrs = "") {
    std::string text = std::string("@zekclass kyvo.gain~ @patching_rect 0 0 48 136 ") + attrs;
    auto *x = (t_kyvogain *)newobject_sprintf(patcher, "%s", text.c_str());
    if (!x) return nullptr;
    // Outlets 0 and 1 carry signals and get no recorder. The recorder's number is the outlet
    // index, which is why log lines start with 2, 3 or 4.
    for (long i = 2; i < outlet_count((t_object *)x); i++) {
      boxtest::Recorder *r = boxtest::recorder_new(i);
      outlet_add(outlet_nth((t_object *)x, i), &r->ob);
      recs.push_back(r);
    }
    // The tick has to come before the log is emptied, so that anything sent while the parameter is
    // taken in does not count as output of the test.
    test_tick(); /* the hub takes the parameter in */
    log().clear();
    return x;
  }
  t_object *patcher = nullptr;
  std::vector<boxtest::Recorder *> recs;
};

// Joins the log lines with "; " and empties the log, so each call reports only what was sent since
// the one before. An empty result means nothing was sent.
std::string joined() {
  std::string s;
  for (auto &l : log()) s += (s.empty() ? "" : "; ") + l;
  log().clear();
  return s;
}

// Reads the value back through the parameter, not from the box's own copy. The NaN start makes a
// failed read fail the comparisons that follow.
double real_value(t_kyvogain *x) {
  double v = std::nan("");
  object_parameter_value_get((t_object *)x, 1, 1, &v);
  return v;
}

// Reads one parameter setting as a number, or NaN if the call reports an error or gives no atoms.
// The atoms are allocated by the call, because av goes in as null, and must be freed here.
double info(t_kyvogain *x, long code) {
  long ac = 0;
  t_atom *av = nullptr;
  double v = std::nan("");
  if (!object_parameter_getinfo((t_object *)x, code, &ac, &av) && ac > 0) v = atom_getfloat(av);
  if (av) sysmem_freeptr(av);
  return v;
}

// The expected gain for a level: -6 gives 10^-0.3, about 0.5012, while -70 and below give exactly
// 0 and not the small number the formula would yield.
double dbtoa(double db) { return db <= -70 ? 0 : std::pow(10.0, db * 0.05); }

/* two DC inlets of 64 samples at 44.1 kHz; connected flags per inlet */
struct Chain {
  // Vectors 0 and 1 are the inlets, 2 and 3 the outlets. Tests may refill the inlets between
  // vectors.
  sigtest::Signals s;
  Chain(t_kyvogain *x, float left, float right, short c0 = 1, short c1 = 1) {
    // The order of the four calls fixes the vector indices that out() and the fills below rely on.
    s.add(64, 44100, 0, c0);
    s.add(64, 44100, 0, c1);
    s.add(64, 44100, 0, 0);
    s.add(64, 44100, 0, 0);
    std::fill(s.vectors[0].begin(), s.vectors[0].end(), left);
    std::fill(s.vectors[1].begin(), s.vectors[1].end(), right);
    s.dsp((t_object *)x);
  }
  const std::vector<float> &out(int k) const { return s.vectors[(size_t)(2 + k)]; }
};

// Also pins the order of output: the raw value leaves outlet 3 before the value leaves outlet 2.
// For -6 the raw value is (-6 + 70) / 76 = 0.842105.
TEST_F(KyvoGain, OutletsAndAssistTexts) {
  t_kyvogain *x = make();
  ASSERT_TRUE(x);
  EXPECT_EQ(outlet_count((t_object *)x), 5);
  char text[512];
  const char *const kWant[] = {"(signal) Scaled Signal (ch 1)", "(signal) Scaled Signal (ch 2)",
                               "(Int/Float) Parameter Value (-70.00-6.00)", "Parameter Raw Value (0.-1.)",
                               "(list) Amplitude of Both Channels (in dB)"};
  for (long i = 0; i < 5; i++) {
    object_method(x, gensym("assist"), nullptr, 2L, i, text);
    EXPECT_STREQ(text, kWant[i]);
  }
  // The first number picks the side: 2 asked about outlets above, 1 asks about an inlet.
  object_method(x, gensym("assist"), nullptr, 1L, 0L, text);
  EXPECT_STREQ(text, "(signal) Audio Signal to be Scaled (ch 1), (Int/Float) Parameter Value (-70.00-6.00)");
  boxtest::send_text((t_object *)x, "float -6");
  EXPECT_EQ(joined(), "3:float " + std::to_string(64.0 / 76).substr(0, 8) + "; 2:float -6");
}


// One message, the value it must leave behind and the log it must cause; an empty log means the
// value changes silently.
struct MessageCase {
  const char *input;
  double value;
  const char *sent;
};

// Raw values follow (value + 70) / 76, so 3 gives 73 / 76 = 0.960526 and 0 gives 0.921053. An
// input of 100 is clipped to the top, 6, and "set" stores without sending.
TEST_F(KyvoGain, MessagesKeysAndDrags) {
  const MessageCase kCases[] = {
      {"float 3", 3, "3:float 0.960526; 2:float 3"},
      {"int 3", 3, "3:float 0.960526; 2:float 3"},
      {"assign 3", 3, "3:float 0.960526; 2:float 3"},
      {"set 3", 3, ""},
      {"float 100", 6, "3:float 1; 2:float 6"},
      {"rawfloat 0", -70, "3:float 0; 2:float -70"},
      {"bang", 0, "3:float 0.921053; 2:float 0"},
      {"init", 0, "3:float 0.921053; 2:float 0"},
  };
  // Each case gets a new box, since "bang" and "init" expect the starting value 0 and would
  // otherwise see the value left by the case before.
  for (const MessageCase &c : kCases) {
    t_kyvogain *x = make();
    ASSERT_TRUE(x);
    boxtest::send_text((t_object *)x, c.input);
    EXPECT_NEAR(real_value(x), c.value, 1e-9) << c.input;
    // The box keeps its own copy of the value beside the parameter's, and the two must agree after
    // every message.
    EXPECT_NEAR(kyvo_load(x->common.value), c.value, 1e-9) << c.input;
    EXPECT_EQ(joined(), c.sent) << c.input;
    freeobject((t_object *)x);
  }
}

TEST_F(KyvoGain, PresetStoresFloatWithTheValue) {
  t_kyvogain *x = make();
  ASSERT_TRUE(x);
  boxtest::send_text((t_object *)x, "float -6");
  t_binbuf *b = binbuf_new();
  // The box finds the buffer to write to through this symbol, so it is bound only around the call.
  // It is unbound before the assertions, which may leave the test early.
  gensym("_preset")->s_thing = (t_object *)b;
  object_method(x, gensym("preset"));
  gensym("_preset")->s_thing = nullptr;
  std::vector<t_atom> got;
  long type = 0, data = 0;
  t_atom a;
  while (!binbuf_getatom(b, &type, &data, &a)) got.push_back(a);
  // The stored message is the box, its class name, "float" and the value, in that order.
  ASSERT_GE(got.size(), 4u); /* and the message's end */
  EXPECT_EQ(atom_getobj(&got[0]), (t_object *)x);
  EXPECT_EQ(atom_getsym(&got[1]), gensym("kyvo.gain~"));
  EXPECT_EQ(atom_getsym(&got[2]), gensym("float"));
  EXPECT_EQ(atom_getfloat(&got[3]), -6);
  freeobject((t_object *)b);
}

TEST_F(KyvoGain, ArrowsBackspaceAndMacro) {
  t_kyvogain *x = make();
  ASSERT_TRUE(x);
  // One arrow step is 1/127 of the range, 76 / 127 or about 0.598, starting from 0. A return of 1
  // tells that the key was used.
  EXPECT_EQ((long)object_method(x, gensym("key"), s_view, (long)KYVO_KEY_UP, 0L, 0L), 1);
  EXPECT_NEAR(real_value(x), 76.0 / 127, 1e-6);
  EXPECT_FALSE(joined().empty());
  // Backspace goes back to the initial value, 0.
  object_method(x, gensym("key"), s_view, (long)KYVO_KEY_BACKSPACE, 0L, 0L);
  EXPECT_NEAR(real_value(x), 0, 1e-9);
  boxtest::send_text((t_object *)x, "float 6");
  log().clear();
  object_method(x, gensym("key"), s_view, (long)KYVO_KEY_UP, 0L, 0L);
  EXPECT_EQ(joined(), "") << "up at the top changes nothing";
  // While a macro controls the parameter, incoming values are dropped without any output, even
  // "set", so the value stays at the 6 reached above.
  x->common.automationstate = KYVO_AUTO_MACRO;
  for (const char *m : {"float -10", "int -10", "set -10", "assign -10"}) {
    boxtest::send_text((t_object *)x, m);
    EXPECT_EQ(real_value(x), 6) << m;
  }
  EXPECT_EQ(joined(), "");
}

// A step count wins a step of range / (steps - 1): five steps give 76 / 4 = 19, so one key press
// from -70 lands on -51. Without a count, the unit style decides between one unit and 1/127 of the
// range.
TEST_F(KyvoGain, ArrowStepsFollowStepsAndUnitStyle) {
  struct Step {
    long info, value;
    double after;
  };
  const Step kSteps[] = {
      {KYVO_INFO_STEPS, 5, -70 + 76 / 4.0}, /* quarters of the range */
      {KYVO_INFO_UNITSTYLE, 0, -69},        /* Int: one unit */
      {KYVO_INFO_UNITSTYLE, 8, -69},        /* MIDI: one unit */
      {KYVO_INFO_UNITSTYLE, 4, -70 + 76 / 127.0},
  };
  for (const Step &k : kSteps) {
    t_kyvogain *x = make();
    ASSERT_TRUE(x);
    t_atom a;
    /* a new box may take over the record of the one freed before */
    atom_setlong(&a, 0);
    // Both settings are put back to their defaults before the case's own one is applied, so that a
    // leftover step count can't decide the unit style cases.
    object_parameter_setinfo((t_object *)x, KYVO_INFO_STEPS, 1, &a);
    atom_setlong(&a, 4);
    object_parameter_setinfo((t_object *)x, KYVO_INFO_UNITSTYLE, 1, &a);
    atom_setlong(&a, k.value);
    object_parameter_setinfo((t_object *)x, k.info, 1, &a);
    boxtest::send_text((t_object *)x, "float -70");
    object_method(x, gensym("key"), s_view, (long)KYVO_KEY_RIGHT, 0L, 0L);
    EXPECT_NEAR(real_value(x), k.after, 1e-4) << k.info << " " << k.value;
    // The opposite arrow must undo the step and land on the bottom again.
    object_method(x, gensym("key"), s_view, (long)KYVO_KEY_LEFT, 0L, 0L);
    EXPECT_NEAR(real_value(x), -70, 1e-4) << k.info << " " << k.value;
    freeobject((t_object *)x);
  }
}

// Only keys that can be part of typing a number, or of correcting it, are let through: digits,
// sign, point, backspace and delete. Key, modifier and character go in by address.
TEST_F(KyvoGain, KeyFilter) {
  t_kyvogain *x = make();
  ASSERT_TRUE(x);
  struct K {
    long key, ch, pass;
  };
  const K kKeys[] = {{0, '5', 1}, {0, '-', 1}, {0, '.', 1}, {KYVO_KEY_BACKSPACE, 0, 1}, {KYVO_KEY_DELETE, 0, 1},
                     {0, 'a', 0}, {KYVO_KEY_TAB, 0, 0},     {KYVO_KEY_RETURN, 0, 0},    {KYVO_KEY_ESCAPE, 0, 0}};
  for (const K &k : kKeys) {
    long key = k.key, mod = 0, ch = k.ch;
    EXPECT_EQ((long)object_method(x, gensym("keyfilter"), nullptr, &key, &mod, &ch), k.pass) << k.key << " " << k.ch;
  }
  char buffer[64] = "";
  object_method(x, gensym("tostring"), buffer, 64L);
  EXPECT_NE(std::string(buffer).find("0"), std::string::npos) << buffer;
}

// A new level is reached over six vectors in a straight line. With a target of 0.5012, the fourth
// vector (v = 3) starts halfway, at about 0.7506.
TEST_F(KyvoGain, RampOverSixVectorsAndSilence) {
  t_kyvogain *x = make();
  ASSERT_TRUE(x);
  Chain ch(x, 1.0f, 1.0f);
  sigtest::run_vector();
  EXPECT_FLOAT_EQ(ch.out(0)[0], 1.0f);
  boxtest::send_text((t_object *)x, "float -6");
  // Rounded to float first, because the steady output is later compared with the gain in that
  // precision.
  const double target = (float)dbtoa(-6);
  for (int v = 0; v < 6; v++) {
    sigtest::run_vector();
    double start = 1 + (target - 1) * v / 6.0;
    EXPECT_NEAR(ch.out(0)[0], start, 1e-5) << v;
    // The last sample of a vector lies 63/64 of the way through its step; the next vector starts
    // at the full step, so there is no jump between vectors.
    EXPECT_NEAR(ch.out(1)[63], start + (target - 1) / 6.0 * 63 / 64, 1e-5) << v;
  }
  sigtest::run_vector();
  EXPECT_FLOAT_EQ(ch.out(0)[0], (float)target);
  EXPECT_FLOAT_EQ(ch.out(1)[10], (float)target);
  boxtest::send_text((t_object *)x, "float -70");
  // Six vectors of ramp and one steady vector. The result must be exactly 0, not merely very
  // quiet.
  for (int v = 0; v < 7; v++) sigtest::run_vector();
  EXPECT_EQ(ch.out(0)[5], 0.0f);
}

/* The stereo routine and the one-channel routine give a channel the same
   bits, ramping and steady, at vector sizes below, at and above one pass
   of the loop; once steady an output is the input times the gain to the
   bit, and the one-channel routine's other outlet is silent. */
TEST_F(KyvoGain, BothRoutinesGiveTheSameBitsAtEveryVectorSize) {
  for (int n : {8, 64, 520}) {
    SCOPED_TRACE(n);
    t_kyvogain *st = make(), *one = make();
    ASSERT_TRUE(st && one);
    sigtest::Signals a, b;
    // Both sets have four vectors, but the second inlet is connected only in a, which is what
    // gives one box the stereo routine and the other the one-channel routine.
    for (sigtest::Signals *s : {&a, &b})
      for (int k = 0; k < 4; k++) s->add(n, 44100, 0, k == 0 || (k == 1 && s == &a));
    // A fixed seed makes the noise the same on every run, and both sets receive the same samples,
    // between -1 and 1.
    uint32_t seed = 12345;
    for (int c = 0; c < 2; c++)
      for (int i = 0; i < n; i++) {
        seed = seed * 1664525u + 1013904223u;
        a.vectors[(size_t)c][(size_t)i] = b.vectors[(size_t)c][(size_t)i] = (float)(int32_t)seed / 2147483648.0f;
      }
    std::vector<sigtest::Routine> routines;
    // Each box must add exactly one routine. It is copied out right after its dsp call, so that
    // the two can be run by hand in step.
    for (auto [x, s] : {std::pair{st, &a}, std::pair{one, &b}}) {
      ASSERT_EQ(s->dsp((t_object *)x), 1u);
      routines.push_back(sigtest::routines()[0]);
    }
    // Vectors 0 and 1 run at the starting gain, and the change arrives before vector 2. The count
    // must outlast the ramp even at 8 samples, because the check after the loop takes the last
    // vector as steady.
    for (int v = 0; v < 70; v++) {
      if (v == 2)
        for (t_kyvogain *x : {st, one}) boxtest::send_text((t_object *)x, "float -6");
      for (sigtest::Routine &r : routines) r.fn(r.w.data());
      for (int i = 0; i < n; i++) {
        // Comparing the bit patterns is stricter than comparing floats, which would let 0 and -0
        // pass as equal.
        ASSERT_EQ(std::bit_cast<uint32_t>(a.vectors[2][(size_t)i]), std::bit_cast<uint32_t>(b.vectors[2][(size_t)i]))
            << "vector " << v << ", sample " << i;
        ASSERT_EQ(b.vectors[3][(size_t)i], 0.0f) << i;
      }
    }
    const float g = (float)dbtoa(-6);
    for (int c = 0; c < 2; c++)
      for (int i = 0; i < n; i++)
        ASSERT_EQ(a.vectors[(size_t)(2 + c)][(size_t)i], a.vectors[(size_t)c][(size_t)i] * g) << c << " " << i;
    EXPECT_EQ(a.vectors[0], b.vectors[0]) << "inputs are read, never written";
  }
}

// The unconnected left inlet holds 0.25, so any leak from it would show up in the silent left
// output.
TEST_F(KyvoGain, RightInletOnly) {
  t_kyvogain *x = make();
  ASSERT_TRUE(x);
  Chain ch(x, 0.25f, 0.5f, 0, 1);
  EXPECT_EQ(x->channelmode, 2);
  sigtest::run_vector();
  EXPECT_EQ(ch.out(0)[3], 0.0f);
  EXPECT_FLOAT_EQ(ch.out(1)[3], 0.5f);
  /* the envelope starts at -999 and rises by half the distance a vector */
  EXPECT_EQ(x->envelope[0], -999 + (0.5 + 999) * 0.5);
  // The remaining distance halves with each vector: after 41 vectors in all it is 999.5 / 2^41,
  // far below the tolerance.
  for (int v = 0; v < 40; v++) sigtest::run_vector();
  EXPECT_NEAR(x->envelope[0], 0.5, 1e-6);
  // With one channel running, its envelope is kept in entry 0 even if it is the right one, and
  // entry 1 stays at its start value.
  EXPECT_EQ(x->envelope[1], -999);
}

// The gain is shut completely, so a meter reading of 1 can only come from the signal before the
// fader.
TEST_F(KyvoGain, MetersHoldAndClock) {
  t_kyvogain *x = make("@metering 0");
  ASSERT_TRUE(x);
  Chain ch(x, 1.0f, 1.0f);
  boxtest::send_text((t_object *)x, "float -70");
  log().clear();
  for (int v = 0; v < 60; v++) sigtest::run_vector();
  EXPECT_NEAR(x->envelope[0], 1.0, 1e-6) << "pre fader shows the input";
  tick_at(1);
  std::string sent = joined();
  // The search is limited to position 0, so this tests that the log begins with a list from outlet
  // 4.
  EXPECT_EQ(sent.rfind("4:list", 0), 0u) << sent;
  /* the clock stopped with no audio running: no further lists */
  tick_at(100);
  EXPECT_EQ(joined(), "");
  /* after silence the held peak stays one second of samples */
  std::fill(ch.s.vectors[0].begin(), ch.s.vectors[0].end(), 0.0f);
  int vectors = 0;
  // Only the left channel goes silent. One second is 44100 samples; 689 vectors use up 44096 of
  // them, and the 690th takes the count below 0. The limit of 2000 ends the loop if the peak is
  // never let go.
  while (x->held[0] > 0.5 && vectors < 2000) {
    sigtest::run_vector();
    vectors++;
  }
  EXPECT_EQ(vectors, 690) << "the first vector that takes the count below 0";
}

TEST_F(KyvoGain, NonFiniteInputAndAttributes) {
  t_kyvogain *x = make();
  ASSERT_TRUE(x);
  Chain ch(x, 0.5f, std::numeric_limits<float>::infinity());
  // The infinity on the right must not get into either envelope, as an envelope that builds on its
  // last value would never recover.
  for (int v = 0; v < 3; v++) sigtest::run_vector();
  EXPECT_TRUE(std::isfinite(x->envelope[1]));
  EXPECT_TRUE(std::isfinite(x->envelope[0]));
  double nan = std::nan("");
  object_attr_setfloat(x, gensym("interp"), nan);
  EXPECT_EQ(x->interp, 10);
  object_attr_setfloat(x, gensym("interval"), nan);
  EXPECT_EQ(x->interval, 20);
  t_atom two[2];
  atom_setfloat(two, nan);
  atom_setfloat(two + 1, 40);
  // The two ends are handled separately: NaN leaves the lower end at -70, while 40 is cut to 32
  // and still taken.
  object_attr_setvalueof(x, gensym("display_range"), 2, two);
  EXPECT_EQ(x->display_range[0], -70);
  EXPECT_EQ(x->display_range[1], 32);
  boxtest::send_text((t_object *)x, "float -6");
  object_method(x, gensym("rawfloat"), nan);
  EXPECT_NEAR(real_value(x), -6, 1e-9);
}

// Minimum and maximum are both 10, so the range has no width to divide by and no part below 0 dB.
// A click, drag and release must still give finite numbers.
TEST_F(KyvoGain, RangeThatDoesNotStraddleZero) {
  t_kyvogain *x = make("@parameter_mmin 10 @parameter_mmax 10");
  ASSERT_TRUE(x);
  t_pt pt = {33, 60};
  object_method(x, gensym("mousedown"), s_view, pt, 0L);
  t_pt d = {0, 5};
  object_method(x, gensym("mousedragdelta"), s_view, d, 0L);
  object_method(x, gensym("mouseup"), s_view, pt, 0L);
  EXPECT_TRUE(std::isfinite(real_value(x)));
  for (auto &p : s_pointer) EXPECT_TRUE(std::isfinite(p.first) && std::isfinite(p.second));
}

// Checks the smallest size allowed upright, then the change to horizontal, where the sides swap:
// the old height of 136 becomes the width and the height is 28.
TEST_F(KyvoGain, Layout) {
  t_kyvogain *x = make();
  ASSERT_TRUE(x);
  t_rect r = {0, 0, 10, 10};
  object_method(x, gensym("oksize"), &r);
  EXPECT_EQ(r.width, 27);
  EXPECT_EQ(r.height, 50);
  object_attr_setlong(x, gensym("showname"), 0);
  object_attr_setlong(x, gensym("shownumber"), 0);
  object_attr_setlong(x, gensym("orientation"), 1);
  t_rect p;
  jbox_get_patching_rect((t_object *)x, &p);
  EXPECT_EQ(p.width, 136);
  EXPECT_EQ(p.height, 28);
  // Lying down, a width that is too small is raised to 50 and an excessive height is brought down
  // to 28.
  t_rect big = {0, 0, 20, 300};
  object_method(x, gensym("oksize"), &big);
  EXPECT_EQ(big.width, 50);
  EXPECT_EQ(big.height, 28);
}

// Runs both paint passes into a new image and returns it; the caller must destroy the surface. The
// context is cleared afterwards, so later calls can't reach a destroyed one.
t_jsurface *paint(t_kyvogain *x, long w, long h) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h);
  s_context = jgraphics_create(s);
  object_method(x, gensym("paint"), s_view);
  object_method(x, gensym("paintoverchildren"), s_view);
  jgraphics_destroy(s_context);
  s_context = nullptr;
  return s;
}

// Compares colours within 0.02 per channel, about 5 steps of 255, and ignores alpha.
bool near(const t_jrgba &a, const t_jrgba &b) {
  return std::fabs(a.red - b.red) < 0.02 && std::fabs(a.green - b.green) < 0.02 && std::fabs(a.blue - b.blue) < 0.02;
}

TEST_F(KyvoGain, PaintsTriangleAndMeters) {
  t_kyvogain *x = make("@showname 0");
  ASSERT_TRUE(x);
  t_jsurface *s = paint(x, 48, 136);
  double T = x->slidertop;
  t_jrgba c;
  jgraphics_image_surface_get_pixel(s, 37, (long)T + 9, &c);
  EXPECT_TRUE(near(c, x->tricolor)) << c.red << " " << c.green << " " << c.blue;
  /* a silent meter: the column keeps its background */
  jgraphics_image_surface_get_pixel(s, 21, 100, &c);
  EXPECT_TRUE(near(c, x->slidercolor));
  jgraphics_surface_destroy(s);
  object_attr_setchar(x, gensym("hasfocus"), 1);
  s = paint(x, 48, 136);
  jgraphics_image_surface_get_pixel(s, 37, (long)T + 9, &c);
  EXPECT_TRUE(near(c, x->trioncolor));
  jgraphics_image_surface_get_pixel(s, 0, 0, &c);
  EXPECT_GT(c.alpha, 0.3) << "focus corner";
  jgraphics_surface_destroy(s);
}

TEST_F(KyvoGain, FullClipZoneAndInactiveColours) {
  t_kyvogain *x = make("@showname 0");
  ASSERT_TRUE(x);
  // The envelopes are set by hand and no audio runs, so the meter level is exact.
  x->envelope[0] = x->envelope[1] = 4.0; /* 12 dB, above the display's top */
  t_jsurface *s = paint(x, 48, 136);
  double T = x->slidertop, CB = x->clipbottom, B = x->sliderbottom;
  t_jrgba c;
  jgraphics_image_surface_get_pixel(s, 21, (long)T, &c);
  /* the first row's centre already lies a little into the gradient */
  EXPECT_GT(c.red, 0.95);
  EXPECT_LT(c.green, 0.12) << "the gradient starts in the overload colour";
  jgraphics_image_surface_get_pixel(s, 21, (long)CB - 1, &c);
  EXPECT_GT(c.green, 0.5) << "the gradient ends in the warning colour";
  jgraphics_surface_destroy(s);
  object_attr_setchar(x, gensym("active"), 0);
  // 0.5 is about -6 dB, enough to light the bottom of the column, where the cold colour is
  // expected in its inactive variant.
  x->envelope[0] = x->envelope[1] = 0.5;
  s = paint(x, 48, 136);
  jgraphics_image_surface_get_pixel(s, 21, (long)B - 1, &c);
  EXPECT_TRUE(near(c, x->inactivecoldcolor)) << c.red << " " << c.green << " " << c.blue;
  jgraphics_surface_destroy(s);
}

// The value outlet feeds the box's own inlet, so the value comes back while it is still being
// sent. Just one raw value and one value may be logged; a second round would mean the loop is not
// cut.
TEST_F(KyvoGain, OutputDuringOutputSendsNothing) {
  t_kyvogain *x = make();
  ASSERT_TRUE(x);
  outlet_add(outlet_nth((t_object *)x, 2), (t_object *)x); /* a feedback cord */
  object_method(x, gensym("key"), s_view, (long)KYVO_KEY_UP, 0L, 0L);
  EXPECT_EQ(log().size(), 2u) << joined();
  outlet_rm(outlet_nth((t_object *)x, 2), (t_object *)x);
}

// In relative mode 127 px cover the whole range of 76, so 127 px up goes from -70 to 6. With the
// modifier the same way down covers a tenth, 7.6, and ends at -1.6.
TEST_F(KyvoGain, MouseDrags) {
  t_kyvogain *x = make("@relative 1");
  ASSERT_TRUE(x);
  t_jsurface *s = paint(x, 48, 136);
  jgraphics_surface_destroy(s);
  boxtest::send_text((t_object *)x, "float -70");
  t_pt pt = {30, 60};
  object_method(x, gensym("mousedown"), s_view, pt, 0L);
  EXPECT_NEAR(real_value(x), -70, 1e-9) << "a relative click does not jump";
  t_pt up = {0, -127};
  object_method(x, gensym("mousedragdelta"), s_view, up, 0L);
  EXPECT_NEAR(real_value(x), 6, 1e-9);
  t_pt fine = {0, 127};
  object_method(x, gensym("mousedragdelta"), s_view, fine, 1L);
  EXPECT_NEAR(real_value(x), 6 - 7.6, 1e-6);
  object_method(x, gensym("mouseup"), s_view, pt, 0L);
  EXPECT_TRUE(s_pointer.empty());

  // In absolute mode a click takes the value at the pointer, here the top, 6. On release the
  // pointer is put on the triangle's tip, which a relative drag must not do.
  object_attr_setlong(x, gensym("relative"), 0);
  t_pt clip = {30, (double)x->slidertop};
  object_method(x, gensym("mousedown"), s_view, clip, 0L);
  EXPECT_NEAR(real_value(x), 6, 1e-9);
  object_method(x, gensym("mouseup"), s_view, clip, 0L);
  ASSERT_EQ(s_pointer.size(), 1u);
  EXPECT_EQ(s_pointer[0].first, 35);
  EXPECT_EQ(s_pointer[0].second, x->slidertop);
}

TEST_F(KyvoGain, DictionaryRestoresRangeAndUnitStyle) {
  // The range sits two levels down in the saved data, under "valueof". Only the outer dictionary
  // is freed, since appending hands the inner ones over to it.
  t_dictionary *d = box_dict("@zekclass kyvo.gain~ @patching_rect 0 0 48 136 @parameter_enable 1");
  t_dictionary *saa = dictionary_new(), *vo = dictionary_new();
  dictionary_appendfloat(vo, gensym("parameter_mmin"), -40);
  dictionary_appendfloat(vo, gensym("parameter_mmax"), 12);
  dictionary_appendlong(vo, gensym("parameter_unitstyle"), 3);
  dictionary_appenddictionary(saa, gensym("valueof"), (t_object *)vo);
  dictionary_appenddictionary(d, gensym("saved_attribute_attributes"), (t_object *)saa);
  auto *x = (t_kyvogain *)newobject_fromdictionary(patcher, d);
  object_free(d);
  ASSERT_TRUE(x);
  test_tick();
  EXPECT_EQ(info(x, KYVO_INFO_MIN), -40);
  EXPECT_EQ(info(x, KYVO_INFO_MAX), 12);
  EXPECT_EQ(info(x, KYVO_INFO_UNITSTYLE), 3);

  d = box_dict("@zekclass kyvo.gain~ @patching_rect 0 0 48 136 @interp bar");
  // A symbol sits where a dictionary belongs, and interp gets a word. The box must still be made,
  // with its defaults.
  dictionary_appendsym(d, gensym("saved_attribute_attributes"), gensym("valueof"));
  auto *bad = (t_kyvogain *)newobject_fromdictionary(patcher, d);
  object_free(d);
  ASSERT_TRUE(bad);
  test_tick();
  EXPECT_EQ(info(bad, KYVO_INFO_MIN), -70);
  EXPECT_EQ(info(bad, KYVO_INFO_MAX), 6);
  EXPECT_EQ(info(bad, KYVO_INFO_UNITSTYLE), 4);
  EXPECT_EQ(bad->interp, 10);
}

TEST_F(KyvoGain, InactiveDeviceSendsAnOutsideChangeOnceWhenActiveAgain) {
  t_kyvogain *x = make();
  ASSERT_TRUE(x);
  t_param_object *r = zek_params::record_of((t_object *)x);
  ASSERT_TRUE(r);
  object_notify(r, gensym("devicestatechanged"), (void *)1);
  EXPECT_EQ(x->common.devicestate, 1);
  // Written straight into the record, so the box hears nothing of the change at this point.
  r->automation.value = -20; /* the host moved it meanwhile */
  object_method(x, gensym("key"), s_view, (long)KYVO_KEY_DOWN, 0L, 0L);
  EXPECT_EQ(joined(), "") << "an inactive device sends nothing unforced";
  // The key press above acted on the value, so it is set again before the device becomes active.
  // The raw value to expect is 50 / 76 = 0.657895.
  r->automation.value = -20;
  object_notify(r, gensym("devicestatechanged"), (void *)0);
  EXPECT_EQ(joined(), "3:float 0.657895; 2:float -20");
  // Repeating the active state must not send the value a second time.
  object_notify(r, gensym("devicestatechanged"), (void *)0);
  EXPECT_EQ(joined(), "");
}

t_jrgba pixel_at(t_jsurface *s, long px, long py) {
  t_jrgba c;
  jgraphics_image_surface_get_pixel(s, px, py, &c);
  return c;
}

// The box's learning flag stays on throughout, so the device's mode and the macro state alone
// decide what is drawn. Modes 1 and 3 give tint and label; mode 2 gives only the tint, and not
// even that under a macro.
TEST_F(KyvoGain, LearningOverlayWithThePlugDevice) {
  HostBridge hb = hostbridge_install(patcher, 16, true);
  ASSERT_TRUE(hb.device);
  t_kyvogain *x = make("@showname 0");
  ASSERT_TRUE(x);
  t_atom a;
  atom_setsym(&a, gensym("CC 7"));
  // Both assignment texts are filled in, so a missing label comes from the mode and not from an
  // empty text.
  object_attr_setvalueof(zek_params::record_of((t_object *)x), gensym("parameter_assignment_text_midi"), 1, &a);
  atom_setsym(&a, gensym("M1"));
  object_attr_setvalueof(zek_params::record_of((t_object *)x), gensym("parameter_assignment_text_macro"), 1, &a);
  object_attr_setchar(x, gensym("learning"), 1);
  struct Mode {
    long mode;
    int32_t automation;
    bool tint, label;
  };
  const Mode kModes[] = {{1, 0, true, true}, {2, 0, true, false}, {2, KYVO_AUTO_MACRO, false, false},
                         {3, 0, true, true}, {0, 0, false, false}};
  for (const Mode &m : kModes) {
    hb.device->learning_mode = m.mode;
    x->common.automationstate = m.automation;
    t_jsurface *s = paint(x, 48, 136);
    // One pixel near the left edge stands for the tint and one in the upper right corner for the
    // label.
    t_jrgba tint = pixel_at(s, 1, 60), label = pixel_at(s, 46, 1);
    EXPECT_EQ(tint.alpha > 0.3 && tint.red > 0.9, m.tint) << m.mode << " " << tint.alpha;
    EXPECT_EQ(label.alpha > 0.9 && label.red > 0.9, m.label) << m.mode;
    jgraphics_surface_destroy(s);
  }
  /* the macro mark */
  hb.device->learning_mode = 0;
  x->common.automationstate = KYVO_AUTO_MACRO;
  t_jsurface *s = paint(x, 48, 136);
  t_jrgba mark = pixel_at(s, (long)x->common.automarkx + 2, (long)x->common.automarky + 2);
  EXPECT_GT(mark.alpha, 0.9);
  jgraphics_surface_destroy(s);
  // The box and patcher go before the bridge they were made under. The field is then cleared so
  // that TearDown does not free the patcher again.
  freeobject((t_object *)x);
  object_free(patcher);
  patcher = nullptr;
  hostbridge_free(hb);
}

}  // namespace
