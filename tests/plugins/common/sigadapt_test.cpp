/* The output adapters: which routine an input gets, the refusals, and
   what each adder writes into an engine vector (added, NaN as 0, never
   past the vector). */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "plugins/common/sigadapt.h"

using ext::SigAdaptPlan;

namespace {

// Tests the choice of an adapter and then the adders themselves. A plan compares an input's vector
// size and rate (n, s) with the engine's (V, R), and gives a kind, a ratio q and either null or an
// error text. The adders mix into an output vector that may already hold sound, and those that
// take a position return the one to pass to the next run. The tests therefore start from known
// output values and carry the position from call to call.
struct PlanCase {
  long n;
  double s;
  long V;
  double R;
  ext::SigAdaptKind kind;
  long q;
  const char *error;
};

// The rows turn on how many engine samples one input vector yields. 128 samples at 88200 give 128
// / 2 = 64 and 32 at 22050 give 32 * 2 = 64, so both fit. 256 at 88200 give 128, more than the
// engine's 64, and are refused. At equal rates 16 fits because it divides 64, while 48 does not.
const PlanCase kPlans[] = {
    {64, 44100, 64, 44100, ext::SIGADAPT_DIRECT, 1, nullptr},
    {128, 88200, 64, 44100, ext::SIGADAPT_DOWN, 2, nullptr},
    {256, 88200, 64, 44100, ext::SIGADAPT_DOWN, 2, "vector size downsample mismatch"},
    {128, 132300, 64, 44100, ext::SIGADAPT_DOWN, 3, "vector size downsample mismatch"}, /* 42 does not divide 64 */
    {1, 88200, 64, 44100, ext::SIGADAPT_DOWN, 2, "vector size downsample mismatch"},   /* nothing per run */
    {32, 22050, 64, 44100, ext::SIGADAPT_UP, 2, nullptr},
    {64, 22050, 64, 44100, ext::SIGADAPT_UP, 2, "vector size upsample mismatch"},
    {8, 14700, 64, 44100, ext::SIGADAPT_UP, 3, "vector size upsample mismatch"}, /* 24 does not divide 64 */
    {16, 44100, 64, 44100, ext::SIGADAPT_SIZE, 1, nullptr},
    {128, 44100, 64, 44100, ext::SIGADAPT_SIZE, 1, "vector size mismatch"},
    {48, 44100, 64, 44100, ext::SIGADAPT_SIZE, 1, "vector size mismatch"},
    {0, 44100, 64, 44100, ext::SIGADAPT_DIRECT, 1, "vector size mismatch"},
};

TEST(SigAdapt, PlanChoosesRoutineOrRefuses) {
  for (const PlanCase &c : kPlans) {
    SigAdaptPlan p;
    const char *err = ext::sigadapt_plan(c.n, c.s, c.V, c.R, &p);
    std::string where = std::to_string(c.n) + "@" + std::to_string((long)c.s);
    // The kind is checked for refused inputs too, so the plan must be filled in even when an error
    // comes back.
    EXPECT_EQ(p.kind, c.kind) << where;
    // With an empty vector the ratio is left unchecked.
    if (c.n) {
      EXPECT_EQ(p.q, c.q) << where;
    }
    if (c.error) {
      ASSERT_NE(err, nullptr) << where;
      EXPECT_STREQ(err, c.error) << where;
    } else {
      EXPECT_EQ(err, nullptr) << where;
    }
  }
}

// Each sample holds its own index plus the base, so an output value tells which input sample it
// came from.
std::vector<float> ramp(long n, float base = 0) {
  std::vector<float> v((size_t)n);
  for (long k = 0; k < n; k++) v[(size_t)k] = base + (float)k;
  return v;
}

TEST(SigAdapt, DownsampleTakesEverySecondSampleAndAdds) {
  // The output starts at 1 so that adding can be told from overwriting: out[5] must be 1 + in[10]
  // = 11.
  std::vector<float> in = ramp(128), out(64, 1.0f);
  int32_t pos = 0;
  pos = ext::sigadapt_add_down(in.data(), out.data(), 128, 64, 2, pos);
  for (int k = 0; k < 64; k++) EXPECT_EQ(out[(size_t)k], 1.0f + (float)(2 * k)) << k;
  EXPECT_EQ(pos, 64);
  /* the next run wraps to the start of the next engine vector */
  std::fill(out.begin(), out.end(), 0.0f);
  // The position passed in is 64, the end of the vector, and the adder itself has to take that as
  // 0.
  pos = ext::sigadapt_add_down(in.data(), out.data(), 128, 64, 2, pos);
  EXPECT_EQ(out[1], 2.0f);
  EXPECT_EQ(pos, 64);
}

TEST(SigAdapt, SmallVectorsFillOneEngineVectorOverFourRuns) {
  std::vector<float> out(64 + 8, -7.0f); /* guard past the vector */
  std::fill(out.begin(), out.begin() + 64, 0.0f);
  int32_t pos = 0;
  std::vector<int32_t> starts;
  for (int run = 0; run < 4; run++) {
    std::vector<float> in = ramp(16, (float)(100 * (run + 1)));
    starts.push_back(pos >= 64 ? 0 : pos);
    pos = ext::sigadapt_add_size(in.data(), out.data(), 16, 64, pos);
  }
  EXPECT_EQ(starts, (std::vector<int32_t>{0, 16, 32, 48}));
  EXPECT_EQ(out[0], 100.0f);
  EXPECT_EQ(out[16], 200.0f);
  EXPECT_EQ(out[32], 300.0f);
  // The fourth run starts at 48 with base 400, so its last sample is 400 + 15.
  EXPECT_EQ(out[63], 415.0f);
  for (size_t k = 64; k < out.size(); k++) EXPECT_EQ(out[k], -7.0f) << "overrun at " << k;
  /* a fifth run starts the next engine vector at 0 again */
  std::vector<float> in = ramp(16, 1000);
  pos = ext::sigadapt_add_size(in.data(), out.data(), 16, 64, pos);
  // The output was not cleared, so the wrapped run adds its 1000 to the 100 left by the first run.
  EXPECT_EQ(out[0], 1100.0f);
  EXPECT_EQ(pos, 16);
}

TEST(SigAdapt, UpsampleRepeatsEachSample) {
  std::vector<float> in = {1, 2, 3, 4}, out(16, 0.5f);
  int32_t pos = 0;
  // Four samples repeated twice fill 8 of the 16 places; the rest keeps its 0.5 and the returned 8
  // is where the next run goes on.
  pos = ext::sigadapt_add_up(in.data(), out.data(), 4, 16, 2, pos);
  const float want[] = {1.5f, 1.5f, 2.5f, 2.5f, 3.5f, 3.5f, 4.5f, 4.5f};
  for (int k = 0; k < 8; k++) EXPECT_EQ(out[(size_t)k], want[k]) << k;
  EXPECT_EQ(out[8], 0.5f);
  EXPECT_EQ(pos, 8);
}

TEST(SigAdapt, NanCountsAsZeroInEveryAdder) {
  const float nan = std::nanf("");
  std::vector<float> in = {nan, 2, nan, 4};
  std::vector<float> out(4, 1.0f);
  ext::sigadapt_add_direct(in.data(), out.data(), 4);
  // NaN compares unequal to everything, itself included, so one that got through would fail this
  // comparison.
  EXPECT_EQ(out, (std::vector<float>{1, 3, 1, 5}));
  int32_t pos = 0;
  std::vector<float> o2(4, 1.0f);
  pos = ext::sigadapt_add_size(in.data(), o2.data(), 4, 4, pos);
  EXPECT_EQ(o2, (std::vector<float>{1, 3, 1, 5}));
  pos = 0;
  std::vector<float> o3(2, 1.0f);
  pos = ext::sigadapt_add_down(in.data(), o3.data(), 4, 2, 2, pos); /* takes in[0], in[2]: both NaN */
  EXPECT_EQ(o3, (std::vector<float>{1, 1}));
  pos = 0;
  std::vector<float> o4(8, 0.0f);
  pos = ext::sigadapt_add_up(in.data(), o4.data(), 4, 8, 2, pos);
  EXPECT_EQ(o4, (std::vector<float>{0, 0, 2, 2, 0, 0, 4, 4}));
}

}  // namespace
