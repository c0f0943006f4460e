/* The bounds of an arrangement laid out by the toolkit (native text off)
   are the toolkit's own union of glyph boxes, to the last bit, whatever
   the text, wrapping, justification and later moves; and they are still
   right once a second font or fitted text joins the arrangement. */
#include <gtest/gtest.h>

#include "graphics/text/nativetext.h"

namespace {

void expect_toolkits(zek::NativeGlyphArrangement &a) {
  ASSERT_TRUE(a.fallback);
  float l, t, r, b;
  a.getBoundingBox(l, t, r, b);
  auto want = a.fallback->getBoundingBox(0, -1, true);
  EXPECT_EQ(l, want.getX());
  EXPECT_EQ(t, want.getY());
  EXPECT_EQ(r, want.getRight());
  EXPECT_EQ(b, want.getBottom());
}

TEST(NativeTextBounds, TheToolkitsUnionOfGlyphBoxes) {
  juce::Font font("DejaVu Sans", 12.0f, juce::Font::plain);
  struct Case {
    const char *text;
    float x, y, width;
    int justification;
  } cases[] = {
      {"", 0, 0, 100, juce::Justification::left},
      {" ", 3.5f, 10, 100, juce::Justification::left},
      {"loadbang", 0, 12, 100, juce::Justification::left},
      {"+ 1", 20.25f, 31.75f, 60, juce::Justification::centred},
      {"if $i1 then send zek quit", 1000.3f, 2000.7f, 40, juce::Justification::right},
      {"a long comment that wraps over several lines of a narrow box", -7, 3, 55,
       juce::Justification::horizontallyJustified},
      {"trailing spaces   \n\nand an empty line", 0.1f, 0.2f, 80, juce::Justification::left},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    zek::NativeGlyphArrangement a(true);
    a.addJustifiedText(font, juce::String::fromUTF8(c.text), c.x, c.y, c.width, c.justification);
    expect_toolkits(a);
    a.justifyGlyphs(c.x, c.y, c.width, 50, juce::Justification::centred);
    expect_toolkits(a);
    a.addLineOfText(font, "more", c.x + 0.3f, c.y + 40.1f);
    a.addCurtailedLineOfText(font, "curtailed text here", c.x, c.y - 9.9f, 30, true);
    expect_toolkits(a);
    if (a.getNumGlyphs() > 2) a.removeRangeOfGlyphs(1, 1);
    expect_toolkits(a);
    zek::NativeGlyphArrangement copy(a);
    expect_toolkits(copy);
    a.clear();
    expect_toolkits(a);
  }
}

TEST(NativeTextBounds, ASecondFontOrFittedText) {
  juce::Font small("DejaVu Sans", 9.0f, juce::Font::plain), big("DejaVu Serif", 30.0f, juce::Font::bold);
  zek::NativeGlyphArrangement a(true);
  a.addLineOfText(small, "small", 0, 10);
  a.addLineOfText(big, "Big", 0, 50);
  expect_toolkits(a);
  zek::NativeGlyphArrangement fitted(true);
  fitted.addFittedText(big, "squeezed into very little room", 0, 0, 40, 20, juce::Justification::centred, 1, 0.3f);
  expect_toolkits(fitted);
  /* cleared, it measures one font again */
  a.clear();
  a.addLineOfText(big, "Big", 5, 50);
  expect_toolkits(a);
}

}  // namespace
