/* Cutting UTF-8 text to a byte budget: whole characters only, and stray
   bytes cut through rather than swallowing the text. */
#include "kernel/text/utf8_cut.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct CutCase {
  const char *name;
  std::string text;
  size_t max;
  size_t kept;
};

const CutCase kCuts[] = {
    {"ascii", "abcdef", 3, 3},
    {"fits exactly", "abc", 3, 3},
    {"budget beyond the length", "abc", 100, 3},
    {"cut 0", "abc", 0, 0},
    {"empty text", "", 0, 0},
    {"2-byte split after its lead", "ab\xC3\xA9", 3, 2},
    {"2-byte whole", "ab\xC3\xA9z", 4, 4},
    {"3-byte split after its lead", "a\xE2\x82\xAC", 2, 1},
    {"3-byte split in its tail", "a\xE2\x82\xAC", 3, 1},
    {"3-byte whole", "a\xE2\x82\xAC!", 4, 4},
    {"4-byte split after its lead", "\xF0\x9F\x8E\xB5x", 1, 0},
    {"4-byte split before its last byte", "\xF0\x9F\x8E\xB5x", 3, 0},
    {"4-byte whole", "\xF0\x9F\x8E\xB5x", 4, 4},
    {"character at the start cut to 0", "\xC3\xA9", 1, 0},
    {"stray continuation bytes are cut through", "a\x80\x80\x80\x80\x80\x80", 5, 5},
    {"a lone lead byte counts as a character", "ab\xC3" "cd", 3, 3},
    {"a broken tail counts back to its lead", "ab\xE2\x82" "cd", 3, 2},
    {"text of stray bytes only", "\x80\x80\x80\x80\x80", 2, 2},
};

TEST(Utf8Cut, KeepsWholeCharactersWithinTheBudget) {
  for (const CutCase &c : kCuts) {
    EXPECT_EQ(zek::utf8_cut(c.text.data(), c.text.size(), c.max), c.kept) << c.name;
    EXPECT_EQ(zek::utf8_cut(c.text, c.max), c.kept) << c.name;
    std::string t = c.text;
    zek::utf8_truncate(t, c.max);
    EXPECT_EQ(t, c.text.substr(0, c.kept)) << c.name;
  }
}

struct WholeCase {
  const char *name;
  std::string text;
  size_t kept;
};

const WholeCase kWholes[] = {
    {"ascii", "abc", 3},
    {"empty", "", 0},
    {"ends on a whole 2-byte character", "a\xC3\xA9", 3},
    {"ends on a 2-byte lead", "a\xC3", 1},
    {"ends inside a 3-byte character", "a\xE2\x82", 1},
    {"ends on a whole 3-byte character", "a\xE2\x82\xAC", 4},
    {"ends inside a 4-byte character", "ab\xF0\x9F\x8E", 2},
    {"ends on a whole 4-byte character", "ab\xF0\x9F\x8E\xB5", 6},
    {"stray continuation bytes after ascii stay", "a\x80\x80", 3},
    {"a run of stray bytes stays", "\x80\x80\x80\x80\x80", 5},
};

TEST(Utf8Cut, WholeLengthDropsAnUnfinishedLastCharacter) {
  for (const WholeCase &c : kWholes)
    EXPECT_EQ(zek::utf8_whole_length(c.text.data(), c.text.size()), c.kept) << c.name;
}

}  // namespace
