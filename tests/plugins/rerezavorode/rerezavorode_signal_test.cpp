/* rerezavorode~'s signal path, run on a box of the bundle by calling the
   routines its "dsp" adds: the mirrored ring, the frame every hop, the
   conditioning, the full conjugate-symmetric spectrum, spectral frames and
   the triple-buffered hand-off. */
#include <cmath>
#include <complex>
#include <vector>

#include "plugins/rerezavorode/fft.h"
#include "tests/plugins/rerezavorode_fixture.h"
#include "tests/support/console_capture.h"

namespace {

class SscopeSignal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(scopetest::prepare());
    x = scopetest::make_scope();
    ASSERT_TRUE(x);
  }
  void TearDown() override {
    if (x) freeobject((t_object *)x);
  }
  /* one vector through the analysis routine; true when it made a frame */
  bool run(std::vector<float> &in) {
    intptr_t w[5] = {0, (intptr_t)x, (intptr_t)in.data(), (intptr_t)in.data(), (intptr_t)in.size()};
    const int32_t before = x->writeslot;
    EXPECT_EQ(sscope_perform(w), w + 5);
    return x->writeslot != before;
  }
  t_sscope *x = nullptr;
};

std::vector<float> sine(long start, long n, double bin) {
  std::vector<float> v((size_t)n);
  for (long i = 0; i < n; i++) v[(size_t)i] = (float)std::sin(2 * M_PI * bin * (double)(start + i) / 1024.0);
  return v;
}

/* The frame against the DFT of the last 1024 samples through the raised-cosine window. */
void expect_spectrum_of(const float *frame, const std::vector<float> &signal) {
  const long n = 1024;
  std::vector<float> win((size_t)n);
  window_hanning(win.data(), n);
  const size_t from = signal.size() - (size_t)n;
  double peak = 0;
  for (long k = 0; k < n; k++) {
    std::complex<double> s = 0;
    for (long j = 0; j < n; j++)
      s += (double)(signal[from + (size_t)j] * win[(size_t)j]) * std::polar(1.0, -2 * M_PI * (double)((j * k) % n) / n);
    peak = std::max(peak, std::abs(s));
    ASSERT_NEAR(frame[k], s.real(), 1e-3) << "re " << k;
    ASSERT_NEAR(frame[n + k], s.imag(), 1e-3) << "im " << k;
  }
  EXPECT_NEAR(peak, 256, 1);
}

TEST_F(SscopeSignal, SineAtBin32MakesAFrameEveryEightVectors) {
  ASSERT_TRUE(sscope_setup(x, 64, 44100));
  std::vector<float> all;
  std::vector<long> frames_at;
  for (long v = 0; v < 40; v++) {
    std::vector<float> in = sine(v * 64, 64, 32);
    all.insert(all.end(), in.begin(), in.end());
    if (run(in)) frames_at.push_back(v);
    EXPECT_EQ(x->fresh, 1);
  }
  EXPECT_EQ(frames_at, (std::vector<long>{7, 15, 23, 31, 39}));
  const float *f = sscope_takeframe(x);
  ASSERT_TRUE(f);
  long best = 0;
  for (long k = 1; k < 512; k++)
    if (std::hypot(f[k], f[1024 + k]) > std::hypot(f[best], f[1024 + best])) best = k;
  EXPECT_EQ(best, 32);
  for (long k = 1; k < 512; k++) {
    ASSERT_EQ(f[1024 - k], f[k]) << k;
    ASSERT_EQ(f[1024 + 1024 - k], -f[1024 + k]) << k;
  }
  EXPECT_EQ(f[1024], 0);
  EXPECT_EQ(f[1024 + 512], 0);
  expect_spectrum_of(f, all);
}

TEST_F(SscopeSignal, LargeVectorsMakeAFrameEveryVector) {
  for (long n : {1024L, 2048L}) {
    ASSERT_TRUE(sscope_setup(x, n, 44100)) << n;
    EXPECT_EQ(x->g, n);
    EXPECT_EQ(x->ringlen, 2 * n);
    for (int v = 0; v < 3; v++) {
      std::vector<float> in = sine(v * n, n, 32);
      EXPECT_TRUE(run(in)) << n << " " << v;
    }
  }
}

/* The ring holds the conditioned copy; the inlet's own vector, which other
   objects read, keeps what came in. */
TEST_F(SscopeSignal, ConditioningWritesTheRingNotTheInlet) {
  ASSERT_TRUE(sscope_setup(x, 64, 44100));
  std::vector<float> in(64, 0.25f);
  in[0] = NAN;
  in[1] = 50000;
  in[2] = -50000;
  in[3] = INFINITY;
  run(in);
  const float expect[] = {0, 10000, -10000, 10000, 0.25f};
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(x->ring[i], expect[i]) << i;
    EXPECT_EQ(x->ringmirror[i], expect[i]) << i;
  }
  EXPECT_TRUE(std::isnan(in[0]));
  EXPECT_EQ(in[1], 50000);
  /* the frame made from them is finite */
  for (int v = 0; v < 7; v++) run(in);
  const float *f = sscope_takeframe(x);
  for (long k = 0; k < 2048; k++) ASSERT_TRUE(std::isfinite(f[k])) << k;
}

/* The mirrored write would run past the ring unless one size divides the
   other: such a set-up is refused with one line. */
TEST_F(SscopeSignal, VectorSizesThatDoNotFitAreRefused) {
  ConsoleCapture cap;
  EXPECT_FALSE(sscope_setup(x, 96, 44100));
  EXPECT_FALSE(sscope_setup(x, 1536, 44100));
  const std::vector<std::string> lines = cap.texts();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("vector size 96 does not fit the 1024-point analysis"), std::string::npos) << lines[0];
  /* the buffers are still there, zeroed: the box draws an empty spectrum */
  ASSERT_TRUE(x->frames[0]);
  EXPECT_EQ(x->frames[0][5], 0);
  for (long n : {1L, 2L, 64L, 512L, 4096L}) EXPECT_TRUE(sscope_setup(x, n, 44100)) << n;
}

TEST_F(SscopeSignal, SetUpTakesTheRateAndRedrawsTheDomain) {
  object_attr_setfloat_array(x, gensym("domain"), 2, std::vector<float>{100, 30000}.data());
  EXPECT_FLOAT_EQ(x->drawndomain[1], 22050);
  ASSERT_TRUE(sscope_setup(x, 64, 96000));
  EXPECT_EQ(x->sr, 96000);
  EXPECT_FLOAT_EQ(x->drawndomain[0], 100);
  EXPECT_FLOAT_EQ(x->drawndomain[1], 30000);
}

/* A frame taken for drawing stays as it was while the audio side goes on
   writing; the next take gets the newest complete frame. */
TEST_F(SscopeSignal, FrameBeingDrawnIsNeverWritten) {
  ASSERT_TRUE(sscope_setup(x, 512, 44100));
  std::vector<float> in = sine(0, 512, 32);
  run(in);
  run(in);
  const float *drawn = sscope_takeframe(x);
  const std::vector<float> copy(drawn, drawn + 2048);
  std::vector<float> loud(512, 1.0f);
  for (int v = 0; v < 9; v++) run(loud);
  EXPECT_EQ(std::vector<float>(drawn, drawn + 2048), copy);
  const float *next = sscope_takeframe(x);
  EXPECT_NE(next, drawn);
  EXPECT_NEAR(next[0], 512, 1e-2); /* a constant 1 through the window: Σ w = 512 */
  /* no fresh frame: the same one again */
  EXPECT_EQ(sscope_takeframe(x), next);
}

TEST_F(SscopeSignal, SpectralFramesAreCopiedAsTheyCome) {
  t_object host;
  gensym("__pfft~__")->s_thing = &host;
  t_sscope *y = scopetest::make_scope();
  gensym("__pfft~__")->s_thing = nullptr;
  ASSERT_TRUE(y);
  EXPECT_EQ(y->framehost, &host);
  ASSERT_TRUE(sscope_setup(y, 256, 44100));
  EXPECT_EQ(y->framesize, 256);
  EXPECT_EQ(y->framelen, 512);
  std::vector<float> re(256), im(256);
  for (int i = 0; i < 256; i++) {
    re[(size_t)i] = (float)i;
    im[(size_t)i] = (float)-i;
  }
  intptr_t w[5] = {0, (intptr_t)y, (intptr_t)re.data(), (intptr_t)im.data(), 256};
  EXPECT_EQ(sscope_performpfft(w), w + 5);
  const float *f = sscope_takeframe(y);
  EXPECT_EQ(f[255], 255);
  EXPECT_EQ(f[256 + 255], -255);
  freeobject((t_object *)y);
}

TEST_F(SscopeSignal, DisabledRoutinesDoNothing) {
  ASSERT_TRUE(sscope_setup(x, 1024, 44100));
  x->box.z_disabled = 1;
  std::vector<float> in(1024, 1.0f);
  EXPECT_FALSE(run(in));
  EXPECT_EQ(x->ring[0], 0);
  EXPECT_EQ(x->fresh, 0);
  x->box.z_disabled = 0;
}

}  // namespace
