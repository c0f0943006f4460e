/* Filtered rescaling: kernel values, the exact cases, refusals, clamping,
   byte-exact agreement with a plain reference written from the formulas,
   and sizes whose mirrored reach leaves the source. */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "zek/zek_bitwrap.h"

namespace {

// A pixel buffer together with the descriptor that points into it. The descriptor gets the address
// of px, so px must not be resized and an Image must not be copied while b is in use. pad adds
// unused bytes to each row.
struct Image {
  int w, h, stride;
  std::vector<unsigned char> px;
  t_bitwrap b{};
  Image(int w_, int h_, int planes = 4, int pad = 0) : w(w_), h(h_), stride(w_ * planes + pad) {
    // The pixels start at zero, which the impulse test uses as its dark background. The cast makes
    // the product a size_t before it can overflow an int.
    px.assign((size_t)stride * h + 1, 0);
    bitwrap_set(&b, px.data(), w, h, stride, planes, 8);
  }
  // Steps four bytes per pixel whatever planes was, so it fits four-plane images only. Rows
  // advance by stride, padding included.
  unsigned char &at(int x, int y, int p) { return px[(size_t)y * stride + x * 4 + p]; }
  // The same seed gives the same bytes on each run, so a mismatch can be reproduced. Padding bytes
  // are left at zero.
  void fill_random(unsigned seed) {
    std::mt19937 rng(seed);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        for (int p = 0; p < 4; p++) at(x, y, p) = (unsigned char)(rng() & 255);
  }
};

/* The kernels again, from their formulas, for the reference. */
double sinc(double t) { return t == 0 ? 1 : std::sin(M_PI * t) / (M_PI * t); }
// Pairs a library kernel with its formula. support is the half-width beyond which the kernel is
// zero, in source pixels when enlarging.
struct RefKernel {
  const char *name;
  t_bitwrap_filter lib;
  double support;
  std::function<double(double)> f;
};
// Built once on first use. The order matters: RingingClampsToTheByteRange takes entry 6, the
// windowed sinc, by index.
const std::vector<RefKernel> &kernels() {
  static const std::vector<RefKernel> k = {
      {"cubic", bitwrap_filter_filter, 1, [](double x) { double a = std::fabs(x); return a < 1 ? (2 * a - 3) * a * a + 1 : 0; }},
      {"box", bitwrap_box_filter, 0.5, [](double x) { return (x > -0.5 && x <= 0.5) ? 1.0 : 0.0; }},
      {"triangle", bitwrap_triangle_filter, 1, [](double x) { double a = std::fabs(x); return a < 1 ? 1 - a : 0; }},
      {"bell", bitwrap_bell_filter, 1.5,
       [](double x) {
         // The two pieces meet at 0.5: 0.75 - 0.25 and 0.5 * 1 are both 0.5.
         double a = std::fabs(x);
         return a < 0.5 ? 0.75 - a * a : a < 1.5 ? 0.5 * (a - 1.5) * (a - 1.5) : 0;
       }},
      {"bspline", bitwrap_bspline_filter, 2,
       [](double x) {
         double a = std::fabs(x);
         return a < 1 ? a * a * a / 2 - a * a + 2.0 / 3 : a < 2 ? (2 - a) * (2 - a) * (2 - a) / 6 : 0;
       }},
      {"default cubic", bitwrap_mitchell_filter, 2,
       [](double x) {
         double a = std::fabs(x);
         // Both cubic pieces give 1/18 at distance 1, and the outer one reaches 0 at distance 2.
         if (a < 1) return (7 * a * a * a - 12 * a * a + 16.0 / 3) / 6;
         if (a < 2) return (-(7.0 / 3) * a * a * a + 12 * a * a - 20 * a + 32.0 / 3) / 6;
         return 0.0;
       }},
      {"windowed sinc", bitwrap_lanczos3_filter, 3,
       [](double x) { double a = std::fabs(x); return a < 3 ? sinc(a) * sinc(a / 3) : 0; }},
  };
  return k;
}

/* Contributors of one output index: (source index, weight). */
std::vector<std::pair<int, double>> contributors(int i, int dst, int src, const std::function<double(double)> &f,
                                                 double support) {
  std::vector<std::pair<int, double>> out;
  // A side of one pixel takes source pixel 0 with full weight. This must come first: the scale
  // below would divide by zero for src 1 and be zero itself for dst 1.
  if (src == 1 || dst == 1) return {{0, 1.0}};
  // End pixels map onto end pixels. From 2 to 5 pixels the scale is 4 / 1 = 4, so output 2 is
  // centred at 0.5, halfway between the two sources.
  double scale = double(dst - 1) / (src - 1);
  // Shrinking widens the reach so that no source pixel is skipped: from 13 to 7 the scale is 0.5
  // and a support of 1 covers 2 pixels on each side.
  double c = i / scale, w = scale < 1 ? support / scale : support;
  for (long j = (long)std::ceil(c - w); j <= (long)std::floor(c + w); j++) {
    long m = j;
    while (m < 0 || m >= src) m = m < 0 ? -m : 2L * src - m - 1;
    // The weight comes from the unfolded position j, the pixel from the folded m. Folding is
    // lopsided: -1 becomes 1, without repeating pixel 0, while src becomes src - 1, repeating the
    // last one. A narrow source may need several folds: with src 2, -3 becomes 3 and then 0.
    // Multiplying by scale offsets the larger number of contributors when shrinking; the weights
    // are not normalised otherwise.
    out.push_back({(int)m, scale < 1 ? f((c - j) * scale) * scale : f(c - j)});
  }
  return out;
}

/* The unclamped vertical sums, and the bytes. */
std::vector<double> reference_sums(Image &s, int dw, int dh, const std::function<double(double)> &f,
                                   double support) {
  // Rows are resampled first, into an array with the source's height and the destination's width;
  // columns follow from that array.
  std::vector<float> work((size_t)s.h * dw * 4);
  for (int k = 0; k < s.h; k++)
    for (int i = 0; i < dw; i++)
      for (int p = 0; p < 4; p++) {
        double sum = 0;
        for (auto [j, wt] : contributors(i, dw, s.w, f, support)) sum += s.at(j, k, p) * wt;
        // Rounded to float between the passes. A sum close to a rounding edge could give another
        // byte if this stayed a double, and the tests compare byte for byte.
        work[((size_t)k * dw + i) * 4 + p] = (float)sum;
      }
  std::vector<double> out((size_t)dw * dh * 4);
  for (int i = 0; i < dw; i++)
    for (int r = 0; r < dh; r++)
      for (int p = 0; p < 4; p++) {
        double sum = 0;
        for (auto [j, wt] : contributors(r, dh, s.h, f, support)) sum += work[((size_t)j * dw + i) * 4 + p] * wt;
        // The result is packed without row padding, so it is indexed by dw and not by an image's
        // stride.
        out[((size_t)r * dw + i) * 4 + p] = sum;
      }
  return out;
}

// Adds a half and truncates, so 0.79 gives 1 and 105.0 stays 105. The clamp comes before the cast
// because converting an out-of-range double to unsigned char is undefined.
unsigned char to_byte(double sum) {
  double v = sum + 0.5;
  return v <= 0 ? 0 : v >= 255 ? 255 : (unsigned char)v;
}

// The kernel tables are set up once for the whole suite. A test that calls bitwrap_quit must call
// bitwrap_init again before it ends.
class Bitwrap : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { bitwrap_init(); }
  static void TearDownTestSuite() { bitwrap_quit(); }
};

}  // namespace

TEST_F(Bitwrap, KernelsMatchTheirFormulasAndSupports) {
  EXPECT_DOUBLE_EQ(bitwrap_mitchell_filter(0), 8.0 / 9);
  EXPECT_NEAR(bitwrap_mitchell_filter(1), 1.0 / 18, 1e-15);
  EXPECT_NEAR(bitwrap_mitchell_filter(-1), 1.0 / 18, 1e-15);
  EXPECT_EQ(bitwrap_mitchell_filter(2), 0);
  EXPECT_EQ(bitwrap_box_filter(-0.5), 0);  // open below, closed above
  EXPECT_EQ(bitwrap_box_filter(0.5), 1);
  EXPECT_EQ(bitwrap_lanczos3_filter(0), 1);
  EXPECT_EQ(bitwrap_filter_default(), bitwrap_mitchell_filter);
  for (const RefKernel &k : kernels()) {
    // The step is 1/32, which binary holds exactly, so x hits the breaks at 0.5, 1, 1.5 and 2
    // without drift and the open and closed ends of the box are really tested.
    for (double x = -3.5; x <= 3.5; x += 0.03125) EXPECT_EQ(k.lib(x), k.f(x)) << k.name << " at " << x;
    EXPECT_EQ(k.lib(k.support + 1e-12), 0) << k.name;
  }
}

// At equal size the kernel is sampled at whole distances, giving 1/18, 8/9 and 1/18. These sum to
// 1, so a uniform image is unchanged even at its mirrored edges.
TEST_F(Bitwrap, DefaultKernelAtEqualSizeKeepsUniformAndSpreadsAnImpulse) {
  Image s(5, 5), d(5, 5);
  for (auto &v : s.px) v = 100;
  ASSERT_EQ(bitwrap_interp(&s.b, &d.b, bitwrap_mitchell_filter, 0), 0);  // built-in support overrides 0
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 5; x++) EXPECT_EQ(d.at(x, y, 1), 100);

  Image i(5, 5), o(5, 5);
  i.at(2, 2, 0) = 255;
  ASSERT_EQ(bitwrap_interp(&i.b, &o.b, bitwrap_mitchell_filter, 0), 0);
  // 255 * 64 / 81 is 201.48, stored as 201. A direct neighbour gets 255 * 8 / 162 = 12.59, stored
  // as 13.
  EXPECT_EQ(o.at(2, 2, 0), (int)(255 * (8.0 / 9) * (8.0 / 9) + 0.5));
  EXPECT_EQ(o.at(1, 2, 0), (int)(255 * (8.0 / 9) / 18 + 0.5));
  EXPECT_EQ(o.at(2, 3, 0), (int)(255 * (8.0 / 9) / 18 + 0.5));
  EXPECT_EQ(o.at(1, 1, 0), 1);  // 255 / 324 rounds up
  EXPECT_EQ(o.at(0, 2, 0), 0);  // f(2) = 0
  EXPECT_EQ(o.at(2, 2, 1), 0);  // other planes stay dark
}

TEST_F(Bitwrap, BoxAtEqualSizeCopiesAndTriangleInterpolates) {
  // Strides of 40 and 31 bytes for rows of 28, so code that confused stride with width would shear
  // the picture.
  Image s(7, 4, 4, 12), d(7, 4, 4, 3);  // strides differ from the width
  s.fill_random(1);
  // The 9 has no effect: a built-in kernel uses its own support of 0.5, which at equal size
  // reaches just the pixel itself with weight 1.
  ASSERT_EQ(bitwrap_interp(&s.b, &d.b, bitwrap_box_filter, 9), 0);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 7; x++)
      for (int p = 0; p < 4; p++) EXPECT_EQ(d.at(x, y, p), s.at(x, y, p));

  // Output 2 is centred at 0.5 and takes half of each source: 5 + 100 = 105. The outer pixels fall
  // exactly on the sources.
  Image two(2, 1), five(5, 1);
  for (int p = 0; p < 4; p++) two.at(0, 0, p) = 10, two.at(1, 0, p) = 200;
  ASSERT_EQ(bitwrap_interp(&two.b, &five.b, bitwrap_triangle_filter, 0), 0);
  EXPECT_EQ(five.at(0, 0, 0), 10);
  EXPECT_EQ(five.at(2, 0, 3), 105);
  EXPECT_EQ(five.at(4, 0, 2), 200);
}

TEST_F(Bitwrap, RefusalsLeaveTheDestinationAlone) {
  Image s4(4, 4), d4(3, 3), s3(4, 4, 3), d3(3, 3, 3);
  // 77 marks the destination, and the loop after the refused calls looks for any byte that
  // changed.
  for (auto &v : d4.px) v = 77;
  EXPECT_EQ(bitwrap_interp(&s3.b, &d3.b, bitwrap_box_filter, 0), -1);
  EXPECT_EQ(bitwrap_interp(&s4.b, &d3.b, bitwrap_box_filter, 0), -1);
  EXPECT_EQ(bitwrap_interp(&s4.b, &d4.b, nullptr, 1), -1);
  // The copied descriptor still points at d4's pixels, so a write through it would show up in that
  // check too.
  t_bitwrap deep = d4.b;
  deep.bitdepth = 16;
  EXPECT_EQ(bitwrap_interp(&s4.b, &deep, bitwrap_box_filter, 0), -1);
  for (int bad : {0, -3}) {
    t_bitwrap z = d4.b;
    z.width = bad;
    EXPECT_EQ(bitwrap_interp(&s4.b, &z, bitwrap_box_filter, 0), -1);
    z = s4.b;
    z.height = bad;
    EXPECT_EQ(bitwrap_interp(&z, &d4.b, bitwrap_box_filter, 0), -1);
  }
  // A caller's filter has no built-in support to fall back on, so the value passed in is checked,
  // unlike the 0 given with the box filter.
  auto own = [](double x) { return std::fabs(x) < 1 ? 1.0 : 0.0; };
  for (double support : {0.0, -1.0, 64.5, (double)NAN, (double)INFINITY})
    EXPECT_EQ(bitwrap_interp(&s4.b, &d4.b, +own, support), -1) << support;
  EXPECT_EQ(bitwrap_interp(nullptr, &d4.b, bitwrap_box_filter, 0), -1);
  for (unsigned char v : d4.px) ASSERT_EQ(v, 77);

  bitwrap_quit();  // the built-in kernels need their tables
  EXPECT_EQ(bitwrap_interp(&s4.b, &d4.b, bitwrap_box_filter, 0), -1);
  // Restores the tables for the tests that follow, since the suite sets them up only once.
  bitwrap_init();
  EXPECT_EQ(bitwrap_interp(&s4.b, &d4.b, bitwrap_box_filter, 0), 0);
}

TEST_F(Bitwrap, CallersFilterUsesTheCallersSupportForReachOnly) {
  // Stays 1 out to distance 10, far beyond the supports passed below, so the number of pixels
  // summed depends on the support alone.
  auto flat = [](double x) { return std::fabs(x) < 10 ? 1.0 : 0.0; };
  Image s(6, 1), d(6, 1);
  for (int x = 0; x < 6; x++) s.at(x, 0, 0) = (unsigned char)(10 * x + 10);
  ASSERT_EQ(bitwrap_interp(&s.b, &d.b, +flat, 0.5), 0);
  for (int x = 0; x < 6; x++) EXPECT_EQ(d.at(x, 0, 0), s.at(x, 0, 0));
  ASSERT_EQ(bitwrap_interp(&s.b, &d.b, +flat, 1.5), 0);  // three neighbours, each weight 1
  // The weights add up to 3 and are not normalised, so the result is a plain sum of 90.
  EXPECT_EQ(d.at(2, 0, 0), 20 + 30 + 40);
  EXPECT_EQ(d.at(0, 0, 0), 20 + 10 + 20);  // mirrored at the edge
}

TEST_F(Bitwrap, RingingClampsToTheByteRange) {
  Image s(8, 1), d(29, 1);
  for (int x = 0; x < 8; x++) s.at(x, 0, 0) = x < 4 ? 0 : 255;
  auto sums = reference_sums(s, 29, 1, kernels()[6].f, 3);
  // Makes sure that the unclamped sums leave the byte range at both ends; otherwise the comparison
  // below could pass without any clamping.
  bool over = false, under = false;
  for (int x = 0; x < 29; x++) over |= sums[x * 4] > 255.5, under |= sums[x * 4] < -0.5;
  ASSERT_TRUE(over && under);
  ASSERT_EQ(bitwrap_interp(&s.b, &d.b, bitwrap_lanczos3_filter, 0), 0);
  for (int x = 0; x < 29; x++) EXPECT_EQ(d.at(x, 0, 0), to_byte(sums[x * 4])) << x;
}

TEST_F(Bitwrap, EveryKernelMatchesTheReferenceByteForByte) {
  // Source width and height, then destination width and height. The first entry shrinks across and
  // grows down, so the two passes scale in opposite directions.
  const int sizes[][4] = {{13, 9, 7, 17}, {20, 20, 6, 6}, {9, 31, 40, 5}, {3, 3, 8, 8}, {2, 2, 9, 1}};
  for (const RefKernel &k : kernels()) {
    for (auto &z : sizes) {
      Image s(z[0], z[1]), d(z[2], z[3]);
      s.fill_random(z[0] * 31 + z[2]);
      ASSERT_EQ(bitwrap_interp(&s.b, &d.b, k.lib, 0), 0);
      auto sums = reference_sums(s, z[2], z[3], k.f, k.support);
      // Counts the wrong bytes so that a failing kernel gives one line per size, not one per byte.
      int bad = 0;
      for (int y = 0; y < z[3]; y++)
        for (int x = 0; x < z[2]; x++)
          for (int p = 0; p < 4; p++) bad += d.at(x, y, p) != to_byte(sums[((size_t)y * z[2] + x) * 4 + p]);
      EXPECT_EQ(bad, 0) << k.name << " " << z[0] << "x" << z[1] << " -> " << z[2] << "x" << z[3];
    }
  }
}

// The widest reach is 1024 to 2 pixels: the scale is 1/1023, so a support of 3 covers 3069 pixels
// on each side, about three source widths, and has to fold more than once.
TEST_F(Bitwrap, NarrowSourcesAndOnePixelSidesStayInside) {
  /* one-pixel sides copy their pixel; reaches wider than the source fold */
  const int sizes[][4] = {{1, 5, 4, 4}, {1, 1, 7, 3}, {1024, 2, 2, 2}, {5, 5, 1, 1}, {2, 3, 2, 40}};
  for (const RefKernel &k : kernels()) {
    for (auto &z : sizes) {
      Image s(z[0], z[1]), d(z[2], z[3]);
      s.fill_random(7);
      ASSERT_EQ(bitwrap_interp(&s.b, &d.b, k.lib, 0), 0) << k.name;
      auto sums = reference_sums(s, z[2], z[3], k.f, k.support);
      for (size_t n = 0; n < sums.size(); n++) {
        // Undoes the packed index (y * width + x) * 4 + plane.
        int y = (int)(n / 4 / z[2]), x = (int)(n / 4 % z[2]);
        ASSERT_EQ(d.at(x, y, n % 4), to_byte(sums[n])) << k.name;
      }
    }
  }
  Image one(1, 1), wide(7, 3);
  for (int p = 0; p < 4; p++) one.at(0, 0, p) = (unsigned char)(50 + p);
  ASSERT_EQ(bitwrap_interp(&one.b, &wide.b, bitwrap_lanczos3_filter, 0), 0);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 7; x++) EXPECT_EQ(wide.at(x, y, 2), 52);
}

// The rectangle is top, left, bottom, right: {1, 2, 3, 7} is 7 - 2 = 5 wide and 3 - 1 = 2 high.
// The data pointer moves down one row of 20000 bytes and across two pixels of 4 bytes. The plane
// count is 32 / 8 = 4.
TEST_F(Bitwrap, WrapsAPartOfAnOffscreenWorld) {
  std::vector<unsigned char> pixels(20000 * 4);
  t_bitwrap_pixmap pm{pixels.data(), 20000, 5000, 4, 32, 8};  // stride above 16383 bytes
  t_bitwrap_gworld world{&pm};
  t_qdrect r{1, 2, 3, 7};
  t_bitwrap b{};
  ASSERT_EQ(bitwrap_wrap_gworld(&b, &world, &r), 0);
  EXPECT_EQ(b.rowbytes, 20000);
  EXPECT_EQ(b.planecount, 4);
  EXPECT_EQ(b.bitdepth, 8);
  EXPECT_EQ(b.width, 5);
  EXPECT_EQ(b.height, 2);
  EXPECT_EQ(b.data, pixels.data() + 20000 + 8);

  t_bitwrap before = b;
  // nobase has no pixels; nocmp has 0 bits per component, from which no plane count can be worked
  // out.
  t_bitwrap_pixmap nobase{nullptr, 16, 4, 4, 32, 8}, nocmp{pixels.data(), 16, 4, 4, 32, 0};
  t_bitwrap_gworld empty{nullptr}, w2{&nobase}, w3{&nocmp};
  // One past the 4 rows and one past the 5000 columns.
  t_qdrect outside{0, 0, 5, 5001};
  EXPECT_EQ(bitwrap_wrap_gworld(&b, &empty, &r), 1);
  EXPECT_EQ(bitwrap_wrap_gworld(&b, &w2, &r), 1);
  EXPECT_EQ(bitwrap_wrap_gworld(&b, &w3, &r), 1);
  EXPECT_EQ(bitwrap_wrap_gworld(&b, &world, &outside), 1);
  EXPECT_EQ(bitwrap_wrap_gworld(&b, &world, nullptr), 1);
  EXPECT_EQ(bitwrap_wrap_gworld(nullptr, &world, &r), 1);
  // A refusal must leave the descriptor as it was, still wrapping the first rectangle.
  EXPECT_EQ(memcmp(&before, &b, sizeof b), 0);
}

// On a null descriptor setters answer 1 and getters 0 or null, so a getter's 0 alone does not tell
// a missing descriptor from an empty one.
TEST_F(Bitwrap, SettersAndGettersOfANullDescriptor) {
  EXPECT_EQ(bitwrap_set(nullptr, nullptr, 1, 1, 4, 4, 8), 1);
  EXPECT_EQ(bitwrap_width_set(nullptr, 3), 1);
  EXPECT_EQ(bitwrap_width_get(nullptr), 0);
  EXPECT_EQ(bitwrap_data_get(nullptr), nullptr);
  t_bitwrap b;
  // A nonzero value put in beforehand shows that bitwrap_set clears the field itself.
  b.reserved1 = 9;
  EXPECT_EQ(bitwrap_set(&b, nullptr, 3, 4, 12, 4, 8), 0);
  EXPECT_EQ(b.reserved1, 0);
  // Replaces the 12 given above and must leave the other fields alone, as the height of 4
  // confirms.
  EXPECT_EQ(bitwrap_rowbytes_set(&b, 40), 0);
  EXPECT_EQ(bitwrap_rowbytes_get(&b), 40);
  EXPECT_EQ(bitwrap_height_get(&b), 4);
}
