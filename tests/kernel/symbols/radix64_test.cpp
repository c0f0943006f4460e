/*
 * Tests the radix64 text coding with fixed texts, lengths, round trips, bad characters and
 * overlong input.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kernel/symbols/radix64.h"

namespace {

std::string encode(const std::vector<uint8_t> &data) {
  // The extra character leaves room for a terminator, and pop_back takes it off again.
  std::string text(zek::radix64_textlength((long)data.size()) + 1, '?');
  zek::radix64_encode(data.data(), (long)data.size(), text.data());
  text.pop_back();
  return text;
}

}  // namespace

TEST(Radix64, KnownTexts) {
  struct Case {
    std::vector<uint8_t> data;
    const char *text;
  };
  const Case cases[] = {
      {{0x61, 0x62, 0x63}, "gI1X"}, {{0x01}, "A."}, {{0xFF}, "+C"},
      {{0, 0, 0}, "...."},          {{0xFF, 0xFF}, "++O"},
  };
  // Bits go out low end first, six to a character, with '.' for 0 and 'A' for 1: 0xFF gives 63 as
  // '+' and then its top two bits, 3, as 'C'.
  for (const Case &c : cases) EXPECT_EQ(encode(c.data), c.text);
}

TEST(Radix64, LengthIsSizeTimesEightOverSixRoundedUp) {
  EXPECT_EQ(zek::radix64_textlength(1), 2);
  EXPECT_EQ(zek::radix64_textlength(2), 3);
  EXPECT_EQ(zek::radix64_textlength(3), 4);
  EXPECT_EQ(zek::radix64_textlength(4), 6);
}

TEST(Radix64, RandomBlocksRoundTrip) {
  std::mt19937 rng(7);
  // Sizes 1 to 64 are all tried, which covers every remainder of three bytes; larger ones go in
  // steps of 97.
  for (int size = 1; size <= 4096; size += (size < 64 ? 1 : 97)) {
    std::vector<uint8_t> data(size);
    for (auto &b : data) b = (uint8_t)rng();
    std::string text = encode(data);
    std::vector<uint8_t> back(size, 0);
    ASSERT_EQ(zek::radix64_decode(text.c_str(), back.data(), size), 0);
    ASSERT_EQ(back, data) << size;
  }
}

TEST(Radix64, CharactersOutsideTheAlphabetFail) {
  for (const char *bad : {"A A", "A=", "A/", "\x80."}) {
    uint8_t out[4] = {};
    EXPECT_EQ(zek::radix64_decode(bad, out, 4), -1) << bad;
  }
}

TEST(Radix64, ExtraCharactersDecodeIntoNothing) {
  uint8_t out[2] = {0, 0x55};
  // Six characters carry 36 bits, but size 1 takes only the first 8.
  ASSERT_EQ(zek::radix64_decode("+C+C+C", out, 1), 0);
  EXPECT_EQ(out[0], 0xFF);
  EXPECT_EQ(out[1], 0x55); /* never written past size */
}
