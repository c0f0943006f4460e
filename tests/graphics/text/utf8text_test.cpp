/* Our text into toolkit strings: well-formed UTF-8 unchanged, every byte
   of a malformed sequence shown as its Mac Roman character, a counted
   text never read past its end; and the text layer's layout and measuring
   taking malformed text through it. */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "graphics/text/jfont_internal.h"
#include "graphics/text/nativetext.h"
#include "graphics/text/utf8text.h"

namespace {

struct Case {
  const char *what;
  std::string bytes;
  std::string shown; /* UTF-8 of the toolkit string */
};

const Case kCases[] = {
    {"ASCII", "Caf del Mar", "Caf del Mar"},
    {"well-formed two, three and four bytes", "h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", "h\u00E9 \u20AC \U0001F3B5"},
    {"the last characters of each length", "\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", "\u07FF\uFFFF\U0010FFFF"},
    {"lead byte with no payload, then ASCII", "Caf\xE0 del Mar", "Caf\u2021 del Mar"},
    {"0xC0 0x80, the overlong zero", "a\xC0\x80z", "a\u00BF\u00C4z"},
    {"overlong two bytes", "\xC1\xAF", "\u00A1\u00D8"},
    {"overlong three bytes", "\xE0\x80\xAF", "\u2021\u00C4\u00D8"},
    {"overlong four bytes", "\xF0\x80\x80\xAF", "\uF8FF\u00C4\u00C4\u00D8"},
    {"lone continuation bytes", "\x80x\xBF", "\u00C4x\u00F8"},
    {"three bytes cut short by ASCII", "\xE2\x82x", "\u201A\u00C7x"},
    {"four bytes cut short by the end", "a\xF0\x9F\x8E", "a\uF8FF\u00FC\u00E9"},
    {"a surrogate half", "\xED\xA0\x80", "\u00CC\u2020\u00C4"},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\u00D9\u00EA\u00C4\u00C4"},
    {"0xF5 to 0xFF", "\xF5\xF8\xFF", "\u0131\u00AF\u02C7"},
    {"a bad lead before a good sequence", "\xC3\xC3\xA9", "\u221A\u00E9"},
    {"a wordkey label from outside", "3.a \xA9" "b\xF0\xF5\xF5", "3.a \u00A9b\uF8FF\u0131\u0131"},
};

TEST(Utf8Text, MalformedBytesShowAsMacRoman) {
  for (const Case &c : kCases) {
    EXPECT_EQ(zek::fromUTF8(c.bytes.c_str()).toStdString(), c.shown) << c.what;
    /* counted, in a block of exactly that size: any read past it is caught */
    std::unique_ptr<char[]> exact(new char[c.bytes.size()]);
    std::memcpy(exact.get(), c.bytes.data(), c.bytes.size());
    EXPECT_EQ(zek::fromUTF8(exact.get(), (int)c.bytes.size()).toStdString(), c.shown) << c.what;
  }
}

TEST(Utf8Text, ACountedTextEndsWhereItIsTold) {
  /* the euro sign cut after two bytes is two bytes of Mac Roman */
  EXPECT_EQ(zek::fromUTF8("\xE2\x82\xAC", 2).toStdString(), "\u201A\u00C7");
  EXPECT_EQ(zek::fromUTF8("abc", 0), juce::String());
  EXPECT_EQ(zek::fromUTF8("a\0b", 3), juce::String("a"));
  EXPECT_EQ(zek::fromUTF8(nullptr), juce::String());
  EXPECT_EQ(zek::fromUTF8(nullptr, 4), juce::String());
}

TEST(Utf8Text, LayoutAndMeasuringTakeMalformedText) {
  t_jfont *f = jfont_create("DejaVu Sans", 0, 0, 12);
  t_jtextlayout *l = jtextlayout_create();
  jtextlayout_set(l, "Caf\xE0 del Mar", f, 0, 0, 200, 20, 1, 0);
  ASSERT_EQ(jtextlayout_getnumchars(l), 12);
  long ch = 0;
  jtextlayout_getchar(l, 3, &ch);
  EXPECT_EQ(ch, 0x2021);
  /* decoded by the toolkit, these bytes began with a character 0 */
  jtextlayout_set(l, "\xC0\x80\xE0\x80\x80", f, 0, 0, 200, 20, 1, JGRAPHICS_TEXTLAYOUT_NOWRAP);
  ASSERT_EQ(jtextlayout_getnumchars(l), 5);
  jtextlayout_getchar(l, 0, &ch);
  EXPECT_EQ(ch, 0xBF);
  double bad = -1, shown = -2;
  jfont_text_measure(f, "3.a \xA9" "b\xF0\xF5\xF5", &bad, nullptr);
  jfont_text_measure(f, "3.a \u00A9b\uF8FF\u0131\u0131", &shown, nullptr);
  EXPECT_GT(bad, 0);
  EXPECT_EQ(bad, shown);
  jtextlayout_destroy(l);
  jfont_destroy(f);
}

}  // namespace
