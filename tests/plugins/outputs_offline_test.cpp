/* outdev~ and onoffout~ in the engine's offline device: a constant signal
   reaches its channel, "set 0" silences the next vector, two boxes on one
   channel add up, a click on onoffout~ switches the engine; a channel's
   every vector holds what its writers give it, bit for bit, through value
   changes, moves, rechains, frees and restarts; and, where a sound card
   can play, one second through the audio device. */
#include <dirent.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/plugins/plugin_fixture.h"
#include "tests/support/box_fixture.h"
#include "tests/support/patcher_fixture.h"
#include "zek/zek_dsp.h"

namespace {

class OutputsOffline : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(plugtest::prepare());
    gensym("##vst##")->s_thing = nullptr;
    dsp_engine();
    ASSERT_EQ(dsp_setdevice(DSP_DEVICE_OFFLINE), 0);
    patcher = test_patcher();
    ASSERT_TRUE(patcher);
  }
  void TearDown() override {
    dsp_offline_stop();
    if (patcher) object_free(patcher);
  }
  t_jbox *box(const char *text) {
    return (t_jbox *)newobject_sprintf(patcher, "@zekclass newobj @text \"%s\"", text);
  }
  t_object *patcher = nullptr;
};

t_object *object_of(t_jbox *b) { return b ? jbox_get_object((t_object *)b) : nullptr; }

/* every sample of the channel's last vector equals v */
::testing::AssertionResult channel_is(long ch, long n, float v) {
  const float *out = dsp_output(ch);
  if (!out) return ::testing::AssertionFailure() << "no output channel " << ch;
  for (long k = 0; k < n; k++)
    if (out[k] != v) return ::testing::AssertionFailure() << "channel " << ch << "[" << k << "] = " << out[k];
  return ::testing::AssertionSuccess();
}

TEST_F(OutputsOffline, ConstantReachesItsChannelAndSetZeroSilencesTheNextVector) {
  t_jbox *dc = box("dcval~ 0.5");
  t_jbox *out = box("outdev~ 1");
  ASSERT_TRUE(object_of(dc) && object_of(out));
  ASSERT_TRUE(cord(patcher, dc, 0, out, 0));
  ASSERT_EQ(dsp_offline_start(44100, 64, 2), 0);
  EXPECT_EQ(dsp_offline_run(1), 1);
  EXPECT_TRUE(channel_is(0, 64, 0.5f));
  EXPECT_TRUE(channel_is(1, 64, 0.0f));
  boxtest::send_text(object_of(out), "set 0");
  dsp_offline_run(1);
  EXPECT_TRUE(channel_is(0, 64, 0.0f));
  boxtest::send_text(object_of(out), "set 2");
  dsp_offline_run(1);
  EXPECT_TRUE(channel_is(1, 64, 0.5f));
}

TEST_F(OutputsOffline, OnoffoutAndOutdevOnOneChannelAddUp) {
  t_jbox *a = box("dcval~ 0.25");
  t_jbox *b = box("dcval~ 0.5");
  t_jbox *dev = box("outdev~ 2");
  t_jbox *sw = (t_jbox *)newobject_sprintf(patcher, "@zekclass onoffout~ @patching_rect 0 0 45 45");
  ASSERT_TRUE(object_of(a) && object_of(b) && object_of(dev) && sw);
  ASSERT_TRUE(cord(patcher, a, 0, dev, 0));
  ASSERT_TRUE(cord(patcher, b, 0, sw, 1));
  ASSERT_TRUE(cord(patcher, a, 0, sw, 0));
  ASSERT_EQ(dsp_offline_start(44100, 64, 2), 0);
  dsp_offline_run(2);
  EXPECT_TRUE(channel_is(0, 64, 0.25f));
  EXPECT_TRUE(channel_is(1, 64, 0.75f));
}

TEST_F(OutputsOffline, AClickOnOnoffoutSwitchesTheEngine) {
  t_jbox *sw = (t_jbox *)newobject_sprintf(patcher, "@zekclass onoffout~ @patching_rect 0 0 45 45");
  ASSERT_TRUE(sw);
  ASSERT_EQ(sys_getdspstate(), 0);
  t_pt pt = {20, 20};
  object_method(sw, gensym("mousedown"), nullptr, pt, 0L);
  object_method(sw, gensym("mouseup"), nullptr, pt, 0L);
  EXPECT_NE(sys_getdspstate(), 0);
  object_method(sw, gensym("mousedown"), nullptr, pt, 0L);
  object_method(sw, gensym("mouseup"), nullptr, pt, 0L);
  EXPECT_EQ(sys_getdspstate(), 0);
}

/* every sample of the channel's last vector has the bits of v */
::testing::AssertionResult channel_bits(long ch, long n, float v) {
  const float *out = dsp_output(ch);
  if (!out) return ::testing::AssertionFailure() << "no output channel " << ch;
  for (long k = 0; k < n; k++)
    if (std::memcmp(&out[k], &v, sizeof v) != 0)
      return ::testing::AssertionFailure() << "channel " << ch << "[" << k << "] = " << out[k] << ", not " << v;
  return ::testing::AssertionSuccess();
}

/* What an output channel holds is 0 plus each writer's sample, NaN as 0:
   -0 and NaN come out +0, whichever writer comes first. */
TEST_F(OutputsOffline, ChannelHoldsZeroPlusEachWriterBitForBit) {
  t_jbox *a = box("dcval~ 0.5");
  t_jbox *b = box("dcval~ 0");
  t_jbox *one = box("outdev~ 1");
  t_jbox *two = box("outdev~ 2 2");
  ASSERT_TRUE(object_of(a) && object_of(b) && object_of(one) && object_of(two));
  ASSERT_TRUE(cord(patcher, a, 0, one, 0));
  ASSERT_TRUE(cord(patcher, a, 0, two, 0));
  ASSERT_TRUE(cord(patcher, b, 0, two, 1));
  ASSERT_EQ(dsp_offline_start(44100, 64, 2), 0);
  struct Case {
    float a, b;
    float ch1, ch2;  // a alone; (0 + a) + b
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {0.5f, 0.25f, 0.5f, 0.75f}, {-0.0f, -0.0f, 0.0f, 0.0f}, {nan, -0.0f, 0.0f, 0.0f},
      {-0.0f, 0.25f, 0.0f, 0.25f}, {0.25f, nan, 0.25f, 0.25f}, {0.25f, nan, 0.25f, 0.25f},
      {-1.5f, 1.5f, -1.5f, 0.0f},
  };
  for (const Case &c : cases) {
    object_method_float(object_of(a), gensym("float"), c.a, nullptr);
    object_method_float(object_of(b), gensym("float"), c.b, nullptr);
    dsp_offline_run(2);
    EXPECT_TRUE(channel_bits(0, 64, c.ch1)) << c.a << " " << c.b;
    EXPECT_TRUE(channel_bits(1, 64, c.ch2)) << c.a << " " << c.b;
  }
}

/* A channel that loses its writers is silent from the next vector, and one
   that keeps a writer holds only that writer's signal, however the chain
   or the engine changes around it. */
TEST_F(OutputsOffline, ChannelFollowsItsWritersThroughMovesRechainsFreesAndRestarts) {
  t_jbox *a = box("dcval~ 0.25");
  t_jbox *b = box("dcval~ 0.5");
  t_jbox *one = box("outdev~ 1");
  t_jbox *other = box("outdev~ 1");
  ASSERT_TRUE(object_of(a) && object_of(b) && object_of(one) && object_of(other));
  ASSERT_TRUE(cord(patcher, a, 0, one, 0));
  ASSERT_TRUE(cord(patcher, b, 0, other, 0));
  ASSERT_EQ(dsp_offline_start(44100, 64, 2), 0);
  dsp_offline_run(3);
  EXPECT_TRUE(channel_is(0, 64, 0.75f));

  // a rechain gives every outlet a new vector: an unchanged value fills it again
  dsp_rechain();
  dsp_offline_run(2);
  EXPECT_TRUE(channel_is(0, 64, 0.75f));

  // a new cord into the same inlet is summed there
  ASSERT_TRUE(cord(patcher, b, 0, one, 0));
  dsp_rechain();
  dsp_offline_run(2);
  EXPECT_TRUE(channel_is(0, 64, 1.25f));

  // moved away, the writer leaves its old channel to the one still there
  boxtest::send_text(object_of(other), "set 2");
  dsp_offline_run(2);
  EXPECT_TRUE(channel_is(0, 64, 0.75f));
  EXPECT_TRUE(channel_is(1, 64, 0.5f));

  jpatcher_deleteobj((t_jpatcher *)patcher, one);
  dsp_offline_run(1);
  EXPECT_TRUE(channel_is(0, 64, 0.0f));
  EXPECT_TRUE(channel_is(1, 64, 0.5f));
  dsp_offline_run(2);
  EXPECT_TRUE(channel_is(0, 64, 0.0f));

  // a restart, with the value changed meanwhile, starts from the new value alone
  dsp_offline_stop();
  object_method_float(object_of(b), gensym("float"), 0.125, nullptr);
  ASSERT_EQ(dsp_offline_start(44100, 64, 2), 0);
  dsp_offline_run(1);
  EXPECT_TRUE(channel_is(0, 64, 0.0f));
  EXPECT_TRUE(channel_is(1, 64, 0.125f));

  // one channel fewer: what lay in the block before is not heard
  dsp_offline_stop();
  boxtest::send_text(object_of(other), "set 1");
  ASSERT_EQ(dsp_offline_start(44100, 32, 1), 0);
  dsp_offline_run(1);
  EXPECT_TRUE(channel_is(0, 32, 0.125f));
  jpatcher_deleteobj((t_jpatcher *)patcher, other);
  dsp_offline_run(1);
  EXPECT_TRUE(channel_is(0, 32, 0.0f));
}

/* A playback device of the sound card: "pcmC<card>D<device>p". */
bool has_playback_device() {
  DIR *d = opendir("/dev/snd");
  if (!d) return false;
  bool found = false;
  while (dirent *e = readdir(d)) {
    size_t n = strlen(e->d_name);
    if (strncmp(e->d_name, "pcmC", 4) == 0 && n > 4 && e->d_name[n - 1] == 'p') found = true;
  }
  closedir(d);
  return found;
}

TEST_F(OutputsOffline, OneSecondThroughTheSoundCard) {
  if (!has_playback_device()) GTEST_SKIP() << "no playback device in /dev/snd: the sound-card run is skipped";
  t_jbox *dc = box("dcval~ 0.1");
  t_jbox *out = box("outdev~ 1");
  ASSERT_TRUE(cord(patcher, dc, 0, out, 0));
  ASSERT_EQ(dsp_setdevice(DSP_DEVICE_AUDIO), 0);
  ASSERT_EQ(dsp_setformat(44100, 64, 2), 0);
  boxtest::send_text(object_of(out), "start");
  ASSERT_NE(sys_getdspstate(), 0) << "the audio device did not open";
  usleep(1000 * 1000);
  long vectors = dsp_vectorcount();
  boxtest::send_text(object_of(out), "stop");
  dsp_setdevice(DSP_DEVICE_OFFLINE);
  EXPECT_GE(vectors, 44100 / 64 * 9 / 10) << "vectors went missing in one second";
}

}  // namespace
