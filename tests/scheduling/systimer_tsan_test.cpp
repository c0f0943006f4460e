/* Real threads: the 1 ms timer thread in overdrive, an engine thread that
   takes the scheduler over, and the main thread holding region 0.  The
   assertions are on logical times and on which thread ran, never on how
   long anything took. */
#include <atomic>
#include <thread>
#include <vector>

#include "tests/scheduling/sched_fixture.h"

namespace {
// Clock callbacks write these on whichever thread runs them while another thread may read, hence
// the atomics. The two booleans start at their good value and are changed only to the bad one, so
// a single wrong firing is not lost.
struct Probe {
  std::atomic<int> fired{0};
  std::atomic<bool> wrong_time{false};
  std::atomic<bool> on_engine{true};
  std::atomic<std::thread::id> engine;
};
Probe *g_probe;

struct EngineClock {
  double due;
  t_clock *clock;
};

void engine_clock(EngineClock *x) {
  Probe *p = g_probe;
  // The exact comparison is sound because the due times are multiples of a quarter, which a double
  // holds exactly.
  if (clock_gettime_ms() != x->due) p->wrong_time = true;
  if (std::this_thread::get_id() != p->engine.load()) p->on_engine = false;
  p->fired++;
}

std::atomic<int> g_timer_fired{0};
void timer_clock(void *) { g_timer_fired++; }

class RealTimer : public ::testing::Test {
 protected:
  void SetUp() override {
    zek_kernel_init();
    sched_reset();
    timesource_use_real();
  }
  void TearDown() override { sched_reset(); }
};

TEST_F(RealTimer, EngineTakesOverPollsAtItsOwnTimeAndHandsTimeBack) {
  sched_overdrive_set(1);
  systimer_start();
  Probe probe;
  g_probe = &probe;
  /* the engine's clock runs far from the timer's */
  const double base = 100000.0;
  EngineClock ec[4];
  for (int i = 0; i < 4; i++) {
    // The quarter puts the due times between polls: the clock due at 100010.25 is run by the poll
    // at 100011 and must still see 100010.25.
    ec[i].due = base + 10.0 * (i + 1) + 0.25;
    ec[i].clock = clock_new(&ec[i], as_method(engine_clock));
  }
  double last = 0;
  std::thread engine([&] {
    probe.engine = std::this_thread::get_id();
    t_takeover *rec = (t_takeover *)gensym("__takeover")->s_thing;
    rec->t_claim(1);
    // The field is a plain double that other threads may look at, so the engine writes it through
    // atomic_ref.
    std::atomic_ref<double>(rec->t_schedtime).store(base);
    for (int i = 0; i < 4; i++) clock_fset(ec[i].clock, ec[i].due);
    double t = base;
    // Sixty steps of 1 ms reach base + 60, past the last due time of base + 40.25, so the four
    // clocks have fired before the release.
    for (int block = 0; block < 60; block++) {
      t += 1.0;
      // The time has to be stored before the poll, which runs the clocks due up to it.
      std::atomic_ref<double>(rec->t_schedtime).store(t);
      rec->t_poll();
    }
    last = t;
    rec->t_claim(0);
  });
  // The thread uses probe, ec and last by reference from this stack frame, so it has to end before
  // they are read or go away.
  engine.join();

  EXPECT_EQ(probe.fired, 4);
  EXPECT_FALSE(probe.wrong_time) << "engine clocks see their logical times";
  EXPECT_TRUE(probe.on_engine);
  EXPECT_TRUE(systimer_started()) << "release restarts the timer";
  EXPECT_FALSE(takeover_isactive());
  (void)last;
  for (auto &e : ec) clock_free(e.clock);
  systimer_stop();
}

TEST_F(RealTimer, OverdrivePollsRunOnTheTimerThreadButNotWhileRegionZeroIsHeld) {
  sched_overdrive_set(1);
  t_clock *c = clock_new(nullptr, as_method(timer_clock));
  critical_enter(nullptr);
  // The region is already held when the timer starts, so no poll can slip in between here and the
  // check for zero.
  systimer_start();
  clock_fdelay(c, 0);
  /* the timer keeps ticking, but every poll finds the region busy */
  double until = systimer_gettime() + 30;
  while (systimer_gettime() < until) std::this_thread::yield();
  // Some 30 ms of timer time have passed with a clock that was due at once, so zero shows that the
  // polls were skipped, not that they had no chance.
  EXPECT_EQ(g_timer_fired, 0);
  critical_exit(nullptr);
  while (g_timer_fired == 0) std::this_thread::yield();
  EXPECT_EQ(g_timer_fired, 1);
  systimer_stop();
  clock_free(c);
}

TEST_F(RealTimer, ClocksSetFromManyThreadsAllFireOnce) {
  sched_overdrive_set(1);
  systimer_start();
  constexpr int kThreads = 4, kEach = 50;
  std::vector<t_clock *> clocks;
  for (int i = 0; i < kThreads * kEach; i++) clocks.push_back(clock_new(nullptr, as_method(timer_clock)));
  // The counter is shared between tests and may still hold firings from another one.
  g_timer_fired = 0;
  std::vector<std::thread> setters;
  for (int t = 0; t < kThreads; t++)
    setters.emplace_back([&, t] {
      // Thread t takes clocks t * 50 to t * 50 + 49, so no clock is set by two threads. The delays
      // run from 0 to 4 ms, so many clocks fall due close together.
      for (int i = 0; i < kEach; i++) clock_fdelay(clocks[t * kEach + i], (double)(i % 5));
    });
  for (auto &s : setters) s.join();
  while (g_timer_fired < kThreads * kEach) std::this_thread::yield();
  systimer_stop();
  // The wait above also ends on a count over 200, so this equality is what catches a clock that
  // fired twice.
  EXPECT_EQ(g_timer_fired, kThreads * kEach);
  for (t_clock *c : clocks) clock_free(c);
}
}  // namespace
