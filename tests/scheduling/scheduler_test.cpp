/* Per-object schedulers: running, shifting, the current scheduler of a
   thread, and what freeing a scheduler leaves behind. */
#include <vector>

#include "tests/scheduling/sched_fixture.h"

namespace {
// Clocks attached to the scheduler under test call note, which logs the scheduler's time here and
// checks that it is current while the clock runs. Tests move that scheduler by hand with
// scheduler_run and compare the logged times. g_expect says which scheduler a firing clock should
// see, with null for the global one. TearDown frees the scheduler before the destructor frees the
// clocks, so the clocks have to outlive it.
std::vector<double> g_seen;
t_scheduler *g_expect;
void note(void *) {
  double t;
  scheduler_gettime(g_expect, &t);
  g_seen.push_back(t);
  EXPECT_EQ(scheduler_get(), g_expect) << "runs with its scheduler current";
  EXPECT_EQ(clock_gettime_ms(), t);
}

class Schedulers : public SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    g_seen.clear();
    s_ = scheduler_new();
    g_expect = s_;
  }
  void TearDown() override {
    // A test may have freed the scheduler itself, which leaves s_ null.
    if (s_) scheduler_free_object();
    SchedTest::TearDown();
  }
  /* clocks made while s is current attach to it */
  t_clock *make() {
    t_scheduler *prev = scheduler_set(s_);
    t_clock *c = clock_new(nullptr, as_method(note));
    // Put back at once, so clocks made later outside make don't attach to s_.
    scheduler_set(prev);
    clocks_.push_back(c);
    return c;
  }
  void scheduler_free_object() {
    schedobj_free(s_);
    s_ = nullptr;
  }
  t_scheduler *s_;
  std::vector<t_clock *> clocks_;
  ~Schedulers() override {
    for (t_clock *c : clocks_) clock_free(c);
  }
};

TEST_F(Schedulers, RunExecutesTwentyAtTheirLogicalTimesAndEndsAtT) {
  for (int i = 0; i < 25; i++) {
    t_clock *c = make();
    EXPECT_EQ(c->c_scheduler, s_);
    clock_fdelay(c, 1 + i);
  }
  EXPECT_EQ(g_sched_clocks, nullptr) << "never in the global list";
  scheduler_run(s_, 100);
  EXPECT_EQ(g_seen.size(), 20u);
  // One call runs at most 20 clocks. The first covers 1 to 20, and the same target time again runs
  // the other five, which still see 21 to 25 as their times.
  scheduler_run(s_, 100);
  ASSERT_EQ(g_seen.size(), 25u);
  for (int i = 0; i < 25; i++) EXPECT_EQ(g_seen[i], 1.0 + i);
  double t;
  scheduler_gettime(s_, &t);
  EXPECT_EQ(t, 100);
  EXPECT_EQ(scheduler_get(), nullptr) << "the previous scheduler is current again";
  scheduler_settime(s_, 10);
  scheduler_run(s_, 5); /* nothing due: the time goes back to 5 */
  scheduler_gettime(s_, &t);
  EXPECT_EQ(t, 5);
}

TEST_F(Schedulers, RunComparesLogicalTimeWithoutSlop) {
  t_clock *c = make();
  clock_fset2(c, 50, 30); /* due 80, logical 50 */
  // The logical time decides: 49.9 is just short of 50, so nothing runs. The later run goes to
  // 500, yet the clock sees 50, neither 80 nor 500.
  scheduler_run(s_, 49.9);
  EXPECT_TRUE(g_seen.empty());
  scheduler_run(s_, 500);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0], 50);
}

TEST_F(Schedulers, ShiftMovesTimeAndEveryPendingClock) {
  t_clock *c = make();
  clock_fset(c, 30);
  // Time and clock move by the same 100, so the clock is still 30 ms away.
  scheduler_shift(s_, 100);
  EXPECT_EQ(c->c_due, 130);
  EXPECT_EQ(c->c_logical, 130);
  double t;
  scheduler_gettime(s_, &t);
  EXPECT_EQ(t, 100);
}

TEST_F(Schedulers, GlobalTimeThroughTheNullScheduler) {
  scheduler_settime(nullptr, 42);
  EXPECT_EQ(clock_gettime_ms(), 42);
  double t;
  scheduler_gettime(nullptr, &t);
  EXPECT_EQ(t, 42);
}

TEST_F(Schedulers, FreeingCancelsItsClocksAndDetachesThem) {
  t_clock *c = make();
  clock_fset(c, 10);
  // Made current on purpose, so that the check below shows a freed scheduler doesn't stay current.
  scheduler_set(s_);
  scheduler_free_object();
  EXPECT_EQ(scheduler_get(), nullptr);
  EXPECT_EQ(c->c_state, -1);
  EXPECT_EQ(c->c_scheduler, nullptr) << "no clock points at the freed scheduler";
  g_expect = nullptr;
  clock_fset(c, 20); /* now on the global scheduler */
  // The setting for 10 was cancelled with the scheduler, so only the new one for 20 fires, once.
  tick_at(21);
  EXPECT_EQ(g_seen.size(), 1u);
}

TEST_F(Schedulers, FreeingAnOwnerPurgesItsClocksOnSchedulersToo) {
  FakeOwner owner;
  t_clock *c = make();
  // The clock was made without an owner, so the purge depends on this link. The clock object
  // itself survives and is freed by the fixture.
  clock_setowner(c, owner.ob);
  clock_fset(c, 10);
  owner.free_now();
  scheduler_run(s_, 100);
  EXPECT_TRUE(g_seen.empty());
}
}  // namespace
