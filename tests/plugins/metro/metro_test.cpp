/* metro, qmetro and clocker on the simulated clock: the run of ticks, the
   restart and stop rules, the names a box is made under, and qmetro's
   output through the main-thread queue. */
#include <cmath>
#include <string>
#include <vector>

#include "tests/plugins/plugin_fixture.h"

using boxtest::Box;

namespace {

class Metro : public plugtest::PluginTest {
 protected:
  /* Runs 1 ms ticks through [from, to) and answers "time:message" for
     every output. */
  std::vector<std::string> run(double from, double to) {
    std::vector<std::string> out;
    for (double t = from; t < to; t += 1) {
      boxtest::log().clear();
      tick_at(t);
      for (const std::string &l : boxtest::log()) out.push_back(std::to_string((long)t) + ":" + l.substr(2));
    }
    boxtest::log().clear();
    return out;
  }
  static std::vector<std::string> every(long step, long to, const char *what, bool elapsed = false) {
    std::vector<std::string> out;
    for (long t = 0; t < to; t += step)
      out.push_back(std::to_string(t) + ":" + (elapsed ? "float " + std::to_string(t) : what));
    return out;
  }
};

TEST_F(Metro, BangsEveryIntervalFromTheStart) {
  Box b("metro 100");
  ASSERT_TRUE(b.x);
  tick_at(0);
  b.send("1");
  EXPECT_EQ(run(0, 1000), every(100, 1000, "bang"));
}

TEST_F(Metro, ClockerReportsTheElapsedTime) {
  Box b("clocker 100");
  ASSERT_TRUE(b.x);
  EXPECT_STREQ(object_classname(b.x)->s_name, "metro");
  tick_at(0);
  b.send("bang");
  std::vector<std::string> got = run(0, 1000);
  std::vector<std::string> want;
  for (long t = 0; t < 1000; t += 100) want.push_back(std::to_string(t) + ":float " + std::to_string(t));
  EXPECT_EQ(got, want);
}

TEST_F(Metro, RestartAndStop) {
  Box b("metro 100");
  tick_at(0);
  b.send("1");
  run(0, 250);
  /* the clock stands at 249: the next bang comes at once (the next
     poll), then one interval after 249 */
  b.send("bang");
  EXPECT_EQ(run(250, 460), (std::vector<std::string>{"250:bang", "349:bang", "449:bang"}));
  b.send("1"); /* an int 1 restarts a running metro as bang does */
  EXPECT_EQ(run(460, 570), (std::vector<std::string>{"460:bang", "559:bang"}));
  b.send("stop", 1); /* stop from either inlet */
  EXPECT_TRUE(run(570, 900).empty());
  b.send("1.5");
  EXPECT_EQ(run(900, 1001), (std::vector<std::string>{"900:bang", "999:bang"}));
  b.send("0");
  EXPECT_TRUE(run(1001, 1300).empty());
}

TEST_F(Metro, NaNStartsAndLeftListsAreIgnored) {
  Box b("metro 100");
  tick_at(0);
  t_atom nan;
  atom_setfloat(&nan, std::nanf(""));
  typedmess(b.x, gensym("float"), 1, &nan);
  EXPECT_EQ(run(0, 150), (std::vector<std::string>{"0:bang", "100:bang"}));
  b.send("0");
  b.send("1 2");
  b.send("foo 3");
  EXPECT_TRUE(run(150, 400).empty());
}

TEST_F(Metro, ClockerKeepsItsStartOnIntButRestartsOnBang) {
  Box b("clocker 100");
  tick_at(0);
  b.send("1");
  run(0, 250);
  b.send("1"); /* already running: nothing changes */
  EXPECT_EQ(run(250, 310), (std::vector<std::string>{"300:float 300"}));
  b.send("bang"); /* restarts at 309 */
  EXPECT_EQ(run(310, 420), (std::vector<std::string>{"310:float 0", "409:float 100"}));
  b.send("reset"); /* at 419 */
  EXPECT_EQ(run(420, 520), (std::vector<std::string>{"509:float 90"}));
}

TEST_F(Metro, IntervalFromTheFirstArgumentAndTheRightInlet) {
  Box b("metro 500 ms");
  tick_at(0);
  b.send("1");
  EXPECT_EQ(run(0, 1001), (std::vector<std::string>{"0:bang", "500:bang", "1000:bang"}));
  b.send("200", 1); /* the tick due at 1500 stays; the new interval follows it */
  EXPECT_EQ(run(1001, 1901), (std::vector<std::string>{"1500:bang", "1700:bang", "1900:bang"}));
  b.send("50 ms", 1);
  EXPECT_EQ(run(1901, 2201), (std::vector<std::string>{"2100:bang", "2150:bang", "2200:bang"}));
  b.send("bang", 1); /* ignored in the right inlet */
  EXPECT_EQ(run(2201, 2260), (std::vector<std::string>{"2250:bang"}));
}

/* Whatever the output does applies from the next tick: a receiver that
   halves the interval on the first bang. */
struct Halver {
  t_object ob;
  t_object *metro;
  int seen;
};
void halver_bang(Halver *h) {
  if (h->seen++ == 0) {
    t_atom a;
    atom_setlong(&a, 50);
    typedmess((t_object *)inlet_nth(h->metro, 1), gensym("int"), 1, &a);
  }
}
void halver_define(void *) {
  c_new(gensym("metrohalver"), nullptr, (short)sizeof(Halver), 0, 0);
  addbang((method)halver_bang);
}

TEST_F(Metro, WhatTheOutputDoesAppliesFromTheNextTick) {
  Box b("metro 100");
  static t_messlist *cls;
  Halver *h = (Halver *)obj_new(&cls, halver_define);
  h->metro = b.x;
  h->seen = 0;
  outlet_add(outlet_nth(b.x, 0), &h->ob);
  tick_at(0);
  b.send("1");
  EXPECT_EQ(run(0, 160), (std::vector<std::string>{"0:bang", "50:bang", "100:bang", "150:bang"}));
  outlet_rm(outlet_nth(b.x, 0), &h->ob);
  freeobject(h);
}

TEST_F(Metro, QmetroBangsArriveThroughTheMainThreadQueue) {
  Box b("qmetro 100");
  ASSERT_TRUE(b.x);
  EXPECT_STREQ(object_classname(b.x)->s_name, "metro");
  EXPECT_EQ(object_attr_getlong(b.x, gensym("defer")), 1);
  char help[256] = "";
  object_method(b.x, gensym("helpname"), help);
  EXPECT_STREQ(help, "qmetro");
  tick_at(0);
  b.send("1");
  boxtest::log().clear();
  sched_settime();
  sched_poll(); /* the tick only queues the output */
  EXPECT_TRUE(boxtest::log().empty());
  sched_dequeue();
  EXPECT_EQ(boxtest::log(), (std::vector<std::string>{"0:bang"}));
  /* a tick queues in its poll; the next tick's queue pass sends */
  EXPECT_EQ(run(1, 250), (std::vector<std::string>{"101:bang", "201:bang"}));
}

TEST_F(Metro, AssistAndColdInlet) {
  Box b("metro");
  EXPECT_EQ(b.assist(1, 0), "Start/Stop Metronome");
  EXPECT_EQ(b.assist(1, 1), "Set Metronome Time Interval");
  EXPECT_EQ(b.assist(2, 0), "Output Ticks of Metronome");
  char cold = 0;
  object_method(b.x, gensym("inletinfo"), nullptr, (long)1, &cold);
  EXPECT_EQ(cold, 1);
}

}  // namespace
