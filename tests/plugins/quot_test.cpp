/* "/~" (from the file quot~): the three routines chosen by which inlets
   carry signals, division by zero, and which inlet a number is. */
#include "tests/plugins/signal_fixture.h"

using sigtest::all_equal;

namespace {

struct Case {
  const char *name;
  const char *left;  /* dcval~ text on the left inlet, or null */
  const char *right; /* on the right inlet, or null */
  const char *send;  /* a number sent before the run, or null */
  long inlet;        /* where it is sent */
  float heard;
};

const Case kCases[] = {
    {"signal over signal", "dcval~ 3", "dcval~ 4", nullptr, 0, 0.75f},
    {"signal over zero signal", "dcval~ 3", "dcval~ 0", nullptr, 0, 0},
    {"number over signal", nullptr, "dcval~ 4", "1", 0, 0.25f},
    {"number over zero signal", nullptr, "dcval~ 0", "1", 0, 0},
    {"signal over number, right", "dcval~ 1", nullptr, "4", 1, 0.25f},
    {"signal over number, left", "dcval~ 1", nullptr, "4.", 0, 0.25f},
    {"signal over zero", "dcval~ 1", nullptr, "0", 1, 0},
    {"signal over the argument", "dcval~ 1", nullptr, nullptr, 0, 0.5f},
};

TEST(Quot, DivisionTable) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    sigtest::Patch p;
    t_object *q = p.add("/~ 2");
    sigtest::Tap *t = p.tap();
    ASSERT_TRUE(q && t);
    EXPECT_EQ(object_classname(q), gensym("/~"));
    if (c.left) ASSERT_TRUE(p.connect(p.add(c.left), 0, q, 0));
    if (c.right) ASSERT_TRUE(p.connect(p.add(c.right), 0, q, 1));
    ASSERT_TRUE(p.connect(q, 0, &t->ob.z_ob, 0));
    if (c.send) sigtest::send(q, c.send, c.inlet);
    p.start();
    p.run(2);
    EXPECT_TRUE(all_equal(*t->samples, c.heard));
  }
}

/* The divisor is followed sample by sample, through zeros and back to a
   divisor seen before, and either side may be negative. */
TEST(Quot, DivisorChangingWithinAVector) {
  sigtest::Patch p;
  t_object *q = p.add("/~");
  sigtest::Pattern *left = p.pattern({6, 6, 6, 6, -6, 6, 6, 6});
  sigtest::Pattern *right = p.pattern({2, 2, 0, 2, 3, 1, -3, 1});
  sigtest::Tap *t = p.tap();
  ASSERT_TRUE(q && left && right && t);
  ASSERT_TRUE(p.connect(&left->ob.z_ob, 0, q, 0));
  ASSERT_TRUE(p.connect(&right->ob.z_ob, 0, q, 1));
  ASSERT_TRUE(p.connect(q, 0, &t->ob.z_ob, 0));
  p.start();
  p.run(1);
  const float kHeard[] = {3, 3, 0, 3, -2, 6, -2, 6};
  ASSERT_EQ(t->samples->size(), 64u);
  for (size_t i = 0; i < 64; i++) EXPECT_FLOAT_EQ((*t->samples)[i], kHeard[i % 8]) << i;
}

TEST(Quot, Assist) {
  sigtest::Patch p;
  t_object *q = p.add("/~");
  ASSERT_TRUE(q);
  EXPECT_EQ(sigtest::assist(q, 1, 0), "(signal/float) This / Right Inlet");
  EXPECT_EQ(sigtest::assist(q, 1, 1), "(signal/float) Left Inlet / This");
  EXPECT_EQ(sigtest::assist(q, 2, 0), "(signal) Division Result");
}

}  // namespace
