/* Fast cas transform, fht (radix 4, decimation in time), and the transforms
   and windows built on it.  Sums are formed in double and stored as float;
   twiddle factors come from the three tables by half-secant bisection, so
   the audio thread calls no trigonometric function.  A length the tables
   cannot serve leaves the arrays untouched. */
#include "plugins/rerezavorode/fft.h"

#include <cmath>

extern "C" {

// Entry k is the cosine of π / 2^(k+1): entry 1 is cos(π/4), entry 15 is cos(π/65536). fft_sintab
// holds the sines of the same angles.
const double fft_costab[20] = {
    0, 0.70710678118654757, 0.92387953251128674, 0.98078528040323043,
    0.99518472667219693, 0.99879545620517241, 0.99969881869620425, 0.9999247018391445,
    0.99998117528260111, 0.99999529380957619, 0.99999882345170188, 0.99999970586288223,
    0.99999992646571789, 0.99999998161642933, 0.99999999540410733, 0.99999999885102686,
    0, 0, 0, 0,
};
const double fft_sintab[20] = {
    1, 0.70710678118654746, 0.38268343236508978, 0.19509032201612825,
    0.098017140329560604, 0.049067674327418015, 0.024541228522912288, 0.012271538285719925,
    0.0061358846491544753, 0.0030679567629659761, 0.0015339801862847655, 0.00076699031874270449,
    0.00038349518757139556, 0.00019174759731070329, 9.5873799095977345e-05, 4.7936899603066881e-05,
    0, 0, 0, 0,
};
// Entry k is 0.5 / fft_costab[k] for k from 2 to 15, for instance 0.5 / 0.92388 = 0.54120 at k =
// 2. Entries 0 and 1 are 0, so a bisection has to start at level 2.
const double fft_halsec[20] = {
    0, 0, 0.54119610014619701, 0.50979557910415918,
    0.50241928618815568, 0.50060299823519627, 0.50015063602065102, 0.50003765191554772,
    0.50000941253588782, 0.50000235310628605, 0.50000058827484117, 0.50000014706860219,
    0.50000003676714377, 0.50000000919178555, 0.50000000229794639, 0.50000000057448657,
    0, 0, 0, 0,
};

}  // extern "C"

namespace {

constexpr double SQRT2 = 1.41421356237309504880;
constexpr double SQRT1_2 = 0.70710678118654752440;

/* One radix-4 pass: blocks of 4·k1 made from four transforms of k1. */
struct Pass {
  float *x;
  // n is the whole length, k1 the length of the transforms being merged, k2 and k3 twice and three
  // times k1, and k4 = 4·k1 the step from block to block. With k1 = 4 they are 8, 12 and 16.
  long n, k1, k2, k3, k4;
};

/* The positions j and k1 − j of every block, with the cosine and sine of
   j·π / (2·k1). */
void pass_pair(const Pass &p, long j, double c1, double s1) {
  // Double-angle formulas give the twiddle of the inner merge from that of the outer one, so a
  // single cosine and sine serve all four parts.
  const double c2 = c1 * c1 - s1 * s1, s2 = 2 * c1 * s1;
  for (long base = 0; base < p.n; base += p.k4) {
    // f and g run at mirrored positions because the cas transform mixes j with its mirror. j has
    // to lie strictly between 0 and k1/2: at either end f and g would address the same samples,
    // which is why fht handles those two positions itself. All eight inputs are read before the
    // first store, so the pass works in place.
    float *f = p.x + base + j, *g = p.x + base + p.k1 - j;
    double a = c2 * f[p.k1] + s2 * g[p.k1], b = s2 * f[p.k1] - c2 * g[p.k1];
    const double f0 = f[0] + a, f1 = f[0] - a, g0 = g[0] + b, g1 = g[0] - b;
    a = c2 * f[p.k3] + s2 * g[p.k3];
    b = s2 * f[p.k3] - c2 * g[p.k3];
    const double f2 = f[p.k2] + a, f3 = f[p.k2] - a, g2 = g[p.k2] + b, g3 = g[p.k2] - b;
    a = c1 * f2 + s1 * g3;
    b = s1 * f2 - c1 * g3;
    f[0] = (float)(f0 + a);
    f[p.k2] = (float)(f0 - a);
    g[p.k1] = (float)(g1 + b);
    g[p.k3] = (float)(g1 - b);
    a = s1 * g2 + c1 * f3;
    b = c1 * g2 - s1 * f3;
    g[0] = (float)(g0 + a);
    g[p.k2] = (float)(g0 - a);
    f[p.k1] = (float)(f1 + b);
    f[p.k3] = (float)(f1 - b);
  }
}

/* The positions strictly between lo and hi, whose angles' cosines and
   sines are known: each midpoint is the half-secant of the half span times
   the sum of its two ends.  Depth is at most 15. */
void pass_span(const Pass &p, long lo, double clo, double slo, long hi, double chi, double shi, int level) {
  if (hi - lo < 2) return;
  // hi − lo is a power of two, so the midpoint is exact. That matters because the level picks the
  // half-secant for a span of exactly that width: level 2 covers 0 to π/4, whose half span is π/8,
  // and each deeper level halves it.
  const long mid = (lo + hi) / 2;
  const double c = fft_halsec[level] * (clo + chi), s = fft_halsec[level] * (slo + shi);
  pass_pair(p, mid, c, s);
  pass_span(p, lo, clo, slo, mid, c, s, level + 1);
  pass_span(p, mid, c, s, hi, chi, shi, level + 1);
}

// For the powers of two that fht passes in this is the exact logarithm: 8 gives 3.
int log2_of(long n) {
  int m = 0;
  while ((1L << m) < n) m++;
  return m;
}

}  // namespace

extern "C" {

// The upper limit comes from the tables. At 131072 the last pass has k1 = 32768 and bisects
// through levels 2 to 15, the last defined entry; twice that length would reach level 16, where
// the half-secant is 0.
int fft_size_ok(long n) { return n >= FFT_MIN_SIZE && n <= FFT_MAX_SIZE && (n & (n - 1)) == 0; }

// Works in place in three stages: bit-reversed reordering, a first stage of blocks of 4 or 8, then
// radix-4 passes up to n. The sum is unscaled, so applying it twice returns the input times n.
void fht(float *x, long n) {
  if (!x || !fft_size_ok(n)) return;
  // r follows i with its bits reversed by carrying from the top bit downwards: for n = 8, i = 1,
  // 2, 3 gives r = 4, 2, 6. Swapping only when i < r exchanges a pair once; without that test the
  // second visit would undo it.
  for (long i = 1, r = 0; i < n; i++) {
    long bit = n >> 1;
    while (r & bit) {
      r ^= bit;
      bit >>= 1;
    }
    r |= bit;
    if (i < r) {
      const float t = x[i];
      x[i] = x[r];
      x[r] = t;
    }
  }
  const int m = log2_of(n);
  // Each later pass multiplies the length by four, so an odd power of two needs its extra factor
  // of two here. 64 starts with fours (4, 16, 64) and 32 with eights (8, 32).
  if ((m & 1) == 0) {
    for (float *f = x; f < x + n; f += 4) {
      const double f0 = (double)f[0] + f[1], f1 = (double)f[0] - f[1];
      const double f2 = (double)f[2] + f[3], f3 = (double)f[2] - f[3];
      f[0] = (float)(f0 + f2);
      f[1] = (float)(f1 + f3);
      f[2] = (float)(f0 - f2);
      f[3] = (float)(f1 - f3);
    }
  } else {
    for (float *f = x; f < x + n; f += 8) {
      /* two transforms of four, then the one merge of eight */
      double e[4], o[4];
      for (int h = 0; h < 2; h++) {
        const float *q = f + 4 * h;
        double *d = h ? o : e;
        const double q0 = (double)q[0] + q[1], q1 = (double)q[0] - q[1];
        const double q2 = (double)q[2] + q[3], q3 = (double)q[2] - q[3];
        d[0] = q0 + q2;
        d[1] = q1 + q3;
        d[2] = q0 - q2;
        d[3] = q1 - q3;
      }
      // The odd half's positions 1 and 3 mirror each other and are turned by π/4, where cosine and
      // sine are equal, so one constant serves both.
      const double t1 = SQRT1_2 * (o[1] + o[3]), t3 = SQRT1_2 * (o[1] - o[3]);
      f[0] = (float)(e[0] + o[0]);
      f[4] = (float)(e[0] - o[0]);
      f[1] = (float)(e[1] + t1);
      f[5] = (float)(e[1] - t1);
      f[2] = (float)(e[2] + o[2]);
      f[6] = (float)(e[2] - o[2]);
      f[3] = (float)(e[3] + t3);
      f[7] = (float)(e[3] - t3);
    }
  }
  for (int k = (m & 1) + 2; k <= m - 2; k += 2) {
    Pass p;
    p.x = x;
    p.n = n;
    p.k1 = 1L << k;
    p.k2 = p.k1 << 1;
    p.k3 = p.k2 + p.k1;
    p.k4 = p.k2 << 1;
    const long kx = p.k1 >> 1;
    for (long base = 0; base < n; base += p.k4) {
      float *f = x + base, *g = x + base + kx;
      const double f0 = (double)f[0] + f[p.k1], f1 = (double)f[0] - f[p.k1];
      const double f2 = (double)f[p.k2] + f[p.k3], f3 = (double)f[p.k2] - f[p.k3];
      f[0] = (float)(f0 + f2);
      f[p.k2] = (float)(f0 - f2);
      f[p.k1] = (float)(f1 + f3);
      f[p.k3] = (float)(f1 - f3);
      const double g0 = (double)g[0] + g[p.k1], g1 = (double)g[0] - g[p.k1];
      // At position kx the mirror is the position itself and the angle is π/4, so the general
      // butterfly shrinks to a factor of √2.
      const double g2 = SQRT2 * g[p.k2], g3 = SQRT2 * g[p.k3];
      g[0] = (float)(g0 + g2);
      g[p.k2] = (float)(g0 - g2);
      g[p.k1] = (float)(g1 + g3);
      g[p.k3] = (float)(g1 - g3);
    }
    /* angles 0 and π/4 bound the span of positions 1 .. kx − 1 */
    pass_span(p, 0, 1.0, 0.0, kx, fft_costab[1], fft_sintab[1], 2);
  }
}

// Leaves the sum at x[0], the half-rate term at x[n/2], the cosine sums at x[i] and the sine sums
// at x[n − i]. The sine sums carry a plus sign, so they are the negated imaginary parts of a
// transform with a negative exponent. Returns n/2, or 0 with x untouched.
long realfft(long n, float *x) {
  if (!x || !fft_size_ok(n)) return 0;
  fht(x, n);
  for (long i = 1; i < n / 2; i++) {
    const double a = x[i], b = x[n - i];
    x[i] = (float)((a + b) * 0.5);
    x[n - i] = (float)((a - b) * 0.5);
  }
  return n / 2;
}

// Rebuilds the cas spectrum from realfft's layout and transforms it again. A round trip returns
// the input times n, which the caller has to divide out.
void realifft(long n, float *x) {
  if (!x || !fft_size_ok(n)) return;
  for (long i = 1; i < n / 2; i++) {
    const double a = x[i], b = x[n - i];
    x[i] = (float)(a + b);
    x[n - i] = (float)(a - b);
  }
  fht(x, n);
}

// Folds the odd part of each array into the other first, so that two independent real transforms
// yield the real and imaginary parts of the transform with a negative exponent. Positions 0 and
// n/2 are their own mirrors and need no folding.
void fft(long n, float *re, float *im) {
  if (!re || !im || !fft_size_ok(n)) return;
  for (long i = 1; i < n / 2; i++) {
    const long j = n - i;
    const double a = re[i], b = re[j], c = im[i], d = im[j];
    re[i] = (float)((a + b + (c - d)) * 0.5);
    re[j] = (float)((a + b - (c - d)) * 0.5);
    im[i] = (float)((c + d - (a - b)) * 0.5);
    im[j] = (float)((a - b + (c + d)) * 0.5);
  }
  fht(re, n);
  fht(im, n);
}

// Uses the positive exponent and does the mixing after the two transforms, not before. fft
// followed by ifft gives the input times n.
void ifft(long n, float *re, float *im) {
  if (!re || !im || !fft_size_ok(n)) return;
  fht(re, n);
  fht(im, n);
  for (long i = 1; i < n / 2; i++) {
    const long j = n - i;
    const double a = re[i], b = re[j], c = im[i], d = im[j];
    re[i] = (float)((a + b - (c - d)) * 0.5);
    re[j] = (float)((a + b + (c - d)) * 0.5);
    im[i] = (float)((a - b + (c + d)) * 0.5);
    im[j] = (float)((c + d - (a - b)) * 0.5);
  }
}

t_complex realToComplex(double re, double im) { return t_complex{re, im}; }

void complexToReal(t_complex c, double *re, double *im) {
  if (re) *re = c.re;
  if (im) *im = c.im;
}

t_complex complexAdd(t_complex a, t_complex b) { return t_complex{a.re + b.re, a.im + b.im}; }

t_complex complexMultiply(t_complex a, t_complex b) {
  return t_complex{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// Multiplies by the conjugate of b over its squared magnitude d, so b must not be zero.
t_complex complexDivide(t_complex a, t_complex b) {
  const double d = b.re * b.re + b.im * b.im;
  return t_complex{(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}

/* Windows.  r = i / n in single precision, as the formulas take it. */

void window_square(float *w, long n) {
  for (long i = 0; i < n; i++) w[i] = 1;
}

void window_triangle(float *w, long n) {
  const long h = n / 2;
  for (long i = 0; i < h; i++) w[i] = w[n - 1 - i] = (float)i / (float)h;
}

// The added π puts the lowest value, b − a, at i = 0 and the peak, a + b, at n/2. Dividing by n
// makes the window periodic: a = b = 0.5 and n = 4 give 0, 0.5, 1, 0.5.
static void raised_cosine(float *w, long n, double a, double b) {
  for (long i = 0; i < n; i++) {
    const float r = (float)i / (float)n;
    w[i] = (float)(a * std::cos(2 * M_PI * r + M_PI) + b);
  }
}

void window_hanning(float *w, long n) { raised_cosine(w, n, 0.5, 0.5); }

void window_hamming(float *w, long n) { raised_cosine(w, n, 0.45652173913, 0.54347826087); }

void window_ghamming(float *w, long n, float a) { raised_cosine(w, n, 1.0 - a, a); }

void window_blackman(float *w, long n) {
  for (long i = 0; i < n; i++) {
    const double t = (double)i / (double)n;
    // At i = 0 the terms cancel and rounding can leave a tiny negative; fabs removes the sign,
    // which a later square root would turn into NaN.
    w[i] = (float)std::fabs(0.42 - 0.5 * std::cos(2 * M_PI * t) + 0.08 * std::cos(4 * M_PI * t));
  }
}

// Scales by 2/m before the root, m being the number of whole steps of k in n: n = 1024 and k = 256
// give m = 4 and a factor of 0.5. When m is 0 the window stays as it was.
void window_sqrtmult(float *w, long n, long k) {
  /* a divisor that leaves no whole part would divide by zero */
  const long m = k > 0 ? n / k : 0;
  if (m <= 0) return;
  const float s = 1.0f / ((float)m * 0.5f);
  for (long i = 0; i < n; i++) w[i] = std::sqrt(s * w[i]);
}

void window_sqrt(float *w, long n) {
  for (long i = 0; i < n; i++) w[i] = std::sqrt(w[i]);
}

// Takes roots and rescales them so that the window's sum stays what it was. The values must be
// non-negative and not all zero, as s1 is a divisor.
void window_adjsqrt(float *w, long n) {
  double s1 = 0, s2 = 0;
  for (long i = 0; i < n; i++) {
    s1 += std::sqrt((double)w[i]);
    s2 += w[i];
  }
  const double f = s2 / s1;
  for (long i = 0; i < n; i++) w[i] = (float)(f * std::sqrt((double)w[i]));
}

void window_scale(float *w, long n, float s) {
  for (long i = 0; i < n; i++) w[i] = s * w[i];
}

// This is the sum of the squares, not of the values: 0, 0.5, 1, 0.5 gives 1.5. window_getscale
// divides by it.
float window_getsum(const float *w, long n) {
  double s = 0;
  for (long i = 0; i < n; i++) s += (double)w[i] * w[i];
  return (float)s;
}

float window_getscale(const float *w, long n, long k) { return (float)k / window_getsum(w, n); }

// The sum of the squares over the sum of the values: 0, 0.5, 1, 0.5 gives 1.5 / 2 = 0.75.
float window_getsqrtscale(const float *w, long n) {
  double s1 = 0, s2 = 0;
  for (long i = 0; i < n; i++) {
    s2 += (double)w[i] * w[i];
    s1 += w[i];
  }
  return (float)(s2 / s1);
}

}  // extern "C"
