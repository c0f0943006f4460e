#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zek/zek.h"

TEST(Strings, BoundedCopyAndAppend) {
  char dst[8];
  std::memset(dst, 'Z', sizeof dst);
  EXPECT_EQ(strncpy_zero(dst, "abcdef", 4), dst);
  EXPECT_STREQ(dst, "abc");
  EXPECT_EQ(dst[4], 'Z') << "nothing written past size";
  strncpy_zero(dst, "abcdef", 1);
  EXPECT_STREQ(dst, "");
  std::strcpy(dst, "keep");
  EXPECT_EQ(strncpy_zero(dst, "abcdef", 0), nullptr);
  EXPECT_STREQ(dst, "keep");

  char cat[8] = "ab";
  EXPECT_EQ(strncat_zero(cat, "xyz", 4), cat);
  EXPECT_STREQ(cat, "abx");
  EXPECT_EQ(strncat_zero(cat, "q", 4), nullptr) << "already full";
  EXPECT_STREQ(cat, "abx");
  EXPECT_EQ(strncat_zero(cat, "q", 0), nullptr);
}

TEST(Strings, BoundedFormatting) {
  char buf[8];
  EXPECT_EQ(snprintf_zero(buf, 4, "%ld", 12345L), 5);
  EXPECT_STREQ(buf, "123");
  std::strcpy(buf, "keep");
  EXPECT_EQ(snprintf_zero(buf, 0, "%d", 1), 0);
  EXPECT_STREQ(buf, "keep");
  EXPECT_EQ(snprintf_zero(buf, 8, "%s", "ok"), 2);
  EXPECT_STREQ(buf, "ok");
}

TEST(Strings, CountedStrings) {
  unsigned char p[260];
  ctopcpy(p, "hello");
  EXPECT_EQ(p[0], 5);
  EXPECT_EQ(std::memcmp(p + 1, "hello", 5), 0);
  char c[260];
  ptoccpy(c, p);
  EXPECT_STREQ(c, "hello");
  unsigned char q[260];
  pstrcpy(p, q);
  EXPECT_EQ(std::memcmp(p, q, 6), 0);
  std::string longtext(300, 'w');
  ctopcpy(p, longtext.c_str());
  EXPECT_EQ(p[0], 255);
}

TEST(Strings, CaseAndComparison) {
  EXPECT_EQ(stringcasecmp("Apple", "apple"), 0);
  EXPECT_EQ(stringcasecmp("abc", "abd"), -1);
  EXPECT_EQ(stringcasecmp("b", "A"), 1);
  EXPECT_EQ(stringcasecmp("ab", "abc"), -1);
  EXPECT_EQ(stringcasecmp("abc", "AB"), 1);
  char s[] = "MiXed 1";
  upper_string(s);
  EXPECT_STREQ(s, "MIXED 1");
  lower_string(s);
  EXPECT_STREQ(s, "mixed 1");
}

TEST(Strings, EditsInPlace) {
  struct Case {
    void (*fn)(char *);
    const char *in, *out;
  };
  const Case cases[] = {
      {debracket, "[[x]]", "x"},       {debracket, "[x]y", "x]"},        {debracket, "x]", "x]"},
      {truncate_zeros, "1.500", "1.5"}, {truncate_zeros, "000", "0"},   {truncate_zeros, "10", "1"},
      {truncate_zeros, "", ""},
  };
  for (const Case &c : cases) {
    char buf[32];
    std::strcpy(buf, c.in);
    c.fn(buf);
    EXPECT_STREQ(buf, c.out) << c.in;
  }
}

TEST(Strings, Quoting) {
  const char *plain = "ab";
  EXPECT_EQ(quotestring(plain), plain);
  EXPECT_STREQ(quotestring("a b"), "\"a b\"");
  EXPECT_STREQ(quotestring("tab\there"), "\"tab\there\"");
  std::string huge(5000, 'h');
  huge[10] = ' ';
  const char *q = quotestring(huge.c_str());
  EXPECT_EQ(std::strlen(q), 2047u) << "cut to the 2048-byte buffer";
  EXPECT_EQ(q[2046], '"');
  char dst[64];
  EXPECT_STREQ(quotestring_copy("a b", dst, 0), "\"a b\"");
  EXPECT_STREQ(quotestring_copy("a b", dst, 1), "\"\\\"a b\\\"\"");
  EXPECT_STREQ(quotestring_copy("ab", dst, 1), "ab");
}

TEST(Strings, CodesAndCopies) {
  EXPECT_STREQ(OSTypeString((long)ZEK_FOURCC('T', 'E', 'X', 'T')), "TEXT");
  EXPECT_STREQ(OSTypeString((long)ZEK_FOURCC('z', 'e', 'k', 'b')), "zekb");
  char *copy = newstr("copied");
  EXPECT_STREQ(copy, "copied");
  EXPECT_EQ(sysmem_ptrsize(copy), 7);
  freestring(copy);
  unsigned char m[4] = {1, 2, 3, 4};
  setmem(m, 3, 0x1FF);
  EXPECT_EQ(m[0], 0xFF);
  EXPECT_EQ(m[2], 0xFF);
  EXPECT_EQ(m[3], 4);
}
