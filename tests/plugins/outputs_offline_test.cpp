/* outdev~ and onoffout~ in the engine's offline device: a constant signal
   reaches its channel, "set 0" silences the next vector, two boxes on one
   channel add up, a click on onoffout~ switches the engine; and, where a
   sound card can play, one second through the audio device. */
#include <dirent.h>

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
