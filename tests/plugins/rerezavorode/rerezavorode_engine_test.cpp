/* rerezavorode~ in a patcher on the offline engine: a sine at bin 32 in
   64-sample vectors makes a frame every 8 vectors peaking at bin 32, the
   first frame starts the display clock, and the "interval" attribute
   stops and restarts the polling (simulated clock). */
#include <cmath>
#include <vector>

#include "tests/plugins/rerezavorode_fixture.h"
#include "tests/support/box_fixture.h"
#include "tests/support/patcher_fixture.h"
#include "zek/zek_dsp.h"

namespace {

/* "tscopesrc~ bin": a sine of `bin` cycles per 1024 samples; "float v"
   makes it a constant. */
struct Source {
  // The header has to stay the first member, because box pointers and Source pointers are cast to
  // one another.
  t_pxobject ob;
  double bin;
  // Running sample count, kept across vectors so that the sine continues without a jump at a
  // vector boundary.
  long t;
  int constant;
  float value;
};
t_class *s_source;

// w[1] to w[3] are the three arguments source_dsp passes to dsp_add, in that order. Returning w +
// 4 steps over the routine's own slot and those three, so a change in the argument count must be
// made in both places.
intptr_t *source_perform(intptr_t *w) {
  Source *x = (Source *)w[1];
  float *out = (float *)w[2];
  const long n = (long)w[3];
  if (x->ob.z_disabled) return w + 4;
  for (long i = 0; i < n; i++, x->t++)
    out[i] = x->constant ? x->value : (float)std::sin(2 * M_PI * x->bin * (double)x->t / 1024.0);
  return w + 4;
}
void source_dsp(Source *x, t_signal **sp, short *) { dsp_add(source_perform, 3, x, sp[0]->s_vec, (intptr_t)sp[0]->s_n); }
void source_float(Source *x, double v) {
  x->constant = 1;
  x->value = (float)v;
}
void *source_new(t_symbol *, long ac, t_atom *av) {
  Source *x = (Source *)object_alloc(s_source);
  z_dsp_setup(&x->ob, 0);
  outlet_new(x, "signal");
  x->bin = ac > 0 ? atom_getfloat(av) : 32;
  return x;
}
void source_free(Source *x) { z_dsp_free(&x->ob); }

// The class pointer is static and outlives a single test, so the guard keeps later SetUp calls
// from registering the class again.
void register_source() {
  if (s_source) return;
  s_source = class_new("tscopesrc~", (method)source_new, (method)source_free, (long)sizeof(Source), nullptr,
                       ATOM_VARIABLE, 0);
  class_addmethod(s_source, (method)source_dsp, "dsp", ATOM_UNTYPED, 0);
  class_addmethod(s_source, (method)source_float, "float", ATOM_FLOAT, 0);
  class_dspinit(s_source);
  class_register(gensym("box"), s_source);
}

class SscopeEngine : public SchedTest {
 protected:
  // The source class must be registered before the patcher is asked for a box with the text
  // "tscopesrc~ 32", and the offline device is chosen before a test starts the engine.
  void SetUp() override {
    SchedTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(scopetest::prepare());
    register_source();
    dsp_engine();
    dsp_setdevice(DSP_DEVICE_OFFLINE);
    p = test_patcher();
    ASSERT_TRUE(p);
    src = (t_jbox *)newobject_sprintf(p, "@zekclass newobj @text \"tscopesrc~ 32\" @patching_rect 0 0 40 20");
    scope = (t_jbox *)newobject_sprintf(p, "@zekclass rerezavorode~ @patching_rect 0 40 300 100");
    ASSERT_TRUE(src && scope);
    x = (t_sscope *)jbox_get_object((t_object *)scope);
    ASSERT_TRUE(x);
  }
  void TearDown() override {
    // Audio stops before the patcher is freed, since the running chain holds raw pointers to the
    // boxes.
    dsp_offline_stop();
    object_free(p);
    SchedTest::TearDown();
  }
  t_object *p = nullptr;
  t_jbox *src = nullptr, *scope = nullptr;
  t_sscope *x = nullptr;
};

TEST_F(SscopeEngine, SineAtBin32FramesEveryEightVectors) {
  ASSERT_TRUE(cord(p, src, 0, scope, 0));
  ASSERT_EQ(dsp_offline_start(44100, 64, 1), 0);
  ASSERT_TRUE(x->ring);
  std::vector<long> frames_at;
  for (long v = 0; v < 24; v++) {
    const int32_t before = x->writeslot;
    ASSERT_EQ(dsp_offline_run(1), 1);
    if (x->writeslot != before) frames_at.push_back(v);
  }
  // Vectors are counted from 0, so a frame completes at the end of the eighth: 8 × 64 = 512 new
  // samples, half of the 1024-sample frame.
  EXPECT_EQ(frames_at, (std::vector<long>{7, 15, 23}));
  const float *f = sscope_takeframe(x);
  // Bin k has its real part at f[k] and its imaginary part at f[1024 + k]. The search starts at 1
  // to leave out the constant term.
  long best = 1;
  for (long k = 1; k < 512; k++)
    if (std::hypot(f[k], f[1024 + k]) > std::hypot(f[best], f[1024 + best])) best = k;
  EXPECT_EQ(best, 32);
  // The window sums to 512, as the constant in the next test shows, and a unit sine on an exact
  // bin reaches half of that sum.
  EXPECT_NEAR(std::hypot(f[32], f[1024 + 32]), 256, 1);
}

TEST_F(SscopeEngine, OutsideValuesAreConditioned) {
  ASSERT_TRUE(cord(p, src, 0, scope, 0));
  // Sent before the start so that the very first sample in the ring is already the constant, which
  // is expected to be held to 10000.
  object_method(jbox_get_object((t_object *)src), gensym("float"), 50000.0);
  ASSERT_EQ(dsp_offline_start(44100, 64, 1), 0);
  dsp_offline_run(16);
  EXPECT_EQ(x->ring[0], 10000);
  const float *f = sscope_takeframe(x);
  EXPECT_NEAR(f[0], 10000 * 512, 10); /* a constant through the window */
  source_float((Source *)jbox_get_object((t_object *)src), NAN);
  // Sixteen vectors are 1024 samples, enough to push the earlier constant out of the frame. Zeros
  // in both halves then show that NaN was replaced on the way in.
  dsp_offline_run(16);
  f = sscope_takeframe(x);
  for (long k = 0; k < 2048; k++) ASSERT_EQ(f[k], 0) << k;
}

/* Without a cord the box still makes and zeroes its buffers (it draws an
   empty spectrum) but runs nothing. */
TEST_F(SscopeEngine, UnconnectedBoxMakesBuffersOnly) {
  ASSERT_EQ(dsp_offline_start(44100, 64, 1), 0);
  ASSERT_TRUE(x->frames[0] && x->ring);
  const int32_t slot = x->writeslot;
  dsp_offline_run(16);
  EXPECT_EQ(x->writeslot, slot);
  EXPECT_EQ(x->fresh, 0);
}

TEST_F(SscopeEngine, FirstFrameStartsTheClockAndIntervalControlsPolling) {
  ASSERT_TRUE(cord(p, src, 0, scope, 0));
  ASSERT_EQ(dsp_offline_start(44100, 64, 1), 0);
  EXPECT_EQ(x->clockidle, 1);
  // A single vector is enough to clear clockidle, well before writeslot first moves at the eighth;
  // hence fresh is still 0 at the tick below.
  dsp_offline_run(1);
  EXPECT_EQ(x->clockidle, 0);
  EXPECT_EQ(x->clock->c_state, 0) << "pending";
  tick_at(0);
  EXPECT_EQ(x->fresh, 0);
  EXPECT_EQ(x->clock->c_state, 0) << "re-armed while the chain runs";
  EXPECT_EQ(x->clock->c_due, 20);
  // An interval of 0 does not cancel the tick already due at 20; that tick runs and does not
  // re-arm. The later change to 50 arms the clock from the current time, 20 + 50 = 70.
  object_attr_setlong(x, gensym("interval"), 0);
  tick_at(20);
  EXPECT_EQ(x->clock->c_state, -1) << "stopped after the next tick";
  dsp_offline_run(1); /* clock no longer idle: the frame does not restart it */
  EXPECT_EQ(x->clock->c_state, -1);
  object_attr_setlong(x, gensym("interval"), 50);
  EXPECT_EQ(x->clock->c_state, 0) << "restarted at once";
  EXPECT_EQ(x->clock->c_due, 70);
  dsp_offline_stop();
  tick_at(70);
  EXPECT_EQ(x->clock->c_state, -1) << "audio stopped: unset";
}

}  // namespace
