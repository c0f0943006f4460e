/* Fonts and text layouts in DejaVu Sans: native measuring, breaking,
   curtailing, justification, character queries, drawing (with subpixel
   fringes only for small dark text) and the toolkit's results with native
   text off. */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graphics/text/jfont_internal.h"
#include "graphics/text/nativetext.h"

namespace {

// Sets the engine for a scope. The destructor turns native text off whatever it was before, so
// tests start from off. Declared first in a test, it is destroyed last, after the fonts and
// layouts made under it.
struct Native {
  explicit Native(bool on) { jgraphics_setnativetextrendering(on); }
  ~Native() { jgraphics_setnativetextrendering(0); }
};

// Owns one upright font of normal weight for the length of a scope. Tests declare it ahead of the
// layouts that use it, so it is destroyed after them.
struct Font {
  t_jfont *f;
  explicit Font(double size = 12, const char *name = "DejaVu Sans") : f(jfont_create(name, 0, 0, size)) {}
  ~Font() { jfont_destroy(f); }
  double width(const char *text) const {
    // Starts at -1 so that a measure which writes nothing shows up as a negative width instead of
    // passing for empty text.
    double w = -1;
    jfont_text_measure(f, text, &w, nullptr);
    return w;
  }
};

// Owns a layout and opens its arrangement to the tests, so they can check the lines themselves as
// well as what the public calls report.
struct Layout {
  t_jtextlayout *l = jtextlayout_create();
  ~Layout() { jtextlayout_destroy(l); }
  zek::NativeGlyphArrangement &a() { return *l->arrangement; }
  std::string line(size_t i) { return a().lines.at(i)->text.toStdString(); }
  long lines() {
    long n = -1;
    // Null pointers leave out the width and height; the line count alone is wanted.
    jtextlayout_measure(l, 0, -1, 0, nullptr, nullptr, &n);
    return n;
  }
};

// An image filled with one colour and a context to draw on it. The fill gives ink() its reference
// colour, so a test must keep its drawing off the top left pixel.
struct Canvas {
  t_jsurface *s;
  t_jgraphics *g;
  Canvas(int w, int h, t_jrgba bg) {
    s = jgraphics_image_surface_create(0, w, h);
    g = jgraphics_create(s);
    jgraphics_set_source_jrgba(g, &bg);
    jgraphics_paint(g);
  }
  ~Canvas() {
    // The context draws into the surface, so it goes first.
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
  }
  juce::Colour at(int x, int y) const { return s->image->getPixelAt(x, y); }
  /* ink bounds: pixels that differ from the corner */
  juce::Rectangle<int> ink() const {
    juce::Colour bg = at(0, 0);
    // The bounds start inside out, so the first inked pixel sets all four. If no pixel differs, r
    // stays -1 and the result is an empty rectangle.
    int l = 1 << 20, t = 1 << 20, r = -1, b = -1;
    for (int y = 0; y < s->image->getHeight(); y++)
      for (int x = 0; x < s->image->getWidth(); x++)
        if (at(x, y) != bg) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
    // The bounds are inclusive, hence the + 1: ink in columns 12 to 20 is 9 wide. The rectangle's
    // getBottom() is therefore one past the last inked row.
    return r < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>(l, t, r - l + 1, b - t + 1);
  }
  /* pixels whose channels differ: colour fringes */
  int fringes() const {
    // This tells fringes from plain smoothing only when text and background are both grey, since
    // blending greys keeps the channels equal. Neighbouring channels may differ by up to 8: (100,
    // 108, 116) is not counted, (100, 109, 109) is.
    int n = 0;
    for (int y = 0; y < s->image->getHeight(); y++)
      for (int x = 0; x < s->image->getWidth(); x++) {
        juce::Colour c = at(x, y);
        if (std::abs(c.getRed() - c.getGreen()) > 8 || std::abs(c.getGreen() - c.getBlue()) > 8) ++n;
      }
    return n;
  }
};

}  // namespace

TEST(Fonts, SizesAreCharacterHeightsAndNamesMapToInstalledFaces) {
  // Slant comes before weight in this call, so 0, 1 asks for an upright bold font.
  t_jfont *f = jfont_create("Arial", 0, 1, 12);
  EXPECT_TRUE(f->font.isBold());
  EXPECT_FLOAT_EQ(f->font.getHeightInPoints(), 12);
  EXPECT_EQ(f->font.getTypefaceName(), "Liberation Sans");
  jfont_set_font_size(f, 14);
  EXPECT_FLOAT_EQ(f->font.getHeightInPoints(), 14);
  // The ratio is the full line height over the character height. It is taken after the change to
  // 14, so it must describe the font as it now stands.
  EXPECT_NEAR(jfont_get_heighttocharheightratio(f), f->font.getHeight() / 14.0, 1e-5);
  t_jfontextents e;
  jfont_extents(f, &e);
  EXPECT_NEAR(e.ascent + e.descent, e.height, 1e-4);
  EXPECT_EQ(e.rir_x_advance, 0);
  jfont_destroy(f);

  /* a legacy font number takes the name the font table gives it */
  t_jfont *c = jfont_create_from_zekfont(32000, 10);
  // The expected name is looked up through the same table and name mapping, so the check does not
  // depend on which name the number has.
  EXPECT_EQ(c->font.getTypefaceName(), zek::installedFamilyName(fontinfo_getname(32000)->s_name));
  EXPECT_FLOAT_EQ(c->font.getHeightInPoints(), 10);
  EXPECT_FALSE(c->font.isBold());
  jfont_destroy(c);
  t_jfont *courier = jfont_create("Courier", 0, 0, 10);
  EXPECT_EQ(courier->font.getTypefaceName(), "Liberation Mono");
  jfont_destroy(courier);
  for (const char *n : {"Geneva", "Sans Serif"}) {
    t_jfont *g = jfont_create(n, 1, 0, 9);
    EXPECT_EQ(g->font.getTypefaceName(), "DejaVu Sans") << n;
    EXPECT_TRUE(g->font.isItalic());
    jfont_destroy(g);
  }
  // A null font must be accepted by both calls. There is no value to compare; a crash is the
  // failure.
  jfont_destroy(nullptr);
  jfont_set_font_size(nullptr, 3);
}

/* Fonts already made are handed out again: a change to one font must not
   reach the next one asked for, and the style and the scale still count. */
TEST(Fonts, AFontMadeAgainIsFreshAndStyleAndScaleStillCount) {
  t_jfont *a = jfont_create("Arial", 0, 0, 12);
  // This font is changed in place before the same name, style and size are asked for again. If
  // both requests shared one object, b would come out at 20 and underlined.
  jfont_set_font_size(a, 20);
  jfont_set_underline(a, 1);
  t_jfont *b = jfont_create("Arial", 0, 0, 12);
  EXPECT_FLOAT_EQ(b->font.getHeightInPoints(), 12);
  EXPECT_FALSE(b->font.isUnderlined());
  t_jfont *bold = jfont_create("Arial", 0, 1, 12);
  // The bold font differs from b in weight alone. The pair of checks shows that it is neither
  // answered with the plain font nor made by altering it.
  EXPECT_TRUE(bold->font.isBold());
  EXPECT_FALSE(b->font.isBold());
  // The scale is global and is read when a font is made, so it is put back to 1 at once for the
  // later requests. The font made in between keeps its 12 * 2 = 24.
  jgraphics_setfontscale(2);
  t_jfont *scaled = jfont_create("Arial", 0, 0, 12);
  jgraphics_setfontscale(1);
  EXPECT_FLOAT_EQ(scaled->font.getHeightInPoints(), 24);
  t_jfont *again = jfont_create("Arial", 0, 0, 12);
  EXPECT_FLOAT_EQ(again->font.getHeightInPoints(), 12);
  for (t_jfont *f : {a, b, bold, scaled, again}) jfont_destroy(f);
  /* more fonts than are kept: the first ones are made afresh, the same */
  for (int i = 0; i < 40; i++) jfont_destroy(jfont_create("Arial", 0, 0, 6 + i));
  // The loop above asked for sizes 6 to 45. Size 12 came up at i = 6 and was followed by 33
  // others, enough to push it out.
  t_jfont *late = jfont_create("Arial", 0, 0, 12);
  EXPECT_FLOAT_EQ(late->font.getHeightInPoints(), 12);
  EXPECT_EQ(late->font.getTypefaceName(), "Liberation Sans");
  jfont_destroy(late);
}

TEST(Fonts, SelectFontFaceTakesTheToolkitHeight) {
  t_jsurface *s = jgraphics_image_surface_create(0, 4, 4);
  t_jgraphics *g = jgraphics_create(s);
  jgraphics_set_font_size(g, 20);
  // This is the toolkit's full height of a font whose character height is 20, taken before a face
  // is selected.
  float height = g->state->font.font.getHeight();
  // The two heights must differ clearly, or the check after selecting the face could not tell
  // which of them was used.
  ASSERT_GT(height, 20.5f);  // taller than the character height
  jgraphics_select_font_face(g, "DejaVu Sans", 0, 1);
  // Selecting a face takes the old full height as the new character height, so the font grows
  // instead of staying at 20.
  EXPECT_NEAR(g->state->font.font.getHeightInPoints(), height, 1e-3);
  EXPECT_TRUE(g->state->font.font.isBold());
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
}

TEST(Fonts, FontListDropsStyleNamesOfListedFaces) {
  std::vector<juce::String> names = {"Futura", "Futura Bold", "Gill Sans Bold", "Serif plain", "Serif Italic",
                                     "Mono Oblique", "Mono", "Odd Oblque"};
  jfont_prune_fontlist(names);
  // A styled name goes when another face of its family is listed, in whatever order: Mono Oblique
  // goes although Mono comes after it, and Serif Italic goes beside Serif plain. Gill Sans Bold
  // stays because it is the one name of its family.
  std::vector<juce::String> want = {"Futura", "Gill Sans Bold", "Serif plain", "Mono", "Odd Oblque"};
  EXPECT_EQ(names, want);
  long count = 0;
  t_symbol **list = nullptr;
  EXPECT_EQ(jfont_getfontlist(&count, &list), 0);
  bool dejavu = false, bold = false;
  for (long i = 0; i < count; i++) {
    // The names are gathered with |= over the whole list, so the plain face may stand anywhere and
    // a bold entry is noticed wherever it is.
    dejavu |= std::string(list[i]->s_name) == "DejaVu Sans";
    bold |= std::string(list[i]->s_name) == "DejaVu Sans Bold";
  }
  EXPECT_TRUE(dejavu);
  EXPECT_FALSE(bold);
  // The caller frees the array; its entries are symbols and are left alone.
  sysmem_freeptr(list);
}

TEST(NativeText, MeasuringCountsTrailingSpacesAndCharactersBeyondTheBmp) {
  Native on(true);
  Font f;
  EXPECT_GT(f.width("word "), f.width("word") + 1);
  EXPECT_EQ(f.width(""), 0);
  // The line end adds neither a glyph nor width: four characters go in, two are counted, and the
  // right edge is that of the bare text.
  zek::NativeGlyphArrangementLine crlf("ab\r\n", f.f->font, 0, 0);
  zek::NativeGlyphArrangementLine ab("ab", f.f->font, 0, 0);
  EXPECT_EQ(crlf.count, 2);
  EXPECT_FLOAT_EQ(crlf.getRight(), ab.getRight());
  Layout l;
  // The literal is split before the b because b is a hex digit and would be read as part of the
  // \x80 escape. The four bytes between the letters are one character, which makes three in all.
  jtextlayout_set(l.l, "a\xF0\x9F\x98\x80" "b", f.f, 0, 0, 500, 50, 1, 1);
  EXPECT_EQ(jtextlayout_getnumchars(l.l), 3);
  long ch = 0;
  EXPECT_EQ(jtextlayout_getchar(l.l, 1, &ch), 0);
  // The answer is the whole code point and not half of a surrogate pair.
  EXPECT_EQ(ch, 0x1F600);
  t_rect box;
  jtextlayout_getcharbox(l.l, 1, &box);
  EXPECT_GT(box.width, 1);
}

TEST(NativeText, BreakingCurtailingAndJustifying) {
  Native on(true);
  Font f;
  double h = f.f->font.getHeight(), ascent = f.f->font.getAscent();
  {
    /* two words: the break comes after the space */
    Layout l;
    // The wrap width lies midway between a text that fits and one that does not, so the break is
    // the same whatever the exact glyph widths. Here "hello " fits and "hello wor" does not, so
    // the second word must move down whole.
    double w = (f.width("hello ") + f.width("hello wor")) / 2;
    jtextlayout_set(l.l, "hello world", f.f, 10, 20, w, 100, 1, 0);
    ASSERT_EQ(l.a().lines.size(), 2u);
    EXPECT_EQ(l.line(0), "hello ");
    EXPECT_EQ(l.line(1), "world");
    EXPECT_FLOAT_EQ(l.a().lines[1]->x, l.a().lines[0]->x);
    EXPECT_NEAR(l.a().lines[1]->y - l.a().lines[0]->y, h, 1e-4);
    EXPECT_EQ(l.lines(), 2);
    double mw = 0, mh = 0;
    long n = 0;
    // The same text and width through the call that needs no layout must give the same two lines.
    jfont_text_measure_wrapped(f.f, "hello world", w, 0, &mw, &mh, &n);
    EXPECT_EQ(n, 2);
    EXPECT_NEAR(mh, 2 * h, 1e-3);
    // The width is that of the widest line, with the space at the break counted in.
    EXPECT_NEAR(mw, std::max(f.width("hello "), f.width("world")), 1e-3);
  }
  {
    /* no whitespace: after the last character that fits */
    Layout l;
    jtextlayout_set(l.l, "abcdefgh", f.f, 0, 0, (f.width("abc") + f.width("abcd")) / 2, 100, 1, 0);
    // The remaining five letters need at least one more line; how many depends on their widths, so
    // the exact count is left open.
    ASSERT_GE(l.a().lines.size(), 2u);
    EXPECT_EQ(l.line(0), "abc");
  }
  {
    /* carriage return and line feed: split after the line feed */
    Layout l;
    // The box is far wider than the text, so the line end alone can cause the break. Neither of
    // its two characters shows up in the text of a line.
    jtextlayout_set(l.l, "ab\r\ncd", f.f, 0, 0, 500, 100, 1, 0);
    ASSERT_EQ(l.a().lines.size(), 2u);
    EXPECT_EQ(l.line(0), "ab");
    EXPECT_EQ(l.line(1), "cd");
  }
  // Option 1 keeps the text on one line and cuts it after the last letter that fits; adding 2 puts
  // three dots at the cut. The width holds four letters but not five, so 1 gives "abcd" and with 3
  // the d gives way to the dots.
  struct Curtail {
    long options;
    const char *want;
  } curtails[] = {{3, "abc..."}, {1, "abcd"}};
  for (const Curtail &c : curtails) {
    Layout l;
    jtextlayout_set(l.l, "abcdef", f.f, 0, 0, (f.width("abcd") + f.width("abcde")) / 2, 100, 1, c.options);
    ASSERT_EQ(l.a().lines.size(), 1u);
    EXPECT_EQ(l.line(0), c.want);
  }
  {
    /* wrapped text never gets the ellipsis */
    Layout l;
    // Option 2 asks for the dots but without 1 the text wraps, and wrapping wins.
    jtextlayout_set(l.l, "one two three four five six", f.f, 0, 0, f.width("one two"), 100, 1, 2);
    for (auto &line : l.a().lines) EXPECT_FALSE(line->text.contains("..."));
    EXPECT_GT(l.lines(), 2);
  }
  {
    // The same text and box under three justifications: 1 is left, 2 is right, and 33 is left plus
    // 32 for centred vertically.
    Layout top, mid, right;
    jtextlayout_set(top.l, "Hi", f.f, 5, 7, 200, 100, 1, 1);
    jtextlayout_set(mid.l, "Hi", f.f, 5, 7, 200, 100, 33, 1);
    jtextlayout_set(right.l, "Hi", f.f, 5, 7, 200, 100, 2, 1);
    // A line's y is its baseline: the top of the box plus the ascent, rounded to a whole pixel.
    EXPECT_FLOAT_EQ(top.a().lines[0]->y, (float)juce::roundToIntAccurate(7 + ascent));
    float L, T, R, B;
    mid.a().getBoundingBox(L, T, R, B);
    // The box starts at 7 and is 100 high, so its middle is at 57. Its right edge, used below, is
    // 5 + 200 = 205.
    EXPECT_NEAR((T + B) / 2, 7 + 50, 0.01);
    EXPECT_FLOAT_EQ(L, 5);
    /* right alone is centred vertically too */
    right.a().getBoundingBox(L, T, R, B);
    EXPECT_NEAR((T + B) / 2, 57, 0.01);
    EXPECT_NEAR(R, 205, 0.01);
  }
  {
    Layout empty;
    // A box of no width gives a layout with no characters. Measuring it must still write zeros
    // over the -1 values set below.
    jtextlayout_set(empty.l, "text", f.f, 0, 0, 0, 10, 1, 0);
    double w = -1, hh = -1;
    long n = -1;
    jtextlayout_measure(empty.l, 0, 0, 0, &w, &hh, &n);
    EXPECT_EQ(jtextlayout_getnumchars(empty.l), 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(hh, 0);
    EXPECT_EQ(n, 0);
    jtextlayout_set(empty.l, nullptr, f.f, 0, 0, 10, 10, 1, 0);
    EXPECT_EQ(jtextlayout_getnumchars(empty.l), 0);
  }
}

TEST(NativeText, CharacterQueriesAcrossLines) {
  for (bool native : {true, false}) {
    Native on(native);
    Font f;
    Layout l;
    jtextlayout_set(l.l, "abc\ndefgh", f.f, 0, 0, 500, 100, 1, 0);
    long n = jtextlayout_getnumchars(l.l);
    if (native) {
      EXPECT_EQ(n, 8);
    }
    long ch = 0;
    // Counting from 0, the e is at 4 when the line feed is dropped and at 5 when it counts. The
    // native total of 8 is likewise three letters and five.
    long at = native ? 4 : 5;  // the toolkit keeps the line feed as a glyph
    ASSERT_EQ(jtextlayout_getchar(l.l, at, &ch), 0);
    EXPECT_EQ(ch, 'e');
    t_rect first, e;
    jtextlayout_getcharbox(l.l, 0, &first);
    jtextlayout_getcharbox(l.l, at, &e);
    EXPECT_GT(e.y, first.y);
    // The d stands before the e on its line, so the box cannot start at the left edge.
    EXPECT_GT(e.x, 0);
    // Valid positions run from 0 to n - 1; n and -1 are the nearest ones outside and must be
    // refused under both engines.
    EXPECT_EQ(jtextlayout_getchar(l.l, n, &ch), -1);
    EXPECT_EQ(jtextlayout_getchar(l.l, -1, &ch), -1);
    EXPECT_EQ(jtextlayout_getcharbox(l.l, n, &e), -1);
    EXPECT_EQ(jtextlayout_getcharbox(nullptr, 0, &e), -1);
    EXPECT_EQ(jtextlayout_getchar(l.l, 0, nullptr), -1);
  }
}

TEST(NativeText, OffGivesTheToolkitsResults) {
  Native off(false);
  Font f;
  EXPECT_FLOAT_EQ((float)f.width("hello world"), f.f->font.getStringWidthFloat("hello world"));
  Layout l;
  EXPECT_FALSE(l.a().isNative());
  jtextlayout_set(l.l, "hello world again", f.f, 3, 4, 60, 100, 1, 0);
  juce::GlyphArrangement ga;
  // The expected glyphs come straight from the toolkit, given the baseline as its y: the top of
  // the box plus the ascent, rounded to a whole pixel.
  ga.addJustifiedText(f.f->font, "hello world again", 3, (float)juce::roundToIntAccurate(4 + f.f->font.getAscent()),
                      60, juce::Justification(1));
  // The loop uses one index for both sides, so equal counts have to be established before it runs.
  ASSERT_EQ(jtextlayout_getnumchars(l.l), ga.getNumGlyphs());
  for (int i = 0; i < ga.getNumGlyphs(); i++) {
    t_rect r;
    jtextlayout_getcharbox(l.l, i, &r);
    EXPECT_FLOAT_EQ((float)r.x, ga.getGlyph(i).getLeft());
    EXPECT_FLOAT_EQ((float)r.y, ga.getGlyph(i).getTop());
  }
}

TEST(TextDrawing, ShowTextPutsTheBaselineAtTheCurrentPoint) {
  for (bool moved : {true, false}) {
    Canvas c(80, 60, {1, 1, 1, 1});
    jgraphics_select_font_face(c.g, "DejaVu Sans", 0, 0);
    jgraphics_set_font_size(c.g, 20);
    jgraphics_set_source_rgba(c.g, 0, 0, 0, 1);
    jgraphics_translate(c.g, 10, 30);
    // Without a current point the text must start at the user origin, so both rounds expect the
    // same ink.
    if (moved) jgraphics_move_to(c.g, 0, 0);
    jgraphics_show_text(c.g, "H");
    juce::Rectangle<int> ink = c.ink();
    EXPECT_EQ(ink.getBottom(), 30) << moved;  // the last row of ink is 29
    // The origin is at 10, and the blank space to the left of the H's stem takes up about 2 pixels
    // more.
    EXPECT_NEAR(ink.getX(), 12, 1.5) << moved;
    EXPECT_LT(ink.getY(), 30 - 12);
  }
}

TEST(TextDrawing, LayoutsDrawUnderTheColourTransformAndKeepTheSource) {
  for (bool native : {true, false}) {
    Native on(native);
    Font f(40);
    t_jsurface *s = jgraphics_image_surface_create(0, 120, 60);
    t_jgraphics *g = jgraphics_create(s);
    // The transform halves the alpha of what is drawn, so opaque text should peak at about 255 *
    // 0.5, or 128.
    jgraphics_scale_source_rgba(g, 1, 1, 1, 0.5);
    jgraphics_set_source_rgba(g, 0, 1, 0, 1);
    // The pattern is compared by address: drawing in the layout's own red must leave this very
    // green source in place.
    t_jpattern *before = g->state->source;
    Layout l;
    jtextlayout_set(l.l, "IIII", f.f, 5, 5, 110, 50, 1, 1);
    t_jrgba red = {1, 0, 0, 1};
    jtextlayout_settextcolor(l.l, &red);
    jtextlayout_draw(l.l, g);
    EXPECT_EQ(g->state->source, before);
    // The highest alpha is taken because smoothed edges are fainter. At size 40 the stems are
    // thick enough to cover some pixels completely.
    int top = 0;
    for (int y = 0; y < 60; y++)
      for (int x = 0; x < 120; x++) top = std::max(top, (int)s->image->getPixelAt(x, y).getAlpha());
    EXPECT_NEAR(top, 128, 2) << native;
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
  }
}

TEST(TextDrawing, SubpixelFringesOnlyForSmallDarkText) {
  Native on(true);
  // Each later case departs from the first in one respect: the size goes up to 20, or light text
  // is put on a dark ground. All the colours are greys, so any colour found comes from the
  // fringes.
  struct Case {
    double size;
    t_jrgba text, bg;
    bool fringes;
  } cases[] = {{12, {0.1, 0.1, 0.1, 1}, {1, 1, 1, 1}, true},
               {20, {0.1, 0.1, 0.1, 1}, {1, 1, 1, 1}, false},
               {12, {1, 1, 1, 1}, {0, 0, 0, 1}, false}};
  for (const Case &k : cases) {
    Font f(k.size);
    Canvas c(200, 40, k.bg);
    Layout l;
    jtextlayout_set(l.l, "Native wave", f.f, 4, 4, 190, 30, 1, 1);
    jtextlayout_settextcolor(l.l, &k.text);
    jtextlayout_draw(l.l, c.g);
    EXPECT_FALSE(c.ink().isEmpty()) << k.size;
    // Both bounds work through the same count: more than 10 coloured pixels where fringes are due,
    // at most 10 elsewhere.
    EXPECT_EQ(c.fringes() > 10, k.fringes) << k.size << " " << c.fringes();
  }
}

TEST(TextDrawing, NativeLinesFollowTheUserTransform) {
  Native on(true);
  Font f(12);
  Canvas c(100, 100, {1, 1, 1, 1});
  Layout l;
  jtextlayout_set(l.l, "Hello", f.f, 0, 0, 90, 20, 1, 1);
  jgraphics_translate(c.g, 20, 50);
  // The scale was added after the shift, so it applies to the text first: a point (x, y) of the
  // layout lands at (20 + 2x, 50 + 2y).
  jgraphics_scale(c.g, 2, 2);
  jtextlayout_draw(l.l, c.g);
  juce::Rectangle<int> ink = c.ink();
  EXPECT_GE(ink.getX(), 20);
  EXPECT_GE(ink.getY(), 50);
  // The font's own width knows nothing of the context's scale, hence the factor 2. One letter
  // fewer is measured because ink is narrower than the advance, which includes the space around
  // the letters.
  EXPECT_GT(ink.getWidth(), 2 * f.width("Hell"));
}

/* Opaque text onto a 32-bit image takes a faster blend than onto a 24-bit
   one; over an opaque background both must give the same colours. */
TEST(TextDrawing, OpaqueTextBlendsAlikeOnBothImageFormats) {
  Native on(true);
  struct Case {
    double size;
    t_jrgba text;
  } cases[] = {{11, {0, 0, 0, 1}}, {12, {0.2, 0.1, 0.05, 1}}, {18, {0.9, 0.3, 0.6, 1}}, {30, {1, 1, 1, 1}}};
  for (const Case &k : cases) {
    Font f(k.size);
    // The two surfaces differ in format alone; background, text and position are the same.
    t_jsurface *s[2] = {jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 160, 50),
                        jgraphics_image_surface_create(JGRAPHICS_FORMAT_RGB24, 160, 50)};
    for (t_jsurface *surface : s) {
      /* a background that varies pixel by pixel, so every blend term counts */
      for (int y = 0; y < 50; y++)
        for (int x = 0; x < 160; x++)
          surface->image->setPixelAt(x, y, juce::Colour((juce::uint8)(x * 7), (juce::uint8)(y * 13),
                                                        (juce::uint8)(x * y), (juce::uint8)255));
      t_jgraphics *g = jgraphics_create(surface);
      Layout l;
      // The fractional position puts glyph edges between pixels, so many pixels are partly covered
      // and the blend has real work to do.
      jtextlayout_set(l.l, "Wavy fringe 0123", f.f, 3.3, 2.6, 155, 45, 1, 1);
      jtextlayout_settextcolor(l.l, &k.text);
      jtextlayout_draw(l.l, g);
      jgraphics_destroy(g);
    }
    int differ = 0;
    for (int y = 0; y < 50; y++)
      for (int x = 0; x < 160; x++) {
        juce::Colour a = s[0]->image->getPixelAt(x, y), b = s[1]->image->getPixelAt(x, y);
        // Alpha is part of the comparison, so the 32-bit image must also stay fully opaque under
        // the text.
        differ += a.getARGB() != b.getARGB();
      }
    EXPECT_EQ(differ, 0) << k.size;
    for (t_jsurface *surface : s) jgraphics_surface_destroy(surface);
  }
}

/* Wrapped measures are kept: asked again, in any order, each answer is the
   one a fresh layout gives for that font, text, width and engine. */
TEST(NativeText, WrappedMeasuresAskedAgainAnswerAsAFreshLayout) {
  struct Case {
    const char *font;
    double size;
    long weight, slant;
    bool underline, native;
    const char *text;
    double wrap;
  } cases[] = {
      {"DejaVu Sans", 12, 0, 0, false, true, "+ 1", 52},
      {"DejaVu Sans", 12, 0, 0, false, false, "+ 1", 52},
      {"DejaVu Sans", 12, 1, 0, false, true, "+ 1", 52},
      {"DejaVu Sans", 12, 0, 1, false, true, "+ 1", 52},
      {"DejaVu Sans", 13, 0, 0, false, true, "+ 1", 52},
      {"Liberation Sans", 12, 0, 0, false, true, "+ 1", 52},
      {"DejaVu Sans", 12, 0, 0, true, true, "+ 1", 52},
      {"DejaVu Sans", 12, 0, 0, false, true, "hello world", 40},
      {"DejaVu Sans", 12, 0, 0, false, true, "hello world", 400},
      {"DejaVu Sans", 12, 0, 0, false, true, "hello worle", 40},
      {"DejaVu Sans", 12, 0, 0, false, true, "", 40},
      {"DejaVu Sans", 12, 0, 0, false, true, "ab\ncd\nef", 1e9},
  };
  struct Answer {
    double w, h;
    long n;
  };
  // Gives the answer for one case, either from a layout built for the purpose or from the call
  // that keeps its measures. Everything else is done alike, so a difference can come only from
  // what was kept.
  auto measure = [](const Case &k, bool fresh) {
    // The engine is set anew for each call, because neighbouring cases may differ in nothing else.
    Native engine(k.native);
    // The call takes slant before weight, the reverse of the order in Case.
    t_jfont *f = jfont_create(k.font, k.slant, k.weight, k.size);
    // Underlining is set after the font is made, so what is kept must be told apart by the font's
    // present state and not by the arguments it was created with.
    if (k.underline) jfont_set_underline(f, 1);
    Answer a{-1, -1, -1};
    if (fresh) {
      t_jtextlayout *l = jtextlayout_create();
      jtextlayout_set(l, k.text, f, 0, 0, k.wrap, 100, JGRAPHICS_TEXT_JUSTIFICATION_LEFT, 0);
      jtextlayout_measure(l, 0, -1, 1, &a.w, &a.h, &a.n);
      jtextlayout_destroy(l);
    } else {
      jfont_text_measure_wrapped(f, k.text, k.wrap, 0, &a.w, &a.h, &a.n);
    }
    jfont_destroy(f);
    return a;
  };
  for (int round = 0; round < 3; round++)
    for (size_t i = 0; i < std::size(cases); i++) {
      // The middle round runs backwards, from case 11 to case 0, so each case is asked again after
      // different neighbours. The last round repeats the first order with everything asked before.
      const Case &k = cases[round == 1 ? std::size(cases) - 1 - i : i];
      Answer want = measure(k, true), got = measure(k, false);
      // The comparison is exact: a kept answer should be the very number a fresh layout gives.
      EXPECT_EQ(got.w, want.w) << k.font << " " << k.text << " " << k.wrap << " round " << round;
      EXPECT_EQ(got.h, want.h) << k.text;
      EXPECT_EQ(got.n, want.n) << k.text;
    }
  /* the cases differ where they should, so a wrong hit would show */
  EXPECT_NE(measure(cases[0], false).w, measure(cases[2], false).w);
  EXPECT_NE(measure(cases[0], false).h, measure(cases[4], false).h);
  // At 40 the two words need separate lines and at 400 they share one, so the counts differ.
  EXPECT_NE(measure(cases[7], false).n, measure(cases[8], false).n);
}

/* A text asked at many widths in a row (a box refitted pixel by pixel to a
   line count) answers at every width as a fresh layout does, whether the
   breaks stay or move: spaces, runs of spaces, no space at all, line ends. */
TEST(NativeText, WrappedMeasuresSweptOverWidthsAnswerAsAFreshLayout) {
  Native engine(false);
  const char *texts[] = {"if $i1 then send zek quit", "abcdefghijkl", "a  b\r\ncd  ef ", " lead and trail ",
                         "x", "one\ntwo three\n"};
  t_jfont *f = jfont_create("DejaVu Sans", 0, 0, 12);
  for (const char *text : texts)
    for (int dir = 0; dir < 2; dir++)
      for (int step = 0; step <= 400; step++) {
        // The width climbs from -1 to 199 in half pixels, then comes back down the same way.
        // Negative and zero widths are included, and breaks are seen moving in both directions.
        double wrap = dir == 0 ? -1 + step * 0.5 : 199 - step * 0.5;
        double fw = -1, fh = -1, gw = -1, gh = -1;
        long fn = -1, gn = -1;
        // A new layout at every step carries nothing over from the width before, which makes it
        // the reference for the swept call.
        t_jtextlayout *l = jtextlayout_create();
        jtextlayout_set(l, text, f, 0, 0, wrap, 100, JGRAPHICS_TEXT_JUSTIFICATION_LEFT, 0);
        jtextlayout_measure(l, 0, -1, 1, &fw, &fh, &fn);
        jtextlayout_destroy(l);
        jfont_text_measure_wrapped(f, text, wrap, 0, &gw, &gh, &gn);
        // The first mismatch ends the test; with 6 texts, 2 directions and 401 widths, a
        // systematic fault would otherwise be reported thousands of times.
        ASSERT_EQ(gw, fw) << text << " at " << wrap;
        ASSERT_EQ(gh, fh) << text << " at " << wrap;
        ASSERT_EQ(gn, fn) << text << " at " << wrap;
      }
  jfont_destroy(f);
}

/* A long text is measured a window at a time: a text of many equal
   paragraphs answers as many times the lines of one (measured whole) as
   it holds, as wide and as high, wherever the windows cut it (mid-word,
   inside a character of several bytes, between a carriage return and its
   line feed, in a malformed byte, in a word wider than the box). */
TEST(NativeText, LongTextsMeasuredByWindowsAnswerAsTheirParagraphs) {
  Native engine(false);
  t_jfont *f = jfont_create("DejaVu Sans", 0, 0, 12);
  double fh = 0;
  // The height of a single line, against which the total height is checked below.
  jfont_text_measure(f, "M", nullptr, &fh);
  // The first text holds a character of two bytes, one of three and a stray byte that is not valid
  // UTF-8. Each text closes with a line end, so copies set end to end do not share a line.
  const char *paragraphs[] = {"lorem ipsum dolor sit amet, caf\xc3\xa9 \xe2\x82\xac\xff  consectetur\r\n",
                              "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz\n", "x\n"};
  for (const char *para : paragraphs)
    for (double wrap : {60.5, 143.0, 1e9}) {
      double pw = -1, ph = -1;
      long pn = -1;
      jfont_text_measure_wrapped(f, para, wrap, 0, &pw, &ph, &pn);
      // With no lines here the expected total would be 0 too, and a measure that found nothing
      // would pass.
      ASSERT_GT(pn, 0) << para;
      std::string text;
      size_t copies = 0;
      while (text.size() < 100000) text += para, copies++;
      double w = -1, h = -1;
      long n = -1;
      jfont_text_measure_wrapped(f, text.c_str(), wrap, 0, &w, &h, &n);
      // If "x" and its line feed give one line, the 50000 copies that fill 100000 bytes must give
      // 50000. A line lost or split at a cut would change the product.
      EXPECT_EQ(n, pn * (long)copies) << para << " at " << wrap;
      /* the toolkit's positions are floats: a line far along a window
         rounds a little differently from the same line at its start */
      EXPECT_NEAR(w, pw, 0.05) << para << " at " << wrap;
      // The tolerance grows with the total, since rounding adds up over many lines: a height of
      // 700000 may be off by 0.7.
      EXPECT_NEAR(h, fh * (double)n, 1e-6 * h) << para << " at " << wrap;
    }
  jfont_destroy(f);
}
