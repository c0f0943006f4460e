/* Solid fills on an image surface write its pixels themselves; the same
   drawing through a context on the toolkit's own graphics must give the
   same bytes. */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "graphics/drawing/jgraphics_internal.h"

namespace {

constexpr int W = 67, H = 45; /* widths that leave partial groups of four */

void scene(t_jgraphics *g) {
  /* an uneven background, so blending reads what is there */
  for (int i = 0; i < 6; i++) {
    jgraphics_set_source_rgba(g, i * 0.17, 1 - i * 0.15, 0.5, 0.35 + i * 0.1);
    jgraphics_rectangle(g, i * 11, 0, 13, H);
    jgraphics_fill(g);
  }
  jgraphics_set_source_rgba(g, 0.9, 0.3, 0.1, 0.7);
  jgraphics_arc(g, 30.3, 21.7, 18.2, 0, 6.283185307179586);
  jgraphics_fill(g);
  jgraphics_set_source_rgba(g, 0.1, 0.2, 0.9, 1);
  jgraphics_ellipse(g, 40.5, 5.25, 24.1, 30.6);
  jgraphics_fill(g);
  /* even-odd: the inner square stays empty */
  jgraphics_set_fill_rule(g, JGRAPHICS_FILL_RULE_EVEN_ODD);
  jgraphics_set_source_rgba(g, 0.2, 0.8, 0.2, 0.55);
  jgraphics_rectangle(g, 3, 3, 30, 30);
  jgraphics_rectangle(g, 10.5, 10.5, 10, 10);
  jgraphics_fill(g);
  jgraphics_set_fill_rule(g, JGRAPHICS_FILL_RULE_WINDING);
  /* rectangles on and off the pixel grid, opaque and translucent */
  jgraphics_set_source_rgba(g, 1, 1, 0, 1);
  jgraphics_rectangle(g, 50, 30, 9, 7);
  jgraphics_fill(g);
  jgraphics_set_source_rgba(g, 0, 1, 1, 0.4);
  jgraphics_rectangle(g, 20.25, 28.6, 33.3, 9.9);
  jgraphics_fill(g);
  jgraphics_set_source_rgba(g, 0.5, 0, 0.5, 0.6);
  jgraphics_rectangle(g, -5, 40, 90, 20); /* beyond the edges */
  jgraphics_fill(g);
  /* edges on whole pixels, and a shape that leaves the image */
  jgraphics_set_source_rgba(g, 0.7, 0.1, 0.4, 0.9);
  jgraphics_move_to(g, 10, 30);
  jgraphics_line_to(g, 30, 44);
  jgraphics_line_to(g, 10, 44);
  jgraphics_close_path(g);
  jgraphics_fill(g);
  jgraphics_set_source_rgba(g, 0.3, 0.6, 0.9, 0.45);
  jgraphics_ellipse(g, 52.3, -8.2, 30, 25);
  jgraphics_fill(g);
  /* strokes fill their outlines */
  jgraphics_set_source_rgba(g, 0, 0, 0, 0.8);
  jgraphics_set_line_width(g, 1.5);
  jgraphics_rectangle_rounded(g, 4.5, 4.5, 56, 34, 8, 8);
  jgraphics_stroke(g);
  jgraphics_save(g);
  jgraphics_translate(g, 7, 3);
  jgraphics_rotate(g, 0.3);
  jgraphics_move_to(g, 0, 0);
  jgraphics_line_to(g, 50, 10);
  jgraphics_set_line_width(g, 3);
  jgraphics_stroke(g);
  jgraphics_restore(g);
}

juce::Image through_toolkit(double zoom) {
  juce::Image image(juce::Image::ARGB, W, H, true);
  juce::Graphics gr(image);
  t_jgraphics *g = jgraphics_create_internal(gr, juce::AffineTransform::scale((float)zoom), W, H);
  scene(g);
  jgraphics_destroy(g);
  return image;
}

juce::Image through_surface(double zoom, t_jsurface **keep) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, W, H);
  t_jgraphics *g = zoom == 1 ? jgraphics_create(s) : jgraphics_create_zoomed(s, zoom);
  EXPECT_TRUE(jgraphics_surface_direct(s));
  scene(g);
  jgraphics_destroy(g);
  *keep = s;
  return *s->image;
}

}  // namespace

TEST(JRaster, SurfaceFillsMatchTheToolkitByteForByte) {
  for (double zoom : {1.0, 1.5}) {
    SCOPED_TRACE(zoom);
    t_jsurface *s;
    juce::Image ours = through_surface(zoom, &s), theirs = through_toolkit(zoom);
    juce::Image::BitmapData a(ours, juce::Image::BitmapData::readOnly), b(theirs, juce::Image::BitmapData::readOnly);
    int differing = 0, drawn = 0;
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++) {
        juce::uint32 p = a.getPixelColour(x, y).getARGB(), q = b.getPixelColour(x, y).getARGB();
        if (p != q) differing++;
        if (q) drawn++;
      }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(drawn, W * H / 2);
    jgraphics_surface_destroy(s);
  }
}
