/* String helpers: the bounded functions never write past size bytes and
   always leave a terminated string when size >= 1.  quotestring and
   OSTypeString return shared buffers. */
#include "zek/zek.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
constexpr long QUOTE_BUFSIZE = 2048;
constexpr long DEBUG_MAX = 255;
char g_quote_buf[QUOTE_BUFSIZE];
char g_ostype_buf[5];

// True at the first whitespace byte; this alone decides whether the quoting functions add quotes.
bool has_space(const char *s) {
  for (; *s; s++)
    if (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\v' || *s == '\f' || *s == '\r') return true;
  return false;
}
}  // namespace

// Longer text is cut silently: with size 4, "hello" becomes "hel". At most size - 1 bytes of src
// are read, and memmove allows src and dst to overlap.
extern "C" char *strncpy_zero(char *dst, const char *src, long size) {
  if (size < 1 || !dst) return nullptr;
  if (!src) src = "";
  size_t n = strnlen(src, (size_t)size - 1);
  std::memmove(dst, src, n);
  dst[n] = 0;
  return dst;
}

extern "C" char *strncat_zero(char *dst, const char *src, long size) {
  if (size <= 0 || !dst || !src) return nullptr;
  size_t have = strnlen(dst, (size_t)size);
  // No room for even one more byte, or no terminator within size: dst stays untouched and null is
  // returned. A partial append still returns dst: "abc" plus "defg" with size 6 gives "abcde".
  if ((long)have >= size - 1) return nullptr;
  size_t room = (size_t)size - 1 - have;
  size_t n = strnlen(src, room);
  std::memmove(dst + have, src, n);
  dst[have + n] = 0;
  return dst;
}

// Returns the length the full text would have had, so a result of size or more tells the caller it
// was cut. format_line depends on this.
extern "C" int vsnprintf_zero(char *buf, long size, const char *fmt, va_list args) {
  if (size <= 0 || !buf) return 0;
  int r = std::vsnprintf(buf, (size_t)size, fmt ? fmt : "", args);
  if (r < 0 || r >= size) buf[size - 1] = 0;
  return r;
}

extern "C" int snprintf_zero(char *buf, long size, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int r = vsnprintf_zero(buf, size, fmt, ap);
  va_end(ap);
  return r;
}

extern "C" void debug_printf(const char *fmt, ...) {
  char buf[DEBUG_MAX + 1];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf_zero(buf, sizeof buf, fmt, ap);
  va_end(ap);
  std::fprintf(stderr, "%s\n", buf);
}

extern "C" void setmem(void *p, unsigned long n, short c) {
  if (p && n) std::memset(p, (unsigned char)c, n);
}

extern "C" void ptoccpy(char *dst, const unsigned char *p) {
  if (!dst || !p) return;
  // The length is read before the move, which overwrites it when dst and p are the same buffer.
  // dst needs up to 256 bytes, for 255 characters and the terminator.
  unsigned n = p[0];
  std::memmove(dst, p + 1, n);
  dst[n] = 0;
}

extern "C" void ctopcpy(unsigned char *p, const char *src) {
  if (!p || !src) return;
  // The length has to fit in one byte, so anything past 255 is dropped.
  size_t n = strnlen(src, 255);
  std::memmove(p + 1, src, n);
  // Written after the move: when converting in place, p[0] still holds the first character until
  // then.
  p[0] = (unsigned char)n;
}

extern "C" void pstrcpy(const unsigned char *src, unsigned char *dst) {
  if (!src || !dst) return;
  std::memmove(dst, src, (size_t)src[0] + 1);
}

// Neither string may be null. A string that is a prefix of the other sorts first; "Abc" against
// "abD" gives -1, as 'c' is below 'd'.
extern "C" long stringcasecmp(const char *a, const char *b) {
  for (;; a++, b++) {
    int ca = std::tolower((unsigned char)*a), cb = std::tolower((unsigned char)*b);
    if (ca != cb) {
      if (!ca) return -1;
      if (!cb) return 1;
      return ca < cb ? -1 : 1;
    }
    if (!ca) return 0;
  }
}

extern "C" void upper_string(char *s) {
  for (; s && *s; s++) *s = (char)std::toupper((unsigned char)*s);
}

extern "C" void lower_string(char *s) {
  for (; s && *s; s++) *s = (char)std::tolower((unsigned char)*s);
}

extern "C" void debracket(char *s) {
  if (!s) return;
  while (s[0] == '[') {
    size_t n = std::strlen(s);
    if (n < 2) {
      s[0] = 0;
      return;
    }
    // Each round drops the first and last bytes: "[[a]]" becomes "[a]", then "a". With "[]"
    // nothing is moved and the string ends up empty.
    std::memmove(s, s + 1, n - 2);
    s[n - 2] = 0;
  }
}

// The first byte is kept, so "000" becomes "0". A decimal point stops the loop and stays: "1.50"
// gives "1.5", "1.00" gives "1.".
extern "C" void truncate_zeros(char *s) {
  if (!s) return;
  size_t n = std::strlen(s);
  while (n > 1 && s[n - 1] == '0') s[--n] = 0;
}

// May return s itself, so the result is not always the shared buffer.
extern "C" const char *quotestring(const char *s) {
  if (!s || !has_space(s)) return s;
  g_quote_buf[0] = '"';
  // The 3 leaves room for two quotes and the terminator, so at most 2045 bytes of s are kept.
  size_t n = strnlen(s, QUOTE_BUFSIZE - 3);
  std::memcpy(g_quote_buf + 1, s, n);
  g_quote_buf[n + 1] = '"';
  g_quote_buf[n + 2] = 0;
  return g_quote_buf;
}

// dst has no size parameter: it needs strlen(src) + 3 bytes, or + 7 when escaped, where each end
// gets two quotes and a backslash.
extern "C" char *quotestring_copy(const char *src, char *dst, long escaped) {
  if (!src || !dst) return dst;
  if (!has_space(src)) {
    std::memmove(dst, src, std::strlen(src) + 1);
    return dst;
  }
  const char *open = escaped ? "\"\\\"" : "\"";
  const char *close = escaped ? "\\\"\"" : "\"";
  size_t n = std::strlen(src), lo = std::strlen(open), lc = std::strlen(close);
  // The text moves before the opening quote is written, so src and dst may be the same buffer.
  std::memmove(dst + lo, src, n);
  std::memcpy(dst, open, lo);
  std::memcpy(dst + lo + n, close, lc);
  dst[lo + n + lc] = 0;
  return dst;
}

extern "C" const char *OSTypeString(long code) {
  uint32_t c = (uint32_t)code;
  // The highest byte comes first: 0x54455854 gives "TEXT".
  g_ostype_buf[0] = (char)(c >> 24);
  g_ostype_buf[1] = (char)(c >> 16);
  g_ostype_buf[2] = (char)(c >> 8);
  g_ostype_buf[3] = (char)c;
  g_ostype_buf[4] = 0;
  return g_ostype_buf;
}

// The caller owns the copy and releases it with freestring. Null is copied as an empty string, so
// a null result means the allocation failed.
extern "C" char *newstr(const char *s) {
  if (!s) s = "";
  size_t n = std::strlen(s) + 1;
  char *p = (char *)sysmem_newptr((long)n);
  if (p) std::memcpy(p, s, n);
  return p;
}

extern "C" void freestring(char *s) { sysmem_freeptr(s); }
