/* One second of a constant through the sound card, where the machine has
   an ALSA playback device; elsewhere the test is skipped and says so. */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/audio_device.h"
#include "tests/audio/engine_support.h"
#include "tests/support/box_fixture.h"
#include "zek/zek_dsp.h"

using namespace audiotest;

TEST(EngineSoundCard, OneSecondOfAConstantWithoutXruns) {
  if (!zek_audiodevice_playback_present()) GTEST_SKIP() << "no ALSA playback device in /dev/snd: not run";
  t_object *p = test_patcher();
  register_classes();
  dsp_engine();
  // dcval~ where it is built, else the engine's own test constant
  t_jbox *src = box_if_class(p, "dcval~ 0.1");
  if (!src) src = box(p, "tconst~ 0.1");
  t_jbox *out = box(p, "tout~ 1 2");
  connect(p, src, 0, out, 0);
  connect(p, src, 0, out, 1);
  ASSERT_EQ(dsp_setdevice(DSP_DEVICE_AUDIO), 0);
  ASSERT_EQ(dsp_setformat(44100, 64, 2), 0);
  auto start = (void (*)(t_object *, long))(void (*)(void))zgetfn(dsp_engine(), gensym("start"));
  auto stop = (void (*)(t_object *))(void (*)(void))zgetfn(dsp_engine(), gensym("stop"));
  z_patcher_for_dsp(nullptr);
  start(dsp_engine(), 0);
  ASSERT_EQ(sys_getdspstate(), 1) << "the device did not open";
  const long want = 44100 / 64;
  for (int i = 0; i < 400 && dsp_vectorcount() < want; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(dsp_vectorcount(), want);
  long xruns = dsp_device_xruns();
  EXPECT_LE(xruns, 0) << "the device reported " << xruns << " under- or over-runs";
  stop(dsp_engine());
  dsp_setdevice(DSP_DEVICE_OFFLINE);
  object_free(p);
}
