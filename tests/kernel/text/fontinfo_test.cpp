#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {

TEST(FontInfo, NumbersAndNames) {
  ConsoleCapture cap;
  struct NameCase {
    short number;
    const char *name;
  };
  const NameCase names[] = {{3, "Geneva"},      {2, "Times New Roman"}, {12077, "Arial Black"}, {0, "Arial"},
                            {100, "Arial"},     {142, "@Arial Unicode MS"}, {251, "Modern No. 20"},
                            {315, "WST_Span"},  {999, "Arial"}};
  for (const NameCase &c : names) EXPECT_STREQ(fontinfo_getname(c.number)->s_name, c.name) << c.number;
  struct NumberCase {
    const char *name;
    short number;
  };
  const NumberCase numbers[] = {{"ARIAL", 139}, {"geneva", 3}, {"Times New Roman", 140}, {"courier new", 141},
                                {"Wingdings", 24}, {"baskerville old face", 152}, {"MS Serif", 130},
                                {"ms sans serif", 133}, {"Arial Black", 12077}, {"Tahoma", 293}};
  for (const NumberCase &c : numbers) EXPECT_EQ(fontinfo_getnumber(gensym(c.name)), c.number) << c.name;
  fontinfo_add(nullptr, 400, gensym("Zekfont"));
  EXPECT_EQ(fontinfo_getnumber(gensym("ZEKFONT")), 400);
  EXPECT_STREQ(fontinfo_getname(400)->s_name, "Zekfont");
}

TEST(FontInfo, SizeEncodingAndConversion) {
  ConsoleCapture cap;
  EXPECT_DOUBLE_EQ(fontinfo_getsize(9), 9.0);
  EXPECT_EQ(fontinfo_getencoding(0), 0);
  EXPECT_EQ(fontinfo_prefcheckencoding(), 1);

  char *out = nullptr;
  EXPECT_EQ(fontinfo_convert(nullptr, "caf\x8E", 4, 0, &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out, "caf\xC3\xA9");
  sysmem_freeptr(out);

  /* text that was read as Mac Roman although it was Shift-JIS */
  long n = 0;
  char *roman = charset_macromantoutf8("\x93\xfa", 2, &n);
  ASSERT_NE(roman, nullptr);
  std::string misread(roman, (size_t)n);
  sysmem_freeptr(roman);
  EXPECT_EQ(fontinfo_reconvert(nullptr, misread.c_str(), (long)misread.size(), 1, &out), 0);
  EXPECT_STREQ(out, "\xE6\x97\xA5");
  sysmem_freeptr(out);

  t_handle h = sysmem_newhandle((long)misread.size() + 1);
  std::memcpy(*h, misread.c_str(), misread.size() + 1);
  fontinfo_reconverthandle(nullptr, h, 1);
  EXPECT_STREQ(*h, "\xE6\x97\xA5");
  EXPECT_EQ(sysmem_handlesize(h), 4);
  sysmem_freehandle(h);

  EXPECT_NE(fontinfo_convert(nullptr, "x", 1, 12345, &out), 0);
  EXPECT_EQ(out, nullptr);
  ASSERT_FALSE(cap.lines().empty());
  EXPECT_EQ(cap.lines().back().text, "error -8738 converting text");
}

}  // namespace
