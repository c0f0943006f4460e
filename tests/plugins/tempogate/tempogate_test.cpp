/* tempogate and qlim on the simulated clock: one output per threshold,
   the last held message at the end of a period, long messages, feedback
   during output, and qlim's output through the main-thread queue. */
#include <string>
#include <vector>

#include "tests/plugins/plugin_fixture.h"

using boxtest::Box;

namespace {

class Tempogate : public plugtest::PluginTest {
 protected:
  /* Sends text at time t (after that tick), or only ticks when text is null. */
  std::vector<std::string> script(const Box &b, const std::vector<std::pair<double, const char *>> &steps,
                                  double until) {
    std::vector<std::string> out;
    boxtest::log().clear();
    size_t k = 0;
    for (double t = 0; t <= until; t += 1) {
      tick_at(t);
      for (; k < steps.size() && steps[k].first == t; k++) b.send(steps[k].second);
      for (const std::string &l : boxtest::log()) out.push_back(std::to_string((long)t) + ":" + l.substr(2));
      boxtest::log().clear();
    }
    return out;
  }
};

TEST_F(Tempogate, ThreeMessagesInOnePeriod) {
  Box b("tempogate 100");
  ASSERT_TRUE(b.x);
  EXPECT_EQ(script(b, {{0, "1"}, {10, "2"}, {20, "3"}, {150, "4"}, {300, "5"}}, 400),
            (std::vector<std::string>{"0:int 1", "100:int 3", "200:int 4", "300:int 5"}));
}

TEST_F(Tempogate, ZeroThresholdPassesEverything) {
  Box b("tempogate");
  EXPECT_EQ(script(b, {{0, "1"}, {0, "2.5"}, {0, "a b"}, {0, "bang"}, {1, "1 2"}}, 2),
            (std::vector<std::string>{"0:int 1", "0:float 2.5", "0:a b", "0:bang", "1:list 1 2"}));
}

TEST_F(Tempogate, RightInletSetsTheThresholdButHoldsBang) {
  Box b("tempogate");
  tick_at(0);
  b.send("50", 1);
  boxtest::log().clear();
  b.send("bang", 1); /* held and limited like a bang on the left */
  b.send("7");
  EXPECT_EQ(boxtest::log(), (std::vector<std::string>{"0:bang"}));
  boxtest::log().clear();
  for (double t = 1; t <= 50; t++) tick_at(t);
  EXPECT_EQ(boxtest::log(), (std::vector<std::string>{"0:int 7"}));
}

TEST_F(Tempogate, LongMessagesAreHeldWhole) {
  Box b("tempogate 10");
  tick_at(0);
  std::vector<t_atom> av(3000);
  for (long i = 0; i < 3000; i++) atom_setlong(&av[(size_t)i], i);
  boxtest::log().clear();
  typedmess(b.x, gensym("int"), 1, av.data());
  typedmess(b.x, gensym("list"), 3000, av.data()); /* held in an allocated array */
  for (double t = 1; t <= 10; t++) tick_at(t);
  ASSERT_EQ(boxtest::log().size(), 2u);
  EXPECT_EQ(boxtest::log()[0], "0:int 0");
  std::string want = "0:list";
  for (long i = 0; i < 3000; i++) want += " " + std::to_string(i);
  EXPECT_EQ(boxtest::log()[1], want);
}

/* A receiver that answers the first message it gets with an int into the
   gate: the held message changes while it is being sent. */
struct Feedback {
  t_object ob;
  t_object *gate;
  int seen;
};
void feedback_note(Feedback *f, const std::string &what) {
  boxtest::log().push_back(what);
  if (f->seen++ == 0) {
    t_atom a;
    atom_setlong(&a, 7);
    typedmess(f->gate, gensym("int"), 1, &a);
  }
}
void feedback_list(Feedback *f, t_symbol *, long ac, t_atom *) { feedback_note(f, "list " + std::to_string(ac)); }
void feedback_int(Feedback *f, long n) { feedback_note(f, "int " + std::to_string(n)); }
void feedback_define(void *) {
  c_new(gensym("gatefeedback"), nullptr, (short)sizeof(Feedback), 0, 0);
  addint((method)feedback_int);
  addmess((method)feedback_list, "list", ATOM_VARIABLE, 0);
}

TEST_F(Tempogate, FeedbackDuringOutputLeavesTheMessageBeingSentIntact) {
  Box b("tempogate");
  static t_messlist *cls;
  Feedback *f = (Feedback *)obj_new(&cls, feedback_define);
  f->gate = b.x;
  f->seen = 0;
  outlet_add(outlet_nth(b.x, 0), &f->ob);
  tick_at(0);
  std::vector<t_atom> av(3000);
  for (auto &a : av) atom_setlong(&a, 1);
  boxtest::log().clear();
  typedmess(b.x, gensym("list"), 3000, av.data());
  std::vector<std::string> heard;
  for (const std::string &l : boxtest::log())
    if (l.rfind("0:", 0) != 0) heard.push_back(l);
  EXPECT_EQ(heard, (std::vector<std::string>{"list 3000", "int 7"}));
  outlet_rm(outlet_nth(b.x, 0), &f->ob);
  freeobject(f);
}

TEST_F(Tempogate, QlimSendsThroughTheMainThreadQueue) {
  Box b("qlim 100");
  ASSERT_TRUE(b.x);
  EXPECT_STREQ(object_classname(b.x)->s_name, "tempogate");
  EXPECT_EQ(object_attr_getlong(b.x, gensym("defer")), 1);
  tick_at(0);
  boxtest::log().clear();
  b.send("1");
  EXPECT_TRUE(boxtest::log().empty());
  sched_dequeue();
  EXPECT_EQ(boxtest::log(), (std::vector<std::string>{"0:int 1"}));
  char help[256] = "";
  object_method(b.x, gensym("helpname"), help);
  EXPECT_STREQ(help, "qlim");
}

TEST_F(Tempogate, AssistTexts) {
  Box b("tempogate");
  EXPECT_EQ(b.assist(1, 0), "Incoming Continuous Value");
  EXPECT_EQ(b.assist(1, 1), "Sets Output Interval to Send Input");
  EXPECT_EQ(b.assist(2, 0), "Speed-limited Output of Incoming Values");
}

}  // namespace
