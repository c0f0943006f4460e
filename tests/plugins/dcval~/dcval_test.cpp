/* dcval~: the constant it puts out, its arguments, when a new value takes
   effect, and what its inlet ignores. */
#include "tests/plugins/signal_fixture.h"
#include "tests/support/console_capture.h"

using sigtest::all_equal;

namespace {

// Each test builds a patch in which a tap records what dcval~ puts out, runs it for a number of
// vectors and compares the recorded samples. Messages are sent between runs, so a sample's index
// tells which value was in force when it was made.
TEST(Dcval, ArgumentsSetTheValue) {
  struct Case {
    const char *text;
    float value;
    bool complains;
  } const kCases[] = {
      {"dcval~ 0.5", 0.5f, false},
      {"dcval~ -3", -3.0f, false},
      {"dcval~", 0.0f, false},
      {"dcval~ foo", 0.0f, true},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.text);
    // Made before the box, so that a complaint during its creation is captured.
    ConsoleCapture console;
    sigtest::Patch p;
    t_object *d = p.add(c.text);
    // A bad argument must still give a box, with the value 0.
    ASSERT_TRUE(d);
    bool complained = false;
    for (const auto &l : console.lines())
      if (l.text == "bad argument." && l.kind == 1) complained = true;
    EXPECT_EQ(complained, c.complains);
    sigtest::Tap *t = p.tap();
    ASSERT_TRUE(p.connect(d, 0, &t->ob.z_ob, 0));
    p.start();
    p.run(3);
    // Three vectors of 64 samples, 192 in all, must be there before their values are compared.
    ASSERT_EQ(t->samples->size(), 3u * 64);
    EXPECT_TRUE(all_equal(*t->samples, c.value));
  }
}

TEST(Dcval, NewValueFromTheNextVectorAndSignalInIgnored) {
  sigtest::Patch p;
  t_object *d = p.add("dcval~ 1");
  t_object *other = p.add("dcval~ 7");
  sigtest::Tap *t = p.tap();
  ASSERT_TRUE(d && other && t);
  // Feeds a constant 7 into the inlet; were it added or used as the value, the exact comparisons
  // below would fail.
  ASSERT_TRUE(p.connect(other, 0, d, 0));
  ASSERT_TRUE(p.connect(d, 0, &t->ob.z_ob, 0));
  p.start(128);
  p.run(1);
  sigtest::send(d, "0.25");
  p.run(1);
  sigtest::send(d, "2");
  p.run(1);
  ASSERT_EQ(t->samples->size(), 3u * 128);
  // With vectors of 128 the runs cover samples 0 to 127, 128 to 255 and 256 onwards. Each must
  // hold one value throughout, so a change that came late or glided would fail.
  EXPECT_TRUE(all_equal(*t->samples, 1.0f, 0, 128));
  EXPECT_TRUE(all_equal(*t->samples, 0.25f, 128, 256));
  EXPECT_TRUE(all_equal(*t->samples, 2.0f, 256));
}

TEST(Dcval, MessagesAndAssist) {
  sigtest::Patch p;
  t_object *d = p.add("dcval~ 4");
  ASSERT_TRUE(d);
  EXPECT_EQ(sigtest::assist(d, 1, 0), "(signal) float Sets Value");
  EXPECT_EQ(sigtest::assist(d, 2, 0), "(signal) Output");
  /* bang does nothing, and is marked undocumented */
  t_object *bang = (t_object *)class_getmethod_object(object_class(d), gensym("bang"));
  ASSERT_TRUE(bang);
  EXPECT_EQ(object_attr_getlong(bang, gensym("undocumented")), 1);
  // The float method is the counterpart: the mark must be on bang alone of the two.
  t_object *fl = (t_object *)class_getmethod_object(object_class(d), gensym("float"));
  ASSERT_TRUE(fl);
  EXPECT_EQ(object_attr_getlong(fl, gensym("undocumented")), 0);
  sigtest::Tap *t = p.tap();
  ASSERT_TRUE(p.connect(d, 0, &t->ob.z_ob, 0));
  // Sent before the start, so a bang that altered the value would show from the first sample.
  sigtest::send(d, "bang");
  p.start();
  p.run(1);
  EXPECT_TRUE(all_equal(*t->samples, 4.0f));
}

}  // namespace
