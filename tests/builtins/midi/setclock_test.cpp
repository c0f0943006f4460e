/*
 * Checks how a setclock keeps its own time and fires the clocks scheduled on it, and how those
 * clocks move between it and the system scheduler. A test creates a setclock box, points a Client
 * at it, and moves time with messages, tick_at or g_setclock_exttime. The Client's callback
 * records the time it sees. A clock's c_state tells where it is: the setclock's address while
 * pending there, 0 on the system scheduler, -1 when idle.
 */
#include <gtest/gtest.h>

#include <map>

#include "tests/builtins/box_fixture.h"
#include "tests/scheduling/sched_fixture.h"
#include "zek/zek_setclock.h"

using boxtest::Box;
using boxtest::run;

namespace {

/* A client clock that records the setclock's time whenever it fires. */
struct Client {
  FakeOwner owner;
  t_clock *clock;
  t_setclock *sc = nullptr;
  std::vector<double> seen;
  int rearm = 0;
  // The clock callback receives only its owner object, so this map leads from the owner back to
  // the Client.
  static std::map<t_object *, Client *> &all() {
    static std::map<t_object *, Client *> m;
    return m;
  }
  // Records first, then re-arms with delay 0 while rearm lasts; sc must be set before the clock
  // can fire.
  static void fire(t_object *owner, double) {
    Client *c = all()[owner];
    c->seen.push_back(setclock_fgettime(c->sc));
    if (c->rearm-- > 0) setclock_fdelay(c->sc, c->clock, 0);
  }
  Client() {
    all()[owner.ob] = this;
    clock = clock_new(owner.ob, (method)fire);
  }
  ~Client() {
    clock_free(clock);
    all().erase(owner.ob);
  }
};

t_setclock *sc_of(const Box &b) { return (t_setclock *)b.x; }

class Setclock : public SchedTest {};

}  // namespace

TEST_F(Setclock, PassModeFiresClientsAtTheirTimeAndKeepsTheWholeTime) {
  Box b("setclock scpass pass");
  ASSERT_TRUE(b.x);
  // Declared after the box, so it is destroyed first and its clock is freed while the setclock
  // still exists.
  Client c;
  c.sc = sc_of(b);
  run(b, "40");
  setclock_fdelay(c.sc, c.clock, 50);
  EXPECT_EQ(c.clock->c_state, (t_ptr_int)c.sc);
  run(b, "89");
  EXPECT_TRUE(c.seen.empty());
  run(b, "100");
  ASSERT_EQ(c.seen.size(), 1u);
  // During the callback the time reads as the due time, 40 + 50 = 90, and only afterwards as the
  // 100 that was sent.
  EXPECT_EQ(c.seen[0], 90);
  EXPECT_EQ(setclock_fgettime(c.sc), 100);
  EXPECT_EQ(c.clock->c_state, -1);
  run(b, "10.75");
  EXPECT_EQ(setclock_fgettime(c.sc), 10);
  /* due at 10.7: fires when the time reaches 10 */
  setclock_fdelay(c.sc, c.clock, 0.7);
  run(b, "10");
  EXPECT_EQ(c.seen.size(), 2u);
  EXPECT_EQ(run(b, "bang"), "0:float 10");
}

struct ModeCase {
  const char *box;
  const char *inputs;
  double time;
};

TEST_F(Setclock, TableOfModesAndInputs) {
  // With add, 10 three times makes 30, and set 5 followed by 2 makes 7. Without a mode argument
  // the last value stands, and ext ignores numbers sent to the box.
  static const ModeCase kCases[] = {
      {"setclock sct1 add", "10; 10; 10", 30},
      {"setclock sct2 add", "set 5; 2", 7},
      {"setclock sct3", "7; set 3", 3},
      {"setclock sct4 bogus", "7; set 3", 0}, /* mode 0: the system time, here 0 */
      {"setclock sct5 ext", "100", 0},
  };
  for (const ModeCase &c : kCases) {
    Box b(c.box);
    ASSERT_TRUE(b.x) << c.box;
    run(b, c.inputs);
    EXPECT_EQ(setclock_fgettime(sc_of(b)), c.time) << c.box;
  }
}

TEST_F(Setclock, IntervalIsKeptInRange) {
  Box b("setclock scft mul 2.");
  t_setclock *s = sc_of(b);
  run(b, "@1 0");
  // The interval is held between 0.001 and 50000.
  EXPECT_DOUBLE_EQ(s->s_interval, 0.001);
  run(b, "@1 100000");
  EXPECT_EQ(s->s_interval, 50000);
  run(b, "@1 5");
  // Still the pair that mul 2. has on creation.
  EXPECT_EQ(s->s_quotient, 2);
  EXPECT_EQ(s->s_remainder, 1000);
}

TEST_F(Setclock, MulModeAdvancesByQuotientAndCarry) {
  Box b("setclock scmul mul 2.");
  t_setclock *s = sc_of(b);
  EXPECT_EQ(s->s_quotient, 2);
  EXPECT_EQ(s->s_remainder, 1000);
  tick_at(0);
  EXPECT_EQ(s->s_time, 2);
  tick_at(5);
  EXPECT_EQ(s->s_time, 5);
  tick_at(10);
  EXPECT_EQ(s->s_time, 8);
  /* a multiplier too small for the integer division still divides */
  Box z("setclock sczero mul 0.0001");
  EXPECT_EQ(sc_of(z)->s_quotient, 5000);
}

TEST_F(Setclock, AClientReArmingAtOnceWaitsForTheNextTick) {
  Box b("setclock screarm");
  Client c;
  c.sc = sc_of(b);
  // Large enough that a setclock firing re-armed clients within the same update would show up as
  // far more than one call.
  c.rearm = 1000;
  setclock_fdelay(c.sc, c.clock, 0);
  run(b, "set 1");
  EXPECT_EQ(c.seen.size(), 1u);
  run(b, "set 2");
  EXPECT_EQ(c.seen.size(), 2u);
  setclock_unset(c.sc, c.clock);
  EXPECT_EQ(c.clock->c_state, -1);
  /* set on the system scheduler, it leaves the setclock's list */
  setclock_fdelay(c.sc, c.clock, 10);
  clock_fdelay(c.clock, 5);
  // A clock waits in one place at a time, so scheduling it elsewhere must take it off this list.
  EXPECT_EQ(c.sc->s_pending, nullptr);
  EXPECT_EQ(c.clock->c_state, 0);
  clock_unset(c.clock);
}

TEST_F(Setclock, AShadowTakesOverWithItsOwnMode) {
  // On the heap so that it can be deleted before the second box.
  Box *first = new Box("setclock scshadow add");
  Box second("setclock scshadow pass");
  t_symbol *name = gensym("scshadow");
  EXPECT_EQ(name->s_thing, first->x);
  // While the first box holds the name its add mode rules, so 5 and 5 sent to the pass box make
  // 10.
  run(second, "5; 5");
  EXPECT_EQ(run(second, "bang"), "0:float 10");
  delete first;
  EXPECT_EQ(name->s_thing, second.x);
  run(second, "3");
  EXPECT_EQ(setclock_fgettime(sc_of(second)), 3); /* pass now, not add */
}

TEST_F(Setclock, InterpAnswersSystemTimeAndExtJumpsFireEveryone) {
  Box interp("setclock scinterp interp");
  tick_at(250);
  EXPECT_EQ(setclock_fgettime(sc_of(interp)), 250);
  Box ext("setclock scext ext");
  Client a, c;
  a.sc = c.sc = sc_of(ext);
  tick_at(300);
  setclock_fdelay(a.sc, a.clock, 5000);
  setclock_fdelay(c.sc, c.clock, 9000);
  g_setclock_exttime = 1000;
  tick_at(310);
  // The external time jumps from 0 to 1000, short of both delays, yet both clients fire.
  EXPECT_EQ(a.seen.size() + c.seen.size(), 2u);
  // This is a global, so it is put back for the tests that follow.
  g_setclock_exttime = 0;
}

TEST_F(Setclock, BadArgumentsAndNamesInUse) {
  ConsoleCapture cap;
  Box none("setclock");
  EXPECT_EQ(none.x, nullptr);
  Box acc("accum");
  gensym("scinuse")->s_thing = acc.x;
  Box used("setclock scinuse");
  ASSERT_TRUE(used.x);
  // The box is still created when another object has the name, but it gives no output.
  EXPECT_EQ(run(used, "bang"), "");
  // Unbinds the name by hand, since the test bound it by hand and acc is destroyed at the end of
  // the scope.
  gensym("scinuse")->s_thing = nullptr;
  Box b("setclock scparent ext");
  run(b, "clock nosuchclock");
  std::string all;
  for (const std::string &t : cap.texts()) all += t + "\n";
  EXPECT_NE(all.find("setclock: bad arguments"), std::string::npos) << all;
  EXPECT_NE(all.find("scinuse in use"), std::string::npos) << all;
  EXPECT_NE(all.find("nosuchclock not a setclock"), std::string::npos) << all;
}

TEST_F(Setclock, ANullSetclockIsTheSystemScheduler) {
  Client c;
  setclock_fdelay(nullptr, c.clock, 20);
  EXPECT_EQ(c.clock->c_state, 0);
  setclock_unset(nullptr, c.clock);
  EXPECT_EQ(c.clock->c_state, -1);
  EXPECT_EQ(setclock_gettime(nullptr), 0);
}
