/* The native text engine: text measured and drawn by FreeType (fonts found
   through fontconfig) straight into the pixels of the image a toolkit
   graphics renders into, subpixel (LCD) antialiased for small dark text.
   The toolkit stays unpatched: its own widgets keep its own layout, and
   these are our classes beside it.  Main thread only. */
#ifndef ZEK_GRAPHICS_NATIVETEXT_H
#define ZEK_GRAPHICS_NATIVETEXT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

namespace zek {

/* the native text settings */
void setNativeTextRendering(bool on);
bool getNativeTextRendering();
void setEnableNativeTextRenderingToTransparentImages(bool on);
bool getEnableNativeTextRenderingToTransparentImages();
void setMaximumCharacterHeightForSubpixelAntialiasing(float h);
float getMaximumCharacterHeightForSubpixelAntialiasing();
/* 1 greyscale (taller than the limit), 2 subpixel */
int getAntialiasingTypeForFont(const juce::Font &f);

/* Starts FreeType and fontconfig (both are shut down at exit). */
void ensureTextEngine();

/* Forgets every face found, advance and glyph kept: the fonts installed,
   or what their names stand for, changed. */
void flushTextEngineCaches();
/* Glyphs are kept between draws at quarter-pixel offsets; off, each is
   rendered where it falls (to compare pictures against). */
void setGlyphCacheEnabled(bool on);

/* The installed family a font name stands for (Arial, Geneva, Courier and
   the generic names map to the installed metric-compatible families). */
juce::String installedFamilyName(const juce::String &name);

/* Native measuring: widths[i] is the right edge of character i (a trailing
   space counts); the whole width is the last right edge. */
void getStringCharacterWidths(const juce::Font &font, const juce::String &text, float *widths);
float getStringWidth(const juce::Font &font, const juce::String &text);
/* The width the toolkit's width functions give, with the added flag: native
   unless forced to the toolkit or native rendering is off. */
float getStringWidthFloat(const juce::Font &font, const juce::String &text, bool forceToolkit);
int getStringWidth(const juce::Font &font, const juce::String &text, bool forceToolkit);

/* One line drawn natively, its baseline starting at (x, y) in the
   graphics' coordinates, in the graphics' current colour. */
void drawLineOfTextTransformed(const juce::Graphics &g, const juce::Font &font, const juce::AffineTransform &t,
                               const juce::String &text, float x, float y);
void drawLineOfText(const juce::Graphics &g, const juce::Font &font, const juce::String &text, float x, float y);

/* What a toolkit graphics renders into: its image, its clip and origin.
   Without an image (another renderer) there is no native context. */
class NativeGraphics {
 public:
  explicit NativeGraphics(const juce::Graphics &g);
  /* false when there is nothing to draw into (no image, empty clip) */
  bool getNativeContext();
  juce::Image image;
  juce::RectangleList<int> clip; /* image pixels */
  juce::AffineTransform transform; /* graphics coordinates to image pixels */
  juce::Colour colour;

 private:
  const juce::Graphics &graphics;
};

class NativeGlyphArrangementLine {
 public:
  NativeGlyphArrangementLine(const juce::String &text, const juce::Font &font, float x, float y);
  NativeGlyphArrangementLine(const NativeGlyphArrangementLine &line, int start, int num);
  NativeGlyphArrangementLine(const NativeGlyphArrangementLine &other) = default;
  NativeGlyphArrangementLine &operator=(const NativeGlyphArrangementLine &other) = default;
  void assign(const NativeGlyphArrangementLine &other) { *this = other; }

  float getRight() const { return x + (count > 0 ? widths[(size_t)count - 1] : 0.0f); }
  void chopTrailingCRLFChars();
  NativeGlyphArrangementLine *splitLine(int index);
  NativeGlyphArrangementLine *breakLine(float rirWidth);
  void horizontalJustify(float x, float width, int justification);
  void curtailLine(float rirWidth, bool useEllipsis);
  void getBoundingBox(float &left, float &top, float &right, float &bottom) const;
  juce::juce_wchar charAt(int i) const { return chars[(size_t)i]; }
  friend class NativeGlyphArrangement;

  juce::String text;
  int count = 0;
  juce::Font font;
  float x = 0, y = 0;
  std::vector<float> widths;

 private:
  void rebuild();
  std::vector<juce::juce_wchar> chars; /* code points, beyond the BMP whole */
};

class NativeGlyphArrangement {
 public:
  explicit NativeGlyphArrangement(bool forceToolkit = false);
  explicit NativeGlyphArrangement(const juce::Graphics &g);
  NativeGlyphArrangement(const NativeGlyphArrangement &other);
  NativeGlyphArrangement &operator=(const NativeGlyphArrangement &other);
  ~NativeGlyphArrangement();

  bool isNative() const { return !fallback; }
  void clear();
  void addLineOfText(const juce::Font &font, const juce::String &text, float x, float y);
  void addCurtailedLineOfText(const juce::Font &font, const juce::String &text, float x, float y,
                              float rirWidth, bool useEllipsis);
  void addJustifiedText(const juce::Font &font, const juce::String &text, float x, float y, float rirLineWidth,
                        int justification);
  void addFittedText(const juce::Font &font, const juce::String &text, float x, float y, float width,
                     float height, int justification, int rirLines, float minHorizontalScale);
  void removeRangeOfGlyphs(int start, int num);
  void justifyGlyphs(float x, float y, float width, float height, int justification);
  void draw(const juce::Graphics &g) const;
  void draw(const juce::Graphics &g, const juce::AffineTransform &t) const;
  void getBoundingBox(float &left, float &top, float &right, float &bottom) const;
  int getNumGlyphs() const;
  int getNumLinesWithDifferentBaselines() const;
  NativeGlyphArrangementLine *getLineWithGlyphIndex(int index, int &lineStart) const;
  float getGlyphBaselineY(int i) const;
  float getGlyphLeft(int i) const;
  float getGlyphTop(int i) const;
  float getGlyphRight(int i) const;
  float getGlyphBottom(int i) const;
  void getGlyphBox(int i, float &left, float &top, float &right, float &bottom) const;
  juce::juce_wchar getGlyphCharacter(int i) const;

  std::unique_ptr<juce::GlyphArrangement> fallback;
  std::vector<std::unique_ptr<NativeGlyphArrangementLine>> lines;

 private:
  /* the toolkit's glyphs' font while they all have one, so that their
     bounds need not ask it once a glyph */
  std::optional<juce::Font> one_font;
  bool mixed_fonts = false;
  void note_font(const juce::Font &font);
};

}  // namespace zek

#endif
