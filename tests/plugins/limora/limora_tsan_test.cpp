/* limora while the null device runs its chain on the audio thread: another
   thread, as the scheduler would, sends mode and threshold messages for ten
   seconds, and the main thread rebuilds the chain now and then (the
   buffered path starts over under a running chain).  The thread sanitizer
   build runs this file; it must report nothing, and the output must stay
   within the highest threshold sent. */
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "plugins/limora/limora.h"
#include "tests/plugins/limora_reference.h"
#include "tests/plugins/signal_fixture.h"

namespace {

TEST(LimoraThreads, MessagesFromAnotherThreadWhileTheNullDeviceRuns) {
  sigtest::Patch p;
  ASSERT_EQ(dsp_setdevice(DSP_DEVICE_NULL), 0);
  ASSERT_EQ(dsp_setformat(44100, 32, 2), 0);
  t_object *src = p.add("dcval~ 8");
  t_object *x = p.add("limora");
  sigtest::Tap *tap = p.tap();
  ASSERT_TRUE(src && x && tap);
  ASSERT_TRUE(p.connect(src, 0, x, 0));
  ASSERT_TRUE(p.connect(src, 0, x, 1));
  ASSERT_TRUE(p.connect(x, 0, &tap->ob.z_ob, 0));
  t_object *engine = dsp_engine();
  method start = zgetfn(engine, gensym("start")), halt = zgetfn(engine, gensym("stop"));
  ASSERT_TRUE(start && halt);
  ((void (*)(t_object *, long))start)(engine, 0);
  ASSERT_EQ(sys_getdspstate(), 1);

  std::atomic<bool> stop{false};
  std::thread messages([&] {
    long round = 0;
    while (!stop.load()) {
      char text[32];
      snprintf(text, sizeof text, "threshold %ld", round % 60);
      boxtest::send_text(x, text);
      if (round % 7 == 0) boxtest::send_text(x, round % 14 ? "mode 1" : "mode 0");
      ++round;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  long rounds = 0;
  while (std::chrono::steady_clock::now() < until) {
    if (++rounds % 50 == 0) dsp_rechain();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  stop.store(true);
  messages.join();
  EXPECT_GT(dsp_vectorcount(), 1000);
  ((void (*)(t_object *))halt)(engine);
  EXPECT_EQ(sys_getdspstate(), 0);
  EXPECT_LE(((t_limora *)x)->left.threshold, limref::threshold_of(59, 50, 50));
  ASSERT_GT(tap->samples->size(), 32000u);
  float most = 0;
  for (float v : *tap->samples) most = std::max(most, std::fabs(v));
  EXPECT_LE(most, limref::threshold_of(59, 50, 50));
}

}  // namespace
