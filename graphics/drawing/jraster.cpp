/* Solid-colour fills straight into an image surface's pixels.  The
   toolkit's own renderer blends one pixel at a time through a runtime
   stride; here runs are blended four pixels at once.  Coverage comes from
   the toolkit's edge table and every pixel gets the toolkit's own
   arithmetic, so what is drawn is unchanged. */
#include "graphics/drawing/jgraphics_internal.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using juce::PixelARGB;
using juce::uint32;

/* dest = colour + dest * (256 - alpha) / 256 per channel, saturated: the
   toolkit's premultiplied blend */
void blend_run(uint32 *dest, int width, PixelARGB colour) {
  uint32 c = colour.getNativeARGB();
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i src = _mm_unpacklo_epi8(_mm_set1_epi32((int)c), zero);
  const __m128i keep = _mm_set1_epi16((short)(0x100 - colour.getAlpha()));
  for (; i + 4 <= width; i += 4) {
    __m128i d = _mm_loadu_si128((const __m128i *)(dest + i));
    __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keep), 8);
    __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keep), 8);
    _mm_storeu_si128((__m128i *)(dest + i), _mm_packus_epi16(_mm_add_epi16(lo, src), _mm_add_epi16(hi, src)));
  }
#endif
  for (; i < width; i++) reinterpret_cast<PixelARGB *>(dest + i)->blend(colour);
}

/* stores of 64 bytes a step, from an aligned start */
void fill_run(uint32 *dest, int width, uint32 c) {
  int i = 0;
#if defined(__SSE2__)
  for (; i < width && ((uintptr_t)(dest + i) & 15) != 0; i++) dest[i] = c;
  const __m128i v = _mm_set1_epi32((int)c);
  for (; i + 16 <= width; i += 16) {
    _mm_store_si128((__m128i *)(dest + i), v);
    _mm_store_si128((__m128i *)(dest + i + 4), v);
    _mm_store_si128((__m128i *)(dest + i + 8), v);
    _mm_store_si128((__m128i *)(dest + i + 12), v);
  }
  for (; i + 4 <= width; i += 4) _mm_store_si128((__m128i *)(dest + i), v);
#endif
  for (; i < width; i++) dest[i] = c;
}

void paint_run(uint32 *dest, int width, PixelARGB colour) {
  if (colour.getAlpha() >= 0xff) fill_run(dest, width, colour.getNativeARGB());
  else blend_run(dest, width, colour);
}

/* the edge table's callbacks, as the toolkit's solid filler answers them */
struct SolidRuns {
  const juce::Image::BitmapData &data;
  PixelARGB colour;
  uint32 *line = nullptr;

  void setEdgeTableYPos(int y) { line = reinterpret_cast<uint32 *>(data.getLinePointer(y)); }
  void handleEdgeTablePixel(int x, int level) const {
    reinterpret_cast<PixelARGB *>(line + x)->blend(colour, (uint32)level);
  }
  void handleEdgeTablePixelFull(int x) const { reinterpret_cast<PixelARGB *>(line + x)->blend(colour); }
  void handleEdgeTableLine(int x, int width, int level) const {
    PixelARGB p = colour;
    p.multiplyAlpha(level);
    paint_run(line + x, width, p);
  }
  void handleEdgeTableLineFull(int x, int width) const { paint_run(line + x, width, colour); }
};

}  // namespace

bool jgraphics_surface_direct(const t_jsurface *s) {
  /* the surface's own graphics is never clipped nor moved, which the
     bounds check confirms cheaply */
  return s->image && s->owns_graphics && s->graphics && s->image->getFormat() == juce::Image::ARGB &&
         s->graphics->getClipBounds() == s->image->getBounds();
}

void jgraphics_direct_fill_path(t_jsurface *s, juce::Colour colour, const juce::Path &p,
                                const juce::AffineTransform &t) {
  juce::Rectangle<int> clip = s->image->getBounds();
  juce::Rectangle<int> area = p.getBoundsTransformed(t).getSmallestIntegerContainer();
  if (!area.intersects(clip)) return;
  /* The table spans the shape, not the whole image, so a small shape costs
     only its own lines.  A pixel of margin keeps the table's edge clamp
     away from the shape: the coverage is what the full table gives. */
  juce::EdgeTable table(area.expanded(1).getIntersection(clip), p, t);
  if (table.isEmpty()) return;
  juce::Image::BitmapData data(*s->image, juce::Image::BitmapData::readWrite);
  SolidRuns runs{data, colour.getPixelARGB()};
  table.iterate(runs);
}

void jgraphics_direct_fill_rect(t_jsurface *s, juce::Colour colour, juce::Rectangle<int> r) {
  r = r.getIntersection(s->image->getBounds());
  if (r.isEmpty()) return;
  juce::Image::BitmapData data(*s->image, juce::Image::BitmapData::readWrite);
  PixelARGB c = colour.getPixelARGB();
  for (int y = r.getY(); y < r.getBottom(); y++)
    paint_run(reinterpret_cast<uint32 *>(data.getLinePointer(y)) + r.getX(), r.getWidth(), c);
}
