/* The spectroscope's transforms against a naive double-precision DFT, and
   its windows against their formulas. */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "plugins/rerezavorode/fft.h"

namespace {

// A fixed seed repeats the same signal, so a failure at a given size can be reproduced.
std::vector<float> noise(long n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1, 1);
  std::vector<float> x((size_t)n);
  for (float &v : x) v = u(rng);
  return x;
}

/* X[k] = Σ z[j]·e^(sign·2πijk/n), the angle reduced exactly */
void dft_bin(const std::vector<float> &re, const std::vector<float> &im, long k, int sign, double *xr, double *xi) {
  // An empty `im` means a real signal. The output is the plain sum, not divided by n, for either
  // sign.
  const long n = (long)re.size();
  double sr = 0, si = 0;
  for (long j = 0; j < n; j++) {
    // Reducing j·k modulo n keeps the angle within one turn, so its rounding error does not grow
    // with the product: for n = 8, j = 5, k = 7, 35 becomes 3.
    const double t = sign * 2 * M_PI * (double)((j * k) % n) / (double)n;
    const double c = std::cos(t), s = std::sin(t);
    sr += re[(size_t)j] * c - (im.empty() ? 0 : im[(size_t)j]) * s;
    si += re[(size_t)j] * s + (im.empty() ? 0 : im[(size_t)j] * c);
  }
  *xr = sr;
  *xi = si;
}

double max_abs(const std::vector<double> &v) {
  double m = 0;
  for (double d : v) m = std::max(m, std::fabs(d));
  return m;
}

/* The transforms of one random signal, bin by bin, as the DFT gives them;
   `bins` < n checks that many spread bins (the largest sizes). */
void check_size(long n, long bins, double tolerance) {
  const std::vector<float> x = noise(n, (unsigned)n), y = noise(n, (unsigned)n + 1);
  const std::vector<float> none;
  std::vector<long> ks;
  if (bins >= n) {
    for (long k = 0; k < n; k++) ks.push_back(k);
  } else {
    std::mt19937 rng(7);
    // The ends and the midpoint are checked by name because the packed real spectrum treats them
    // specially. The random rest may repeat a bin, which only repeats a check.
    ks = {0, n / 2, 1, n - 1};
    while ((long)ks.size() < bins) ks.push_back((long)(rng() % (unsigned long)n));
  }
  std::vector<double> h, xr, xi, cr, ci, ir, ii;
  for (long k : ks) {
    double r, i;
    dft_bin(x, none, k, -1, &r, &i);
    xr.push_back(r);
    xi.push_back(i);
    h.push_back(r - i); /* cas: Re X − Im X */
    dft_bin(x, y, k, -1, &r, &i);
    cr.push_back(r);
    ci.push_back(i);
    dft_bin(x, y, k, 1, &r, &i);
    ir.push_back(r);
    ii.push_back(i);
  }
  // Errors are measured against the largest value among the checked bins, not bin by bin, so a bin
  // that happens to be near zero does not inflate its relative error.
  const double hs = max_abs(h), rs = std::max(max_abs(xr), max_abs(xi));
  const double cs = std::max(max_abs(cr), max_abs(ci)), is = std::max(max_abs(ir), max_abs(ii));

  // The transforms overwrite their input, so each starts from its own copy.
  std::vector<float> a = x;
  fht(a.data(), n);
  std::vector<float> b = x;
  EXPECT_EQ(realfft(n, b.data()), n / 2);
  std::vector<float> fr = x, fi = y;
  fft(n, fr.data(), fi.data());
  std::vector<float> gr = x, gi = y;
  ifft(n, gr.data(), gi.data());
  for (size_t q = 0; q < ks.size(); q++) {
    const long k = ks[q];
    ASSERT_LT(std::fabs(a[(size_t)k] - h[q]) / hs, tolerance) << "fht n=" << n << " k=" << k;
    // realfft packs its result into n floats: Re X[k] at k up to n/2, and −Im X[k] at n − k. For n
    // = 8, slots 0 to 4 are real parts and slots 5, 6, 7 hold −Im X[3], −Im X[2], −Im X[1]. The
    // stored minus is why the imaginary check adds xi.
    if (k <= n / 2) {
      ASSERT_LT(std::fabs(b[(size_t)k] - xr[q]) / rs, tolerance) << "realfft re n=" << n << " k=" << k;
    }
    // Bins 0 and n/2 of a real signal have no imaginary part, so the packing has no slot for them.
    if (k > 0 && k < n / 2) {
      ASSERT_LT(std::fabs(b[(size_t)(n - k)] + xi[q]) / rs, tolerance) << "realfft im n=" << n << " k=" << k;
    }
    ASSERT_LT(std::fabs(fr[(size_t)k] - cr[q]) / cs, tolerance) << "fft re n=" << n << " k=" << k;
    ASSERT_LT(std::fabs(fi[(size_t)k] - ci[q]) / cs, tolerance) << "fft im n=" << n << " k=" << k;
    ASSERT_LT(std::fabs(gr[(size_t)k] - ir[q]) / is, tolerance) << "ifft re n=" << n << " k=" << k;
    ASSERT_LT(std::fabs(gi[(size_t)k] - ii[q]) / is, tolerance) << "ifft im n=" << n << " k=" << k;
  }
}

TEST(Fft, TransformsMatchTheDirectSumForEverySize) {
  for (long n = 4; n <= 4096; n *= 2) check_size(n, n, 1e-5);
}

TEST(Fft, LargestSizesMatchTheDirectSumOnSpreadBins) {
  // The direct sum costs n steps per bin, so only 64 bins are checked here. The largest size is
  // allowed ten times the error.
  for (long n = 8192; n <= FFT_MAX_SIZE; n *= 2) check_size(n, 64, n == FFT_MAX_SIZE ? 1e-4 : 1e-5);
}

TEST(Fft, RoundTripsScaleByTheLength) {
  // None of the inverses divides by n, and fht is its own inverse up to that factor: at n = 4 a
  // sample of 0.5 comes back as 2. The tolerance grows with n to match.
  for (long n : {4L, 8L, 1024L, 2048L}) {
    const std::vector<float> x = noise(n, 3), y = noise(n, 4);
    std::vector<float> a = x;
    fht(a.data(), n);
    fht(a.data(), n);
    std::vector<float> b = x;
    realfft(n, b.data());
    realifft(n, b.data());
    std::vector<float> cr = x, ci = y;
    fft(n, cr.data(), ci.data());
    ifft(n, cr.data(), ci.data());
    for (long j = 0; j < n; j++) {
      ASSERT_NEAR(a[(size_t)j], n * x[(size_t)j], n * 1e-5) << n << " " << j;
      ASSERT_NEAR(b[(size_t)j], n * x[(size_t)j], n * 1e-5) << n << " " << j;
      ASSERT_NEAR(cr[(size_t)j], n * x[(size_t)j], n * 1e-5) << n << " " << j;
      ASSERT_NEAR(ci[(size_t)j], n * y[(size_t)j], n * 1e-5) << n << " " << j;
    }
  }
}

TEST(Fft, KnownSpectra) {
  const long n = 1024;
  std::vector<float> x((size_t)n, 0.0f);
  // An impulse at sample 0 meets only cos 0 + sin 0 = 1, so the Hartley spectrum is flat at 1.
  x[0] = 1;
  fht(x.data(), n);
  for (float v : x) ASSERT_NEAR(v, 1.0f, 1e-6);

  std::vector<float> one((size_t)n, 1.0f);
  realfft(n, one.data());
  EXPECT_NEAR(one[0], 1024.0f, 1e-3);
  for (long k = 1; k < n; k++) ASSERT_NEAR(one[(size_t)k], 0.0f, 1e-3) << k;

  std::vector<float> c((size_t)n), s((size_t)n);
  // Eight whole cycles fall exactly on bin 8, so nothing leaks into neighbours and the peak is n/2
  // = 512. Slot 1016 is 1024 − 8, where the imaginary part of bin 8 is packed.
  for (long j = 0; j < n; j++) {
    c[(size_t)j] = (float)std::cos(2 * M_PI * 8 * j / 1024.0);
    s[(size_t)j] = (float)std::sin(2 * M_PI * 8 * j / 1024.0);
  }
  realfft(n, c.data());
  EXPECT_NEAR(c[8], 512.0f, 1e-3);
  EXPECT_NEAR(c[1016], 0.0f, 1e-3);
  realfft(n, s.data());
  EXPECT_NEAR(s[1016], 512.0f, 1e-3); /* −Im X[8], Im X[8] = −512 */
  EXPECT_NEAR(s[8], 0.0f, 1e-3);
}

TEST(Fft, LengthsTheTablesCannotServeLeaveTheArrayAlone) {
  // 0 and 2 are too short, 3, 6 and 1000 are not powers of two, and the last is over the maximum.
  // A return of 0 from realfft is how a caller learns of the refusal; the other transforms show it
  // only by leaving the data unchanged.
  for (long n : {0L, 2L, 3L, 6L, 1000L, 2L * FFT_MAX_SIZE}) {
    // At least one element is allocated, so that length 0 still has a value to check.
    std::vector<float> x((size_t)std::max(n, 1L), 2.0f), y = x;
    fht(x.data(), n);
    EXPECT_EQ(realfft(n, x.data()), 0) << n;
    realifft(n, x.data());
    fft(n, x.data(), y.data());
    ifft(n, x.data(), y.data());
    for (float v : x) ASSERT_EQ(v, 2.0f) << n;
    for (float v : y) ASSERT_EQ(v, 2.0f) << n;
  }
}

TEST(Fft, TablesHoldTheirAngles) {
  // Entry k belongs to the angle π / 2^(k+1), so entry 0 is π/2 and is compared with exact 0 and
  // 1, not a rounded cosine. The half secants follow their formula only from entry 2; the first
  // two are stored as 0.
  EXPECT_EQ(fft_costab[0], 0);
  EXPECT_EQ(fft_sintab[0], 1);
  EXPECT_EQ(fft_halsec[0], 0);
  EXPECT_EQ(fft_halsec[1], 0);
  for (int k = 1; k < 16; k++) {
    const double a = M_PI / std::pow(2.0, k + 1);
    EXPECT_DOUBLE_EQ(fft_costab[k], std::cos(a)) << k;
    EXPECT_DOUBLE_EQ(fft_sintab[k], std::sin(a)) << k;
    if (k >= 2) {
      EXPECT_DOUBLE_EQ(fft_halsec[k], 1 / (2 * std::cos(a))) << k;
    }
  }
  for (int k = 16; k < 20; k++) EXPECT_EQ(fft_costab[k] + fft_sintab[k] + fft_halsec[k], 0) << k;
}

TEST(Fft, ComplexHelpers) {
  const t_complex a = realToComplex(1, 2), b = realToComplex(3, -4);
  double re = 0, im = 0;
  complexToReal(complexAdd(a, b), &re, &im);
  EXPECT_EQ(re, 4);
  EXPECT_EQ(im, -2);
  // (1 + 2i)(3 − 4i) = 3 − 4i + 6i + 8 = 11 + 2i; dividing by b again must give back a.
  const t_complex p = complexMultiply(a, b);
  EXPECT_EQ(p.re, 11);
  EXPECT_EQ(p.im, 2);
  const t_complex q = complexDivide(p, b);
  EXPECT_DOUBLE_EQ(q.re, 1);
  EXPECT_DOUBLE_EQ(q.im, 2);
}

/* Each window against its formula, r = i / n in single precision. */
TEST(Fft, WindowsFollowTheirFormulas) {
  const long n = 64;
  std::vector<float> w((size_t)n);
  // `w` is captured by reference, so check compares whatever the latest window call wrote and has
  // to follow that call directly.
  auto check = [&](const char *name, double (*f)(long, long)) {
    for (long i = 0; i < n; i++) ASSERT_NEAR(w[(size_t)i], f(i, n), 1e-6) << name << " " << i;
  };
  window_square(w.data(), n);
  check("square", [](long, long) { return 1.0; });
  window_hanning(w.data(), n);
  check("hanning", [](long i, long m) { return 0.5 * std::cos(2 * M_PI * ((float)i / (float)m) + M_PI) + 0.5; });
  window_hamming(w.data(), n);
  check("hamming", [](long i, long m) {
    return 0.45652173913 * std::cos(2 * M_PI * ((float)i / (float)m) + M_PI) + 0.54347826087;
  });
  window_ghamming(w.data(), n, 0.6f);
  check("ghamming", [](long i, long m) { return 0.6 + 0.4 * std::cos(2 * M_PI * ((float)i / (float)m) + M_PI); });
  window_blackman(w.data(), n);
  // At i = 0 the terms 0.42 − 0.5 + 0.08 cancel, and rounding may leave a tiny value of either
  // sign, which fabs makes positive.
  check("blackman", [](long i, long m) {
    return std::fabs(0.42 - 0.5 * std::cos(2 * M_PI * i / m) + 0.08 * std::cos(4 * M_PI * i / m));
  });

  std::vector<float> h4(4);
  // The phase is i / n, not i / (n − 1), so the window peaks at n/2 and does not return to 0 at
  // its last sample.
  window_hanning(h4.data(), 4);
  EXPECT_NEAR(h4[0], 0, 1e-7);
  EXPECT_NEAR(h4[1], 0.5, 1e-7);
  EXPECT_NEAR(h4[2], 1, 1e-7);
  EXPECT_NEAR(h4[3], 0.5, 1e-7);

  // The filler 7 shows which elements are written: the ramp is laid from both ends over n / 2
  // elements, so with five the middle one keeps its 7, and with four none does.
  std::vector<float> t5(5, 7.0f);
  window_triangle(t5.data(), 5);
  EXPECT_EQ(t5, (std::vector<float>{0, 0.5f, 7.0f, 0.5f, 0}));
  std::vector<float> t4(4, 7.0f);
  window_triangle(t4.data(), 4);
  EXPECT_EQ(t4, (std::vector<float>{0, 0.5f, 0.5f, 0}));
}

TEST(Fft, WindowScalingHelpers) {
  std::vector<float> w = {0.25f, 1.0f, 4.0f, 0.0f};
  // The sum is of squares, 17.0625 here, while the plain sum is 5.25; the square-root scale is the
  // ratio of the two.
  EXPECT_FLOAT_EQ(window_getsum(w.data(), 4), 0.0625f + 1 + 16);
  EXPECT_FLOAT_EQ(window_getscale(w.data(), 4, 2), 2 / 17.0625f);
  EXPECT_FLOAT_EQ(window_getsqrtscale(w.data(), 4), 17.0625f / 5.25f);

  std::vector<float> s = w;
  window_sqrt(s.data(), 4);
  EXPECT_EQ(s, (std::vector<float>{0.5f, 1, 2, 0}));
  std::vector<float> a = w;
  window_adjsqrt(a.data(), 4); /* (Σw / Σ√w)·√w: 5.25 / 3.5 = 1.5 */
  EXPECT_EQ(a, (std::vector<float>{0.75f, 1.5f, 3, 0}));
  std::vector<float> m = w;
  window_sqrtmult(m.data(), 4, 2); /* m = 2, s = 1: plain roots */
  EXPECT_EQ(m, s);
  std::vector<float> z = w;
  window_sqrtmult(z.data(), 4, 0); /* no whole part to divide by */
  // A length of 4 holds 8 zero whole times, so like the 0 above it leaves the array unchanged, and
  // window_scale below starts from the original values.
  window_sqrtmult(z.data(), 4, 8);
  EXPECT_EQ(z, w);
  window_scale(z.data(), 4, 2);
  EXPECT_EQ(z, (std::vector<float>{0.5f, 2, 8, 0}));
}

}  // namespace
