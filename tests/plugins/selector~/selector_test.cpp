/* selector~: int and signal control, the argument limits, and switching
   at a vector boundary. */
#include "tests/plugins/signal_fixture.h"

using sigtest::all_equal;

namespace {

/* selector~ with dcval~ 10, 20, ... on its inputs 1..k and a tap on its
   outlet. */
struct Routed {
  sigtest::Patch p;
  t_object *sel = nullptr;
  sigtest::Tap *tap = nullptr;
  explicit Routed(const char *text, long inputs) {
    sel = p.add(text);
    tap = p.tap();
    if (!sel || !tap) return;
    for (long j = 1; j <= inputs; j++) {
      char t[32];
      snprintf(t, sizeof t, "dcval~ %ld", 10 * j);
      p.connect(p.add(t), 0, sel, j);
    }
    p.connect(sel, 0, &tap->ob.z_ob, 0);
  }
  /* the value of every sample of the next vector */
  float next() {
    tap->samples->clear();
    p.run(1);
    for (float v : *tap->samples)
      if (v != (*tap->samples)[0]) return -1;
    return tap->samples->empty() ? -2 : (*tap->samples)[0];
  }
};

TEST(Selector, IntControlClipsAndSwitchesAtTheNextVector) {
  Routed r("selector~ 2 1", 2);
  ASSERT_TRUE(r.sel && r.tap);
  r.p.start();
  EXPECT_EQ(r.next(), 10);
  struct Step {
    const char *send;
    float heard;
  } const kSteps[] = {{"2", 20}, {"5", 20}, {"-1", 0}, {"0", 0}, {"1", 10}};
  for (const Step &s : kSteps) {
    sigtest::send(r.sel, s.send);
    EXPECT_EQ(r.next(), s.heard) << "after " << s.send;
  }
}

TEST(Selector, SignalControlTruncates) {
  struct Case {
    float control;
    float heard;
  } const kCases[] = {{1.9f, 10}, {2.0f, 20}, {0.5f, 0}, {3.0f, 0}, {-1.0f, 0}, {2.99f, 20}};
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.control);
    Routed r("selector~ 2 2", 2);
    ASSERT_TRUE(r.sel && r.tap);
    char t[32];
    snprintf(t, sizeof t, "dcval~ %g", c.control);
    ASSERT_TRUE(r.p.connect(r.p.add(t), 0, r.sel, 0));
    r.p.start();
    EXPECT_EQ(r.next(), c.heard);
  }
}

TEST(Selector, ArgumentLimitsAndAssist) {
  struct Case {
    const char *text;
    long inlets;
  } const kCases[] = {{"selector~ 0", 2}, {"selector~ -4", 2}, {"selector~", 2}, {"selector~ 3", 4}, {"selector~ 900", 501}};
  for (const Case &c : kCases) {
    sigtest::Patch p;
    t_object *s = p.add(c.text);
    ASSERT_TRUE(s) << c.text;
    EXPECT_EQ(inlet_count(s), c.inlets) << c.text;
  }
  sigtest::Patch p;
  t_object *s = p.add("selector~ 3 9"); /* the open input is clipped to 3 */
  ASSERT_TRUE(s);
  EXPECT_EQ(sigtest::assist(s, 1, 0), "int/signal Turns Input Off or Routes to Output");
  EXPECT_EQ(sigtest::assist(s, 1, 1), "(signal) Input 1 (Closed)");
  EXPECT_EQ(sigtest::assist(s, 1, 3), "(signal) Input 3 (Open)");
  EXPECT_EQ(sigtest::assist(s, 2, 0), "(signal) Output");
}

}  // namespace
