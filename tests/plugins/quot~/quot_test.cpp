/* "/~" (from the file quot~): the three routines chosen by which inlets
   carry signals, division by zero, and which inlet a number is. */
#include <bit>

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

/* Bit for bit what the divisor form promises (the reciprocal of the last
   divisor, worked out again when the divisor changes), through runs,
   zeros of either sign, tiny and huge divisors, at a vector shorter than
   one pass of the loop and at several passes. */
TEST(Quot, SignalOverSignalToTheBit) {
  std::vector<float> left, right;
  const float kDivisors[] = {3, 3, 3, 0, -0.0f, 7, 7, -7, 1e-30f, 1e30f, 0.1f, 0.1f, 1, 1, -1e-3f, 3};
  for (int i = 0; i < 64; i++) {
    left.push_back(0.37f * (float)(i - 20));
    right.push_back(kDivisors[i % 16] * (i >= 32 ? -1.5f : 1.0f));
  }
  std::vector<float> expected;
  float divisor = 1, reciprocal = 1;
  for (size_t i = 0; i < left.size(); i++) {
    if (right[i] == 0.0f) {
      expected.push_back(0.0f);
      continue;
    }
    if (right[i] != divisor) {
      divisor = right[i];
      reciprocal = 1.0f / divisor;
    }
    expected.push_back(left[i] * reciprocal);
  }
  for (long vs : {8L, 64L}) {
    SCOPED_TRACE(vs);
    sigtest::Patch p;
    t_object *q = p.add("/~");
    sigtest::Pattern *l = p.pattern(left), *r = p.pattern(right);
    sigtest::Tap *t = p.tap();
    ASSERT_TRUE(q && l && r && t);
    ASSERT_TRUE(p.connect(&l->ob.z_ob, 0, q, 0));
    ASSERT_TRUE(p.connect(&r->ob.z_ob, 0, q, 1));
    ASSERT_TRUE(p.connect(q, 0, &t->ob.z_ob, 0));
    p.start(vs);
    p.run(64 / vs);
    ASSERT_EQ(t->samples->size(), 64u);
    for (size_t i = 0; i < 64; i++)
      EXPECT_EQ(std::bit_cast<uint32_t>((*t->samples)[i]), std::bit_cast<uint32_t>(expected[i])) << i;
  }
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
