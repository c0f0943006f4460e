/* Our drawing against cairo's: each scene is drawn by both into 128 x 128
   premultiplied ARGB, box-averaged 4 x 4, and must agree within 8/255 per
   channel with total alpha within 0.5 %.  Deliberately wrong variants must
   fail the same comparison, so the tolerance cannot hide real faults. */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/graphics/reference_scenes.h"

namespace {

// Draws each scene through ours() and reference(), which return pixel arrays with the same row
// order, and lets compare() reduce the pair to a Verdict. The scenes are functions on a Painter,
// kept in one table that is built on first use and shared by the tests, so neither side can get a
// different description. One test wants every scene to match; another draws with a wider pen or a
// shifted context and wants the same comparison to refuse it. A disabled test writes both pictures
// to disk for looking at.
constexpr int SIZE = 128;
// Must divide SIZE, or compare() would read past the row or the image at the last box. 128 / 4
// gives 32 x 32 boxes.
constexpr int BOX = 4;
constexpr double PI = 3.14159265358979323846;

using Scene = std::function<void(Painter &)>;
using Image = std::vector<uint32_t>;

// The optional before callback works on the raw context ahead of the scene, so a test can spoil
// our side alone; left empty, it is skipped.
Image ours(const Scene &scene, const std::function<void(t_jgraphics *)> &before = {}) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, SIZE, SIZE);
  t_jgraphics *g = jgraphics_create(s);
  if (before) before(g);
  OurPainter p(g);
  scene(p);
  // The context goes before the pixels are read, so no drawing is still to come. The surface has
  // to stay until the copy is done.
  jgraphics_destroy(g);
  Image out((size_t)(SIZE * SIZE));
  {
    // The inner block ends the BitmapData's life before the surface it looks into is destroyed.
    juce::Image::BitmapData data(*s->image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < SIZE; y++)
      for (int x = 0; x < SIZE; x++) out[(size_t)(y * SIZE + x)] = *(const uint32_t *)data.getPixelPointer(x, y);
  }
  jgraphics_surface_destroy(s);
  return out;
}

// The cairo counterpart of ours(), with the same size and format, so that equal indices in the two
// results mean the same pixel.
Image reference(const Scene &scene) {
  cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SIZE, SIZE);
  cairo_t *cr = cairo_create(s);
  CairoPainter p(cr);
  scene(p);
  cairo_destroy(cr);
  // Makes cairo finish any pending drawing before its memory is read directly.
  cairo_surface_flush(s);
  Image out((size_t)(SIZE * SIZE));
  const unsigned char *data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < SIZE; y++)
    for (int x = 0; x < SIZE; x++) out[(size_t)(y * SIZE + x)] = *(const uint32_t *)(data + y * stride + x * 4);
  cairo_surface_destroy(s);
  return out;
}

// Starts at zero and is filled by compare(). The two measures complement each other: max_diff
// catches a local error, the alpha totals a small bias spread over the whole picture.
struct Verdict {
  double max_diff = 0;  // in 1/255 units
  // Sums of the alpha bytes over all pixels, not averages; a fully opaque picture gives 128 * 128
  // * 255 = 4177920.
  double alpha_ours = 0, alpha_ref = 0;
  // The alpha allowance is relative to the reference: 20889.6 for a fully opaque picture. The
  // floor of 1.0 leaves 0.005 for an empty reference, so a single alpha step drawn by us already
  // fails.
  bool ok() const {
    return max_diff <= 8 && std::fabs(alpha_ours - alpha_ref) <= 0.005 * std::max(alpha_ref, 1.0);
  }
};

// Both images must hold SIZE * SIZE pixels. The shift picks the channel: 0 is blue, 8 green, 16
// red and 24 alpha.
Verdict compare(const Image &a, const Image &b) {
  Verdict v;
  for (int by = 0; by < SIZE; by += BOX)
    for (int bx = 0; bx < SIZE; bx += BOX)
      for (int shift = 0; shift < 32; shift += 8) {
        // Summing before subtracting lets differences of opposite sign inside a box cancel, which
        // forgives edges that are antialiased differently. Sums of 1600 and 1472 differ by 128, or
        // 8 per pixel, and just pass; 129 would not.
        double sa = 0, sb = 0;
        for (int y = by; y < by + BOX; y++)
          for (int x = bx; x < bx + BOX; x++) {
            sa += (a[(size_t)(y * SIZE + x)] >> shift) & 0xff;
            sb += (b[(size_t)(y * SIZE + x)] >> shift) & 0xff;
          }
        v.max_diff = std::max(v.max_diff, std::fabs(sa - sb) / (BOX * BOX));
        if (shift == 24) {
          v.alpha_ours += sa;
          v.alpha_ref += sb;
        }
      }
  return v;
}

// Each step turns by 144 degrees, so the line visits every second point of a pentagon and crosses
// itself. The middle is wound twice: the winding rule fills it, even-odd leaves it empty. The
// first point is (64, 14).
void star(Painter &p) {
  for (int i = 0; i < 5; i++) {
    double a = -PI / 2 + i * 4 * PI / 5;
    double x = 64 + 50 * std::cos(a), y = 64 + 50 * std::sin(a);
    if (i == 0) p.move_to(x, y);
    else p.line_to(x, y);
  }
  p.close();
}

// The path stays open so that both ends show their caps. Its miters reach about 3 and 1.9 pen
// widths, below cairo's default limit of 10, so a miter join is not cut to a bevel there.
void zigzag(Painter &p) {
  p.move_to(20, 100);
  p.line_to(45, 30);   // about 60 degrees at the top
  p.line_to(70, 100);
  p.line_to(110, 60);  // 90 degrees
}

std::vector<Stop> two(double r0, double g0, double b0, double r1, double g1, double b1) {
  return {{0, r0, g0, b0, 1}, {1, r1, g1, b1, 1}};
}

// An 8 x 8 tile of 2 x 2 squares in premultiplied ARGB: (0, 0) has an even sum and gets the
// half-transparent red, whose 0x40 stays below its alpha of 0x80; (2, 0) has sum 1 and gets the
// opaque blue.
Image checker() {
  Image px(64);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) px[(size_t)(y * 8 + x)] = ((x / 2 + y / 2) & 1) ? 0xff2060c0u : 0x80400000u;
  return px;
}

struct Named {
  const char *name;
  Scene scene;
};

// WrongVariantsFail picks scenes by position (0, 3, 9 and 19), so new scenes belong at the end.
const std::vector<Named> &scenes() {
  static const std::vector<Named> all = {
      {"triangle", [](Painter &p) { p.rgba(0.9, 0.2, 0.1, 1); p.move_to(10, 110); p.line_to(64, 12); p.line_to(118, 100); p.close(); p.fill(); }},
      {"star winding", [](Painter &p) { p.rgba(0, 0.5, 1, 1); star(p); p.fill(); }},
      {"star even-odd", [](Painter &p) { p.rgba(0, 0.5, 1, 1); p.even_odd(true); star(p); p.fill(); }},
      {"butt miter", [](Painter &p) { p.rgba(1, 1, 1, 1); p.width(10); p.cap(0); p.join(0); zigzag(p); p.stroke(); }},
      {"round round", [](Painter &p) { p.rgba(1, 0.8, 0, 1); p.width(12); p.cap(1); p.join(1); zigzag(p); p.stroke(); }},
      {"square bevel", [](Painter &p) { p.rgba(0.2, 1, 0.4, 1); p.width(12); p.cap(2); p.join(2); zigzag(p); p.stroke(); }},
      {"curve", [](Painter &p) { p.rgba(1, 0, 1, 1); p.width(6); p.move_to(10, 100); p.curve_to(30, 0, 100, 128, 118, 20); p.stroke(); }},
      {"dashes", [](Painter &p) { p.rgba(1, 1, 1, 1); p.width(6); p.dash({12, 6}); p.move_to(8, 30); p.line_to(120, 30); p.move_to(8, 90); p.line_to(120, 90); p.stroke(); }},
      {"dashed polyline", [](Painter &p) { p.rgba(1, 1, 0, 1); p.width(4); p.dash({10, 4, 2, 4}); p.move_to(7, 20); p.line_to(110, 20); p.line_to(110, 110); p.line_to(20, 110); p.stroke(); }},  // corners inside dashes
      {"linear", [](Painter &p) { p.linear(10, 0, 118, 0, two(1, 0, 0, 0, 0, 1)); p.rectangle(10, 10, 108, 108); p.fill(); }},
      {"linear diagonal", [](Painter &p) { p.linear(0, 0, 128, 128, {{0, 1, 1, 0, 1}, {0.5, 0, 1, 1, 1}, {1, 1, 0, 1, 1}}); p.rectangle(0, 0, 128, 128); p.fill(); }},
      {"radial", [](Painter &p) { p.radial(64, 64, 50, two(1, 1, 1, 0, 0.3, 0)); p.arc(64, 64, 60, 0, 2 * PI); p.fill(); }},
      {"transformed fill", [](Painter &p) { p.rgba(0.3, 0.6, 0.9, 1); p.translate(64, 64); p.rotate(0.5); p.scale(1.5, 1.5); p.rectangle(-25, -15, 50, 30); p.fill(); }},
      {"transformed stroke", [](Painter &p) { p.rgba(1, 0.5, 0.5, 1); p.translate(64, 64); p.rotate(-0.7); p.scale(2, 2); p.width(3); p.rectangle(-20, -12, 40, 24); p.stroke(); }},
      {"arc", [](Painter &p) { p.rgba(1, 1, 1, 1); p.width(8); p.arc(64, 64, 45, 0.3, 4.0); p.stroke(); }},
      {"arc negative", [](Painter &p) { p.rgba(0.5, 1, 1, 1); p.width(8); p.arc_negative(64, 64, 45, 0.3, 4.0); p.stroke(); }},
      {"pie", [](Painter &p) { p.rgba(1, 0.6, 0, 1); p.arc(64, 64, 50, -1.0, 1.5); p.line_to(64, 64); p.close(); p.fill(); }},
      {"rounded fill", [](Painter &p) { p.rgba(0.8, 0.8, 0.2, 1); p.rounded(10, 20, 108, 80, 40, 24); p.fill(); }},
      {"rounded stroke", [](Painter &p) { p.rgba(0.2, 0.9, 0.9, 1); p.width(5); p.rounded(14, 14, 100, 100, 30, 30); p.stroke(); }},
      {"image pattern", [](Painter &p) { p.image(checker(), 8, 8); p.rectangle(8, 8, 112, 112); p.fill(); }},
      {"translucent", [](Painter &p) { p.rgba(1, 0, 0, 0.5); p.rectangle(10, 10, 70, 70); p.fill(); p.rgba(0, 0, 1, 0.6); p.arc(80, 80, 40, 0, 2 * PI); p.fill(); }},
      {"saved state", [](Painter &p) { p.rgba(1, 1, 1, 1); p.save(); p.translate(30, 30); p.width(10); p.move_to(0, 0); p.line_to(60, 0); p.stroke(); p.restore(); p.width(3); p.move_to(10, 100); p.line_to(110, 100); p.stroke(); }},
  };
  return all;
}

}  // namespace

// EXPECT rather than ASSERT lets the remaining scenes run after a mismatch, and the message gives
// the figures behind the verdict.
TEST(Reference, ScenesMatchCairo) {
  for (const Named &n : scenes()) {
    Verdict v = compare(ours(n.scene), reference(n.scene));
    EXPECT_TRUE(v.ok()) << n.name << ": max channel difference " << v.max_diff << "/255, alpha " << v.alpha_ours
                        << " against " << v.alpha_ref;
  }
}

// The DISABLED_ prefix makes gtest pass over it unless disabled tests are asked for. The scene
// "star winding" ends up in /tmp/scene_star_winding_ours.png and
// /tmp/scene_star_winding_cairo.png.
TEST(Reference, DISABLED_Dump) {
  for (const Named &n : scenes()) {
    auto write = [&](const Image &im, const char *who) {
      juce::Image out(juce::Image::ARGB, SIZE, SIZE, true);
      juce::Image::BitmapData d(out, juce::Image::BitmapData::writeOnly);
      for (int y = 0; y < SIZE; y++)
        for (int x = 0; x < SIZE; x++) *(uint32_t *)d.getPixelPointer(x, y) = im[(size_t)(y * SIZE + x)];
      juce::File f(juce::String("/tmp/scene_") + juce::String(n.name).replace(" ", "_") + "_" + who + ".png");
      // FileOutputStream appends to an existing file, so an old picture must go first or the new
      // one would land behind it.
      f.deleteFile();
      juce::FileOutputStream os(f);
      juce::PNGImageFormat().writeImageToStream(out, os);
    };
    write(ours(n.scene), "ours");
    write(reference(n.scene), "cairo");
  }
}

TEST(Reference, WrongVariantsFail) {
  auto widened = [](Painter &p) { p.rgba(1, 1, 1, 1); p.width(11); p.cap(0); p.join(0); zigzag(p); p.stroke(); };
  Scene right = scenes()[3].scene;  // "butt miter", width 10
  // The correct scene has to pass first; only then does the next failure show that the pen width
  // of 11 against 10 was noticed.
  EXPECT_TRUE(compare(ours(right), reference(right)).ok());
  EXPECT_FALSE(compare(ours(widened), reference(right)).ok());
  // Runs before the scene, so everything in it moves one pixel to the right.
  auto shift = [](t_jgraphics *g) { jgraphics_translate(g, 1, 0); };
  // A triangle, a stroke, a gradient and a tiled image. In the gradient scene the left edge moves
  // from x = 10 to 11, so a box over columns 8 to 11 loses one opaque column: 4 * 255 / 16 = 63.75
  // in alpha, far above 8.
  for (int i : {0, 3, 9, 19}) {
    const Named &n = scenes()[(size_t)i];
    EXPECT_FALSE(compare(ours(n.scene, shift), reference(n.scene)).ok()) << n.name;
  }
}
