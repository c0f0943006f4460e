/* Native text drawn from kept glyphs against the same text rendered glyph
   by glyph where it falls: alike to the eye over fonts, sizes, colours,
   image formats, clips and moved, scaled and rotated contexts; and a
   changed font never draws a glyph kept for another. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/text/jfont_internal.h"
#include "graphics/text/nativetext.h"

namespace {

struct Native {
  Native() { jgraphics_setnativetextrendering(1); }
  ~Native() {
    zek::setGlyphCacheEnabled(true);
    jgraphics_setnativetextrendering(0);
  }
};

struct Scene {
  const char *font;
  long weight, slant;
  double size;
  t_jrgba text, bg;
  int format;
  /* applied to the context before drawing */
  double tx, ty, scale, angle;
  /* a clip rectangle, or none when w is 0 */
  double cx, cy, cw, ch;
  double x, y;
};

struct Picture {
  t_jsurface *s;
  explicit Picture(const Scene &k, const char *text) {
    s = jgraphics_image_surface_create((t_jgraphics_format)k.format, 160, 90);
    t_jgraphics *g = jgraphics_create(s);
    jgraphics_set_source_jrgba(g, &k.bg);
    jgraphics_paint(g);
    if (k.cw > 0) {
      /* a clip of several rectangles: a hole in the middle of one */
      juce::Graphics *gr = jgraphics_state_graphics(g);
      gr->reduceClipRegion((int)k.cx, (int)k.cy, (int)k.cw, (int)k.ch);
      gr->excludeClipRegion({(int)(k.cx + k.cw / 3), (int)k.cy, (int)(k.cw / 5), (int)(k.ch / 2)});
    }
    jgraphics_translate(g, k.tx, k.ty);
    jgraphics_rotate(g, k.angle);
    jgraphics_scale(g, k.scale, k.scale);
    t_jfont *f = jfont_create(k.font, k.slant, k.weight, k.size);
    t_jtextlayout *l = jtextlayout_create();
    jtextlayout_set(l, text, f, k.x, k.y, 400, 60, 1, 1);
    jtextlayout_settextcolor(l, &k.text);
    jtextlayout_draw(l, g);
    jtextlayout_destroy(l);
    jfont_destroy(f);
    jgraphics_destroy(g);
  }
  ~Picture() { jgraphics_surface_destroy(s); }
  juce::Colour at(int x, int y) const { return s->image->getPixelAt(x, y); }
};

/* how far two pictures lie apart: the largest channel difference, the
   pixels differing by more than a quarter, and the first one's inked
   pixels */
struct Difference {
  int most = 0, far = 0, inked = 0;
};

Difference compare(const Picture &a, const Picture &b) {
  Difference d;
  juce::Colour bg = a.at(0, 0);
  for (int y = 0; y < 90; y++)
    for (int x = 0; x < 160; x++) {
      juce::Colour p = a.at(x, y), q = b.at(x, y);
      int m = std::max({std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                        std::abs(p.getBlue() - q.getBlue()), std::abs(p.getAlpha() - q.getAlpha())});
      d.most = std::max(d.most, m);
      d.far += m > 64;
      d.inked += p != bg;
    }
  return d;
}

bool same(const Picture &a, const Picture &b) {
  for (int y = 0; y < 90; y++)
    for (int x = 0; x < 160; x++)
      if (a.at(x, y).getARGB() != b.at(x, y).getARGB()) return false;
  return true;
}

const t_jrgba black = {0, 0, 0, 1}, white = {1, 1, 1, 1}, dark = {0.3, 0.1, 0.05, 1}, pale = {0.2, 0.4, 0.9, 0.5},
              night = {0.1, 0.1, 0.2, 1}, clear = {0, 0, 0, 0};
constexpr int ARGB = JGRAPHICS_FORMAT_ARGB32, RGB = JGRAPHICS_FORMAT_RGB24;

}  // namespace

TEST(GlyphCache, KeptGlyphsPaintWhatRenderingEachGlyphPaints) {
  Native on;
  const Scene scenes[] = {
      {"DejaVu Sans", 0, 0, 12, black, white, ARGB, 0, 0, 1, 0, 0, 0, 0, 0, 4, 4},
      {"DejaVu Sans", 0, 0, 9, dark, white, RGB, 0.3, 0.6, 1, 0, 0, 0, 0, 0, 4.2, 10.7},
      {"Arial", 1, 0, 17.5, white, night, ARGB, 0, 0, 1, 0, 0, 0, 0, 0, 3, 20},
      {"Times", 0, 1, 30, pale, white, ARGB, 0, 0, 1, 0, 0, 0, 0, 0, 2, 30},
      {"Courier", 0, 0, 14, black, clear, ARGB, 0, 0, 1, 0, 0, 0, 0, 0, 5, 5},
      /* the first scene's glyphs again, through other matrices */
      {"DejaVu Sans", 0, 0, 12, black, white, ARGB, 10.25, 5.5, 1.5, 0, 0, 0, 0, 0, 0, 0},
      {"Arial", 0, 0, 13, dark, white, RGB, 20, 10, 1.2, 0.4, 0, 0, 0, 0, 0, 0},
      {"DejaVu Sans", 1, 1, 20, pale, night, ARGB, 80, 80, 1, -0.7, 0, 0, 0, 0, 0, 0},
      /* clipped, and running off the image's right and bottom edges */
      {"DejaVu Sans", 0, 0, 12, black, white, ARGB, 0, 0, 1, 0, 13, 7, 61, 9, 10, 2},
      {"DejaVu Sans", 0, 0, 16, black, white, ARGB, 0, 0, 1, 0, 0, 0, 0, 0, 118.6, 77.3},
      /* glyphs too large to keep */
      {"DejaVu Sans", 0, 0, 800, dark, white, ARGB, 0, 0, 1, 0, 0, 0, 0, 0, -30.4, -700.2},
  };
  const char *text = "Wavy fringe 0123 gjq";
  for (const Scene &k : scenes) {
    SCOPED_TRACE(std::string(k.font) + " " + std::to_string(k.size));
    zek::setGlyphCacheEnabled(false);
    Picture rendered(k, text);
    zek::setGlyphCacheEnabled(true);
    Picture first(k, text), again(k, text);
    EXPECT_TRUE(same(first, again)) << "a kept glyph paints otherwise than when it was made";
    Difference d = compare(rendered, again);
    EXPECT_GT(d.inked, 40);
    /* quarter-pixel offsets move an edge by at most an eighth of a pixel */
    EXPECT_LE(d.most, 64);
  }
}

TEST(GlyphCache, AChangedFontDrawsItsOwnGlyphs) {
  Native on;
  Scene base = {"DejaVu Sans", 0, 0, 14, black, white, ARGB, 0, 0, 1, 0, 0, 0, 0, 0, 6, 6};
  Picture before(base, "Riverbed");
  struct Change {
    const char *font;
    long weight, slant;
    double size;
  } changes[] = {{"Liberation Serif", 0, 0, 14}, {"DejaVu Sans", 1, 0, 14}, {"DejaVu Sans", 0, 1, 14},
                 {"DejaVu Sans", 0, 0, 14.5}, {"Courier", 0, 0, 14}};
  for (const Change &c : changes) {
    SCOPED_TRACE(std::string(c.font) + " " + std::to_string(c.size));
    Scene k = base;
    k.font = c.font, k.weight = c.weight, k.slant = c.slant, k.size = c.size;
    zek::setGlyphCacheEnabled(false);
    Picture rendered(k, "Riverbed");
    zek::setGlyphCacheEnabled(true);
    Picture kept(k, "Riverbed");
    Difference fresh = compare(rendered, kept), stale = compare(before, kept);
    EXPECT_LE(fresh.most, 64);
    EXPECT_GT(stale.far, fresh.far + 20) << "the changed font looks like the old one";
  }
  /* the preferences changing the default font let go of what was kept */
  char name[128];
  jfont_copy_juce_default_fontname(name, sizeof name);
  jfont_set_juce_default_fontname(name);
  Picture after(base, "Riverbed");
  EXPECT_TRUE(same(before, after));
}
