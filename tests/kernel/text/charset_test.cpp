/*
 * Compares the charset_* functions with literal byte strings and, for Mac Roman and UTF-8
 * validity, with a second answer worked out separately: iconv for the first, a plain byte walk for
 * the second. Conversions between named encodings mostly go through one helper, which copies the
 * result into a std::string and frees the buffer, so the tables compare values. Tests that call a
 * function directly get a buffer they own and must hand to sysmem_freeptr. Where the console text
 * matters, a ConsoleCapture exists before the call that posts it.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <string>

#include "tests/support/console_capture.h"

namespace {
struct Converted {
  t_zek_err err;
  std::string bytes;
};

// The bytes are copied before the buffer is freed, so the result outlives it. If out stays null,
// bytes is empty and n is not used as a length.
Converted convert(const char *from, const std::string &in, const char *to) {
  char *out = nullptr;
  long n = -1;
  t_zek_err err = charset_convert(gensym(from), in.data(), (long)in.size(), gensym(to), &out, &n);
  Converted c{err, out ? std::string(out, (size_t)n) : std::string()};
  // The count includes the terminator: "abc" to us-ascii gives n = 4 and out[3] = 0. That is why
  // the last counted byte is looked at, not the one after it.
  if (!err) {
    EXPECT_EQ(out[n - 1], 0) << "results are terminated";
  }
  sysmem_freeptr(out);
  return c;
}

// Appends the 0 by length, because a std::string built from a plain literal stops at the first 0
// and would drop it.
std::string z(const std::string &s) { return s + std::string(1, '\0'); }
}  // namespace

TEST(Charset, ConvertsBetweenTheNineEncodings) {
  ConsoleCapture cap;
  struct Case {
    const char *from;
    std::string in;
    const char *to;
    // Empty marks a conversion that must fail. No successful row can be empty, since its result
    // holds at least a terminator.
    std::string out;
  };
  // Plain "utf-16" means high byte first with no byte order mark, the same as "utf-16be". Only a
  // single 0 byte is added, and only if the result does not end in one: 00 68 00 E9 becomes 5
  // bytes, while 68 00 E9 00 stays at 4.
  const Case cases[] = {
      {"macroman", "\x8E", "utf-8", z("\xC3\xA9")},
      {"utf-8", "\xC3\xA9", "macroman", z("\x8E")},
      {"macroman", "\xDB", "utf-8", z("\xE2\x82\xAC")}, /* the euro sign */
      {"utf-8", "h\xC3\xA9", "utf-16", z(std::string("\0h\0\xE9", 4))},
      {"utf-8", "h\xC3\xA9", "utf-16be", z(std::string("\0h\0\xE9", 4))},
      {"utf-8", "h\xC3\xA9", "utf-16le", std::string("h\0\xE9\0", 4)}, /* already ends in 0 */
      {"utf-16le", std::string("h\0i\0", 4), "utf-8", z("hi")},
      {"iso-8859-1", "\xE9", "utf-8", z("\xC3\xA9")},
      {"utf-8", "abc", "us-ascii", z("abc")},
      {"ms-ansi", "\x80", "utf-8", z("\xE2\x82\xAC")},
      {"utf-8", "\xE3\x81\x82", "shift_jis", z("\x82\xA0")},
      {"shift_jis", "\x82\xA0", "macroman", ""}, /* no such character: fails */
      {"utf-8", "abc", "utf-8", z("abc")},
      {"macroman", "caf\x8E", "macroman", z("caf\x8E")},
  };
  for (const Case &c : cases) {
    Converted r = convert(c.from, c.in, c.to);
    if (c.out.empty()) {
      EXPECT_EQ(r.err, -1) << c.from << " -> " << c.to;
    } else {
      EXPECT_EQ(r.err, 0) << c.from << " -> " << c.to;
      EXPECT_EQ(r.bytes, c.out) << c.from << " -> " << c.to;
    }
  }
}

TEST(Charset, InvalidInputFails) {
  ConsoleCapture cap;
  struct Case {
    const char *from;
    std::string in;
    const char *to;
  };
  // C3 followed by "(" has a good lead byte but no continuation byte, so even utf-8 to utf-8 has
  // to check its input and not just copy it. The bytes 00 D8, low byte first, are the unit D800,
  // which needs a partner.
  const Case cases[] = {
      {"utf-8", "\xC3", "utf-16"},          /* cut inside a character */
      {"utf-8", "\xFF", "macroman"},        /* not UTF-8 */
      {"utf-8", "\xC3(", "utf-8"},
      {"us-ascii", "\xE9", "utf-8"},
      {"utf-8", "\xC3\xA9", "us-ascii"},    /* irreversible */
      {"utf-16le", std::string("\0\xD8", 2), "utf-8"}, /* a lone surrogate */
  };
  for (const Case &c : cases) {
    // Without this, texts[0] would still be the message of the first row.
    cap.clear();
    Converted r = convert(c.from, c.in, c.to);
    EXPECT_EQ(r.err, -1) << c.from << " -> " << c.to;
    auto texts = cap.texts();
    ASSERT_FALSE(texts.empty()) << c.from << " -> " << c.to;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(texts[0].rfind("charset: error", 0), 0u) << texts[0];
  }
}

TEST(Charset, BadArgumentsAndEncodings) {
  ConsoleCapture cap;
  // Junk values to start with, so that the null and 0 expected below prove that a failed call
  // writes both results.
  char *out = (char *)1;
  long n = 5;
  EXPECT_EQ(charset_convert(gensym("latin-1"), "a", 1, gensym("utf-8"), &out, &n), -1);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(n, 0);
  // Taken before the other bad calls, so the single message belongs to the unknown encoding name.
  auto texts = cap.texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "charset: could not create new converter (bad or no character set supplied)");
  EXPECT_EQ(charset_convert(nullptr, "a", 1, gensym("utf-8"), &out, &n), -1);
  EXPECT_EQ(charset_convert(gensym("utf-8"), nullptr, 1, gensym("utf-8"), &out, &n), -1);
  EXPECT_EQ(charset_convert(gensym("utf-8"), "a", 1, gensym("utf-8"), nullptr, &n), -1);
  // A length of 0 is refused here, unlike in charset_macromantoutf8, where 0 means the text runs
  // to its terminator.
  EXPECT_EQ(charset_convert(gensym("utf-8"), "a", 0, gensym("utf-8"), &out, &n), -1);
  t_charset_converter *conv = charset_converter_new(gensym("utf-8"), gensym("utf-16"));
  ASSERT_NE(conv, nullptr);
  EXPECT_EQ(charset_converter_convert(conv, "a", 1, nullptr, &n), -1);
  EXPECT_EQ(charset_converter_convert(conv, "a", 1, &out, &n), 0);
  // In utf-16 "a" is the two bytes 00 61; charset_convert would append a 0 and count 3.
  EXPECT_EQ(n, 2) << "the converter itself adds no 0";
  sysmem_freeptr(out);
  charset_converter_free(conv);
}

TEST(Charset, MacRomanTableMatchesTheCLibrary) {
  /* the C library's "MACINTOSH" follows an older mapping at three bytes;
     elsewhere it agrees with the published one */
  iconv_t cd = iconv_open("UTF-8", "MACINTOSH");
  if (cd == (iconv_t)-1) GTEST_SKIP() << "no MACINTOSH converter";
  for (int b = 0x80; b <= 0xFF; b++) {
    char in = (char)b, out[8];
    char *ip = &in, *op = out;
    size_t il = 1, ol = sizeof out;
    ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), (size_t)-1);
    // iconv lowers ol by what it wrote: two bytes for 8E leave ol = 6, and 8 - 6 = 2 is the
    // length.
    std::string lib(out, sizeof out - ol);
    long len = 0;
    char *ours = charset_macromantoutf8(&in, 1, &len);
    // These three bytes skip only the comparison with the library. The round trip below still
    // covers them, and the next test pins their UTF-8 values.
    if (b != 0xC6 && b != 0xDB && b != 0xF0) {
      EXPECT_EQ(std::string(ours, (size_t)len), lib) << std::hex << b;
    }
    // len serves as input length and as result; it is passed by value first, so the call has its
    // own copy before it writes the new count.
    char *back = charset_utf8tomacroman(ours, len, &len);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(len, 1);
    // Where char is signed, byte 80 would compare as -128 without the cast.
    EXPECT_EQ((unsigned char)back[0], b) << "round trip";
    sysmem_freeptr(ours);
    sysmem_freeptr(back);
  }
  iconv_close(cd);
}

// Needs no iconv, so these values are checked even where the test above is skipped.
TEST(Charset, MacRomanFollowsThePublishedMapping) {
  struct Case {
    unsigned char byte;
    const char *utf8;
  };
  const Case cases[] = {
      {0x80, "\xC3\x84"},     {0x8E, "\xC3\xA9"},     {0xA5, "\xE2\x80\xA2"}, {0xBD, "\xCE\xA9"},
      {0xC6, "\xE2\x88\x86"}, {0xCA, "\xC2\xA0"},     {0xD9, "\xC5\xB8"},     {0xDB, "\xE2\x82\xAC"},
      {0xDE, "\xEF\xAC\x81"}, {0xF0, "\xEF\xA3\xBF"}, {0xFF, "\xCB\x87"},
  };
  for (const Case &c : cases) {
    long len = 0;
    char in = (char)c.byte;
    char *u = charset_macromantoutf8(&in, 1, &len);
    EXPECT_EQ(std::string(u, (size_t)len), c.utf8) << std::hex << (int)c.byte;
    sysmem_freeptr(u);
  }
}

TEST(Charset, CachedMacRomanConvertsTheTerminator) {
  zek_kernel_init();
  long len = 0;
  char *u = charset_macromantoutf8("caf\x8E", 0, &len);
  // Length 0 takes the text up to its terminator and converts that too: 3 letters, 2 bytes for the
  // accented one and the 0 make 6. The calls with length 1 above count no terminator.
  EXPECT_EQ(std::string(u, (size_t)len), z("caf\xC3\xA9"));
  sysmem_freeptr(u);
  t_symbol *abc = gensym("abc");
  EXPECT_EQ(charset_macromantoutf8_sym(abc), abc);
  // Symbols are compared by address, which works because gensym gives equal names the same symbol.
  EXPECT_EQ(charset_macromantoutf8_sym(gensym("caf\x8E")), gensym("caf\xC3\xA9"));
}

TEST(Charset, ValidityTest) {
  struct Case {
    std::string s;
    long len, valid, ascii;
  };
  // A 0 is accepted as the last counted byte ("abc\0", 4) but not before it ("ab\0c", 4). The
  // ascii answer is separate from validity: the second of these is invalid and still reports 1.
  const Case cases[] = {
      {"\xC3\xA9", 2, 1, 0}, {"\xC3", 1, 0, 0},          {"abc", 3, 1, 1},      {std::string("ab\0c", 4), 4, 0, 1},
      {"abc", 0, 1, 1},      {"\xE0\xA0\x80", 0, 1, 0}, {"\xC0\x80", 0, 0, 0}, {"\xF5\x80\x80\x80", 0, 0, 0},
      {"\xE2\x82", 0, 0, 0}, {"\xF0\x9F\x8E\xB5", 4, 1, 0}, {std::string("abc\0", 4), 4, 1, 1},
  };
  for (const Case &c : cases) {
    long ascii = -1;
    EXPECT_EQ(charset_isvalidutf8(c.s.data(), c.len, &ascii), c.valid) << c.s;
    EXPECT_EQ(ascii, c.ascii) << c.s;
  }
  long untouched = 7;
  // For null text the answer is 0 and the ascii result is not written, hence the 7 that must
  // survive.
  EXPECT_EQ(charset_isvalidutf8(nullptr, 0, &untouched), 0);
  EXPECT_EQ(untouched, 7);
}

/* The validity test one byte at a time, as it reads by definition. */
static long validity_by_bytes(const std::string &text, long len, long *isascii) {
  const unsigned char *p = (const unsigned char *)text.data();
  size_t n = len <= 0 ? std::strlen(text.c_str()) : (size_t)len;
  bool ascii = true, valid = true;
  for (size_t i = 0; i < n && valid;) {
    unsigned char b = p[i];
    // Leaves before ascii is cleared, so an inner 0 makes the text invalid but not non-ASCII.
    if (b == 0 && len > 0 && i + 1 < n) {
      valid = false;
      break;
    }
    if (b < 0x80) {
      i++;
      continue;
    }
    ascii = false;
    // Lead bytes C0, C1 and F5 upwards, and stray continuation bytes 80 to BF, all get 0 here and
    // fail below.
    size_t extra = (b >= 0xC2 && b <= 0xDF) ? 1 : (b >= 0xE0 && b <= 0xEF) ? 2 : (b >= 0xF0 && b <= 0xF4) ? 3 : 0;
    // Tested before the continuation bytes are read, so the walk stays inside n: for a lone C3, i
    // + extra is 1 and n is 1.
    if (!extra || i + extra >= n) {
      valid = false;
      break;
    }
    for (size_t k = 1; k <= extra; k++)
      if ((p[i + k] & 0xC0) != 0x80) valid = false;
    i += extra + 1;
  }
  *isascii = ascii;
  return valid;
}

TEST(Charset, LongTextsAnswerAsTheByteWalkWhereverTheOddByteFalls) {
  // The 0 piece is built by length, since the literal "\0" would give an empty string.
  const std::string odd[] = {"\xC3\xA9", "\xC3", std::string(1, '\0'), "\xF0\x9F\x8E\xB5", "\x80", "\x7F", ""};
  for (const std::string &piece : odd)
    for (size_t before = 0; before <= 20; before++)
      for (size_t after : {0, 1, 7, 8, 9, 23}) {
        std::string text = std::string(before, 'a') + piece + std::string(after, 'b');
        // The third length also counts the terminator of c_str(). A C3 at the very end then meets
        // a 0 in place of the end of the text, and must fail just the same.
        for (long len : {0L, (long)text.size(), (long)text.size() + 1}) {
          long want_ascii = -1, got_ascii = -1;
          long want = validity_by_bytes(text, len, &want_ascii);
          EXPECT_EQ(charset_isvalidutf8(text.c_str(), len, &got_ascii), want) << before << " " << after << " " << len;
          EXPECT_EQ(got_ascii, want_ascii) << before << " " << after << " " << len;
        }
      }
}

TEST(Charset, CountAndStep) {
  long bytes = 0;
  EXPECT_EQ(charset_utf8_count("h\xC3\xA9llo", &bytes), 5);
  EXPECT_EQ(bytes, 6);
  EXPECT_EQ(charset_utf8_count("\xE0\xA0\x80", &bytes), 1);
  EXPECT_EQ(bytes, 3);
  // A sequence cut short counts as one character, giving 2 characters in 3 bytes.
  EXPECT_EQ(charset_utf8_count("a\xE2\x82", &bytes), 2) << "a 0 ends a sequence";
  EXPECT_EQ(bytes, 3);
  EXPECT_EQ(charset_utf8_count(nullptr, nullptr), 0);
  const char *s = "a\xC3\xA9z";
  long off = 0;
  // The step is in characters, the offset in bytes: "a" and the two-byte character make 3. Going
  // back one from there skips the continuation byte and gives -2.
  EXPECT_EQ(charset_utf8_offset(s, 2, &off), s + 3);
  EXPECT_EQ(off, 3);
  EXPECT_EQ(charset_utf8_offset(s + 3, -1, &off), s + 1);
  EXPECT_EQ(off, -2);
  EXPECT_EQ(charset_utf8_offset(s, 10, &off), s + 4) << "stops at the 0";
}

TEST(Charset, EncodingGuess) {
  zek_kernel_init();
  struct Case {
    std::string s;
    const char *enc;
  };
  // Zeros at odd offsets mean utf-16le, at even offsets utf-16be, and a byte order mark is enough
  // alone. Bytes that fit neither pattern and are not UTF-8 end up as macroman, as does a text
  // starting with two zeros.
  const Case cases[] = {
      {"plain", "utf-8"},
      {std::string("h\0i\0", 4), "utf-16le"},
      {std::string("\0h\0i", 4), "utf-16be"},
      {"\xFF\xFE", "utf-16le"},
      {"\xFE\xFF", "utf-16be"},
      {"\x8E", "macroman"},
      {"caf\x8E latte", "macroman"},
      {std::string("\0\0ab", 4), "macroman"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(charset_whichencoding(c.s.data(), (long)c.s.size(), nullptr), gensym(c.enc)) << c.enc;
}

TEST(Charset, Utf16BothWays) {
  ConsoleCapture cap;
  long n = 0;
  char16_t *u = charset_utf8tounicode("h\xC3\xA9\xF0\x9F\x8E\xB5", &n);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(u[0], u'h');
  EXPECT_EQ(u[1], 0xE9);
  // U+1F3B5 less 10000 hex is F3B5; its upper ten bits, 3C, go on D800 and its lower ten, 3B5, on
  // DC00.
  EXPECT_EQ(u[2], 0xD83C);
  EXPECT_EQ(u[3], 0xDFB5);
  EXPECT_EQ(u[4], 0);
  char *back = charset_unicodetoutf8(u, 0, &n);
  EXPECT_STREQ(back, "h\xC3\xA9\xF0\x9F\x8E\xB5");
  // Counts the 4 units read, though 7 bytes were written.
  EXPECT_EQ(n, 4) << "units, not bytes";
  sysmem_freeptr(back);
  back = charset_unicodetoutf8(u, 2, &n);
  EXPECT_STREQ(back, "h\xC3\xA9");
  sysmem_freeptr(back);
  sysmem_freeptr(u);
  EXPECT_TRUE(cap.lines().empty());

  // The literal is split because "b" is a hex digit and would otherwise join the \xFF escape.
  u = charset_utf8tounicode("a\xFF" "b", &n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(u[1], u'*');
  sysmem_freeptr(u);
  auto texts = cap.texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "Attempting to convert non UTF-8 characters");
  // Null text still yields a buffer, holding just the terminator, and it has to be freed like the
  // others.
  u = charset_utf8tounicode(nullptr, &n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(u[0], 0);
  sysmem_freeptr(u);
}

TEST(Charset, ConverterIsANoboxClass) {
  zek_kernel_init();
  EXPECT_NE(class_findbyname(gensym("nobox"), gensym("charset_converter")), nullptr);
  t_charset_converter *conv = charset_converter_new(gensym("macroman"), gensym("utf-8"));
  ASSERT_NE(conv, nullptr);
  EXPECT_EQ(object_classname(conv), gensym("charset_converter"));
  charset_converter_free(conv);
}
