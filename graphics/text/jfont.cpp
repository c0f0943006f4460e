/* Fonts: reference-counted toolkit fonts sized by character height times
   the global font scale, measuring, one line of text at the current point,
   the system font list, the native text settings and a box's font. */
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/text/jfont_internal.h"
#include "graphics/text/nativetext.h"
#include "graphics/text/typefaces.h"
#include "kernel/symbols/literal_symbol.h"
#include "zek/zek_attr.h"
#include "zek/zek_fontinfo.h"
#include "zek/zek_sysmem.h"
#include "graphics/text/utf8text.h"

namespace {

double font_scale = 1.0;
char default_fontname[128] = "";
char platform_fontname[128] = "";

void copy_name(char *buf, long size, const char *name) {
  if (!buf || size <= 0) return;
  snprintf(buf, (size_t)size, "%s", name ? name : "");
}

bool ends_with_nocase(const juce::String &s, const juce::String &end) {
  return s.length() >= end.length() && s.endsWithIgnoreCase(end);
}

}  // namespace

/* Sizing a new font finds its typeface, which loads the face again: every
   box of a document asks for the same few fonts, so the last ones made are
   kept and copied (a copy shares the found typeface). */
namespace {
struct MadeFont {
  std::string name;
  int style;
  float points;
  juce::Font font;
};
constexpr size_t MADE_FONTS = 16;
std::mutex s_made_lock;
/* Made after the first font, so that it goes before the toolkit's own
   counts of live fonts are checked at exit. */
std::vector<MadeFont> *s_made = nullptr;
size_t s_made_next = 0;
}  // namespace

juce::Font jfont_make(const char *name, long slant, long weight, double size) {
  int style = (weight ? juce::Font::bold : 0) | (slant ? juce::Font::italic : 0);
  float points = (float)(font_scale * size);
  const char *key = name ? name : "";
  {
    std::lock_guard<std::mutex> g(s_made_lock);
    if (s_made)
      for (const MadeFont &m : *s_made)
        if (m.style == style && m.points == points && m.name == key) return m.font;
  }
  zek::installTypefaceLookup();
  juce::String family = zek::installedFamilyName(zek::fromUTF8(key));
  if (family.isEmpty()) family = "DejaVu Sans";
  juce::Font f(family, 12.0f, style);
  juce::Font sized = f.withPointHeight(points);
  std::lock_guard<std::mutex> g(s_made_lock);
  static std::vector<MadeFont> made;
  s_made = &made;
  if (made.size() < MADE_FONTS) made.push_back({key, style, points, sized});
  else made[s_made_next++ % MADE_FONTS] = {key, style, points, sized};
  return sized;
}

void jfont_prune_fontlist(std::vector<juce::String> &names) {
  static const char *endings[] = {" bold",    " italic",       " bold italic", " bolditalic",
                                  " oblque",  " oblique",      " bold oblique", " boldoblique"};
  for (int i = (int)names.size() - 1; i >= 0; --i) {
    const juce::String name = names[(size_t)i];
    for (const char *e : endings) {
      if (!ends_with_nocase(name, e)) continue;
      juce::String base = name.dropLastCharacters((int)strlen(e)).trimEnd();
      bool found = false;
      for (auto &n : names)
        if (n == base || n.equalsIgnoreCase(base + " plain")) found = true;
      if (found) {
        names.erase(names.begin() + i);
        break;
      }
    }
  }
}

extern "C" t_jfont *jfont_create(const char *name, long slant, long weight, double size) {
  return new t_jfont{1, jfont_make(name, slant, weight, size)};
}

extern "C" t_jfont *jfont_create_from_zekfont(short fontnum, short size) {
  t_symbol *s = fontinfo_getname(fontnum);
  const char *name = s && s->s_name[0] ? s->s_name : "Courier";
  return jfont_create(name, 0, 0, size);
}

t_jfont *jfont_create_from_juce_font(const juce::Font &font) {
  auto *f = new t_jfont;
  f->font = font;
  return f;
}

juce::Font *jfont_get_juce_font(t_jfont *f) { return f ? &f->font : nullptr; }

extern "C" t_jfont *jfont_reference(t_jfont *f) {
  if (f) f->refcount++;
  return f;
}

extern "C" void jfont_destroy(t_jfont *f) {
  if (f && --f->refcount <= 0) delete f;
}

extern "C" void jfont_set_font_size(t_jfont *f, double size) {
  if (f) f->font = f->font.withPointHeight((float)(font_scale * size));
}

extern "C" void jfont_set_underline(t_jfont *f, long flag) {
  if (f) f->font.setUnderline(flag != 0);
}

extern "C" double jfont_get_heighttocharheightratio(t_jfont *f) {
  if (!f || !f->font.getTypefacePtr()) return 1;
  float points = f->font.getHeightInPoints();
  return points > 0 ? f->font.getHeight() / points : 1.0;
}

extern "C" void jfont_extents(t_jfont *f, t_jfontextents *e) {
  if (!f || !e) return;
  e->ascent = (float)f->font.getAscent();
  e->descent = (float)f->font.getDescent();
  e->height = (float)f->font.getHeight();
  e->rir_x_advance = 0;
  e->rir_y_advance = 0;
}

extern "C" void jfont_text_measure(t_jfont *f, const char *utf8, double *width, double *height) {
  if (!f) return;
  if (height) *height = f->font.getHeight();
  if (width && utf8) *width = zek::getStringWidthFloat(f->font, zek::fromUTF8(utf8), false);
}

/* Boxes of a document measure the same few texts in the same few fonts,
   each of them more than once while it is made: a measure is kept in a
   small table (one entry a slot, the newest wins) under everything the
   layout's result depends on. */
namespace {
/* a kept measure's font and text, and its answer */
struct MeasureOf {
  bool used = false;
  juce::String typeface, style;
  float height = 0, hscale = 0, kerning = 0;
  bool underlined = false;
  std::string text;
  double width = 0, h = 0;
  long lines = 0;
  bool matches(const juce::Font &font, const char *t, size_t n) const {
    return used && height == font.getHeight() && hscale == font.getHorizontalScale() &&
           kerning == font.getExtraKerningFactor() && underlined == font.isUnderlined() && text.size() == n &&
           memcmp(text.data(), t, n) == 0 && typeface == font.getTypefaceName() && style == font.getTypefaceStyle();
  }
  void keep(const juce::Font &font, const char *t, size_t n, double w, double hh, long l) {
    used = true;
    typeface = font.getTypefaceName();
    style = font.getTypefaceStyle();
    height = font.getHeight();
    hscale = font.getHorizontalScale();
    kerning = font.getExtraKerningFactor();
    underlined = font.isUnderlined();
    text.assign(t, n);
    width = w;
    h = hh;
    lines = l;
  }
};
struct WrappedMeasure : MeasureOf {
  bool native = false;
  double wrap = 0;
};
constexpr size_t WRAPPED_SLOTS = 256;
std::mutex s_wrapped_lock;
WrappedMeasure s_wrapped[WRAPPED_SLOTS];

bool same_key(const WrappedMeasure &m, const juce::Font &font, bool native, const char *text, size_t n,
              double wrap) {
  return m.wrap == wrap && m.native == native && m.matches(font, text, n);
}
}  // namespace

/* A box refitted to a line count asks for one text at widths one pixel
   apart, and most of them break it at the same places. The toolkit's
   wrapping decides a break from the positions of the text laid out on one
   line, so with those kept the breaks for a width are found without a
   layout; the measure is the toolkit's own, made once per set of breaks.
   Only for toolkit text: native text wraps by other rules. */
namespace {
struct OneLine {
  std::vector<float> left, right;
  std::vector<juce::juce_wchar> chars;
  std::vector<bool> space;
};
struct BrokenMeasure : MeasureOf {
  OneLine line;
  std::vector<int> breaks; /* of the measure */
};
constexpr size_t BROKEN_SLOTS = 16;
BrokenMeasure s_broken[BROKEN_SLOTS];

/* the same walk as the toolkit's justified text, on the one-line positions */
void find_breaks(const OneLine &l, float maxwidth, std::vector<int> &out) {
  out.clear();
  const int n = (int)l.chars.size();
  int start = 0;
  while (start < n) {
    int i = start;
    if (l.chars[(size_t)i] != '\n' && l.chars[(size_t)i] != '\r') ++i;
    const float maxx = l.left[(size_t)start] + maxwidth;
    int lastbreak = -1;
    while (i < n) {
      juce::juce_wchar c = l.chars[(size_t)i];
      if (c == '\r' || c == '\n') {
        ++i;
        if (c == '\r' && i < n && l.chars[(size_t)i] == '\n') ++i;
        break;
      }
      if (l.space[(size_t)i]) lastbreak = i + 1;
      else if (l.right[(size_t)i] - 0.0001f >= maxx) {
        if (lastbreak >= 0) i = lastbreak;
        break;
      }
      ++i;
    }
    out.push_back(i);
    start = i;
  }
}

/* the measure itself, as a text layout of the font at that width */
void layout_measure(t_jfont *f, const char *text, double wrapwidth, double *width, double *height, long *numlines) {
  t_jtextlayout *l = jtextlayout_create();
  jtextlayout_set(l, text, f, 0, 0, wrapwidth, 100, JGRAPHICS_TEXT_JUSTIFICATION_LEFT, 0);
  jtextlayout_measure(l, 0, -1, 1, width, height, numlines);
  jtextlayout_destroy(l);
}

/* Past this many bytes a wrapped text is measured a window at a time and
   kept in no table: laid out whole, it took some 80 bytes a byte (a
   positioned glyph and its one-line positions a character). */
constexpr size_t LONG_TEXT = 16384;
constexpr size_t WINDOW = 8192;

/* The toolkit breaks a line from its own glyphs alone, so every line of a
   window but its last (which the window's end may have cut, or which may
   kern with what follows) is the line the whole text gives; the next
   window starts where that last line did.  Each window lies at the left
   edge, so the positions stay small where the whole text's grew past a
   float's precision. */
void windowed_measure(t_jfont *f, const char *text, double wrapwidth, double *width, double *height,
                      long *numlines) {
  const juce::Font &font = f->font;
  const char *u = text;
  const size_t n = strlen(u);
  const float baseline = (float)juce::roundToIntAccurate(font.getAscent());
  const float ascent = font.getAscent(), fh = font.getHeight();
  double left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
  long lines = 0;
  size_t start = 0, span = WINDOW;
  while (start < n) {
    size_t end = start;
    while (end < n && end - start < span) end += zek::utf8CharBytes(u + end, n - end);
    const bool last = end == n;
    juce::GlyphArrangement ga;
    ga.addJustifiedText(font, zek::fromUTF8(u + start, (int)(end - start)), 0, baseline, (float)wrapwidth,
                        juce::Justification::left);
    const int count = ga.getNumGlyphs();
    if (count == 0) break;
    /* the glyphs of the lines kept: all, or up to the last line's first */
    int keep = count;
    if (!last) {
      const float b = ga.getGlyph(count - 1).getBaselineY();
      while (keep > 0 && ga.getGlyph(keep - 1).getBaselineY() == b) --keep;
      if (keep == 0) { /* one line fills the window: a wider one */
        span *= 2;
        continue;
      }
    }
    const double dy = (double)lines * fh;
    float lastb = -1e8f;
    for (int i = 0; i < keep; ++i) {
      const juce::PositionedGlyph &pg = ga.getGlyph(i);
      if (pg.getBaselineY() != lastb) ++lines, lastb = pg.getBaselineY();
      const double gx = pg.getLeft(), gr = pg.getRight(), gy = pg.getBaselineY() - ascent + dy;
      if (gr <= gx || fh <= 0) continue;
      if (!any) left = gx, top = gy, right = gr, bottom = gy + fh, any = true;
      else left = std::min(left, gx), top = std::min(top, gy), right = std::max(right, gr),
           bottom = std::max(bottom, gy + fh);
    }
    if (last) break;
    /* the byte where the kept lines end: one glyph a character */
    size_t at = start;
    for (int i = 0; i < keep && at < end; ++i) at += zek::utf8CharBytes(u + at, end - at);
    start = at;
    span = WINDOW;
  }
  *width = right - left;
  *height = bottom - top;
  *numlines = lines;
}

void wrapped_by_breaks(t_jfont *f, const char *text, size_t n, double wrapwidth, double *width, double *height,
                       long *numlines) {
  const juce::Font &font = f->font;
  size_t hash = std::hash<std::string_view>()(std::string_view(text, n)) ^ std::hash<float>()(font.getHeight());
  BrokenMeasure &slot = s_broken[hash % BROKEN_SLOTS];
  std::vector<int> breaks;
  OneLine line;
  bool have_line = false;
  {
    std::lock_guard<std::mutex> g(s_wrapped_lock);
    if (slot.matches(font, text, n)) {
      find_breaks(slot.line, (float)wrapwidth, breaks);
      if (!slot.breaks.empty() && breaks == slot.breaks) {
        *width = slot.width;
        *height = slot.h;
        *numlines = slot.lines;
        return;
      }
      line = slot.line;
      have_line = true;
    }
  }
  if (!have_line) {
    juce::GlyphArrangement one;
    one.addLineOfText(font, zek::fromUTF8(text, (int)n), 0, 0);
    const int count = one.getNumGlyphs();
    for (int i = 0; i < count; ++i) {
      const juce::PositionedGlyph &pg = one.getGlyph(i);
      line.left.push_back(pg.getLeft());
      line.right.push_back(pg.getRight());
      line.chars.push_back(pg.getCharacter());
      line.space.push_back(pg.isWhitespace());
    }
    find_breaks(line, (float)wrapwidth, breaks);
  }
  double w = 0, h = 0;
  long lines = 0;
  layout_measure(f, text, wrapwidth, &w, &h, &lines);
  *width = w;
  *height = h;
  *numlines = lines;
  std::lock_guard<std::mutex> g(s_wrapped_lock);
  slot.keep(font, text, n, w, h, lines);
  slot.line = std::move(line);
  slot.breaks = std::move(breaks);
}
}  // namespace

extern "C" void jfont_text_measure_wrapped(t_jfont *f, const char *utf8, double wrapwidth, long,
                                           double *width, double *height, long *numlines) {
  if (!f) return;
  const juce::Font &font = f->font;
  const bool native = zek::getNativeTextRendering();
  const char *text = utf8 ? utf8 : "";
  const size_t n = strlen(text);
  size_t hash = std::hash<std::string_view>()(std::string_view(text, n));
  hash ^= std::hash<double>()(wrapwidth) * 31 + std::hash<float>()(font.getHeight());
  WrappedMeasure &slot = s_wrapped[hash % WRAPPED_SLOTS];
  {
    std::lock_guard<std::mutex> g(s_wrapped_lock);
    if (utf8 && same_key(slot, font, native, text, n, wrapwidth)) {
      if (width) *width = slot.width;
      if (height) *height = slot.h;
      if (numlines) *numlines = slot.lines;
      return;
    }
  }
  double w = 0, h = 0;
  long lines = 0;
  if (utf8 && !native && wrapwidth > 0 && n > LONG_TEXT) {
    windowed_measure(f, text, wrapwidth, &w, &h, &lines);
    if (width) *width = w;
    if (height) *height = h;
    if (numlines) *numlines = lines;
    return;
  }
  if (utf8 && !native && wrapwidth != 0) {
    wrapped_by_breaks(f, text, n, wrapwidth, &w, &h, &lines);
  } else {
    layout_measure(f, utf8, wrapwidth, &w, &h, &lines);
  }
  if (width) *width = w;
  if (height) *height = h;
  if (numlines) *numlines = lines;
  if (!utf8) return;
  std::lock_guard<std::mutex> g(s_wrapped_lock);
  slot.keep(font, text, n, w, h, lines);
  slot.native = native;
  slot.wrap = wrapwidth;
}

extern "C" long jfont_getfontlist(long *count, t_symbol ***names) {
  std::vector<juce::String> list;
  zek::ensureTextEngine();
  if (FcInit()) {
    FcPattern *pat = FcPatternCreate();
    FcObjectSet *os = FcObjectSetBuild(FC_FULLNAME, FC_FAMILY, nullptr);
    FcFontSet *fs = FcFontList(nullptr, pat, os);
    for (int i = 0; fs && i < fs->nfont; ++i) {
      FcChar8 *n = nullptr;
      if (FcPatternGetString(fs->fonts[i], FC_FULLNAME, 0, &n) != FcResultMatch)
        FcPatternGetString(fs->fonts[i], FC_FAMILY, 0, &n);
      if (!n || !n[0]) continue;
      juce::String name = zek::fromUTF8((const char *)n);
      /* one entry per name: several files may carry the same face */
      if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
    }
    if (fs) FcFontSetDestroy(fs);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
  }
  jfont_prune_fontlist(list);
  auto **block = (t_symbol **)sysmem_newptr((long)(sizeof(t_symbol *) * (list.size() + 1)));
  long n = 0;
  if (block)
    for (auto &s : list) block[n++] = gensym(s.toRawUTF8());
  if (count) *count = n;
  if (names) *names = block;
  else sysmem_freeptr(block);
  return 0;
}

extern "C" double jgraphics_getfontscale(void) { return font_scale; }
extern "C" void jgraphics_setfontscale(double scale) { font_scale = scale; }

/* The preferences change fonts through these two: whatever the native
   engine found and kept for the old names goes with them. */
extern "C" void jfont_set_juce_default_fontname(const char *name) {
  copy_name(default_fontname, 128, name);
  zek::flushTextEngineCaches();
}

extern "C" void jfont_set_juce_fallback_fontname(const char *name) {
  juce::Font::setFallbackFontName(zek::fromUTF8(name ? name : ""));
  zek::flushTextEngineCaches();
}

extern "C" void jfont_copy_juce_default_fontname(char *buf, long size) {
  copy_name(buf, size, default_fontname[0] ? default_fontname
                                           : zek::installedFamilyName(juce::Font::getDefaultSansSerifFontName())
                                                 .toRawUTF8());
}

extern "C" void jfont_copy_juce_fallback_fontname(char *buf, long size) {
  copy_name(buf, size, juce::Font::getFallbackFontName().toRawUTF8());
}

extern "C" void jfont_copy_juce_platform_fontname(char *buf, long size) {
  if (!buf) {
    jfont_copy_juce_default_fontname(platform_fontname, sizeof platform_fontname);
    return;
  }
  copy_name(buf, size, platform_fontname);
}

/* 1 when an installed family of that name covers the character, 0 when it
   does not, -1 when no family has the name */
static int family_covers(const char *name, FcChar32 ch) {
  if (!FcInit()) return -1;
  FcPattern *pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, (const FcChar8 *)name);
  FcObjectSet *os = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, (char *)nullptr);
  FcFontSet *fs = FcFontList(nullptr, pat, os);
  int found = -1;
  for (int i = 0; fs && i < fs->nfont; i++) {
    if (found < 0) found = 0;
    FcCharSet *cs = nullptr;
    if (FcPatternGetCharSet(fs->fonts[i], FC_CHARSET, 0, &cs) == FcResultMatch && FcCharSetHasChar(cs, ch)) found = 1;
  }
  if (fs) FcFontSetDestroy(fs);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  return found;
}

extern "C" long jgraphics_fontname_hasglyph(const char *name) {
  /* the preference sets the native setting at start-up: it mirrors it */
  if (zek::getNativeTextRendering()) return 1;
  if (!name || !*name) return 0;
  /* the layout read-outs ask about the Greek capital delta; an installed
     family answers from its own coverage, any other keeps the old rule */
  int covers = family_covers(name, 0x394);
  if (covers >= 0) return covers;
  return strcmp(name, "Arial") == 0;
}

/* text in a context */

extern "C" void jgraphics_select_font_face(t_jgraphics *g, const char *name, long slant, long weight) {
  if (!g) return;
  double h = g->state->font.font.getHeight();
  g->state->font.font = jfont_make(name, slant, weight, h);
}

extern "C" void jgraphics_select_jfont(t_jgraphics *g, t_jfont *f) {
  if (g && f) g->state->font.font = f->font;
}

extern "C" void jgraphics_set_font_size(t_jgraphics *g, double size) {
  if (g) jfont_set_font_size(&g->state->font, size);
}

extern "C" void jgraphics_set_underline(t_jgraphics *g, long flag) {
  if (g) jfont_set_underline(&g->state->font, flag);
}

extern "C" void jgraphics_font_extents(t_jgraphics *g, t_jfontextents *e) {
  if (g) jfont_extents(&g->state->font, e);
}

extern "C" void jgraphics_text_measure(t_jgraphics *g, const char *utf8, double *width, double *height) {
  if (g) jfont_text_measure(&g->state->font, utf8, width, height);
}

extern "C" void jgraphics_text_measure_wrapped(t_jgraphics *g, const char *utf8, double wrapwidth,
                                               long includewhitespace, double *width, double *height,
                                               long *numlines) {
  if (g) jfont_text_measure_wrapped(&g->state->font, utf8, wrapwidth, includewhitespace, width, height, numlines);
}

extern "C" void jgraphics_show_text(t_jgraphics *g, const char *utf8) {
  if (!g || !utf8) return;
  t_jgraphics_state *st = g->state;
  juce::Graphics *gr = jgraphics_state_graphics(g);
  if (!gr) return;
  /* the point of the last element; on an empty path, the user origin */
  float ox = 0, oy = 0;
  bool have = false;
  for (juce::Path::Iterator it(g->path); it.next();) {
    if (it.elementType == juce::Path::Iterator::closePath) continue;
    ox = it.x1, oy = it.y1;
    have = true;
  }
  if (have) st->inverse_user_transform.transformPoint(ox, oy);
  juce::GlyphArrangement ga;
  ga.addLineOfText(st->font.font, zek::fromUTF8(utf8), ox, oy);
  if (st->source)
    if (juce::FillType *brush = st->source->getBrush(st->source_transform.followedBy(st->device_transform), 1))
      gr->setFillType(*brush);
  ga.draw(*gr, jgraphics_get_user_to_screen_transform(g));
}

/* native text settings */

extern "C" void jgraphics_setnativetextrendering(long flag) { zek::setNativeTextRendering(flag != 0); }
extern "C" long jgraphics_getnativetextrendering(void) { return zek::getNativeTextRendering(); }
extern "C" void jgraphics_setnativetextrenderingtotransparentimages(long flag) {
  zek::setEnableNativeTextRenderingToTransparentImages(flag != 0);
}
extern "C" long jgraphics_getnativetextrenderingtotransparentimages(void) {
  return zek::getEnableNativeTextRenderingToTransparentImages();
}
extern "C" void jgraphics_setmaxcharheightforsubpixelantialiasing(float height) {
  zek::setMaximumCharacterHeightForSubpixelAntialiasing(height);
}
extern "C" double jgraphics_getmaxcharheightforsubpixelantialiasing(void) {
  return zek::getMaximumCharacterHeightForSubpixelAntialiasing();
}
extern "C" long jgraphics_system_canantialiastexttotransparentbg(void) { return 1; }

/* a box's font */

extern "C" long jbox_fontface_to_weight_slant(t_object *box, long *weight, long *slant) {
  long face = box ? object_attr_getlong(box, ZEK_LITERAL_SYMBOL("fontface")) : 0;
  long w = face == 1 || face == 3, s = face == 2 || face == 3;
  if (weight) *weight = w;
  if (slant) *slant = s;
  return s;
}

extern "C" long jbox_get_font_weight(t_object *box) {
  long w = 0;
  jbox_fontface_to_weight_slant(box, &w, nullptr);
  return w;
}

extern "C" long jbox_get_font_slant(t_object *box) { return jbox_fontface_to_weight_slant(box, nullptr, nullptr); }

extern "C" t_jfont *jbox_createfont(t_object *box) {
  if (!box) return nullptr;
  long weight = 0, slant = 0;
  jbox_fontface_to_weight_slant(box, &weight, &slant);
  t_symbol *name = object_attr_getsym(box, ZEK_LITERAL_SYMBOL("fontname"));
  double size = object_attr_getfloat(box, ZEK_LITERAL_SYMBOL("fontsize"));
  return jfont_create(name ? name->s_name : "", slant, weight, size);
}

/* fitted box text measures with these fonts */
namespace {
void textbox_measure(const char *text, t_symbol *fontname, long weight, long slant, double size, double *width,
                     double *height) {
  juce::Font font = jfont_make(fontname ? fontname->s_name : "", slant, weight, size);
  if (height) *height = font.getHeight();
  if (width) *width = zek::getStringWidthFloat(font, zek::fromUTF8(text ? text : ""), false);
}
const bool textbox_measure_installed = (jgraphics_textbox_setmeasure(textbox_measure), true);
}  // namespace
