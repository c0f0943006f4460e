/* send~ and receive~ on the null device for 10 s: the main thread makes,
   renames, clears and frees them and rebuilds the chain while the device
   thread sums the lists.  The thread sanitizer build runs this file; it
   must report nothing. */
#include <chrono>
#include <cstdio>
#include <vector>

#include "tests/plugins/sendsig_fixture.h"
#include "tests/scheduling/sched_fixture.h"

using sigtest::Patch;

namespace {

class SendReceiveThreads : public SchedTest {};

TEST_F(SendReceiveThreads, NullDeviceWhileSendsComeGoAndMove) {
  sigtest::prepare();
  Patch p;
  t_object *src = p.add("tsig~ 1");
  t_object *ra = p.add("receive~ ta"), *ca = p.add("tcap~");
  t_object *cb = p.add("tcap~");
  ASSERT_TRUE(src && ra && ca && cb);
  ASSERT_TRUE(p.cord(ra, 0, ca, 0));
  t_object *rb = nullptr;

  ASSERT_EQ(dsp_setdevice(DSP_DEVICE_NULL), 0);
  ASSERT_EQ(dsp_setformat(44100, 64, 2), 0);
  auto start = (void (*)(t_object *, long))(void (*)(void))zgetfn(dsp_engine(), gensym("startwindow"));
  auto stop = (void (*)(t_object *))(void (*)(void))zgetfn(dsp_engine(), gensym("stop"));
  ASSERT_TRUE(start && stop);
  ((void (*)(t_object *, t_object *))start)(dsp_engine(), p.p);
  ASSERT_EQ(sys_getdspstate(), 1);

  std::vector<t_object *> sends;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  long round = 0;
  while (std::chrono::steady_clock::now() < until) {
    ++round;
    t_object *s = p.add(round % 2 ? "send~ ta" : "send~ tb");
    ASSERT_TRUE(s);
    p.cord(src, 0, s, 0);
    sends.push_back(s);
    /* a running send~ changes name on the main thread's next pass */
    t_object *m = sends[(size_t)round % sends.size()];
    boxtest::send_text(m, round % 3 ? "set tb" : "set ta");
    if (round % 5 == 0) boxtest::send_text(sends.front(), "clear");
    if (round % 11 == 0) {
      if (rb) p.remove(rb);
      rb = p.add(round % 2 ? "receive~ tb" : "receive~ ta");
      ASSERT_TRUE(rb);
      p.cord(rb, 0, cb, 0);
    }
    dsp_rechain();
    test_tick();
    if (sends.size() > 8) {
      p.remove(sends.front());
      sends.erase(sends.begin());
    }
  }
  EXPECT_GT(dsp_vectorcount(), 0);
  stop(dsp_engine());
  ASSERT_EQ(dsp_setdevice(DSP_DEVICE_OFFLINE), 0);
}

}  // namespace
