/* Native image pixel operations, byte for byte: conversions, clipped and
   blended copies with 2x scaling, channels, flips and transposes.  No GL
   context is involved. */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "graphics/sketch/sketch_internal.h"
#include "tests/support/console_capture.h"

namespace {

// Owns one native image and frees it at scope end; pass it by reference, as a copy would free p
// twice. Sides must be positive, because the constructor function returns null otherwise and the
// helpers below dereference p.
struct Image {
  t_sketch_native_image *p;
  Image(long w, long h) : p(sketch_native_image_new(w, h)) {}
  ~Image() { sketch_native_image_free(p); }
  unsigned char *at(long x, long y) { return p->data + y * p->rowstride + x * 4; }
  /* blue, green, red, alpha as stored */
  void set(long x, long y, unsigned b, unsigned g, unsigned r, unsigned a) {
    unsigned char *q = at(x, y);
    q[0] = (unsigned char)b, q[1] = (unsigned char)g, q[2] = (unsigned char)r, q[3] = (unsigned char)a;
  }
  // Builds the value byte by byte, so it reads as alpha, red, green, blue from the high end
  // whatever the machine's byte order.
  uint32_t word(long x, long y) {
    unsigned char *q = at(x, y);
    return (uint32_t)q[0] | (uint32_t)q[1] << 8 | (uint32_t)q[2] << 16 | (uint32_t)q[3] << 24;
  }
  void fill(unsigned b, unsigned g, unsigned r, unsigned a) {
    for (long y = 0; y < p->height; y++)
      for (long x = 0; x < p->width; x++) set(x, y, b, g, r, a);
  }
  /* every pixel distinct: x in blue, y in green */
  void ramp() {
    // Coordinates are stored in single bytes, so pixels are distinct up to 256 a side. The fixed
    // red and alpha make swapped channels show up.
    for (long y = 0; y < p->height; y++)
      for (long x = 0; x < p->width; x++) set(x, y, (unsigned)x, (unsigned)y, 7, 200);
  }
};

}  // namespace

TEST(SketchNative, LayoutAndNullImages) {
  Image a(5, 3);
  ASSERT_TRUE(a.p);
  // Rows are padded to a multiple of 16 bytes: 5 pixels take 20 and become 32, while 4 pixels take
  // exactly 16.
  EXPECT_EQ(a.p->rowstride, 32);
  EXPECT_EQ(sketch_native_image_getrowstride(a.p), 32);
  EXPECT_EQ(sketch_native_image_getformat(a.p), 0);
  Image b(4, 1);
  EXPECT_EQ(b.p->rowstride, 16);
  EXPECT_EQ(sketch_native_image_getwidth(nullptr), -1);
  EXPECT_EQ(sketch_native_image_getheight(nullptr), -1);
  EXPECT_EQ(sketch_native_image_getrowstride(nullptr), -1);
  EXPECT_EQ(sketch_native_image_getdata(nullptr), nullptr);
  float f[4];
  EXPECT_EQ(sketch_native_image_getpixelfloat(nullptr, 0, 0, f), -1);
  // After the flags come the destination x and y, two zeros, the source x and y, two zeros, and
  // the alpha factor. The calls below keep to this order.
  EXPECT_EQ(sketch_native_image_copypixels(nullptr, a.p, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1), -1);
  EXPECT_EQ(sketch_native_image_flip(nullptr, 1, 1), -1);
  EXPECT_EQ(sketch_native_image_new(0, 5), nullptr);
  sketch_native_image_free(nullptr);
}

TEST(SketchNative, FloatToByteClampsThenTruncates) {
  struct Case {
    float in;
    unsigned char out;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 0.5 x 255 = 127.5 is cut to 127. NaN has to be caught before the conversion, since casting it
  // to an integer type is undefined.
  const Case cases[] = {{1.5f, 255}, {-0.2f, 0}, {0.5f, 127}, {1.f, 255}, {0.f, 0}, {nan, 0}};
  Image a(2, 2);
  for (const Case &c : cases) {
    /* every channel, blue and alpha included */
    const float v[4] = {c.in, c.in, c.in, c.in};
    ASSERT_EQ(sketch_native_image_setpixelfloat(a.p, 1, 1, v), 0);
    for (int k = 0; k < 4; k++) EXPECT_EQ(a.at(1, 1)[k], c.out) << c.in << " channel " << k;
  }
  // Stored as blue, green, red, alpha but read back red first, so 255 comes out in out[0] and 51
  // in out[2].
  a.set(0, 0, 51, 102, 255, 0);
  float out[4];
  ASSERT_EQ(sketch_native_image_getpixelfloat(a.p, 0, 0, out), 0);
  EXPECT_FLOAT_EQ(out[0], 1.f);
  EXPECT_FLOAT_EQ(out[1], (float)(102 / 255.0));
  EXPECT_FLOAT_EQ(out[2], (float)(51 / 255.0));
  EXPECT_FLOAT_EQ(out[3], 0.f);
}

TEST(SketchNative, PixelsOutsideAreRefusedAndOutputUntouched) {
  Image a(3, 2);
  // 9 can't result from a byte divided by 255, so any write to the array would show.
  float out[4] = {9, 9, 9, 9};
  EXPECT_EQ(sketch_native_image_getpixelfloat(a.p, 3, 0, out), -1);
  EXPECT_EQ(sketch_native_image_getpixelfloat(a.p, 0, -1, out), -1);
  for (float v : out) EXPECT_EQ(v, 9.f);
  const unsigned char px[4] = {1, 2, 3, 4};
  a.fill(0, 0, 0, 0);
  EXPECT_EQ(sketch_native_image_setpixelchar(a.p, 0, 2, px), -1);
  EXPECT_EQ(sketch_native_image_setpixelchar(a.p, 2, 1, px), 0);
  /* red, green, blue, alpha in; blue, green, red, alpha stored */
  EXPECT_EQ(a.word(2, 1), 0x04010203u);
}

TEST(SketchNative, ClearAndChannels) {
  Image a(3, 3);
  const unsigned char rgba[4] = {10, 20, 30, 40};
  sketch_native_image_clearchar(a.p, rgba);
  // 0x28, 0x0A, 0x14, 0x1E are alpha 40, red 10, green 20 and blue 30.
  EXPECT_EQ(a.word(2, 2), 0x280A141Eu);
  EXPECT_EQ(sketch_native_image_clearchannelchar(a.p, 3, 99), 0);
  EXPECT_EQ(a.at(1, 1)[3], 99);
  // Channel numbers are the byte positions in a pixel, 0 to 3, so 4 is the first one refused. The
  // names map to the same numbers and are case-sensitive.
  EXPECT_EQ(sketch_native_image_clearchannelchar(a.p, 4, 1), -1);
  EXPECT_EQ(sketch_native_image_clearchannelfloat(a.p, 0, 0.5f), 0);
  EXPECT_EQ(a.at(0, 2)[0], 127);
  EXPECT_EQ(sketch_native_image_channel_sym2int(gensym("red")), 2);
  EXPECT_EQ(sketch_native_image_channel_sym2int(gensym("green")), 1);
  EXPECT_EQ(sketch_native_image_channel_sym2int(gensym("blue")), 0);
  EXPECT_EQ(sketch_native_image_channel_sym2int(gensym("alpha")), 3);
  EXPECT_EQ(sketch_native_image_channel_sym2int(gensym("Red")), -1);
}

TEST(SketchNative, CopyWholeSourceLimitedByDestination) {
  Image src(6, 4), dst(4, 3);
  src.ramp();
  dst.fill(0, 0, 0, 0);
  // Zero sizes stand for the whole source, which is then cut to the 4 x 3 destination.
  ASSERT_EQ(sketch_native_image_copypixels(dst.p, src.p, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1), 0);
  for (long y = 0; y < 3; y++)
    for (long x = 0; x < 4; x++) EXPECT_EQ(dst.word(x, y), src.word(x, y)) << x << "," << y;
}

TEST(SketchNative, CopyToNegativeXStartsFurtherIntoTheSource) {
  Image src(6, 2), dst(6, 2);
  src.ramp();
  dst.fill(0, 0, 0, 0);
  // Three source columns fall off the left edge, so destination column 0 takes source column 3.
  // After columns 0 to 2 the source is used up and column 3 keeps its 0.
  ASSERT_EQ(sketch_native_image_copypixels(dst.p, src.p, 0, -3, 0, 0, 0, 0, 0, 0, 0, 1), 0);
  for (long x = 0; x < 3; x++) EXPECT_EQ(dst.word(x, 0), src.word(x + 3, 0)) << x;
  EXPECT_EQ(dst.word(3, 0), 0u);
  /* past the right or bottom edge: nothing, and still success */
  EXPECT_EQ(sketch_native_image_copypixels(dst.p, src.p, 0, 7, 0, 0, 0, 0, 0, 0, 0, 1), 0);
  // Here the source position, 9 in a width of 6, is the one out of range.
  EXPECT_EQ(sketch_native_image_copypixels(dst.p, src.p, 0, 0, 0, 0, 0, 9, 0, 0, 0, 1), 0);
  EXPECT_EQ(dst.word(3, 0), 0u);
}

TEST(SketchNative, BlendAtFullAlphaCopiesColourKeepsDestinationAlpha) {
  Image src(2, 1), dst(2, 1);
  src.set(0, 0, 11, 22, 33, 255);
  src.set(1, 0, 11, 22, 33, 128);
  dst.set(0, 0, 200, 200, 200, 60);
  dst.set(1, 0, 200, 200, 200, 60);
  ASSERT_EQ(sketch_native_image_copypixels(dst.p, src.p, SKETCH_COPY_BLEND, 0, 0, 0, 0, 0, 0, 0, 0, 1.f), 0);
  // Source alpha 255 counts as 256, so the colour arrives exactly: red 0x21, green 0x16, blue
  // 0x0B. The top byte 0x3C is the destination's own 60.
  EXPECT_EQ(dst.word(0, 0), 0x3C21160Bu);
  /* E = 256, R = (256 x 128) >> 8 = 128: (11 x 128 + 200 x 128) >> 8 = 105 */
  EXPECT_EQ(dst.at(1, 0)[0], 105);
  EXPECT_EQ(dst.at(1, 0)[3], 60);
}

TEST(SketchNative, ConstantAlphaFactors) {
  struct Case {
    long flags;
    float alpha;
    unsigned blue; /* source blue 100 over destination blue 0 */
    unsigned alpha_byte;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      /* E = trunc(0.5 x 255) = 127: (100 x 127) >> 8 = 49 */
      {SKETCH_COPY_BLEND | SKETCH_COPY_CONSTALPHA, 0.5f, 49, 9},
      /* 255 counts as 256: the source exactly */
      {SKETCH_COPY_BLEND | SKETCH_COPY_CONSTALPHA, 1.f, 100, 9},
      /* copy with a constant alpha writes E */
      {SKETCH_COPY_CONSTALPHA, 0.5f, 100, 127},
      {SKETCH_COPY_CONSTALPHA, 2.f, 100, 255},
      {SKETCH_COPY_CONSTALPHA, nan, 100, 0},
      /* without flag 8 the factor is source alpha (64) x trunc(0.5 x 256) >> 8 = 32 */
      {SKETCH_COPY_BLEND, 0.5f, 12, 9},
  };
  for (const Case &c : cases) {
    // New images for each case, because the copy overwrites the destination that the next case
    // expects to be 0 with alpha 9.
    Image src(1, 1), dst(1, 1);
    src.set(0, 0, 100, 0, 0, 64);
    dst.set(0, 0, 0, 0, 0, 9);
    ASSERT_EQ(sketch_native_image_copypixels(dst.p, src.p, c.flags, 0, 0, 0, 0, 0, 0, 0, 0, c.alpha), 0);
    EXPECT_EQ(dst.at(0, 0)[0], c.blue) << c.flags << " " << c.alpha;
    EXPECT_EQ(dst.at(0, 0)[3], c.alpha_byte) << c.flags << " " << c.alpha;
  }
}

TEST(SketchNative, DoubleSidesAverageAndWriteBlocks) {
  Image src(4, 2), dst(2, 1);
  src.fill(0, 0, 0, 0);
  src.set(0, 0, 4, 8, 0, 255);
  src.set(1, 0, 8, 8, 0, 255);
  src.set(0, 1, 0, 8, 0, 255);
  src.set(1, 1, 1, 8, 0, 255);
  ASSERT_EQ(sketch_native_image_copypixels(dst.p, src.p, SKETCH_COPY_SRC_DOUBLE, 0, 0, 0, 0, 0, 0, 0, 0, 1), 0);
  /* (4 + 8 + 0 + 1) >> 2 = 3 */
  EXPECT_EQ(dst.word(0, 0), 0xFF000803u);
  // The second block of the source is empty; a value here would mean that blocks overlap.
  EXPECT_EQ(dst.word(1, 0), 0u);

  Image one(1, 1), big(4, 4);
  one.set(0, 0, 1, 2, 3, 4);
  big.fill(0, 0, 0, 0);
  // The position counts in doubled units: (1, 1) starts at pixel (2, 2), and the one source pixel
  // fills a 2 x 2 block.
  ASSERT_EQ(sketch_native_image_copypixels(big.p, one.p, SKETCH_COPY_DST_DOUBLE, 1, 1, 0, 0, 0, 0, 0, 0, 1), 0);
  for (long y = 0; y < 4; y++)
    for (long x = 0; x < 4; x++) EXPECT_EQ(big.word(x, y), (x >= 2 && y >= 2) ? 0x04030201u : 0u) << x << y;
}

TEST(SketchNative, ChannelCopyAdjustAndTheMendedAlpha) {
  Image src(2, 1), dst(3, 1);
  src.set(0, 0, 0, 0, 200, 0);
  src.set(1, 0, 0, 0, 10, 0);
  dst.fill(0, 0, 0, 0);
  // The destination channel comes before the source channel: red, 2, is written into alpha, 3. The
  // common region is 2 wide, so the third pixel keeps its 0.
  ASSERT_EQ(sketch_native_image_copychannel(dst.p, src.p, 0, 3, 2, 1), 0);
  EXPECT_EQ(dst.at(0, 0)[3], 200);
  EXPECT_EQ(dst.at(2, 0)[3], 0); /* outside the common region */
  ASSERT_EQ(sketch_native_image_copychannel(dst.p, src.p, SKETCH_COPY_INVERT, 0, 2, 1), 0);
  // Inverting gives 255 - 10 = 245.
  EXPECT_EQ(dst.at(1, 0)[0], 245);
  /* an alpha past 1 would wrap: it counts as 1 */
  ASSERT_EQ(sketch_native_image_copychannel(dst.p, src.p, SKETCH_COPY_BLEND, 1, 2, 3.f), 0);
  EXPECT_EQ(dst.at(0, 0)[1], 200);
  EXPECT_EQ(sketch_native_image_copychannel(dst.p, src.p, 0, 4, 2, 1), -1);
  EXPECT_EQ(sketch_native_image_copychannel(dst.p, nullptr, 0, 0, 2, 1), -1);

  struct Adjust {
    float scale, offset;
    unsigned char in, out;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The result is value x scale + offset x 255, clamped and then truncated: 100 + 25.5 gives 125,
  // 100 - 255 gives 0, and 200 x 2 gives 255. NaN ends as 0.
  const Adjust adjusts[] = {{1, 0, 100, 100}, {0.5f, 0, 100, 50}, {2, 0, 200, 255},
                            {1, -1, 100, 0},  {1, 0.1f, 100, 125}, {nan, nan, 100, 0}};
  for (const Adjust &a : adjusts) {
    Image im(1, 1);
    im.set(0, 0, a.in, 0, 0, 0);
    ASSERT_EQ(sketch_native_image_adjustchannel(im.p, 0, a.scale, a.offset), 0);
    EXPECT_EQ(im.at(0, 0)[0], a.out) << a.scale << " " << a.offset;
  }
  Image im(1, 1);
  EXPECT_EQ(sketch_native_image_adjustchannel(im.p, -1, 1, 0), -1);
}

TEST(SketchNative, FlipAndTranspose) {
  Image a(3, 2);
  a.ramp();
  const uint32_t left = a.word(0, 0), mid = a.word(1, 0), right = a.word(2, 0), below = a.word(0, 1);
  // The first flag mirrors left to right and the second top to bottom. With an odd width the
  // middle column stays in place.
  ASSERT_EQ(sketch_native_image_flip(a.p, 1, 0), 0);
  EXPECT_EQ(a.word(0, 0), right);
  EXPECT_EQ(a.word(1, 0), mid);
  EXPECT_EQ(a.word(2, 0), left);
  ASSERT_EQ(sketch_native_image_flip(a.p, 0, 1), 0);
  EXPECT_EQ(a.word(2, 1), left);
  // The second flip works on the result of the first: below went from (0, 1) to (2, 1) and now to
  // (2, 0).
  EXPECT_EQ(a.word(2, 0), below);

  // The destination must already have the sides exchanged, 2 x 5 for a 5 x 2 source.
  Image src(5, 2), dst(2, 5);
  src.ramp();
  dst.fill(0, 0, 0, 0);
  ASSERT_EQ(sketch_native_image_swapxy(dst.p, src.p), 0);
  EXPECT_EQ(dst.word(1, 4), src.word(4, 1));
  EXPECT_EQ(dst.word(0, 3), src.word(3, 0));
  EXPECT_EQ(sketch_native_image_swapxy(dst.p, nullptr), -1);
}

TEST(SketchNative, OnePixelImagesAndDestinations) {
  Image one(1, 5), dot(1, 1);
  one.ramp();
  dot.fill(0, 0, 0, 0);
  EXPECT_EQ(sketch_native_image_copypixels(dot.p, one.p, SKETCH_COPY_SRC_DOUBLE, 0, 0, 0, 0, 0, 0, 0, 0, 1), 0);
  EXPECT_EQ(dot.word(0, 0), 0u); /* half of 1 wide is nothing */
  // Half of a 1 x 1 destination is nothing as well, and that still counts as success.
  EXPECT_EQ(sketch_native_image_copypixels(dot.p, one.p, SKETCH_COPY_DST_DOUBLE, 0, 0, 0, 0, 0, 0, 0, 0, 1), 0);
  EXPECT_EQ(sketch_native_image_copypixels(dot.p, one.p, 0, 0, 0, 0, 0, 0, 4, 0, 0, 1), 0);
  // The source row 4 was asked for, and ramp() stores the row number in green.
  EXPECT_EQ(dot.at(0, 0)[1], 4);
  EXPECT_EQ(sketch_native_image_flip(one.p, 1, 1), 0);
  // Flipping a single column exchanges its rows, so the last row's 4 is now on top.
  EXPECT_EQ(one.at(0, 0)[1], 4);
}

TEST(SketchContext, NullTargetIsPosted) {
  ConsoleCapture console;
  t_sketch_context_options options{0, 0, 77};
  EXPECT_EQ(sketch_create_context(nullptr, &options), nullptr);
  // The refusal must also leave rendererid at 0, so a caller can't read a leftover value from the
  // struct.
  EXPECT_EQ(options.rendererid, 0);
  ASSERT_EQ(console.texts().size(), 1u);
  EXPECT_EQ(console.texts()[0], "sketch_create_context: NULL target");
  // For a null context, destroy answers 1, while update and swap answer 0.
  EXPECT_EQ(sketch_destroy_context(nullptr), 1);
  EXPECT_EQ(sketch_update_context(nullptr), 0);
  EXPECT_EQ(sketch_swap_buffers(nullptr), 0);
}
