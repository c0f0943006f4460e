/* The native text engine on FreeType and fontconfig.  Faces are found by
   family name (a name fontconfig does not have is drawn in Arial's
   stand-in), sized to the font's character height; advances are the
   unhinted ones, so widths do not depend on where a line starts. */
#include "graphics/text/nativetext.h"
#include "graphics/text/utf8text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_LCD_FILTER_H

#include <emmintrin.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

namespace zek {

namespace {

bool native_rendering = false;
bool native_to_transparent = true;
float max_subpixel_height = 16;

}  // namespace

/* FreeType's faces, one library for the process (main thread only). */
struct Engine {
  FT_Library lib = nullptr;
  std::map<std::tuple<std::string, bool, bool>, FT_Face> faces;
  std::map<std::pair<std::string, int>, FT_Face> by_file;

  Engine() {
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    else FT_Library_SetLcdFilter(lib, FT_LCD_FILTER_DEFAULT);
  }
  ~Engine() {
    for (auto &f : by_file) FT_Done_Face(f.second);
    if (lib) FT_Done_FreeType(lib);
    /* fontconfig's own tables go with the engine */
    FcFini();
  }

  FT_Face match(const std::string &family, bool bold, bool italic, bool exact) {
    FcPattern *pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, (const FcChar8 *)family.c_str());
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern *m = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    if (!m) return nullptr;
    FcChar8 *file = nullptr, *got = nullptr;
    int index = 0;
    FT_Face face = nullptr;
    FcPatternGetInteger(m, FC_INDEX, 0, &index);
    bool same = FcPatternGetString(m, FC_FAMILY, 0, &got) == FcResultMatch &&
                zek::fromUTF8((const char *)got).equalsIgnoreCase(zek::fromUTF8(family.c_str()));
    if ((same || !exact) && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
      auto key = std::make_pair(std::string((const char *)file), index);
      auto it = by_file.find(key);
      if (it != by_file.end()) {
        face = it->second;
      } else if (lib && FT_New_Face(lib, (const char *)file, index, &face) == 0) {
        by_file[key] = face;
      } else {
        face = nullptr;
      }
    }
    FcPatternDestroy(m);
    return face;
  }

  /* The last fonts asked, by typeface name and style as the font holds
     them: a label asks for its face to measure and again to draw, and
     mapping the name and reading the style from its words costs more than
     the drawing of a short label. */
  struct Recent {
    juce::String name, style;
    FT_Face face;
  };
  std::vector<Recent> recent;
  size_t recent_next = 0;

  FT_Face face(const juce::Font &font) {
    juce::String name = font.getTypefaceName(), style = font.getTypefaceStyle();
    for (const Recent &r : recent)
      if (r.name == name && r.style == style) return r.face;
    FT_Face f = lookup(font);
    if (recent.size() < 8) recent.push_back({name, style, f});
    else recent[recent_next++ % 8] = {name, style, f};
    return f;
  }

  FT_Face lookup(const juce::Font &font) {
    std::string family = installedFamilyName(font.getTypefaceName()).toStdString();
    auto key = std::make_tuple(family, font.isBold(), font.isItalic());
    auto it = faces.find(key);
    if (it != faces.end()) return it->second;
    FT_Face f = match(family, font.isBold(), font.isItalic(), true);
    if (!f) f = match(installedFamilyName("Arial").toStdString(), font.isBold(), font.isItalic(), false);
    faces[key] = f;
    return f;
  }
};

Engine &engine() {
  static Engine e;
  return e;
}

void ensureTextEngine() { engine(); }

namespace {

FT_F26Dot6 current_size = 0;
/* the face whose size was set last, and to what: only this file sets a
   size on the engine's faces */
FT_Face sized = nullptr;
FT_F26Dot6 sized_to = 0;

/* the face at the font's character height, or null */
FT_Face sized_face(const juce::Font &font) {
  FT_Face f = engine().face(font);
  if (!f) return nullptr;
  float h = font.getHeightInPoints();
  if (!(h > 0)) h = 1;
  FT_F26Dot6 size = (FT_F26Dot6)std::lround(juce::jlimit(1.0f, 10000.0f, h) * 64.0f);
  if (f != sized || size != sized_to) {
    sized = nullptr;
    if (FT_Set_Char_Size(f, 0, size, 72, 72) != 0) return nullptr;
    sized = f, sized_to = size;
  }
  current_size = size;
  return f;
}

/* Advances are kept per face, size and character; glyph coverage per face,
   size, character, quarter-pixel offset, coverage kind and glyph matrix
   (so scaled and rotated text is kept too), already spread into the
   image's four byte lanes, so drawing a label again loads, renders and
   converts nothing.  Both are bounded; a change of fonts empties them. */
struct GlyphKey {
  FT_Face face;
  FT_F26Dot6 size;
  uint32_t code;
  uint32_t variant;
  FT_Fixed xx = 65536, xy = 0, yx = 0, yy = 65536;
  bool operator==(const GlyphKey &o) const {
    return face == o.face && size == o.size && code == o.code && variant == o.variant && xx == o.xx &&
           xy == o.xy && yx == o.yx && yy == o.yy;
  }
};
struct GlyphKeyHash {
  size_t operator()(const GlyphKey &k) const {
    size_t h = std::hash<const void *>()(k.face);
    h = h * 31 + std::hash<long>()((long)k.size);
    h = h * 31 + k.code;
    h = h * 31 + k.variant;
    return h * 31 + (size_t)(k.xx ^ (k.xy << 7) ^ (k.yx << 14) ^ (k.yy << 21));
  }
};

enum { IA = juce::PixelARGB::indexA, IR = juce::PixelARGB::indexR, IG = juce::PixelARGB::indexG,
       IB = juce::PixelARGB::indexB };

/* One glyph's coverage, a 32-bit word a pixel holding the red, green,
   blue and alpha coverage in the image's own byte order (the alpha lane
   the mean of the three for subpixel coverage).  Rows are `stride`
   words, `width` rounded up to whole steps of four pixels with empty
   ones, so that an unclipped row blends in whole steps. */
struct GlyphBits {
  std::vector<uint32_t> lanes;
  int width = 0, stride = 0, rows = 0, left = 0, top = 0;
  bool lcd = false, ok = false;
  size_t bytes() const { return lanes.size() * 4 + sizeof(GlyphBits); }
};
constexpr size_t CACHE_LIMIT = 50000;
constexpr size_t CACHE_BYTES = 24u << 20;
/* a glyph larger than this is rendered each time rather than kept */
constexpr size_t GLYPH_BYTES = 1u << 20;
std::unordered_map<GlyphKey, float, GlyphKeyHash> advances;
std::unordered_map<GlyphKey, GlyphBits, GlyphKeyHash> bitmaps;
size_t bitmap_bytes = 0;
bool glyph_cache_on = true;

/* the advances of the first characters of the last face and size asked,
   straight from an array (labels are mostly such characters) */
struct AsciiAdvances {
  FT_Face face = nullptr;
  FT_F26Dot6 size = 0;
  float adv[128];
  bool have[128];
} ascii;

float advance(FT_Face f, juce::juce_wchar c) {
  bool small = (uint32_t)c < 128;
  if (small) {
    if (ascii.face != f || ascii.size != current_size) {
      ascii.face = f, ascii.size = current_size;
      std::memset(ascii.have, 0, sizeof ascii.have);
    }
    if (ascii.have[c]) return ascii.adv[c];
  }
  GlyphKey key{f, current_size, (uint32_t)c, 0};
  float a = 0;
  auto it = advances.find(key);
  if (it != advances.end()) {
    a = it->second;
  } else {
    FT_UInt gi = FT_Get_Char_Index(f, (FT_ULong)c);
    if (FT_Load_Glyph(f, gi, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
      a = (float)f->glyph->linearHoriAdvance / 65536.0f;
    if (advances.size() > CACHE_LIMIT) advances.clear();
    advances[key] = a;
  }
  if (small) ascii.adv[c] = a, ascii.have[c] = true;
  return a;
}

/* Renders one glyph through the matrix with the sub-pixel offset. */
bool render(FT_Face f, juce::juce_wchar c, FT_Matrix *fm, FT_Vector *delta, bool lcd, GlyphBits *out) {
  FT_Set_Transform(f, fm, delta);
  FT_UInt gi = FT_Get_Char_Index(f, (FT_ULong)c);
  bool ok = FT_Load_Glyph(f, gi, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
            FT_Render_Glyph(f->glyph, lcd ? FT_RENDER_MODE_LCD : FT_RENDER_MODE_NORMAL) == 0;
  FT_Set_Transform(f, nullptr, nullptr);
  const FT_Bitmap &bm = f->glyph->bitmap;
  out->lcd = bm.pixel_mode == FT_PIXEL_MODE_LCD;
  out->ok = ok && (bm.pixel_mode == FT_PIXEL_MODE_GRAY || out->lcd) && bm.pitch >= 0;
  if (!out->ok) return false;
  out->width = out->lcd ? (int)bm.width / 3 : (int)bm.width;
  out->rows = (int)bm.rows;
  out->left = f->glyph->bitmap_left;
  out->top = f->glyph->bitmap_top;
  out->stride = (out->width + 3) & ~3;
  out->lanes.assign((size_t)out->stride * (size_t)out->rows, 0);
  for (int y = 0; y < out->rows; ++y) {
    const unsigned char *row = bm.buffer + (ptrdiff_t)y * bm.pitch;
    uint32_t *dst = out->lanes.data() + (size_t)y * (size_t)out->stride;
    for (int x = 0; x < out->width; ++x) {
      uint32_t c0, c1, c2, ca;
      if (out->lcd) {
        c0 = row[x * 3], c1 = row[x * 3 + 1], c2 = row[x * 3 + 2];
        ca = (c0 + c1 + c2 + 1) / 3;
      } else {
        c0 = c1 = c2 = ca = row[x];
      }
      dst[x] = c0 << (8 * IR) | c1 << (8 * IG) | c2 << (8 * IB) | ca << (8 * IA);
    }
  }
  return true;
}

std::vector<juce::juce_wchar> code_points(const juce::String &text) {
  std::vector<juce::juce_wchar> out;
  for (auto p = text.getCharPointer(); !p.isEmpty();) out.push_back(p.getAndAdvance());
  return out;
}

bool is_crlf(juce::juce_wchar c) { return c == '\r' || c == '\n'; }

/* over in integers: out = s * c + d * (1 - sa * c), c and sa in 0..255 */
inline int over(int sc, int d, int c, int sa) { return (sc * c * 255 + d * (65025 - sa * c) + 32512) / 65025; }

inline int lane(uint32_t w, int index) { return (int)((w >> (8 * index)) & 0xff); }

/* One glyph row onto one image row, for any colour and format; the
   format is fixed per call, so the inner loop carries no tests but the
   empty-pixel skip. */
template <int FORMAT>
void blend_row(unsigned char *dst, int stride, const uint32_t *cov, int n, int sa, const int *s) {
  for (int i = 0; i < n; ++i, dst += stride) {
    uint32_t w = cov[i];
    if (w == 0) continue;
    int c0 = lane(w, IR), c1 = lane(w, IG), c2 = lane(w, IB), ca = lane(w, IA);
    if (FORMAT == juce::Image::ARGB) {
      auto *px = (juce::PixelARGB *)dst;
      int A = over(sa, px->getAlpha(), ca, sa);
      int R = juce::jmin(A, over(s[0], px->getRed(), c0, sa));
      int G = juce::jmin(A, over(s[1], px->getGreen(), c1, sa));
      int B = juce::jmin(A, over(s[2], px->getBlue(), c2, sa));
      px->setARGB((juce::uint8)A, (juce::uint8)R, (juce::uint8)G, (juce::uint8)B);
    } else if (FORMAT == juce::Image::RGB) {
      auto *px = (juce::PixelRGB *)dst;
      px->setARGB(255, (juce::uint8)over(s[0], px->getRed(), c0, sa), (juce::uint8)over(s[1], px->getGreen(), c1, sa),
                  (juce::uint8)over(s[2], px->getBlue(), c2, sa));
    } else {
      *dst = (unsigned char)over(sa, *dst, ca, sa);
    }
  }
}

/* The common case, an opaque colour onto a 32-bit image: over() reduces
   to (s * c + d * (255 - c) + 127) / 255 exactly, which fits 16-bit
   lanes.  Four pixels a step; four of zero coverage leave the image as it
   was and four of full coverage take the colour itself, so neither is
   computed. */
struct OpaqueArgb {
  __m128i sv, packed;
  explicit OpaqueArgb(const int *s) {
    uint64_t src = (uint64_t)s[0] << (16 * IR) | (uint64_t)s[1] << (16 * IG) | (uint64_t)s[2] << (16 * IB) |
                   (uint64_t)255 << (16 * IA);
    sv = _mm_set_epi64x((long long)src, (long long)src);
    packed = _mm_packus_epi16(sv, sv);
  }
  __m128i step(__m128i c, __m128i d) const {
    const __m128i full = _mm_set1_epi16(255), half = _mm_set1_epi16(127), by255 = _mm_set1_epi16((short)0x8081);
    __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(sv, c), _mm_mullo_epi16(d, _mm_sub_epi16(full, c))), half);
    /* x / 255 = x * 0x8081 >> 23, exactly for every 16-bit x */
    t = _mm_srli_epi16(_mm_mulhi_epu16(t, by255), 7);
    /* colour never above alpha: the alpha lane spread over each pixel */
    constexpr int A4 = IA | IA << 2 | IA << 4 | IA << 6;
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, A4), A4);
    return _mm_min_epi16(t, a);
  }
  void row(unsigned char *dst, const uint32_t *cov, int n) const {
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi8(-1);
    int i = 0;
    for (; i + 4 <= n; i += 4, dst += 16) {
      __m128i c = _mm_loadu_si128((const __m128i *)(cov + i));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(c, zero)) == 0xffff) continue;
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(c, ones)) == 0xffff) {
        _mm_storeu_si128((__m128i *)dst, packed);
        continue;
      }
      __m128i d = _mm_loadu_si128((const __m128i *)dst);
      __m128i lo = step(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(d, zero));
      __m128i hi = step(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(d, zero));
      _mm_storeu_si128((__m128i *)dst, _mm_packus_epi16(lo, hi));
    }
    for (; i < n; ++i, dst += 4) {
      if (cov[i] == 0) continue;
      uint32_t px;
      std::memcpy(&px, dst, 4);
      __m128i c = _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)cov[i]), zero);
      __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)px), zero);
      px = (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(step(c, d), zero));
      std::memcpy(dst, &px, 4);
    }
  }
};

/* A line's colour, worked out once for all its glyphs. */
struct Ink {
  int sa, s[3];
  explicit Ink(juce::Colour colour) {
    juce::PixelARGB src = colour.getPixelARGB(); /* premultiplied */
    sa = src.getAlpha(), s[0] = src.getRed(), s[1] = src.getGreen(), s[2] = src.getBlue();
  }
};

/* r: the part of the glyph inside the clip rectangle cr */
template <int FORMAT>
void blend_rect(juce::Image::BitmapData &bd, const GlyphBits &bm, int left, int top, juce::Rectangle<int> r,
                juce::Rectangle<int> cr, const Ink &ink) {
  bool opaque = FORMAT == juce::Image::ARGB && ink.sa == 255 && bd.pixelStride == 4;
  std::optional<OpaqueArgb> fast;
  int n = r.getWidth();
  if (opaque) {
    fast.emplace(ink.s);
    /* the empty padding leaves its pixels as they are: take it along
       when it lies inside the clip too */
    if (r.getX() == left && n == bm.width && left + bm.stride <= cr.getRight()) n = bm.stride;
  }
  const uint32_t *row = bm.lanes.data() + (ptrdiff_t)(r.getY() - top) * bm.stride + (r.getX() - left);
  unsigned char *dst = bd.getPixelPointer(r.getX(), r.getY());
  for (int y = r.getY(); y < r.getBottom(); ++y, row += bm.stride, dst += bd.lineStride) {
    if (opaque) fast->row(dst, row, n);
    else blend_row<FORMAT>(dst, bd.pixelStride, row, n, ink.sa, ink.s);
  }
}

/* Blends one glyph's coverage onto the image, inside the clip. */
void blend(juce::Image::BitmapData &bd, const GlyphBits &bm, int left, int top, const Ink &ink,
           const juce::RectangleList<int> &clip) {
  juce::Rectangle<int> area(left, top, bm.width, bm.rows);
  for (auto cr : clip) {
    juce::Rectangle<int> r = cr.getIntersection(area);
    if (r.isEmpty()) continue;
    switch (bd.pixelFormat) {
      case juce::Image::ARGB: blend_rect<juce::Image::ARGB>(bd, bm, left, top, r, cr, ink); break;
      case juce::Image::RGB: blend_rect<juce::Image::RGB>(bd, bm, left, top, r, cr, ink); break;
      default: blend_rect<juce::Image::SingleChannel>(bd, bm, left, top, r, cr, ink); break;
    }
  }
}

/* Reaches the software renderer's current state: its image, clip and
   transform are what the drawing goes into.  The renderer keeps its state
   stack for classes built on it; a member pointer formed in one reads the
   stack of the toolkit's own renderer, which is never taken for an object
   of another class.  (The toolkit makes renderers of its own for cached
   component images, so one of ours could not stand in everywhere.) */
struct RendererPeek : juce::LowLevelGraphicsSoftwareRenderer {
  static juce::RenderingHelpers::SoftwareRendererSavedState *state(juce::LowLevelGraphicsSoftwareRenderer &r) {
    return &*(r.*(&RendererPeek::stack));
  }
};

}  // namespace

void flushTextEngineCaches() {
  Engine &e = engine();
  e.recent.clear();
  e.faces.clear();
  advances.clear();
  bitmaps.clear();
  bitmap_bytes = 0;
  ascii = AsciiAdvances();
  sized = nullptr;
}

void setGlyphCacheEnabled(bool on) { glyph_cache_on = on; }

void setNativeTextRendering(bool on) { native_rendering = on; }
bool getNativeTextRendering() { return native_rendering; }
void setEnableNativeTextRenderingToTransparentImages(bool on) { native_to_transparent = on; }
bool getEnableNativeTextRenderingToTransparentImages() { return native_to_transparent; }
void setMaximumCharacterHeightForSubpixelAntialiasing(float h) { max_subpixel_height = h; }
float getMaximumCharacterHeightForSubpixelAntialiasing() { return max_subpixel_height; }
int getAntialiasingTypeForFont(const juce::Font &f) {
  return f.getHeightInPoints() > max_subpixel_height ? 1 : 2;
}

juce::String installedFamilyName(const juce::String &name) {
  if (name.isEmpty() || name == juce::Font::getDefaultSansSerifFontName() || name.equalsIgnoreCase("Geneva") ||
      name.equalsIgnoreCase("Sans Serif") || name.equalsIgnoreCase("Lucida Grande") ||
      name.equalsIgnoreCase("Helvetica"))
    return name.equalsIgnoreCase("Helvetica") ? "Liberation Sans" : "DejaVu Sans";
  if (name.equalsIgnoreCase("Arial")) return "Liberation Sans";
  if (name.equalsIgnoreCase("Courier") || name.equalsIgnoreCase("Courier New") || name.equalsIgnoreCase("Monaco") ||
      name == juce::Font::getDefaultMonospacedFontName())
    return "Liberation Mono";
  if (name.equalsIgnoreCase("Times") || name.equalsIgnoreCase("Times New Roman") ||
      name == juce::Font::getDefaultSerifFontName())
    return "Liberation Serif";
  return name;
}

namespace {
template <class Chars>
void character_widths(const juce::Font &font, const Chars &chars, float *widths) {
  FT_Face f = sized_face(font);
  const float hscale = font.getHorizontalScale();
  float pos = 0;
  int i = 0;
  for (juce::juce_wchar c : chars) {
    if (f) pos += advance(f, c);
    widths[i++] = pos * hscale;
  }
}
}  // namespace

void getStringCharacterWidths(const juce::Font &font, const juce::String &text, float *widths) {
  character_widths(font, code_points(text), widths);
}

float getStringWidth(const juce::Font &font, const juce::String &text) {
  FT_Face f = sized_face(font);
  if (!f) return 0;
  float pos = 0;
  for (juce::juce_wchar c : code_points(text)) pos += advance(f, c);
  return pos * font.getHorizontalScale();
}

float getStringWidthFloat(const juce::Font &font, const juce::String &text, bool forceToolkit) {
  if (text.isEmpty()) return 0;
  if (!forceToolkit && native_rendering) return getStringWidth(font, text);
  return font.getStringWidthFloat(text);
}

int getStringWidth(const juce::Font &font, const juce::String &text, bool forceToolkit) {
  return juce::roundToInt(getStringWidthFloat(font, text, forceToolkit));
}

NativeGraphics::NativeGraphics(const juce::Graphics &g) : graphics(g) {}

bool NativeGraphics::getNativeContext() {
  auto *sw = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer *>(&graphics.getInternalContext());
  if (!sw) return false;
  auto *st = RendererPeek::state(*sw);
  if (!st->image.isValid() || st->clip == nullptr) return false;
  image = st->image;
  transform = st->transform.getTransform();
  colour = st->fillType.colour.withMultipliedAlpha(st->transparencyLayerAlpha);
  using Rects = juce::RenderingHelpers::ClipRegions<juce::RenderingHelpers::SoftwareRendererSavedState>;
  clip.clear();
  if (auto *rl = dynamic_cast<Rects::RectangleListRegion *>(st->clip.get())) clip = rl->clip;
  else clip.add(st->clip->getClipBounds());
  clip.clipTo(image.getBounds());
  return !clip.isEmpty();
}

namespace {
void draw_line(const juce::Graphics &g, const juce::Font &font, const juce::AffineTransform &t,
               const std::vector<juce::juce_wchar> &chars, const float *widths, float x, float y);
}

void drawLineOfTextTransformed(const juce::Graphics &g, const juce::Font &font, const juce::AffineTransform &t,
                               const juce::String &text, float x, float y) {
  draw_line(g, font, t, code_points(text), nullptr, x, y);
}

namespace {
/* widths: the line's right edges when known, else measured here */
void draw_line(const juce::Graphics &g, const juce::Font &font, const juce::AffineTransform &t,
               const std::vector<juce::juce_wchar> &chars, const float *widths, float x, float y) {
  NativeGraphics ng(g);
  if (!ng.getNativeContext()) return;
  FT_Face f = sized_face(font);
  if (!f) return;
  juce::Colour col = ng.colour;
  const Ink ink(col);
  bool lcd = col.getFloatRed() + col.getFloatGreen() + col.getFloatBlue() <= 0.5f &&
             font.getHeightInPoints() <= max_subpixel_height;
  juce::AffineTransform m = juce::AffineTransform::scale(font.getHorizontalScale(), 1.0f)
                                .followedBy(t)
                                .followedBy(ng.transform);
  /* FreeType's y axis points up: the matrix maps glyph space to a y-up
     image space */
  FT_Matrix fm;
  fm.xx = (FT_Fixed)std::lround(m.mat00 * 65536.0);
  fm.xy = (FT_Fixed)std::lround(-m.mat01 * 65536.0);
  fm.yx = (FT_Fixed)std::lround(-m.mat10 * 65536.0);
  fm.yy = (FT_Fixed)std::lround(m.mat11 * 65536.0);
  juce::AffineTransform to_image = t.followedBy(ng.transform);
  const float hscale = font.getHorizontalScale();
  juce::Image::BitmapData bd(ng.image, juce::Image::BitmapData::readWrite);
  float pen = 0;
  for (size_t i = 0; i < chars.size(); i++) {
    juce::juce_wchar c = chars[i];
    float gx = x + pen, gy = y;
    pen = widths ? widths[i] : pen + advance(f, c) * hscale;
    to_image.transformPoint(gx, gy);
    if (!std::isfinite(gx) || !std::isfinite(gy) || std::abs(gx) > 1e6f || std::abs(gy) > 1e6f) continue;
    float fx = std::floor(gx), fy = std::floor(gy);
    FT_Vector delta;
    if (glyph_cache_on) {
      /* quarter-pixel steps, so the kept glyphs are few */
      int qx = (int)((gx - fx) * 4.0f + 0.5f), qy = (int)((gy - fy) * 4.0f + 0.5f);
      if (qx == 4) fx += 1, qx = 0;
      if (qy == 4) fy += 1, qy = 0;
      GlyphKey key{f, current_size, (uint32_t)c, (uint32_t)(qx | qy << 4 | (lcd ? 1 << 8 : 0)),
                   fm.xx, fm.xy, fm.yx, fm.yy};
      auto it = bitmaps.find(key);
      if (it == bitmaps.end()) {
        delta.x = qx * 16;
        delta.y = -qy * 16;
        GlyphBits gb;
        render(f, c, &fm, &delta, lcd, &gb);
        if (gb.bytes() > GLYPH_BYTES) {
          if (gb.ok) blend(bd, gb, (int)fx + gb.left, (int)fy - gb.top, ink, ng.clip);
          continue;
        }
        if (bitmaps.size() >= CACHE_LIMIT || bitmap_bytes + gb.bytes() > CACHE_BYTES) {
          bitmaps.clear();
          bitmap_bytes = 0;
        }
        bitmap_bytes += gb.bytes();
        it = bitmaps.emplace(key, std::move(gb)).first;
      }
      const GlyphBits &gb = it->second;
      if (gb.ok) blend(bd, gb, (int)fx + gb.left, (int)fy - gb.top, ink, ng.clip);
      continue;
    }
    delta.x = (FT_Pos)std::lround((gx - fx) * 64.0f);
    delta.y = (FT_Pos)std::lround(-(gy - fy) * 64.0f);
    GlyphBits gb;
    if (render(f, c, &fm, &delta, lcd, &gb)) blend(bd, gb, (int)fx + gb.left, (int)fy - gb.top, ink, ng.clip);
  }
}
}  // namespace

void drawLineOfText(const juce::Graphics &g, const juce::Font &font, const juce::String &text, float x, float y) {
  drawLineOfTextTransformed(g, font, {}, text, x, y);
}

/* lines */

NativeGlyphArrangementLine::NativeGlyphArrangementLine(const juce::String &t, const juce::Font &f, float x_,
                                                       float y_)
    : text(t), font(f), x(x_), y(y_) {
  chars = code_points(text);
  count = (int)chars.size();
  chopTrailingCRLFChars();
  rebuild();
}

NativeGlyphArrangementLine::NativeGlyphArrangementLine(const NativeGlyphArrangementLine &line, int start, int num)
    : font(line.font), y(line.y) {
  start = juce::jlimit(0, juce::jmax(0, line.count - 1), start);
  num = juce::jlimit(0, line.count - start, num);
  while (num > 0 && is_crlf(line.chars[(size_t)(start + num - 1)])) --num;
  chars.assign(line.chars.begin() + start, line.chars.begin() + start + num);
  widths.assign(line.widths.begin() + start, line.widths.begin() + start + num);
  count = num;
  text = juce::String();
  for (auto c : chars) text += juce::String::charToString(c);
  x = line.x + (start > 0 ? line.widths[(size_t)start - 1] : 0.0f);
}

void NativeGlyphArrangementLine::rebuild() {
  widths.assign((size_t)count, 0.0f);
  if (count > 0) character_widths(font, chars, widths.data());
}

void NativeGlyphArrangementLine::chopTrailingCRLFChars() {
  int n = count;
  while (n > 0 && is_crlf(chars[(size_t)n - 1])) --n;
  if (n == count) return;
  chars.resize((size_t)n);
  count = n;
  if (widths.size() > (size_t)n) widths.resize((size_t)n);
  text = juce::String();
  for (auto c : chars) text += juce::String::charToString(c);
}

NativeGlyphArrangementLine *NativeGlyphArrangementLine::splitLine(int index) {
  if (index < 0 || index >= count) return nullptr;
  auto *rest = new NativeGlyphArrangementLine(*this, index + 1, count - index - 1);
  if (index + 1 >= count) rest->count = 0, rest->chars.clear(), rest->widths.clear(), rest->text = {};
  chars.resize((size_t)index + 1);
  widths.resize((size_t)index + 1);
  count = index + 1;
  text = juce::String();
  for (auto c : chars) text += juce::String::charToString(c);
  return rest;
}

NativeGlyphArrangementLine *NativeGlyphArrangementLine::breakLine(float rirWidth) {
  if (count == 0) return nullptr;
  int j = -1, lastspace = -1;
  if (is_crlf(chars[0])) {
    j = 0;
  } else {
    for (int i = 1;; ++i) {
      if (i >= count) return nullptr;
      juce::juce_wchar c = chars[(size_t)i];
      if (juce::CharacterFunctions::isWhitespace(c)) lastspace = i;
      if (is_crlf(c)) {
        j = i;
        break;
      }
      if (widths[(size_t)i] > rirWidth) {
        j = i - 1;
        break;
      }
    }
  }
  int at;
  if (chars[(size_t)j] == '\r' && j + 1 < count && chars[(size_t)j + 1] == '\n') at = j + 1;
  else at = lastspace >= 1 ? lastspace : j;
  float shift = widths[(size_t)at];
  NativeGlyphArrangementLine *rest = splitLine(at);
  if (rest && rest->count == 0) {
    /* only a trailing space went over: nothing moves to a next line */
    delete rest;
    rest = nullptr;
  }
  if (!rest) return nullptr;
  for (float &w : rest->widths) w -= shift;
  rest->x -= shift;
  rest->y += font.getHeight();
  chopTrailingCRLFChars();
  return rest;
}

void NativeGlyphArrangementLine::horizontalJustify(float x0, float width, int justification) {
  float r = count > 0 ? widths[(size_t)count - 1] : 0.0f;
  if (justification & (juce::Justification::left | juce::Justification::horizontallyJustified)) return;
  if (justification & juce::Justification::horizontallyCentred) x = x0 + (width - r) / 2;
  else if (justification & juce::Justification::right) x = x0 + width - r;
}

void NativeGlyphArrangementLine::curtailLine(float rirWidth, bool useEllipsis) {
  int fit = -1;
  for (int i = count - 1; i >= 0; --i)
    if (widths[(size_t)i] <= rirWidth) {
      fit = i;
      break;
    }
  if (fit < 0 || fit == count - 1) return;
  int keep = fit + 1;
  if (useEllipsis && fit > 0) --keep;
  chars.resize((size_t)keep);
  if (useEllipsis)
    for (int k = 0; k < 3; ++k) chars.push_back('.');
  count = (int)chars.size();
  text = juce::String();
  for (auto c : chars) text += juce::String::charToString(c);
  rebuild();
}

void NativeGlyphArrangementLine::getBoundingBox(float &left, float &top, float &right, float &bottom) const {
  left = x;
  top = y - font.getAscent();
  right = getRight();
  bottom = y + font.getDescent();
}

/* arrangements */

NativeGlyphArrangement::NativeGlyphArrangement(bool forceToolkit) {
  if (forceToolkit || !native_rendering) fallback = std::make_unique<juce::GlyphArrangement>();
}

NativeGlyphArrangement::NativeGlyphArrangement(const juce::Graphics &g) {
  bool native = false;
  if (native_rendering) {
    NativeGraphics ng(g);
    if (ng.getNativeContext())
      native = native_to_transparent || !ng.image.hasAlphaChannel();
  }
  if (!native) fallback = std::make_unique<juce::GlyphArrangement>();
}

NativeGlyphArrangement::NativeGlyphArrangement(const NativeGlyphArrangement &o) { *this = o; }

NativeGlyphArrangement &NativeGlyphArrangement::operator=(const NativeGlyphArrangement &o) {
  if (this == &o) return *this;
  fallback = o.fallback ? std::make_unique<juce::GlyphArrangement>(*o.fallback) : nullptr;
  one_font = o.one_font;
  mixed_fonts = o.mixed_fonts;
  lines.clear();
  for (auto &l : o.lines) lines.push_back(std::make_unique<NativeGlyphArrangementLine>(*l));
  return *this;
}

NativeGlyphArrangement::~NativeGlyphArrangement() = default;

void NativeGlyphArrangement::note_font(const juce::Font &font) {
  if (!one_font) one_font = font;
  else if (!(*one_font == font)) mixed_fonts = true;
}

void NativeGlyphArrangement::clear() {
  if (fallback) fallback->clear();
  one_font.reset();
  mixed_fonts = false;
  lines.clear();
}

void NativeGlyphArrangement::addLineOfText(const juce::Font &font, const juce::String &text, float x, float y) {
  if (fallback) {
    note_font(font);
    return fallback->addLineOfText(font, text, x, y);
  }
  lines.push_back(std::make_unique<NativeGlyphArrangementLine>(text, font, x, y));
}

void NativeGlyphArrangement::addCurtailedLineOfText(const juce::Font &font, const juce::String &text, float x,
                                                    float y, float rirWidth, bool useEllipsis) {
  if (fallback) {
    note_font(font);
    return fallback->addCurtailedLineOfText(font, text, x, y, rirWidth, useEllipsis);
  }
  auto l = std::make_unique<NativeGlyphArrangementLine>(text, font, x, y);
  l->curtailLine(rirWidth, useEllipsis);
  lines.push_back(std::move(l));
}

void NativeGlyphArrangement::addJustifiedText(const juce::Font &font, const juce::String &text, float x, float y,
                                              float rirLineWidth, int justification) {
  if (fallback) {
    note_font(font);
    return fallback->addJustifiedText(font, text, x, y, rirLineWidth, justification);
  }
  auto *line = new NativeGlyphArrangementLine(text, font, x, y);
  /* a break always moves at least one character on, so this ends */
  while (line) {
    lines.emplace_back(line);
    NativeGlyphArrangementLine *rest = line->breakLine(rirLineWidth);
    line->horizontalJustify(x, rirLineWidth, justification);
    line = rest;
  }
}

void NativeGlyphArrangement::addFittedText(const juce::Font &font, const juce::String &text, float x, float y,
                                           float width, float height, int justification, int rirLines,
                                           float minHorizontalScale) {
  /* fitting may squash the font: the glyphs' fonts are no longer known */
  if (fallback) {
    mixed_fonts = true;
    return fallback->addFittedText(font, text, x, y, width, height, justification, rirLines, minHorizontalScale);
  }
  if (rirLines == 1) addCurtailedLineOfText(font, text, x, y, width, true);
  else addJustifiedText(font, text, x, y, width, justification);
  if (justification & (juce::Justification::top | juce::Justification::bottom | juce::Justification::verticallyCentred))
    justifyGlyphs(x, y, width, height, justification);
}

void NativeGlyphArrangement::removeRangeOfGlyphs(int start, int num) {
  if (fallback) return fallback->removeRangeOfGlyphs(start, num);
  int total = getNumGlyphs();
  if (num == 0 || start < 0 || start >= total) return;
  if (num < 0 || start + num > total) num = total - start;
  if (start == 0 && num == total) return clear();
  int end = start + num - 1;
  /* rebuild the lines piece by piece, keeping drawn positions */
  std::vector<std::unique_ptr<NativeGlyphArrangementLine>> kept;
  int pos = 0;
  for (auto &l : lines) {
    int ls = pos, le = pos + l->count - 1;
    pos += l->count;
    if (le < start || ls > end || l->count == 0) {
      kept.push_back(std::move(l));
      continue;
    }
    int cut0 = juce::jmax(start, ls) - ls, cut1 = juce::jmin(end, le) - ls;
    if (cut0 > 0) kept.push_back(std::make_unique<NativeGlyphArrangementLine>(*l, 0, cut0));
    if (cut1 < l->count - 1)
      kept.push_back(std::make_unique<NativeGlyphArrangementLine>(*l, cut1 + 1, l->count - cut1 - 1));
  }
  lines = std::move(kept);
}

void NativeGlyphArrangement::justifyGlyphs(float x, float y, float width, float height, int j) {
  if (fallback) return fallback->justifyGlyphs(0, fallback->getNumGlyphs(), x, y, width, height, j);
  if (lines.empty()) return;
  float L, T, R, B;
  getBoundingBox(L, T, R, B);
  float dx, dy;
  if (j & juce::Justification::right) dx = x + width - R;
  else if (j & juce::Justification::horizontallyCentred) dx = (width - (R - L)) / 2 + x - L;
  else if (j & juce::Justification::horizontallyJustified) dx = 0;
  else dx = x - L;
  if (j & juce::Justification::top) dy = y - T;
  else if (j & juce::Justification::bottom) dy = y + height - B;
  else dy = (height - (B - T)) / 2 + y - T;
  for (auto &l : lines) {
    l->x += dx;
    l->y += dy;
  }
}

void NativeGlyphArrangement::draw(const juce::Graphics &g) const {
  if (fallback) return fallback->draw(g);
  for (auto &l : lines) draw_line(g, l->font, {}, l->chars, l->widths.data(), l->x, l->y);
}

void NativeGlyphArrangement::draw(const juce::Graphics &g, const juce::AffineTransform &t) const {
  if (fallback) return fallback->draw(g, t);
  for (auto &l : lines) draw_line(g, l->font, t, l->chars, l->widths.data(), l->x, l->y);
}

/* The toolkit's union of every glyph's box, the same figures in the same
   float steps, but the font's ascent asked once for them all (the toolkit
   locks the font for every glyph's): every glyph is in that font.  A glyph
   box counts as empty when its right edge does not pass its left. */
static void toolkit_bounds(juce::GlyphArrangement &ga, const juce::Font &font, float &left, float &top, float &right,
                           float &bottom) {
  float x = 0, y = 0, r = 0, b = 0; /* r and b as the toolkit's x + w and y + h */
  bool any = false;
  const float ascent = font.getAscent(), height = font.getHeight();
  for (int i = 0, n = ga.getNumGlyphs(); i < n; ++i) {
    const juce::PositionedGlyph &pg = ga.getGlyph(i);
    const float gx = pg.getLeft(), gr = pg.getRight(), gy = pg.getBaselineY() - ascent;
    if (gr <= gx || height <= 0) continue;
    if (!any) {
      x = gx, y = gy, r = gr, b = gy + height, any = true;
      continue;
    }
    const float nx = juce::jmin(x, gx), ny = juce::jmin(y, gy);
    const float w = juce::jmax(r, gr) - nx, h = juce::jmax(b, gy + height) - ny;
    x = nx, y = ny, r = nx + w, b = ny + h;
  }
  left = x, top = y, right = r, bottom = b;
}

void NativeGlyphArrangement::getBoundingBox(float &left, float &top, float &right, float &bottom) const {
  if (fallback && one_font && !mixed_fonts) return toolkit_bounds(*fallback, *one_font, left, top, right, bottom);
  if (fallback) {
    auto b = fallback->getBoundingBox(0, -1, true);
    left = b.getX(), top = b.getY(), right = b.getRight(), bottom = b.getBottom();
    return;
  }
  left = top = right = bottom = 0;
  bool first = true;
  for (auto &l : lines) {
    float a, b, c, d;
    l->getBoundingBox(a, b, c, d);
    if (first) left = a, top = b, right = c, bottom = d, first = false;
    else left = juce::jmin(left, a), top = juce::jmin(top, b), right = juce::jmax(right, c), bottom = juce::jmax(bottom, d);
  }
}

int NativeGlyphArrangement::getNumGlyphs() const {
  if (fallback) return fallback->getNumGlyphs();
  int n = 0;
  for (auto &l : lines) n += l->count;
  return n;
}

int NativeGlyphArrangement::getNumLinesWithDifferentBaselines() const {
  float last = -1e8f;
  int n = 0;
  if (fallback) {
    for (int i = 0; i < fallback->getNumGlyphs(); ++i) {
      float b = fallback->getGlyph(i).getBaselineY();
      if (b != last) ++n, last = b;
    }
    return n;
  }
  for (auto &l : lines)
    if (l->y != last) ++n, last = l->y;
  return n;
}

NativeGlyphArrangementLine *NativeGlyphArrangement::getLineWithGlyphIndex(int index, int &lineStart) const {
  int sum = 0;
  for (auto &l : lines) {
    if (sum + l->count > index) {
      lineStart = sum;
      return l.get();
    }
    sum += l->count;
  }
  lineStart = sum;
  return nullptr;
}

void NativeGlyphArrangement::getGlyphBox(int i, float &left, float &top, float &right, float &bottom) const {
  if (fallback) {
    auto &gl = fallback->getGlyph(i);
    left = gl.getLeft(), top = gl.getTop(), right = gl.getRight(), bottom = gl.getBottom();
    return;
  }
  int s = 0;
  NativeGlyphArrangementLine *l = getLineWithGlyphIndex(i, s);
  if (!l) {
    left = top = right = bottom = 0;
    return;
  }
  int k = i - s;
  left = l->x + (k > 0 ? l->widths[(size_t)k - 1] : 0.0f);
  right = l->x + l->widths[(size_t)k];
  top = l->y - l->font.getAscent();
  bottom = l->y + l->font.getDescent();
}

float NativeGlyphArrangement::getGlyphBaselineY(int i) const {
  if (fallback) return fallback->getGlyph(i).getBaselineY();
  int s = 0;
  NativeGlyphArrangementLine *l = getLineWithGlyphIndex(i, s);
  return l ? l->y : 0.0f;
}

float NativeGlyphArrangement::getGlyphLeft(int i) const {
  float a, b, c, d;
  getGlyphBox(i, a, b, c, d);
  return a;
}
float NativeGlyphArrangement::getGlyphTop(int i) const {
  float a, b, c, d;
  getGlyphBox(i, a, b, c, d);
  return b;
}
float NativeGlyphArrangement::getGlyphRight(int i) const {
  float a, b, c, d;
  getGlyphBox(i, a, b, c, d);
  return c;
}
float NativeGlyphArrangement::getGlyphBottom(int i) const {
  float a, b, c, d;
  getGlyphBox(i, a, b, c, d);
  return d;
}

juce::juce_wchar NativeGlyphArrangement::getGlyphCharacter(int i) const {
  if (fallback) return fallback->getGlyph(i).getCharacter();
  int s = 0;
  NativeGlyphArrangementLine *l = getLineWithGlyphIndex(i, s);
  return l ? l->charAt(i - s) : 0;
}

}  // namespace zek
