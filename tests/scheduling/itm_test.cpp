/* Transports on a simulated clock: when itmclocks fire as tempo and
   position change, seeks, the tick budget, permanent clocks, clock
   sources and the host-sync record. */
#include <gtest/gtest.h>

#include "tests/scheduling/itm_fixture.h"
#include "tests/support/console_capture.h"

// At the default tempo of 120 a beat of 480 ticks lasts 500 ms, which is 0.96 ticks per ms.
TEST_F(ItmTest, ClockAtTick480FiresAt500msAndFollowsTempo) {
  t_itmclock *c = new_clock(1);
  ASSERT_EQ(itm_resume(t), 0);
  itmclock_set(c, t, nullptr, 480);
  run_to(499);
  EXPECT_TRUE(log.empty());
  run_to(500);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_DOUBLE_EQ(log[0].ms, 500);
  EXPECT_DOUBLE_EQ(log[0].ticks, 480); /* the clock's own tick while it runs */

}

TEST_F(ItmTest, TempoChangeReplansThePendingClock) {
  /* tempo 60 from 250 ms: 240 ticks done, 240 left at half the speed */
  ASSERT_EQ(itm_resume(t), 0);
  itmclock_set(new_clock(1), t, nullptr, 480);
  run_to(250);
  EXPECT_DOUBLE_EQ(itm_getticks(t), 240);
  // The clock keeps its tick of 480 and only the time to reach it changes: 240 ticks at 0.48 per
  // ms take 500 ms more. Without new planning it would fire at 500.
  itm_settempo(t, 60);
  run_to(749);
  EXPECT_TRUE(log.empty());
  run_to(750);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_DOUBLE_EQ(log[0].ms, 750);
}

// When a pass runs at tick 100 it also takes clocks up to 3 ticks ahead, so the one at 102 fires
// at 100 ms. The one at 104 is 4 ahead and waits for its own time.
TEST_F(ItmTest, RegularClocksRunUpToThreeTicksEarly) {
  itm_settempo(t, 125); /* one tick per ms */
  ASSERT_EQ(itm_resume(t), 0);
  itmclock_set(new_clock(1), t, nullptr, 100);
  itmclock_set(new_clock(2), t, nullptr, 102); /* 2 ahead: same pass */
  itmclock_set(new_clock(3), t, nullptr, 104); /* 4 ahead: poked */
  run_to(110);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(tags(), (std::vector<int>{1, 2, 3}));
  EXPECT_DOUBLE_EQ(log[0].ms, 100);
  EXPECT_DOUBLE_EQ(log[1].ms, 100);
  EXPECT_DOUBLE_EQ(log[2].ms, 104);
}

TEST_F(ItmTest, EqualTicksRunInTheOrderSet) {
  itm_settempo(t, 125);
  itm_resume(t);
  t_itmclock *a = new_clock(1), *b = new_clock(2), *c = new_clock(3);
  itmclock_set(b, t, nullptr, 50);
  itmclock_set(a, t, nullptr, 50);
  itmclock_set(c, t, nullptr, 40);
  // Setting a clock to the tick it already has still takes it out and puts it back, so it loses
  // its place among equals.
  itmclock_set(b, t, nullptr, 50); /* setting again moves it behind a */
  run_to(60);
  EXPECT_EQ(tags(), (std::vector<int>{3, 1, 2}));
}

TEST_F(ItmTest, ClocksPastTheBudgetStillRun) {
  itm_settempo(t, 125);
  itm_resume(t);
  // All 400 clocks fall on one tick. If one pass stops before the end, the rest must be picked up
  // by the polls up to 25 ms and not be lost.
  for (int i = 0; i < 400; i++) itmclock_set(new_clock(i), t, nullptr, 20);
  run_to(25);
  EXPECT_EQ(log.size(), 400u);
}

TEST_F(ItmTest, SeekMovesRegularClocks) {
  // Here tick and quantum say how the clock is set and running whether the transport runs at that
  // moment; from and to go to the seek, and moved is the clock's tick afterwards.
  struct Case {
    const char *what;
    double tick;
    long quantum;
    bool running;
    double from, to, moved;
  };
  // Without a quantum the clock keeps its distance from the old position: 1000 - 960 leaves 40
  // after a seek to 0. With a quantum of 480 it goes to the first multiple at or after the target,
  // so a target of 100 gives 480 and one of 1000 gives 1440. A tick of 998 is only 2 behind 1000
  // and stays, while 990 is 10 behind and moves.
  const Case cases[] = {
      {"plain: keeps its distance", 1000, 0, true, 960, 0, 40},
      {"quantum: to the first grid point at or after to", 1000, 480, true, 960, 0, 0},
      {"quantum: grid point above to", 1000, 480, true, 960, 100, 480},
      {"quantum: within 3 ticks after it stays", 998, 480, true, 0, 1000, 998},
      {"quantum: more than 3 ticks after it moves", 990, 480, true, 0, 1000, 1440},
      {"behind from, set while running: stays behind", 500, 0, true, 960, 0, -460},
      {"behind from, set while stopped: raised to 0", 500, 0, false, 960, 0, 0},
  };
  for (const Case &c : cases) {
    // Brings the transport back to tick 0 at rest, so that each case starts from the same
    // position.
    itm_pause(t);
    itm_seek(t, 0, 0);
    if (c.running) itm_resume(t);
    t_itmclock *k = new_clock(1);
    // The delay is relative, so the current position is subtracted to aim at the absolute tick of
    // the case.
    itmclock_delay(k, t, nullptr, c.tick - itm_getticks(t), c.quantum);
    double at = k->tick;
    itm_pause(t);
    k->tick = at; /* what it was set to, whatever time has passed */
    itm_seek(t, c.from, c.to);
    EXPECT_DOUBLE_EQ(k->tick, c.moved) << c.what;
    // Removed so that it cannot take part in the next case's seeks.
    itmclock_unset(k);
  }
}

TEST_F(ItmTest, PermanentClockRunsOnEveryPassIncludingAfterSeekBack) {
  itm_settempo(t, 125);
  t_itmclock *p = new_clock(7, 1);
  itmclock_set(p, t, nullptr, 100);
  itm_resume(t);
  run_to(150);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_DOUBLE_EQ(log[0].ms, 100);
  // The position is 150 here. After the jump back to 0 the clock's tick 100 is 100 ms away again,
  // which gives the second firing at 250.
  itm_seek(t, itm_getticks(t), 0);
  run_to(300);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_DOUBLE_EQ(log[1].ms, 250);
  EXPECT_EQ(p->transport, t); /* still installed */

  /* a named event list is kept but not walked */
  t_itmclock *q = new_clock(8, 1);
  itmclock_set(q, t, gensym("verse"), 350);
  run_to(400);
  EXPECT_EQ(log.size(), 2u);
  long n = 0;
  t_symbol **names = nullptr;
  itm_geteventlistnames(t, &n, &names);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(names[0], gensym("verse"));
  // The array of names belongs to the caller, which frees it.
  sysmem_freeptr(names);
  itm_deleteeventlist(t, gensym("verse"));
  // Deleting the list detaches the clock but does not free it; the fixture still holds it and
  // frees it in TearDown.
  EXPECT_EQ(q->transport, nullptr);
}

TEST_F(ItmTest, PausedTransportHoldsItsPosition) {
  itm_settempo(t, 125);
  itmclock_set(new_clock(1), t, nullptr, 100);
  itm_resume(t);
  run_to(50);
  itm_pause(t);
  EXPECT_DOUBLE_EQ(itm_getticks(t), 50);
  run_to(200);
  EXPECT_TRUE(log.empty());
  EXPECT_DOUBLE_EQ(itm_getticks(t), 50);
  // Resumes at 200 ms from tick 50, so the 50 ticks left end at 250 ms.
  itm_resume(t);
  run_to(249);
  EXPECT_TRUE(log.empty());
  run_to(250);
  ASSERT_EQ(log.size(), 1u);
}

TEST_F(ItmTest, NonPositiveTempoIsRefused) {
  ConsoleCapture cap;
  // The attribute and the direct call must both refuse, each with its own message, and leave the
  // tempo at 120.
  object_attr_setfloat(t, gensym("tempo"), 0);
  itm_settempo(t, -5);
  EXPECT_DOUBLE_EQ(itm_gettempo(t), 120);
  EXPECT_FLOAT_EQ(object_attr_getfloat(t, gensym("tempo")), 120);
  ASSERT_EQ(cap.lines().size(), 2u);
  EXPECT_EQ(cap.lines()[0].kind, 1);
  EXPECT_EQ(cap.lines()[0].text, "cannot set master clock tempo negative or zero");
}

namespace {
// Values handed out by the two callbacks below, which the test installs on a clock source.
struct SourceState {
  double ticks = 0;
  long state = 1;
};
SourceState g_src;
void test_getticks(t_clocksource *, t_itm *, double *out) { *out = g_src.ticks; }
long test_getstate(t_clocksource *, t_itm *) { return g_src.state; }
}  // namespace

TEST_F(ItmTest, NamedClockSourceReadsZeroUntilReplaced) {
  t_clocksource *s = itm_clocksource_getnamed(gensym("itmtest_zero"), 1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(itm_clocksource_getnamed(gensym("itmtest_zero"), 0), s);
  EXPECT_EQ(itm_clocksource_getnamed(gensym("itmtest_absent"), 0), nullptr);
  t_itm *x = itm_getnamed(gensym("itmtest_ext"), nullptr, gensym("itmtest_zero"), 1);
  itm_reference(x);
  // With no callbacks installed on its source the transport reads fixed values: tempo 127, 4/4,
  // stopped, at tick 0.
  EXPECT_DOUBLE_EQ(itm_gettempo(x), 127);
  long num = 0, den = 0;
  itm_gettimesignature(x, &num, &den);
  EXPECT_EQ(num, 4);
  EXPECT_EQ(den, 4);
  EXPECT_EQ(itm_getstate(x), 0);
  EXPECT_DOUBLE_EQ(itm_getticks(x), 0);
  EXPECT_EQ(object_attr_getlong(x, gensym("externalsync")), 1);
  EXPECT_EQ(object_attr_getlong(t, gensym("externalsync")), 0);
  EXPECT_EQ(itm_pause(x), -1); /* nothing to pause: says so */
  EXPECT_EQ(itm_resume(x), -1);

  /* switching a transport's source by its attribute */
  object_attr_setsym(t, gensym("clocksource"), gensym("itmtest_zero"));
  EXPECT_EQ(object_attr_getlong(t, gensym("externalsync")), 1);
  EXPECT_DOUBLE_EQ(itm_gettempo(t), 127);
  // Clearing the name selects the internal source again.
  object_attr_setsym(t, gensym("clocksource"), ps_nothing);
  EXPECT_EQ(object_attr_getsym(t, gensym("clocksource")), gensym("internal"));
  EXPECT_EQ(object_attr_getlong(t, gensym("externalsync")), 0);
  EXPECT_DOUBLE_EQ(itm_gettempo(t), 120); /* the internal source kept its own */

  long count = 0;
  t_symbol **names = nullptr;
  itm_getclocksources(&count, &names);
  // At least two, since other tests may have added sources to the same registry; the internal one
  // comes first.
  ASSERT_GE(count, 2);
  EXPECT_EQ(names[0], gensym("internal"));
  sysmem_freeptr(names);
  itm_dereference(x);
}

TEST_F(ItmTest, NotificationsComeOnlyFromTheTransportsOwnThread) {
  t_clocksource *s = itm_clocksource_getnamed(gensym("itmtest_driven"), 1);
  // Installed directly on the source before a transport is made to follow it.
  s->getticks = test_getticks;
  s->getstate = test_getstate;
  t_itm *x = itm_getnamed(gensym("itmtest_follower"), nullptr, gensym("itmtest_driven"), 1);
  itm_reference(x);
  // The first two entries are the numerator and denominator that the transport takes over.
  double sig[4] = {3, 4, 0, 1};

  t_scheduler *other = scheduler_new();
  // Makes another scheduler current, so the first notification looks as if it came from outside
  // the transport's own thread. The previous one is restored before the second.
  t_scheduler *prev = scheduler_set(other);
  object_notify(s, gensym("timesigchanged"), sig);
  EXPECT_EQ(x->num, 4); /* refused: another scheduler is current */
  scheduler_set(prev);
  object_notify(s, gensym("timesigchanged"), sig);
  EXPECT_EQ(x->num, 3);
  EXPECT_EQ(x->den, 4);
  object_free(other);
  itm_dereference(x);
}

TEST_F(ItmTest, FindsTransportsByNameAndScheduler) {
  t_itm *m = itm_getglobal();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(itm_getname(m), gensym("__masterclock__"));
  EXPECT_EQ(itm_getnamed(ps_nothing, nullptr, nullptr, 0), m);
  EXPECT_EQ(itm_getnamed(gensym("<default>"), nullptr, nullptr, 0), m);
  EXPECT_EQ(itm_getnamed(itm_getname(t), nullptr, nullptr, 0), t);
  // A last argument of 0 only looks a name up; with 1 a missing transport is made.
  EXPECT_EQ(itm_getnamed(gensym("itmtest_nobody"), nullptr, nullptr, 0), nullptr);

  t_scheduler *s = scheduler_new();
  // The name is looked up per scheduler, so the same name under another scheduler gives a separate
  // transport.
  t_itm *sib = itm_getnamed(itm_getname(t), (t_object *)s, nullptr, 1);
  ASSERT_NE(sib, nullptr);
  EXPECT_NE(sib, t);
  EXPECT_EQ(itm_getname(sib), itm_getname(t));
  EXPECT_EQ(itm_getnamed(itm_getname(t), (t_object *)s, nullptr, 0), sib);
  itm_reference(sib);
  // Gives back the only reference taken on the sibling, which frees it while its scheduler still
  // exists.
  itm_dereference(sib); /* freed: the name still finds t */
  EXPECT_EQ(itm_getnamed(itm_getname(t), nullptr, nullptr, 0), t);
  object_free(s);
}

TEST_F(ItmTest, DumpListsClocksWithTheirOwners) {
  itmclock_set(new_clock(1), t, nullptr, 300);
  t_itmclock *orphan = itmclock_new(nullptr, nullptr, nullptr, nullptr, 0);
  itmclock_set(orphan, t, nullptr, 200);
  itmclock_set(new_clock(2, 1), t, nullptr, 960);
  ConsoleCapture cap;
  itm_dump(t);
  std::string n = itm_getname(t)->s_name;
  // The regular list is in tick order, so the clock set second, at 200, is listed before the one
  // at 300.
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{n + " regular list:", "<no owner> 200.00",
                                                   "itmtestowner 300.00", n + " permanent list:",
                                                   "itmtestowner 960.00",
                                                   n + " current eventlist:"}));
  // Made without the fixture's helper, so TearDown does not know it and the test frees it.
  object_free(orphan);
}

TEST_F(ItmTest, HostSyncRecordShowsTheMasterTransport) {
  t_psy *psy = (t_psy *)gensym("##plugsync_host##")->s_thing;
  ASSERT_NE(psy, nullptr);
  t_itm *m = itm_getglobal();
  void *transport;
  // Copied byte by byte because offset 76 is not a multiple of 8 and a direct pointer read there
  // could be misaligned. The refresh function sits at 76 and the transport right after it.
  memcpy(&transport, (const char *)psy + 76 + sizeof(void *), sizeof transport);
  EXPECT_EQ(transport, m);
  // Paused so that the position cannot move between the seek and the refresh.
  itm_pause(m);
  itm_seek(m, 0, 1920 + 480 + 120); /* bar 2, beat 2, a sixteenth in */
  void (*refresh)(t_psy *);
  memcpy(&refresh, (const char *)psy + 76, sizeof refresh);
  refresh(psy);
  EXPECT_EQ(psy->bar, 2);
  EXPECT_EQ(psy->beat, 2);
  // 120 of 480 ticks is a quarter of a beat, and the whole position is 2520 / 480 = 5.25 beats.
  EXPECT_DOUBLE_EQ(psy->unitsqn, 0.25);
  EXPECT_DOUBLE_EQ(psy->ppqpos, 5.25);
  EXPECT_EQ(psy->numerator, 4);
  EXPECT_EQ(psy->denominator, 4);
  EXPECT_FLOAT_EQ(psy->beatunit, 1.0f);
  // Half a second per beat at tempo 120, counted at 44100 samples per second.
  EXPECT_DOUBLE_EQ(psy->samplesperbeat, 22050);
  EXPECT_EQ(psy->state, 0);
  EXPECT_EQ(psy->flags, 0x1E);
  /* outside code reads bytes at fixed places */
  const unsigned char *bytes = (const unsigned char *)psy;
  int32_t bar;
  memcpy(&bar, bytes + 48, 4);
  EXPECT_EQ(bar, 2);
  // The master transport is shared by the whole program, so it is put back to tick 0 for whatever
  // runs next.
  itm_seek(m, itm_getticks(m), 0);
}
