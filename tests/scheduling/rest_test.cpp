/* The main loop at rest on a simulated clock: it rests only with nothing
   due, whatever makes something due ends the rest once, and a clock set
   after a long rest counts from now, not from the last tick. */
#include <functional>
#include <vector>

#include "builtins/midi/sysmidi_internal.h"
#include "tests/scheduling/sched_fixture.h"

namespace {
int g_wakes;
void count_wake() { g_wakes++; }
void nothing(void *) {}
std::vector<double> g_seen;
void note_time(void *) { g_seen.push_back(clock_gettime_ms()); }

class Rest : public SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    g_wakes = 0;
    sched_setwakehook(count_wake);
  }
  void TearDown() override {
    sched_setwakehook(nullptr);
    SchedTest::TearDown();
  }
};

TEST_F(Rest, EachKindOfDueWorkEndsTheRestOnceAndKeepsTheLoopAwake) {
  t_clock *c = clock_new(nullptr, (method)nothing);
  t_qelem *q = qelem_new(nullptr, (method)nothing);
  t_sysqelem *s = sysqelem_new(nullptr, (method)nothing, 0, 0);
  struct Case {
    const char *what;
    std::function<void()> make_due, drain;
  } cases[] = {
      {"clock", [&] { clock_fdelay(c, 5.0); }, [&] { clock_unset(c); }},
      {"queued call", [&] { qelem_set(q); }, [&] { qelem_unset(q); }},
      {"queued call at the head", [&] { qelem_front(q); }, [&] { qelem_unset(q); }},
      {"redraw", [&] { sysqelem_set(s); }, [&] { sysqelem_unset(s); }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    g_wakes = 0;
    tick_at(10);
    ASSERT_EQ(sched_rest(), 1);
    k.make_due();
    k.make_due(); /* a second one finds the loop awake */
    EXPECT_EQ(g_wakes, 1);
    EXPECT_EQ(sched_isresting(), 0);
    EXPECT_EQ(sched_rest(), 0) << "something is due";
    k.drain();
    EXPECT_EQ(sched_rest(), 1);
    sched_wake();
  }
  clock_free(c);
  qelem_free(q);
  schedobj_free(s);
}

TEST_F(Rest, AClockSetAfterALongRestCountsFromNow) {
  std::vector<double> &seen = g_seen;
  seen.clear();
  t_clock *c = clock_new(nullptr, (method)note_time);
  timesource_advance(100);
  tick_at(100);
  ASSERT_EQ(sched_rest(), 1);
  timesource_advance(10000); /* ten seconds with no tick */
  EXPECT_NEAR(clock_gettime_ms(), 10100, 0.5);
  clock_delay(c, 50); /* e.g. from a click handled between ticks */
  EXPECT_EQ(sched_isresting(), 0);
  tick_at(10120);
  EXPECT_TRUE(seen.empty()) << "fired 30 ms early";
  tick_at(10150);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NEAR(seen[0], 10150, 0.5);
  clock_free(c);
}

TEST_F(Rest, OverdriveNeverRests) {
  sched_overdrive_set(1);
  tick_at(10);
  EXPECT_EQ(sched_rest(), 0);
  sched_overdrive_set(0);
}

}  // namespace
