/* The look-ahead limiter on its own: bit for bit against the reference over
   the signal table in several block sizes, and the timing the order of its
   steps gives (delay, hold, release, the clip, strict comparisons). */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "plugins/limora/natl.h"
#include "tests/plugins/limora_reference.h"

namespace {

struct Type {
  int type;
  float release;
  int D, H;
};
const Type kTypes[] = {{1, 1.001953125f, 9, 11}, {2, 1.0009765625f, 39, 41}};

NatlState *fresh(const Type &t, float T) {
  static NatlState s;
  std::memset(&s, 0, sizeof s);
  NatlinitializeFloat(&s, t.type, t.release, T);
  return &s;
}

std::vector<float> run(NatlState *s, const std::vector<float> &in, long n) {
  std::vector<float> out(in.size());
  for (size_t at = 0; at < in.size(); at += (size_t)n)
    NatlexecuteFloat_imd_red_SeparateOut(s, in.data() + at, out.data() + at,
                                         (int32_t)std::min<size_t>((size_t)n, in.size() - at));
  return out;
}

TEST(LimoraNatl, MatchesTheReferenceBitForBit) {
  const float T = limref::threshold_of(40, 50, 50);
  const long kBlocks[] = {40, 64, 512, 2048};
  for (const Type &t : kTypes)
    for (long n : kBlocks)
      for (const limref::Signal &sig : limref::signals(T, (size_t)(n * ((8192 + n - 1) / n)))) {
        SCOPED_TRACE(sig.name + ", type " + std::to_string(t.type) + ", block " + std::to_string(n));
        NatlState *s = fresh(t, T);
        limref::Ref r;
        r.init(t.type, t.release, T);
        std::vector<float> got(sig.x.size()), want(sig.x.size());
        bool changed = false;
        for (size_t at = 0; at < sig.x.size(); at += (size_t)n) {
          if (at >= sig.x.size() / 2 && !changed) { /* a threshold change mid-signal keeps the running state */
            changed = true;
            NatlSetThresholdFloat(s, T * 0.5f);
            r.T = T * 0.5f;
          }
          NatlexecuteFloat_imd_red_SeparateOut(s, sig.x.data() + at, got.data() + at, (int32_t)n);
          r.run(sig.x.data() + at, want.data() + at, n);
          ASSERT_TRUE(limref::same_state(*s, r)) << "after the block at " << at;
        }
        EXPECT_TRUE(limref::same_bits(got, want));
      }
}

/* One sample a call and one block give the same output and state. */
TEST(LimoraNatl, SampleByBlockAgreesWithOneBlock) {
  const float T = 0.25f;
  for (const Type &t : kTypes)
    for (const limref::Signal &sig : limref::signals(T, 2048)) {
      SCOPED_TRACE(sig.name);
      NatlState block = *fresh(t, T);
      NatlState single = block;
      std::vector<float> whole = run(&block, sig.x, 2048), bysample = run(&single, sig.x, 1);
      EXPECT_TRUE(limref::same_bits(whole, bysample));
      EXPECT_EQ(std::memcmp(&block, &single, sizeof block), 0);
    }
}

TEST(LimoraNatl, BelowThresholdPassesUnchangedAfterTheDelay) {
  const float T = 0.5f;
  for (const Type &t : kTypes) {
    std::vector<float> in(300);
    for (size_t i = 0; i < in.size(); i++) in[i] = i % 3 ? 0.49f : -0.5f; /* -T itself changes nothing */
    std::vector<float> out = run(fresh(t, T), in, 100);
    for (size_t i = 0; i < out.size(); i++)
      ASSERT_EQ(out[i], i < (size_t)t.D ? 0.0f : in[i - (size_t)t.D]) << "type " << t.type << " sample " << i;
  }
}

TEST(LimoraNatl, StepsAboveThresholdNeverExceedIt) {
  const float kLevels[] = {1.01f, 2, 8, 1000, 1e30f};
  for (const Type &t : kTypes)
    for (float level : kLevels) {
      const float T = 0.3f;
      std::vector<float> in(4000);
      for (size_t i = 0; i < in.size(); i++) in[i] = i < 500 ? 0.1f : (i / 7) % 2 ? level * T : -level * T;
      std::vector<float> out = run(fresh(t, T), in, 64);
      for (size_t i = 0; i < out.size(); i++) ASSERT_LE(std::fabs(out[i]), T) << level << " at " << i;
    }
}

/* A 2T impulse after silence halves the gain when it is the look-ahead
   sample, reaches the output D samples later, the gain then holds for H
   samples and rises by R per sample. */
TEST(LimoraNatl, ImpulseTimingHoldAndRelease) {
  const float T = 0.25f;
  for (const Type &t : kTypes) {
    SCOPED_TRACE(t.type);
    NatlState *s = fresh(t, T);
    std::vector<float> in(400, 0.0f);
    in[50] = 2 * T;
    std::vector<float> out(in.size());
    std::vector<float> gains;
    for (size_t i = 0; i < in.size(); i++) {
      NatlexecuteFloat_imd_red_SeparateOut(s, &in[i], &out[i], 1);
      gains.push_back(s->gain);
    }
    EXPECT_EQ(gains[49], 1.0f);
    EXPECT_EQ(gains[50], 0.5f);
    for (size_t i = 0; i < out.size(); i++)
      if (i != 50 + (size_t)t.D) {
        EXPECT_EQ(out[i], 0.0f) << i;
      }
    EXPECT_GT(out[50 + (size_t)t.D], 0.0f);
    EXPECT_LE(out[50 + (size_t)t.D], T);
    for (int k = 1; k <= t.H; k++) EXPECT_EQ(gains[50 + (size_t)k], 0.5f) << "hold " << k;
    float g = 0.5f;
    for (size_t i = 51 + (size_t)t.H; i < 51 + (size_t)t.H + 100; i++) {
      g = std::min(g * t.release, 1.0f);
      ASSERT_EQ(gains[i], g) << "release at " << i;
    }
  }
}

TEST(LimoraNatl, SamplesExactlyAtThresholdChangeNothing) {
  const float T = 0.75f;
  for (float peak : {T, -T}) {
    NatlState *s = fresh(kTypes[0], T);
    std::vector<float> in(64, 0.0f);
    in[20] = peak;
    std::vector<float> out = run(s, in, 64);
    EXPECT_EQ(s->gain, 1.0f);
    EXPECT_EQ(s->hold, 0);
    EXPECT_EQ(out[29], peak);
  }
}

/* After any reduction the slow gain stays about 512 float steps below 1,
   where its 2^-10 step rounds away: later signals are scaled by it. */
TEST(LimoraNatl, SlowGainStallsBelowOneAfterAReduction) {
  const float T = 0.5f;
  NatlState *s = fresh(kTypes[0], T);
  std::vector<float> in(200000, 0.0f);
  in[10] = 4 * T;
  run(s, in, 2000);
  EXPECT_LT(s->slowgain, 1.0f);
  EXPECT_GE(s->slowgain, 1.0f - 520 * 0x1p-24f);
  EXPECT_GE(s->fastgain, 1.0f - 0x1p-23f); /* its own step stalls within an ulp or so */
  EXPECT_LT(s->slowgain, s->fastgain);
  std::vector<float> dc(64, 0.25f), out = run(s, dc, 64);
  EXPECT_EQ(out[63], 0.25f * s->slowgain);
  EXPECT_NE(out[63], 0.25f);
}

TEST(LimoraNatl, ReinitialisingClearsTheDelayLineAndGains) {
  const float T = 0.5f;
  for (const Type &t : kTypes) {
    NatlState *s = fresh(t, T);
    std::vector<float> loud(128, 3 * T);
    run(s, loud, 64);
    ASSERT_LT(s->gain, 1.0f);
    s->hold = 5;
    NatlinitializeFloat(s, t.type, t.release, T);
    EXPECT_EQ(s->gain, 1.0f);
    EXPECT_EQ(s->fastgain, 1.0f);
    EXPECT_EQ(s->slowgain, 1.0f);
    EXPECT_EQ(s->mingain, 1.0f);
    EXPECT_EQ(s->hold, 5) << "the hold counter is kept";
    std::vector<float> quiet(64, 0.1f), out = run(s, quiet, 64);
    for (int i = 0; i < t.D; i++) EXPECT_EQ(out[(size_t)i], 0.0f);
    NatlinitializeFloat(s, 9, 1.5f, 0.1f); /* an unknown type keeps the type's fields */
    EXPECT_EQ(s->delaybytes, t.D * 4);
    EXPECT_EQ(s->holdlength, t.H);
    EXPECT_EQ(s->release, 1.5f);
  }
}

}  // namespace
