/* Text layouts: text wrapped or curtailed into a rectangle, justified,
   measured and drawn, on the native engine when native text rendering
   was on when the layout was made. */
#include "graphics/text/jfont_internal.h"
#include "graphics/text/nativetext.h"
#include "graphics/text/utf8text.h"

// Builds, measures, draws and frees text layouts, each owning one glyph arrangement for its whole
// life. jtextlayout_set replaces the glyphs with newly positioned ones, and the measuring, drawing
// and per-character calls read those positions, so they find an empty layout until it has run. The
// text colour is kept apart and applied only when drawing, so changing it needs no new layout.
extern "C" t_jtextlayout *jtextlayout_create(void) {
  auto *l = new t_jtextlayout;
  l->arrangement = new zek::NativeGlyphArrangement(false);
  return l;
}

extern "C" t_jtextlayout *jtextlayout_withbgcolor(t_jgraphics *, const t_jrgba *) {
  /* text antialiases onto a transparent background as well, so neither
     changes the choice */
  return jtextlayout_create();
}

extern "C" void jtextlayout_destroy(t_jtextlayout *l) {
  if (!l) return;
  delete l->arrangement;
  delete l;
}

extern "C" void jtextlayout_set(t_jtextlayout *l, const char *utf8, t_jfont *f, double x, double y, double width,
                                double height, long justification, long options) {
  if (!l) return;
  zek::NativeGlyphArrangement &a = *l->arrangement;
  // Clearing comes before the checks, so null text, a null font or a zero size empties the layout
  // instead of leaving the old glyphs.
  a.clear();
  if (width == 0 || height == 0 || !utf8 || !f) return;
  int j = (int)(justification & 127);
  bool vertical = (j & (16 | 32 | 64)) != 0;
  const juce::Font &font = f->font;
  // With bit 16, 32 or 64 set the starting baseline does not matter, because justifyGlyphs later
  // shifts the block by its measured box. Otherwise the first baseline lies one ascent below y:
  // ascent 11.6 and y 20 give 31.6, rounded to 32.
  double baseline = vertical ? 0 : font.getAscent() + y;
  float rx = (float)juce::roundToIntAccurate(x), ry = (float)juce::roundToIntAccurate(y);
  float rb = (float)juce::roundToIntAccurate(baseline);
  juce::String text = zek::fromUTF8(utf8);
  if (options & JGRAPHICS_TEXTLAYOUT_NOWRAP) {
    a.addCurtailedLineOfText(font, text, rx, rb, (float)width, (options & JGRAPHICS_TEXTLAYOUT_USEELLIPSIS) != 0);
    if (j > 1 || vertical) a.justifyGlyphs(rx, ry, (float)width, (float)height, j);
  } else {
    a.addJustifiedText(font, text, rx, rb, (float)width, j);
    if (vertical) a.justifyGlyphs(rx, ry, (float)width, (float)height, j);
  }
}

extern "C" void jtextlayout_settextcolor(t_jtextlayout *l, const t_jrgba *c) {
  if (l && c) l->text_color = *c;
}

extern "C" void jtextlayout_measure(t_jtextlayout *l, long, long, long, double *width, double *height,
                                    long *numlines) {
  if (!l) return;
  float L, T, R, B;
  l->arrangement->getBoundingBox(L, T, R, B);
  if (width) *width = R - L;
  if (height) *height = B - T;
  if (numlines) *numlines = l->arrangement->getNumLinesWithDifferentBaselines();
}

extern "C" void jtextlayout_draw(t_jtextlayout *l, t_jgraphics *g) {
  if (!l || !g) return;
  juce::AffineTransform t = jgraphics_get_user_to_screen_transform(g);
  jgraphics_save(g);
  jgraphics_set_source_jrgba(g, &l->text_color);
  if (juce::Graphics *gr = jgraphics_state_graphics(g)) {
    // Native drawing takes its colour from the renderer's current fill, so this must come before
    // the draw.
    gr->setColour(g->state->color);
    if (t.isIdentity()) l->arrangement->draw(*gr);
    else l->arrangement->draw(*gr, t);
  }
  jgraphics_restore(g);
}

// Counts glyphs kept, not characters given: on the native engine "ab", a newline and "cd", wrapped
// with ample width, leave 4, and index 2 is the c.
extern "C" long jtextlayout_getnumchars(t_jtextlayout *l) { return l ? l->arrangement->getNumGlyphs() : 0; }

extern "C" long jtextlayout_getcharbox(t_jtextlayout *l, long index, t_rect *r) {
  if (!l || !r || index < 0 || index >= l->arrangement->getNumGlyphs()) return -1;
  float L, T, R, B;
  l->arrangement->getGlyphBox((int)index, L, T, R, B);
  *r = {L, T, R - L, B - T};
  return 0;
}

extern "C" long jtextlayout_getchar(t_jtextlayout *l, long index, long *ch) {
  if (!l || !ch || index < 0 || index >= l->arrangement->getNumGlyphs()) return -1;
  *ch = (long)l->arrangement->getGlyphCharacter((int)index);
  return 0;
}
