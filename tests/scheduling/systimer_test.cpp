/* The timer task's body on simulated time (resynchronisation, overdrive
   polls, the busy timer region), the takeover claim and the record. */
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/scheduling/sched_fixture.h"

namespace {
// Holds the logical time at which each clock fired, in firing order. It is global because the
// clock callback is a plain function, so SetUp has to empty it.
std::vector<double> g_seen;
void note_time(void *) { g_seen.push_back(clock_gettime_ms()); }

class Timer : public SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    // The tests call mactimer_tick themselves with made-up times, so the results don't depend on
    // real time passing.
    systimer_setmanual(1);
    g_seen.clear();
  }
  void TearDown() override {
    SchedTest::TearDown();
    systimer_setmanual(0);
  }
};

TEST_F(Timer, IntervalHasAOneMillisecondFloor) {
  struct Case {
    double set, period;
  };
  // mactimer_tick returns the period in use. A setting of 0.5 comes back as 1, while 1 and above
  // come back unchanged.
  for (Case c : {Case{0.5, 1}, Case{1, 1}, Case{3, 3}, Case{20, 20}}) {
    systimer_setinterval(c.set);
    EXPECT_EQ(mactimer_tick(0, nullptr), c.period) << c.set;
  }
  sched_reset();
  systimer_start(); /* increment 0 becomes 1 at the first start */
  EXPECT_TRUE(systimer_started());
  EXPECT_EQ(mactimer_tick(0, nullptr), 1.0);
  systimer_stop();
  EXPECT_FALSE(systimer_started());
}

TEST_F(Timer, TicksKeepExactStepsUntilMoreThanOneIncrementOff) {
  systimer_setinterval(1);
  struct Step {
    double now, current_after;
    bool resync;
  };
  // After a tick the current time stands one increment ahead, and the next real time is compared
  // with it. At 2.5 it is 2, half a millisecond off, so it steps to 3. At 6.0 it is 3, which is 3
  // off, so it jumps to 6 + 1 = 7. At 5.0 it is 8, and the same rule takes it back to 6.
  const Step steps[] = {
      {0.0, 1.0, false}, {1.5, 2.0, false}, {2.5, 3.0, false}, /* half a ms late: exact steps */
      {6.0, 7.0, true},                                         /* 3 ms late: re-synchronised */
      {7.2, 8.0, false}, {5.0, 6.0, true},                      /* real time went back */
  };
  for (const Step &s : steps) {
    bool resync = false;
    mactimer_tick(s.now, &resync);
    EXPECT_EQ(systimer_currenttime(), s.current_after) << s.now;
    EXPECT_EQ(resync, s.resync) << s.now;
  }
}

TEST_F(Timer, OverdriveTicksPollAndSkipWhileTheTimerRegionIsBusy) {
  systimer_setinterval(1);
  sched_overdrive_set(1);
  t_clock *c = clock_new(nullptr, as_method(note_time));
  clock_fset(c, 3);
  for (double t = 0; t < 3; t += 1) mactimer_tick(t, nullptr);
  EXPECT_TRUE(g_seen.empty());

  // Stage 1 means that the holder is inside the region, stage 2 that it may leave. Without the
  // wait for stage 1, the tick at 3 could run before the region is taken and fire the clock.
  std::atomic<int> stage{0};
  std::thread holder([&] {
    critical_enter(nullptr);
    stage = 1;
    while (stage != 2) std::this_thread::yield();
    critical_exit(nullptr);
  });
  while (stage != 1) std::this_thread::yield();
  mactimer_tick(3, nullptr); /* busy: this tick's poll is skipped */
  EXPECT_TRUE(g_seen.empty());
  stage = 2;
  holder.join();
  // The clock was due at 3 and the poll there was skipped, so it fires one tick late but still
  // sees 3.
  mactimer_tick(4, nullptr);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0], 3.0) << "within the slop it keeps its logical time";
  /* in overdrive the main tick neither sets the time nor polls */
  clock_fset(c, 4.5);
  // The clock is due at 4.5, well before 100, so a poll from the main tick would add a second
  // entry.
  tick_at(100);
  EXPECT_EQ(g_seen.size(), 1u);
  clock_free(c);
}

TEST_F(Timer, ClaimStopsTheTimerInOverdriveAndReleaseHandsTimeBack) {
  sched_overdrive_set(1);
  systimer_start();
  g_takeover.t_claim(1);
  EXPECT_TRUE(takeover_isactive());
  EXPECT_FALSE(systimer_started());
  // The claim is a flag, not a count: the single release below ends the takeover despite two
  // claims.
  g_takeover.t_claim(1); /* claiming twice, releasing once */
  // On release the timer goes on from the time the engine left in the record, which is why the
  // current time is checked against this value.
  g_takeover.t_schedtime = 5123.25;
  g_takeover.t_claim(0);
  EXPECT_FALSE(takeover_isactive());
  EXPECT_TRUE(systimer_started());
  EXPECT_EQ(systimer_currenttime(), 5123.25);
  g_takeover.t_claim(0); /* release while not taken over: nothing */
  EXPECT_TRUE(systimer_started());
}

TEST_F(Timer, OverdriveSwitchWhileTakenOverStopsAndRestartsTheTimer) {
  systimer_start();
  g_takeover.t_claim(1);
  EXPECT_TRUE(systimer_started()) << "without overdrive the timer keeps running";
  sched_preempt(0, 1);
  sched_overdrive_set(1);
  // With the scheduler taken over, turning overdrive on stops the timer. Turning it off restarts
  // the timer from the record's time, here 77, before the claim is released.
  EXPECT_FALSE(systimer_started());
  g_takeover.t_schedtime = 77;
  sched_preempt(1, 0);
  sched_overdrive_set(0);
  EXPECT_TRUE(systimer_started());
  EXPECT_EQ(systimer_currenttime(), 77);
  g_takeover.t_claim(0);
}

TEST_F(Timer, TakeoverPollRunsOnlyInOverdriveAndKeepsTheEnginesTime) {
  t_clock *c = clock_new(nullptr, as_method(note_time));
  clock_fset(c, 10);
  g_takeover.t_claim(1);
  g_takeover.t_schedtime = 20;
  g_takeover.t_poll();
  EXPECT_TRUE(g_seen.empty()) << "overdrive off: the engine's polls do nothing";
  sched_overdrive_set(1);
  // The time goes back from 20 to 12, still past the due time of 10, so the switch to overdrive is
  // what lets the clock fire.
  g_takeover.t_schedtime = 12;
  systimer_settime(999); /* the timer's time is not taken */
  g_takeover.t_poll();
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0], 10.0);
  // The clock saw its own due time, 10, during the poll, but the record is left at the engine's
  // 12. A poll that took the timer's time would leave 999.
  EXPECT_EQ(g_takeover.t_schedtime, 12.0);
  g_takeover.t_claim(0);
  clock_free(c);
}

TEST_F(Timer, TakeoverRecordLayoutAndBinding) {
  // The record is reached through the symbol's s_thing, so code that knows the name and the
  // offsets can use it without linking to g_takeover.
  t_takeover *rec = (t_takeover *)gensym("__takeover")->s_thing;
  ASSERT_EQ(rec, &g_takeover);
  const unsigned char *bytes = (const unsigned char *)rec;
  double rate, recip;
  // Copying bytes at the fixed offsets checks the layout itself, whatever the struct members are
  // called. The rate is in samples per millisecond, and 1 / 44.1 is the reciprocal checked below.
  std::memcpy(&rate, bytes + TAKEOVER_OFFSET_RATE, 8);
  std::memcpy(&recip, bytes + TAKEOVER_OFFSET_RATE_RECIP, 8);
  EXPECT_EQ(rate, 44.1);
  EXPECT_DOUBLE_EQ(recip, 0.022675736961451247);
  // The record holds a pointer to the flag, not a copy, so the later switch shows through it
  // without another read of the record.
  unsigned char *overdrive;
  std::memcpy(&overdrive, bytes + TAKEOVER_OFFSET_OVERDRIVE, sizeof overdrive);
  EXPECT_EQ(*overdrive, 0);
  sched_overdrive_set(1);
  EXPECT_EQ(*overdrive, 1);
  int32_t *spare;
  std::memcpy(&spare, bytes + TAKEOVER_OFFSET_SPARE, sizeof spare);
  EXPECT_EQ(*spare, 0);
  scheduler_settime(nullptr, 42);
  double t;
  std::memcpy(&t, bytes + TAKEOVER_OFFSET_SCHEDTIME, 8);
  EXPECT_EQ(t, 42);
  EXPECT_EQ(clock_gettime_ms(), 42);
}

TEST_F(Timer, FlagSettersReturnThePreviousValue) {
  // Getting the old value back lets a caller restore it afterwards. The pairs end at 0, so the
  // flags are clear when the test ends.
  EXPECT_EQ(isr_set(1), 0);
  EXPECT_EQ(isr_set(0), 1);
  EXPECT_EQ(inisr_set(1), 0);
  EXPECT_EQ(inisr_set(0), 1);
  EXPECT_FALSE(isr());
  EXPECT_EQ(substack2(), 0);
}
}  // namespace
