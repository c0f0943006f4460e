/* The row loops repeat the toolkit's own pixel arithmetic (its blend of a
   premultiplied pixel), so a picture drawn either way is the same to the
   bit.  Main thread. */
#include "graphics/drawing/direct_pixels.h"

#include <emmintrin.h>

#include <cstring>

namespace zek::graphics {

namespace {

using State = juce::RenderingHelpers::SoftwareRendererSavedState;
using Stack = juce::RenderingHelpers::SavedStateStack<State>;
using StackOwner = juce::RenderingHelpers::StackBasedLowLevelGraphicsContext<State>;
using RectRegion = juce::RenderingHelpers::ClipRegions<State>::RectangleListRegion;

/* the renderer keeps its state stack to itself; a pointer to that member,
   named through a derived class, reads it on any renderer */
struct StateAccess : juce::LowLevelGraphicsSoftwareRenderer {
  static Stack StackOwner::*member() { return &StateAccess::stack; }
};

/* the state when the context is the software renderer drawing whole
   pixels, else null */
State *plain_state(juce::Graphics &g) {
  auto *r = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer *>(&g.getInternalContext());
  if (!r) return nullptr;
  // This points into the renderer's own stack, so do not keep it past a save or restore; each
  // caller fetches it afresh.
  State *s = &*(r->*StateAccess::member());
  if (!s->transform.isOnlyTranslated || !s->image.isValid()) return nullptr;
  const auto f = s->image.getFormat();
  if (f != juce::Image::ARGB && f != juce::Image::RGB) return nullptr;
  return s;
}

/* The toolkit's blend of premultiplied pixels, four at a time: each
   channel becomes src + (dst * (256 - src alpha)) >> 8, saturated.  Rows
   of 32-bit pixels, 4-byte aligned in the toolkit's images. */
inline __m128i blend4(__m128i s, __m128i d) {
  // Widening to 16 bits makes room for the product, at most 255 * 256 = 65280. With a source alpha
  // of 128, a channel of 100 over 200 gives 100 + (200 * 128 >> 8) = 200.
  const __m128i zero = _mm_setzero_si128(), k256 = _mm_set1_epi16(256);
  const __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
  // Alpha is the fourth 16-bit lane of each pixel, byte 3 in memory. The two shuffles copy it over
  // all four lanes, so every channel, alpha included, is scaled by the same factor.
  const __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  const __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  const __m128i dlo = _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(k256, alo));
  const __m128i dhi = _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(k256, ahi));
  // The shift has to be the logical one, since products above 32767 would count as negative in an
  // arithmetic shift. The pack holds sums above 255 at 255.
  return _mm_packus_epi16(_mm_add_epi16(slo, _mm_srli_epi16(dlo, 8)), _mm_add_epi16(shi, _mm_srli_epi16(dhi, 8)));
}

// Blends n premultiplied ARGB pixels from sp onto dp, in groups of four and then up to three
// singly. Both shortcuts agree with the blend formula: a zero pixel leaves dst * 256 >> 8 = dst,
// and at alpha 255 the term dst * 1 >> 8 is 0, which leaves src.
void blend_row(uint8_t *dp, const uint8_t *sp, int n) {
  const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32((int)0xff000000u);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sp + 4 * i));
    /* runs of empty or opaque pixels are the common case on a canvas */
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xffff) continue;
    __m128i *d = reinterpret_cast<__m128i *>(dp + 4 * i);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, opaque), opaque)) == 0xffff) _mm_storeu_si128(d, s);
    else _mm_storeu_si128(d, blend4(s, _mm_loadu_si128(d)));
  }
  for (; i < n; i++) {
    uint32_t p;
    std::memcpy(&p, sp + 4 * i, 4);
    // The whole pixel must be zero, not just its alpha: a pixel with alpha 0 and some colour still
    // adds that colour.
    if (p == 0) continue;
    if (p >= 0xff000000u) std::memcpy(dp + 4 * i, &p, 4);
    else reinterpret_cast<juce::PixelARGB *>(dp + 4 * i)->blend(*reinterpret_cast<const juce::PixelARGB *>(sp + 4 * i));
  }
}

/* a row of bytes set to one repeated 32-bit value; plain stores, which
   the string functions' repeated store would count byte by byte */
void fill_row(uint8_t *dp, size_t bytes, uint32_t v) {
  const __m128i x = _mm_set1_epi32((int)v);
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i *>(dp + i), x);
  // The tail stays in step because i is a multiple of 16 here: i & 3 picks the low byte of v
  // first, as the wide store lays it out. For 20 bytes, bytes 16 to 19 get v's bytes 0 to 3.
  for (; i < bytes; i++) dp[i] = (uint8_t)(v >> (8 * (i & 3)));
}

// Strides are in bytes and separate for each side, so pixels of different sizes can be paired; the
// arithmetic is D's own blend.
template <class D, class S>
void generic_row(D *d, int dstride, const S *s, int sstride, int n) {
  for (int i = 0; i < n; i++) {
    reinterpret_cast<D *>(reinterpret_cast<uint8_t *>(d) + i * dstride)
        ->blend(*reinterpret_cast<const S *>(reinterpret_cast<const uint8_t *>(s) + i * sstride));
  }
}

}  // namespace

// Every return of false comes before the first pixel is written, so the caller can draw the whole
// image without blending any of it twice. True can also mean that there was nothing to draw.
bool direct_draw_image(juce::Graphics &g, const juce::Image &image, int x, int y) {
  State *s = plain_state(g);
  if (!s || !image.isValid()) return false;
  const auto sf = image.getFormat();
  if (sf != juce::Image::ARGB && sf != juce::Image::RGB) return false;
  if (s->clip == nullptr || s->fillType.colour.isTransparent()) return true;
  if (s->fillType.colour.getAlpha() != 255) return false;
  auto *region = dynamic_cast<RectRegion *>(s->clip.get());
  if (!region) return false;
  // Source and destination would be the same memory, and rows already written could be read again
  // as source.
  if (image.getPixelData() == s->image.getPixelData()) return false;
  // This is the image's top left corner in destination pixels. With x = 10 and an offset of 5 it
  // is 15, so destination column 20 reads source column 20 - 15 = 5.
  const juce::Point<int> at = juce::Point<int>(x, y) + s->transform.offset;
  const juce::Rectangle<int> area =
      juce::Rectangle<int>(at.x, at.y, image.getWidth(), image.getHeight()).getIntersection(s->image.getBounds());
  if (area.isEmpty()) return true;
  const juce::Image::BitmapData src(image, juce::Image::BitmapData::readOnly);
  juce::Image::BitmapData dst(s->image, juce::Image::BitmapData::readWrite);
  const auto df = s->image.getFormat();
  if ((sf == juce::Image::ARGB && src.pixelStride != 4) || (df == juce::Image::ARGB && dst.pixelStride != 4)) return false;
  for (const auto &c : region->clip) {
    const juce::Rectangle<int> r = c.getIntersection(area);
    if (r.isEmpty()) continue;
    for (int row = r.getY(); row < r.getBottom(); row++) {
      uint8_t *dp = dst.getPixelPointer(r.getX(), row);
      const uint8_t *sp = src.getPixelPointer(r.getX() - at.x, row - at.y);
      const int n = r.getWidth();
      if (df == juce::Image::ARGB && sf == juce::Image::ARGB)
        blend_row(dp, sp, n);
      else if (df == juce::Image::RGB && sf == juce::Image::RGB && dst.pixelStride == src.pixelStride)
        std::memcpy(dp, sp, (size_t)n * (size_t)src.pixelStride);
      else if (df == juce::Image::ARGB)
        generic_row(reinterpret_cast<juce::PixelARGB *>(dp), dst.pixelStride, reinterpret_cast<const juce::PixelRGB *>(sp),
                    src.pixelStride, n);
      else if (sf == juce::Image::ARGB)
        generic_row(reinterpret_cast<juce::PixelRGB *>(dp), dst.pixelStride, reinterpret_cast<const juce::PixelARGB *>(sp),
                    src.pixelStride, n);
      else
        generic_row(reinterpret_cast<juce::PixelRGB *>(dp), dst.pixelStride, reinterpret_cast<const juce::PixelRGB *>(sp),
                    src.pixelStride, n);
    }
  }
  return true;
}

bool direct_fill_all(juce::Graphics &g, juce::Colour colour) {
  if (!colour.isOpaque()) return false;
  State *s = plain_state(g);
  if (!s) return false;
  if (s->clip == nullptr) return true;
  auto *region = dynamic_cast<RectRegion *>(s->clip.get());
  if (!region) return false;
  juce::Image::BitmapData dst(s->image, juce::Image::BitmapData::readWrite);
  const juce::PixelARGB p = colour.getPixelARGB();
  const juce::Rectangle<int> bounds = s->image.getBounds();
  for (const auto &c : region->clip) {
    // An empty intersection writes nothing: it has either no rows or rows of zero width.
    const juce::Rectangle<int> r = c.getIntersection(bounds);
    for (int row = r.getY(); row < r.getBottom(); row++) {
      uint8_t *dp = dst.getPixelPointer(r.getX(), row);
      if (s->image.getFormat() == juce::Image::ARGB && dst.pixelStride == 4) {
        fill_row(dp, (size_t)r.getWidth() * 4, p.getNativeARGB());
      } else {
        for (int i = 0; i < r.getWidth(); i++) {
          auto *px = dp + (size_t)i * (size_t)dst.pixelStride;
          if (s->image.getFormat() == juce::Image::ARGB) reinterpret_cast<juce::PixelARGB *>(px)->set(p);
          else reinterpret_cast<juce::PixelRGB *>(px)->set(p);
        }
      }
    }
  }
  return true;
}

void direct_clear(juce::Image &image, const juce::Rectangle<int> &area) {
  const auto f = image.getFormat();
  if (f != juce::Image::ARGB && f != juce::Image::RGB) {
    image.clear(area);
    return;
  }
  const juce::Rectangle<int> r = area.getIntersection(image.getBounds());
  if (r.isEmpty()) return;
  juce::Image::BitmapData d(image, r.getX(), r.getY(), r.getWidth(), r.getHeight(), juce::Image::BitmapData::writeOnly);
  for (int row = 0; row < r.getHeight(); row++)
    fill_row(d.getLinePointer(row), (size_t)r.getWidth() * (size_t)d.pixelStride, 0);
}

}  // namespace zek::graphics
