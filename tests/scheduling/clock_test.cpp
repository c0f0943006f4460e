/* Clocks and the poll on a simulated clock: order, throttle, slop,
   drift-free re-arming, stopping and the purge. */
#include <cmath>
#include <random>
#include <vector>

#include "tests/scheduling/sched_fixture.h"
#include "tests/support/console_capture.h"

namespace {
// What a callback saw: the clock's id and the scheduler time read inside the callback, which can
// differ from the time of the poll that ran it.
struct Fired {
  int id;
  double seen;
};
std::vector<Fired> g_fired;

struct Timed {
  t_object ob;
  int id;
  t_clock *clock;
  double period;
  int rearm_left;
};

void record(Timed *x) { g_fired.push_back({x->id, clock_gettime_ms()}); }

// The count is tested before it is lowered, so a count of n gives n + 1 firings: 999 gives the
// first one plus 999 re-arms. The new delay is asked for inside the callback, so it counts from
// the logical time the callback sees.
void rearm(Timed *x) {
  record(x);
  if (x->rearm_left-- > 0) clock_fdelay(x->clock, x->period);
}

class Clocks : public SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    g_fired.clear();
  }
  // Each clock goes before the record it points to, and both go before the base fixture is torn
  // down.
  void TearDown() override {
    for (Timed *t : made_) {
      clock_free(t->clock);
      delete t;
    }
    SchedTest::TearDown();
  }
  // The fixture owns both the record and its clock and frees them in TearDown, so a test may set
  // and unset the clock but must not free it.
  Timed *make(int id, method fn = as_method(record)) {
    Timed *t = new Timed{};
    t->ob.o_magic = 0; /* a plain record, not an object */
    t->id = id;
    t->clock = clock_new(t, fn);
    made_.push_back(t);
    return t;
  }
  std::vector<Timed *> made_;
};

// One poll runs at most 20 clocks, and the other 10 stay pending for the next. That poll is 11 ms
// late, still under the 25 ms slop, so its callbacks also read 100.
TEST_F(Clocks, ThirtyDueClocksRunTwentyThenTenInSetOrderAtTheirLogicalTime) {
  for (int i = 0; i < 30; i++) clock_fset(make(i)->clock, 100.0);
  tick_at(110);
  ASSERT_EQ(g_fired.size(), 20u);
  tick_at(111);
  ASSERT_EQ(g_fired.size(), 30u);
  for (int i = 0; i < 30; i++) {
    EXPECT_EQ(g_fired[i].id, i);
    EXPECT_EQ(g_fired[i].seen, 100.0) << i;
  }
}

// Lateness is measured from the due time, set plus offset. Below 25 ms the callback sees the set
// time without the offset; from 25 ms on it sees the poll's time. With set 100 and offset 5, a
// poll at 129.9 is 24.9 late and shows 100, while one at 130 is 25 late and shows 130.
TEST_F(Clocks, SlopDecidesWhichTimeTheCallbackSees) {
  struct Case {
    double set, offset, poll, seen;
  };
  const Case cases[] = {
      {100, 0, 100, 100},   {100, 0, 110, 100},   {100, 0, 124.9, 100},
      {100, 0, 125, 125},   {100, 0, 130, 130},   {100, 5, 105, 100},
      {100, 5, 129.9, 100}, {100, 5, 130, 130},
  };
  for (const Case &c : cases) {
    g_fired.clear();
    // The previous case left the time as late as 130, where a clock set to 100 would already be
    // overdue, so each case starts again from 0.
    sched_settime_to(0);
    Timed *t = make(1);
    clock_fset2(t->clock, c.set, c.offset);
    tick_at(c.set + c.offset - 0.5);
    EXPECT_TRUE(g_fired.empty()) << "fired before its due time";
    tick_at(c.poll);
    ASSERT_EQ(g_fired.size(), 1u) << c.poll;
    EXPECT_EQ(g_fired[0].seen, c.seen) << "set " << c.set << "+" << c.offset << " polled " << c.poll;
    EXPECT_EQ(clock_gettime_ms(), c.poll) << "time returns to the poll's after the cycle";
  }
}

// Polls come less than 20 ms apart, so no firing is late enough to reach the 25 ms slop and each
// callback reads its exact due time. Re-arming from that time keeps firing i at 10 * (i + 1), and
// the loop runs past the last one at 10000.
TEST_F(Clocks, SelfRearmingClockKeepsADriftFreePeriodUnderLateTicks) {
  Timed *t = make(7, as_method(rearm));
  t->period = 10.0;
  t->rearm_left = 999;
  clock_fdelay(t->clock, 10.0);
  std::mt19937 rng(1234);
  std::uniform_real_distribution<double> late(0.0, 20.0);
  /* each poll comes 0-20 ms after the previous one */
  for (double now = 0; now < 10040;) {
    now += late(rng);
    tick_at(now);
  }
  ASSERT_EQ(g_fired.size(), 1000u);
  for (size_t i = 0; i < g_fired.size(); i++) EXPECT_EQ(g_fired[i].seen, 10.0 * (double)(i + 1)) << i;
}

// Every callback makes its clock due again at once, so only the limit of 20 ends a poll. The 100
// re-arms outlast both polls, which leaves the limit as the sole cause of the counts 20 and 40.
TEST_F(Clocks, ZeroDelayRearmRunsAgainInTheSamePollUpToTheThrottle) {
  Timed *t = make(3, as_method(rearm));
  t->period = 0;
  t->rearm_left = 100;
  clock_fdelay(t->clock, 0);
  tick_at(1);
  EXPECT_EQ(g_fired.size(), 20u);
  tick_at(2);
  EXPECT_EQ(g_fired.size(), 40u);
}

TEST_F(Clocks, SettingMovesUnsettingCancelsNegativeDelayIsZero) {
  Timed *a = make(1), *b = make(2), *c = make(3);
  clock_fset(a->clock, 50);
  clock_fset(a->clock, 80); /* moved, not duplicated */
  clock_delay(b->clock, -5);
  clock_fset(c->clock, 60);
  clock_unset(c->clock);
  clock_unset(c->clock); /* not pending: harmless */
  // Only b is due here, because its delay of -5 counts as 0.
  tick_at(0);
  ASSERT_EQ(g_fired.size(), 1u);
  EXPECT_EQ(g_fired[0].id, 2);
  // Time 70 lies past a's first setting of 50 and past c's 60, so a stale entry for either would
  // show up as a second firing.
  tick_at(70);
  EXPECT_EQ(g_fired.size(), 1u);
  tick_at(90);
  ASSERT_EQ(g_fired.size(), 2u);
  EXPECT_EQ(g_fired[1].id, 1);
  // A c_state of -1 means the clock is not in a pending list; a pending one has 0.
  EXPECT_EQ(a->clock->c_state, -1);
}

TEST_F(Clocks, ThrottleSettersKeepWithMinusOneAndZeroRunsNothing) {
  long old = 0;
  // Passing -1 hands back the current value through the pointer, here the default limit of 20.
  sched_setpollthrottle(-1, &old);
  EXPECT_EQ(old, 20);
  double slop = 0;
  sched_setslop(-1, &slop);
  EXPECT_EQ(slop, 25.0);
  // The clock is already due when polled, so only the limit can hold it back.
  for (long n : {0L, -3L}) {
    sched_setpollthrottle(n, nullptr);
    Timed *t = make(1);
    clock_fset(t->clock, 0);
    tick_at(5);
    EXPECT_TRUE(g_fired.empty()) << n;
    clock_unset(t->clock);
  }
}

TEST_F(Clocks, StoppedSchedulerDropsPendingClocksEvenAfterResume) {
  Timed *a = make(1), *b = make(2);
  clock_fset(a->clock, 10);
  static bool down;
  // Assigned on each run, since a static's initialiser would act only once. It is static so that
  // the captureless lambda below can read it.
  down = true;
  sched_setcmdperiodprobe([]() -> long { return down; });
  tick_at(5);
  EXPECT_TRUE(sched_isstopped());
  down = false;
  clock_fset(b->clock, 12); /* set while stopped: dropped too */
  tick_at(20);
  EXPECT_EQ(b->clock->c_state, -1);
  // Both due times, 10 and 12, have passed by the poll at 30, so a clock that was merely held back
  // during the stop would fire there.
  sched_restart();
  tick_at(30);
  EXPECT_TRUE(g_fired.empty());
  clock_fset(b->clock, 40);
  tick_at(41);
  ASSERT_EQ(g_fired.size(), 1u);
  EXPECT_EQ(g_fired[0].id, 2);
  EXPECT_EQ(a->clock->c_state, -1);
}

// The probe asks for a stop at every poll. The first poll happens while suspended and the second
// with stopping disabled, and no poll falls between the resume and the disabling. Both firings
// must arrive, so suspending does not hold clocks back.
TEST_F(Clocks, CommandPeriodIsIgnoredWhileSuspendedOrDisabled) {
  Timed *a = make(1);
  sched_setcmdperiodprobe([]() -> long { return 1; });
  sched_suspend();
  clock_fset(a->clock, 1);
  tick_at(2);
  sched_resume();
  sched_setdisablestop(1);
  clock_fset(a->clock, 3);
  tick_at(4);
  EXPECT_FALSE(sched_isstopped());
  EXPECT_EQ(g_fired.size(), 2u);
}

TEST_F(Clocks, FreeingTheOwnerPurgesItsClocks) {
  FakeOwner owner;
  Timed *a = make(1), *b = make(2), *c = make(3);
  clock_setowner(a->clock, owner.ob);
  clock_setowner(b->clock, owner.ob);
  clock_fset(a->clock, 10);
  // Two neighbours in the list check that the purge still reaches the next clock after taking one
  // out.
  clock_fset(b->clock, 10); /* two consecutive clocks of the owner */
  clock_fset(c->clock, 10);
  owner.free_now();
  EXPECT_EQ(a->clock->c_state, -1);
  EXPECT_EQ(b->clock->c_state, -1);
  tick_at(11);
  ASSERT_EQ(g_fired.size(), 1u);
  EXPECT_EQ(g_fired[0].id, 3);
}

TEST_F(Clocks, PurgeBitOnNonObjectIsRefused) {
  ConsoleCapture cap;
  long junk[4] = {0, 0, 0, 0};
  sched_purge_set((t_object *)junk);
  EXPECT_EQ(sched_purge_get((t_object *)junk), 0);
  auto lines = cap.texts();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "trying to set purgebit on non object");
  EXPECT_EQ(lines[1], "trying to get purgebit on non object");
  sched_purge_set(nullptr); /* ignored */
  EXPECT_EQ(cap.texts().size(), 2u);
  /* the purge that freeing runs refuses the same way, and once */
  sched_purgeclocks((t_object *)junk);
  lines = cap.texts();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "trying to get purgebit on non object");
  sched_purgeclocks(nullptr);
  EXPECT_EQ(cap.texts().size(), 3u);
}
TEST_F(Clocks, ClockIsAnObjectOfTheClassicClockClass) {
  t_clock *c = make(1)->clock;
  t_class *cls = object_class(c);
  ASSERT_NE(cls, nullptr);
  EXPECT_STREQ(object_classname(c)->s_name, "clock");
  EXPECT_EQ(cls->c_tiny, 1) << "small object header";
  // With the unset as the class's free function, freeing a clock also takes it out of its pending
  // list.
  EXPECT_EQ(cls->c_freefun, as_method(clock_unset));
  EXPECT_EQ(cls->c_size, (short)sizeof(t_clock));
  EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("clock")), cls);
  // The function is also published through a symbol, so code can look it up by name.
  EXPECT_EQ((void *)gensym("clock_setowner")->s_thing, (void *)clock_setowner);
  EXPECT_EQ(object_class(make(2)->clock), cls) << "one class for every clock";
}

TEST_F(Clocks, FreeingASetClockUnsetsItFirst) {
  Timed *keep = make(1);
  // Built by hand and not with make(), because the test frees it itself and TearDown would free it
  // a second time.
  Timed *gone = new Timed{};
  gone->id = 2;
  gone->clock = clock_new(gone, as_method(record));
  clock_fset(gone->clock, 10);
  clock_fset(keep->clock, 10);
  clock_free(gone->clock); /* ASan: nothing may read it afterwards */
  delete gone;
  tick_at(11);
  ASSERT_EQ(g_fired.size(), 1u);
  EXPECT_EQ(g_fired[0].id, 1);

  /* A freed clock made for a scheduler is no longer one that freeing the
     scheduler detaches: the next clock, in the freed clock's block, keeps
     its own scheduler. */
  t_scheduler *s = scheduler_new(), *other = scheduler_new();
  // A new clock takes the scheduler that is current when it is made, so the calls to scheduler_set
  // around each clock_new decide which one it belongs to.
  t_scheduler *prev = scheduler_set(s);
  t_clock *c = clock_new(keep, as_method(record));
  ASSERT_EQ(c->c_scheduler, s);
  clock_fset(c, 5);
  clock_free(c);
  scheduler_set(other);
  t_clock *d = clock_new(keep, as_method(record));
  scheduler_set(prev);
  object_free(s);
  EXPECT_EQ(d->c_scheduler, other);
  // The clock goes first because it still points to this scheduler.
  clock_free(d);
  object_free(other);
  EXPECT_EQ(g_fired.size(), 1u);
}

}  // namespace

/* The pending list against a model (a list kept sorted by due time, equal
   times in the order set) over random sets, resets, unsets and pops, on
   the global list and on a scheduler's own, with many equal times. */
TEST_F(Clocks, RandomSetsUnsetsAndPopsKeepTheListSortedInSetOrder) {
  t_scheduler *own = scheduler_new();
  for (t_clock **head : {&g_sched_clocks, &own->s_clocks}) {
    constexpr int kClocks = 300, kOps = 100000;
    std::vector<Timed *> timed;
    for (int i = 0; i < kClocks; i++) {
      timed.push_back(make(i));
      // A null scheduler puts the clock on the global list, so each round's clocks all share the
      // one list under test.
      timed.back()->clock->c_scheduler = head == &g_sched_clocks ? nullptr : own;
    }
    std::vector<t_clock *> model; /* in list order */
    std::mt19937 rng(head == &g_sched_clocks ? 1 : 2);
    auto unmodel = [&](t_clock *c) {
      for (size_t i = 0; i < model.size(); i++)
        if (model[i] == c) {
          model.erase(model.begin() + (long)i);
          return;
        }
    };
    for (int op = 0; op < kOps; op++) {
      t_clock *c = timed[rng() % kClocks]->clock;
      // Of eight equally likely values two unset, one pops and five set, so the list stays well
      // filled.
      switch (rng() % 8) {
        case 0:
        case 1: unmodel(c); clock_unset(c); break;
        case 2: { /* the scheduler's pop of the first clock */
          // The region is looked up through c, though another clock may be popped. That works
          // because all 300 clocks share one scheduler and so one region.
          critical_enter(clock_getcritical(c));
          t_clock *first = clock_pophead(head);
          critical_exit(clock_getcritical(c));
          ASSERT_EQ(first, model.empty() ? nullptr : model.front());
          if (!model.empty()) model.erase(model.begin());
          break;
        }
        default: { /* set or reset: few distinct times, so many are equal */
          double t = (double)(rng() % 40);
          // Setting a pending clock moves it, so the model drops the old entry before it adds the
          // new one.
          unmodel(c);
          clock_fset(c, t);
          // Skipping equal times puts the newcomer behind them: with due times 5, 7, 7, 9 a new 7
          // goes in at index 3.
          size_t at = 0;
          while (at < model.size() && model[at]->c_due <= t) at++;
          model.insert(model.begin() + (long)at, c);
          break;
        }
      }
      // The full walk is done once per 1000 operations and after the last one, as it visits the
      // whole list.
      if (op % 1000 == 0 || op == kOps - 1) {
        size_t i = 0;
        for (t_clock *p = *head; p; p = p->c_next, i++) {
          ASSERT_LT(i, model.size());
          ASSERT_EQ(p, model[i]) << "op " << op << " position " << i;
          ASSERT_EQ(p->c_state, 0);
        }
        ASSERT_EQ(i, model.size());
      }
    }
    for (Timed *t : timed) {
      // Unset comes while the clock still names its scheduler, so the right list is searched. The
      // pointer is then cleared because own is freed before TearDown frees the clocks.
      clock_unset(t->clock);
      t->clock->c_scheduler = nullptr;
    }
    EXPECT_EQ(*head, nullptr);
  }
  freeobject((t_object *)own);
}

// Comparisons with NaN are false, so such a time could end up at the head, never come due and
// block the rest. Setting it first and then a clock for 50 shows that it gives way.
TEST_F(Clocks, ATimeThatIsNotANumberWaitsBehindEveryOther) {
  Timed *nan = make(1), *later = make(2);
  clock_fset(nan->clock, std::nan(""));
  clock_fset(later->clock, 50);
  tick_at(100);
  ASSERT_EQ(g_fired.size(), 1u);
  EXPECT_EQ(g_fired[0].id, 2);
}
