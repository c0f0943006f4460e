/* The spectroscope's display arithmetic: pixel to bin, the peak kept over
   a bin span, the clamp at the top bin, amplitude scales, the sonogram
   gradient and column table. */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plugins/rerezavorode/sscope_math.h"

namespace {

using namespace sscope;

TEST(SscopeDisplay, LogFrequencyMapOfAThreeHundredPixelSpectrum) {
  EXPECT_NEAR(pixel_position(0, 300, true, 0, 1), 0, 1e-6);
  EXPECT_NEAR(pixel_position(150, 300, true, 0, 1), 0.0099, 0.00005);
  EXPECT_NEAR(pixel_position(299, 300, true, 0, 1), 0.9698, 0.00005);
  EXPECT_FLOAT_EQ(pixel_position(150, 300, false, 0, 1), 0.5f);
  /* the map spans the bin range from its low end */
  EXPECT_FLOAT_EQ(pixel_position(150, 300, false, 100, 300), 200);
}

/* A spike between two pixels is kept by the pixel whose span covers it;
   interpolation alone would read the empty bins either side. */
TEST(SscopeDisplay, PeakBetweenPixelsIsKept) {
  std::vector<float> re(1024, 0.0f), im(1024, 0.0f);
  re[50] = 3;
  Walk w;
  w.re = re.data();
  w.im = im.data();
  w.lastbin = 1023;
  w.scale = 1;
  w.lowbin = 0;
  w.highbin = 512;
  w.pixels = 10; /* 51.2 bins a pixel */
  EXPECT_DOUBLE_EQ(w.magnitude(0), 0);
  EXPECT_DOUBLE_EQ(w.magnitude(1), 3); /* bins 0 .. 51 */
  EXPECT_DOUBLE_EQ(w.magnitude(2), 0); /* bins 51 .. 102 */

  /* within one bin the value is interpolated towards the next */
  Walk fine = w;
  fine.prev = 0;
  fine.lowbin = 49;
  fine.highbin = 51;
  fine.pixels = 4; /* 49, 49.5, 50, 50.5 */
  EXPECT_DOUBLE_EQ(fine.magnitude(0), 0); /* 49 − 0 ≥ 2: the peak of bins 0 .. 49 */
  EXPECT_DOUBLE_EQ(fine.magnitude(1), 1.5);
  EXPECT_DOUBLE_EQ(fine.magnitude(2), 3);
  EXPECT_DOUBLE_EQ(fine.magnitude(3), 1.5);
}

/* A spectral frame holds exactly its bins: the top pixel reads no further. */
TEST(SscopeDisplay, TopBinOfASpectralFrameIsNotReadPast) {
  std::vector<float> re = {0, 0, 0, 4}, im = {0, 0, 0, 0};
  Walk w;
  w.re = re.data();
  w.im = im.data();
  w.lastbin = 3;
  w.lowbin = 3.5f;
  w.highbin = 3.5f;
  w.pixels = 1;
  w.prev = 3;
  EXPECT_DOUBLE_EQ(w.magnitude(0), 4);
  EXPECT_DOUBLE_EQ(w.phase(0), 0);
}

TEST(SscopeDisplay, AmplitudeScales) {
  struct Case {
    double m, lo, hi;
    bool logamp;
    double a;
  };
  const Case kCases[] = {
      {0.6, 0, 1.2, false, 0.5},
      {-1, 0, 1.2, false, -1 / 1.2}, /* below the range: negative */
      {1.2, 0, 1.2, true, (std::log(1.0001) / 9.21034 + 1) / 1.000011},
      {0, 0, 1, true, (std::log(0.0001) / 9.21034 + 1) / 1.000011},
      {1, 1, 1, false, 0}, /* a range of no width divides by its floor */
      {1.00001, 1, 1, false, 1},
  };
  for (const Case &c : kCases) EXPECT_NEAR(amplitude(c.m, c.lo, c.hi, c.logamp), c.a, 1e-6) << c.m << " " << c.lo;
  EXPECT_NEAR(amplitude(0, 0, 1, true), 0, 1e-5);
  EXPECT_NEAR(amplitude(1, 0, 1, true), 1, 1e-5);
}

TEST(SscopeDisplay, GradientBlendsFiveStops) {
  const Rgb stops[5] = {{1, 0, 0}, {1, 0.75, 0}, {0, 0.75, 0.5}, {0.5, 0, 0.5}, {0, 0, 0}};
  struct Case {
    double v;
    Rgb c;
  };
  const Case kCases[] = {
      {1, {1, 0, 0}},        {0.875, {1, 0.375, 0}},  {0.75, {1, 0.75, 0}},      {0.625, {0.5, 0.75, 0.25}},
      {0.5, {0, 0.75, 0.5}}, {0.25, {0.5, 0, 0.5}},   {0.125, {0.25, 0, 0.25}}, {0, {0, 0, 0}},
  };
  for (const Case &c : kCases) {
    const Rgb g = gradient(c.v, stops);
    EXPECT_NEAR(g.r, c.c.r, 1e-12) << c.v;
    EXPECT_NEAR(g.g, c.c.g, 1e-12) << c.v;
    EXPECT_NEAR(g.b, c.c.b, 1e-12) << c.v;
  }
}

TEST(SscopeDisplay, SonogramColumnTable) {
  struct Case {
    bool vertical;
    int scroll;
    int16_t before, after;
    int x, y, dx, dy;
  };
  const int W = 300, H = 100;
  const Case kCases[] = {
      {false, 0, 0, 1, -1, H - 1, 0, 0},     /* the first column lies outside */
      {false, 0, W - 2, W - 1, W - 3, H - 1, 0, 0},
      {false, 0, W - 1, 0, -2, H - 1, 0, 0}, /* wraps */
      {false, 1, 0, W - 1, W - 3, H - 1, 0, 0},
      {false, 2, 7, 7, 2, H - 1, 1, 0},
      {false, 3, 7, 7, W - 2, H - 1, -1, 0},
      {true, 0, 0, H - 1, 0, -1, 0, 0},
      {true, 1, 0, 1, 0, H - 3, 0, 0},
      {true, 2, 7, 7, 0, 2, 0, 1},
      {true, 3, 7, 7, 0, H - 2, 0, -1},
  };
  for (const Case &c : kCases) {
    int16_t p = c.before;
    const SonoStep s = sono_step(c.vertical, c.scroll, &p, W, H);
    EXPECT_EQ(p, c.after) << c.vertical << " " << c.scroll << " " << c.before;
    EXPECT_EQ(s.x, c.x) << c.vertical << " " << c.scroll << " " << c.before;
    EXPECT_EQ(s.y, c.y) << c.vertical << " " << c.scroll << " " << c.before;
    EXPECT_EQ(s.dx, c.dx) << c.vertical << " " << c.scroll;
    EXPECT_EQ(s.dy, c.dy) << c.vertical << " " << c.scroll;
  }
}

TEST(SscopeDisplay, IntegerConversionsAreDefinedForEveryValue) {
  EXPECT_EQ(to_int(NAN), 0);
  EXPECT_EQ(to_int(1e300), INT32_MAX);
  EXPECT_EQ(to_int(-1e300), INT32_MIN);
  EXPECT_EQ(to_int(-2.7), -2);
}

}  // namespace
