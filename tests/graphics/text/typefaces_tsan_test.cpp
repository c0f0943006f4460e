/* Typefaces asked for from several threads at once: each gets the one
   typeface per family and style, faces load glyphs side by side, and one
   face measures text for several threads at once. */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "graphics/text/typefaces.h"

namespace {

TEST(TypefacesThreads, ConcurrentLookUpsShareOneTypefaceAndLoadGlyphs) {
  const char *families[] = {"Liberation Sans", "DejaVu Sans", "Liberation Mono", "Liberation Serif"};
  constexpr int N = 4;
  juce::Typeface *seen[N][2] = {};
  float widths[N] = {};
  std::vector<std::thread> threads;
  for (int i = 0; i < N; ++i)
    threads.emplace_back([&, i] {
      juce::Font mine(families[i], 12.0f, juce::Font::plain);
      juce::Font shared("Liberation Sans", 12.0f, juce::Font::bold);
      juce::Typeface::Ptr t = zek::typefaceForFont(mine);
      seen[i][0] = t.get();
      seen[i][1] = zek::typefaceForFont(shared).get();
      /* each thread draws with its own face: the glyph store (outlines) of
         one face is the toolkit's, single-threaded */
      widths[i] = t->getStringWidth("AVATAR Ty 0123");
    });
  for (auto &t : threads) t.join();
  for (int i = 0; i < N; ++i) {
    EXPECT_EQ(seen[i][1], seen[0][1]);
    EXPECT_GT(widths[i], 0.0f) << families[i];
    EXPECT_EQ(seen[i][0], zek::typefaceForFont(juce::Font(families[i], 20.0f, juce::Font::plain)).get());
  }
}

/* measuring keeps its own figures under the typefaces' lock, so threads
   may measure with one face at once */
TEST(TypefacesThreads, OneFaceMeasuresForSeveralThreads) {
  juce::Typeface::Ptr face = zek::typefaceForFont(juce::Font("DejaVu Serif", 12.0f, juce::Font::plain));
  const juce::String text = juce::String::fromUTF8("AVATo Yo LT WAVE, \"Hello\" V\xc3\xa4r \xe2\x88\x9a");
  constexpr int N = 4;
  float widths[N] = {};
  juce::Array<float> offsets[N];
  std::vector<std::thread> threads;
  for (int i = 0; i < N; ++i)
    threads.emplace_back([&, i] {
      juce::Array<int> glyphs;
      for (int k = 0; k < 20; ++k) {
        widths[i] = face->getStringWidth(text);
        offsets[i].clearQuick();
        glyphs.clearQuick();
        face->getGlyphPositions(text, glyphs, offsets[i]);
      }
    });
  for (auto &t : threads) t.join();
  for (int i = 1; i < N; ++i) {
    EXPECT_EQ(widths[i], widths[0]);
    EXPECT_EQ(offsets[i], offsets[0]);
  }
  EXPECT_GT(widths[0], 0.0f);
}

}  // namespace
