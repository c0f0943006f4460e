/* Whole-row draws, fills and clears give the toolkit's own pixels to the
   bit: every pixel-format pair, premultiplied and stray pixels (colour
   above alpha), empty and opaque runs, rows not a multiple of four, clips
   of several rectangles, an origin moved, pictures half outside; and the
   contexts where they must refuse and leave the drawing to the toolkit. */
#include <gtest/gtest.h>

#include <random>

#include "graphics/drawing/direct_pixels.h"

namespace {

using zek::graphics::direct_clear;
using zek::graphics::direct_draw_image;
using zek::graphics::direct_fill_all;

// The same arguments give the same pixels again, since the generator is seeded. (x / 5 + y) % 4
// makes runs of five pixels and shifts them by one kind on each row: in row 0, x 0 to 4 is empty,
// 5 to 9 opaque, and 10 to 19 has random alpha.
juce::Image random_image(juce::Image::PixelFormat f, int w, int h, unsigned seed, bool premultiplied) {
  juce::Image im(f, w, h, true, juce::SoftwareImageType());
  std::mt19937 rng(seed);
  juce::Image::BitmapData d(im, juce::Image::BitmapData::writeOnly);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      /* stretches of empty and of opaque pixels, and mixed ones */
      const int kind = (int)((x / 5 + y) % 4);
      uint8_t a = kind == 0 ? 0 : kind == 1 ? 255 : (uint8_t)rng();
      uint8_t r = (uint8_t)rng(), g = (uint8_t)rng(), b = (uint8_t)rng();
      // Empty pixels lose their colour even when premultiplied is false, so a colour above alpha
      // turns up only in the runs with random alpha.
      if (kind == 0) r = g = b = 0;
      if (premultiplied) {
        // The division rounds down, so a colour can never exceed its alpha: 200 at alpha 128
        // becomes 100.
        r = (uint8_t)(r * a / 255);
        g = (uint8_t)(g * a / 255);
        b = (uint8_t)(b * a / 255);
      }
      uint8_t *p = d.getPixelPointer(x, y);
      // The bytes are stored as they are. Going through juce::Colour would premultiply them and
      // lose the stray pixels.
      if (f == juce::Image::ARGB) {
        p[0] = b;
        p[1] = g;
        p[2] = r;
        p[3] = a;
      } else {
        reinterpret_cast<juce::PixelRGB *>(p)->setARGB(255, r, g, b);
      }
    }
  return im;
}

// Both images must have the same size and format, because width and pixel stride are taken from
// the first. Rows are compared one at a time, so padding at the end of a line does not count.
bool same(const juce::Image &a, const juce::Image &b) {
  juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly), db(b, juce::Image::BitmapData::readOnly);
  for (int y = 0; y < a.getHeight(); y++)
    if (std::memcmp(da.getLinePointer(y), db.getLinePointer(y), (size_t)a.getWidth() * (size_t)da.pixelStride) != 0)
      return false;
  return true;
}

/* draws src into two equal copies of dst, the toolkit's way and directly */
void expect_same_draw(juce::Image::PixelFormat df, juce::Image::PixelFormat sf, bool premultiplied,
                      const std::function<void(juce::Graphics &)> &setUp, int x, int y, bool direct = true) {
  // The destination is premultiplied in every case; only the source may hold stray pixels.
  const juce::Image dst = random_image(df, 61, 37, 7, true);
  const juce::Image src = random_image(sf, 45, 29, 11, premultiplied);
  juce::Image want = dst.createCopy(), got = dst.createCopy();
  {
    juce::Graphics g(want);
    setUp(g);
    g.drawImageAt(src, x, y);
  }
  bool drew;
  {
    juce::Graphics g(got);
    setUp(g);
    drew = direct_draw_image(g, src, x, y);
  }
  EXPECT_EQ(drew, direct);
  // After a refusal got lacks the image that want has, so the pixels are compared only when the
  // direct call drew.
  if (drew) EXPECT_TRUE(same(want, got)) << "formats " << df << " " << sf << " at " << x << "," << y;
}

// Two destination formats, two source formats, both kinds of source, four set-ups and four
// positions make 128 draws. At (-9, 20) the 45 by 29 source sticks out left and below the 61 by 37
// picture, at (40, -5) right and above.
TEST(DirectPixels, DrawsTheToolkitsPixelsForEveryFormatAndClip) {
  const juce::Image::PixelFormat formats[] = {juce::Image::ARGB, juce::Image::RGB};
  const std::function<void(juce::Graphics &)> setUps[] = {
      [](juce::Graphics &) {},
      [](juce::Graphics &g) { g.setOrigin(3, -2); },
      [](juce::Graphics &g) {
        juce::RectangleList<int> r;
        // The widths 13, 30 and 50 are not multiples of four, so each rectangle leaves a remainder
        // at the end of its rows.
        r.add({2, 1, 13, 9});
        r.add({20, 12, 30, 7});
        r.add({5, 25, 50, 11});
        g.reduceClipRegion(r);
      },
      [](juce::Graphics &g) { g.excludeClipRegion({10, 10, 7, 30}); },
  };
  for (auto df : formats)
    for (auto sf : formats)
      for (bool pm : {true, false})
        for (auto &setUp : setUps)
          for (auto at : {juce::Point<int>(0, 0), juce::Point<int>(7, 3), juce::Point<int>(-9, 20), juce::Point<int>(40, -5)})
            expect_same_draw(df, sf, pm, setUp, at.x, at.y);
}

TEST(DirectPixels, LeavesToTheToolkitWhatItCannotDrawByRows) {
  const auto cases = {
      std::function<void(juce::Graphics &)>([](juce::Graphics &g) { g.setColour(juce::Colours::black.withAlpha(0.5f)); }),
      std::function<void(juce::Graphics &)>([](juce::Graphics &g) { g.addTransform(juce::AffineTransform::scale(2)); }),
      std::function<void(juce::Graphics &)>([](juce::Graphics &g) {
        juce::Path p;
        p.addEllipse(3, 3, 30, 20);
        g.reduceClipRegion(p);
      }),
  };
  // The last argument expects a refusal: half opacity, a scale and a clip shaped by a path each
  // rule out copying whole rows.
  for (auto &c : cases) expect_same_draw(juce::Image::ARGB, juce::Image::ARGB, true, c, 2, 2, false);
}

TEST(DirectPixels, FillsAndClearsAsTheToolkit) {
  for (auto f : {juce::Image::ARGB, juce::Image::RGB}) {
    const juce::Image dst = random_image(f, 53, 21, 3, true);
    juce::Image want = dst.createCopy(), got = dst.createCopy();
    const juce::Colour c(0xff336699);
    {
      juce::Graphics g(want);
      g.excludeClipRegion({4, 4, 9, 9});
      g.fillAll(c);
    }
    {
      juce::Graphics g(got);
      g.excludeClipRegion({4, 4, 9, 9});
      EXPECT_TRUE(direct_fill_all(g, c));
    }
    EXPECT_TRUE(same(want, got));
    {
      juce::Graphics g(got);
      // A translucent colour has to be blended with what lies below, so it is refused. Both copies
      // are made afresh afterwards.
      EXPECT_FALSE(direct_fill_all(g, c.withAlpha(0.5f)));
    }
    want = dst.createCopy();
    got = dst.createCopy();
    // The second rectangle reaches past the left, right and bottom edges and overlaps the first in
    // row 10, so clipping and clearing twice are both covered.
    for (auto r : {juce::Rectangle<int>(3, 2, 17, 9), juce::Rectangle<int>(-5, 10, 100, 40)}) {
      want.clear(r);
      direct_clear(got, r);
    }
    EXPECT_TRUE(same(want, got));
  }
}

}  // namespace
