/* outdev~ and onoffout~ while the null device runs their chain on its own
   thread: "set" and "list" move channels and chains are rebuilt over and
   over (output entries stored, positions and counters zeroed under a
   running chain).  The thread sanitizer build runs this file; it must
   report nothing. */
#include <chrono>
#include <thread>
#include <vector>

#include "tests/plugins/plugin_fixture.h"
#include "tests/support/box_fixture.h"
#include "tests/support/patcher_fixture.h"
#include "zek/zek_dsp.h"

namespace {

t_jbox *box(t_object *p, const char *text) {
  return (t_jbox *)newobject_sprintf(p, "@zekclass newobj @text \"%s\"", text);
}
t_object *obj(t_jbox *b) { return b ? jbox_get_object((t_object *)b) : nullptr; }

TEST(OutputsThreads, ChannelsMoveAndChainsChangeWhileTheNullDeviceRuns) {
  ASSERT_NO_FATAL_FAILURE(plugtest::prepare());
  t_object *p = test_patcher();
  ASSERT_TRUE(p);
  dsp_engine();
  ASSERT_EQ(dsp_setdevice(DSP_DEVICE_NULL), 0);
  ASSERT_EQ(dsp_setformat(44100, 64, 4), 0);
  t_jbox *src = box(p, "dcval~ 0.5");
  t_jbox *sw = (t_jbox *)newobject_sprintf(p, "@zekclass onoffout~ @patching_rect 0 0 45 45");
  ASSERT_TRUE(obj(src) && sw);
  cord(p, src, 0, sw, 0);
  cord(p, src, 0, sw, 1);
  boxtest::send_text((t_object *)sw, "int 1");
  ASSERT_EQ(sys_getdspstate(), 1);

  std::vector<t_jbox *> live;
  for (int i = 0; i < 4; i++) {
    t_jbox *dev = box(p, "outdev~ 1 2 3");
    ASSERT_TRUE(obj(dev));
    for (long k = 0; k < 3; k++) cord(p, src, 0, dev, k);
    live.push_back(dev);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  long round = 0;
  while (std::chrono::steady_clock::now() < until) {
    ++round;
    if (round % 4 == 0) dsp_rechain();
    for (t_jbox *b : live) {
      char text[32];
      snprintf(text, sizeof text, "%ld %ld", round % 5, (round + 1) % 5);
      boxtest::send_text(obj(b), text);
      boxtest::send_text((t_object *)inlet_nth(obj(b), 2), round % 2 ? "set 0" : "set 4");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_GT(dsp_vectorcount(), 0);
  boxtest::send_text((t_object *)sw, "int 0");
  EXPECT_EQ(sys_getdspstate(), 0);
  for (t_jbox *b : live) object_free((t_object *)b);
  object_free(p);
}

}  // namespace
