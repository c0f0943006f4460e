/* Text into toolkit strings: well-formed UTF-8 passes through unchanged;
   every byte of a malformed sequence (cut short, overlong, a surrogate,
   beyond U+10FFFF, a stray continuation byte, 0xC0, 0xC1, 0xF5..0xFF)
   becomes its Mac Roman character.  Nothing is read past the end. */
#include "graphics/text/utf8text.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

const uint16_t k_macroman_high[128] = {
#include "kernel/text/macroman_table.inc"
};

/* The length of the well-formed sequence at p (at most n bytes), or 0. */
size_t wellformed(const unsigned char *p, size_t n) {
  unsigned char b = p[0];
  if (b < 0x80) return 1;
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF; /* range of the second byte */
  if (b >= 0xC2 && b <= 0xDF) len = 2;
  else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    if (b == 0xE0) lo = 0xA0;      /* overlong below U+0800 */
    else if (b == 0xED) hi = 0x9F; /* surrogates */
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    if (b == 0xF0) lo = 0x90;      /* overlong below U+10000 */
    else if (b == 0xF4) hi = 0x8F; /* beyond U+10FFFF */
  } else {
    return 0;
  }
  if (len > n || p[1] < lo || p[1] > hi) return 0;
  for (size_t k = 2; k < len; k++)
    if ((p[k] & 0xC0) != 0x80) return 0;
  return len;
}

void put_utf8(std::string &out, uint32_t c) {
  if (c < 0x800) {
    out += (char)(0xC0 | (c >> 6));
  } else {
    out += (char)(0xE0 | (c >> 12));
    out += (char)(0x80 | ((c >> 6) & 0x3F));
  }
  out += (char)(0x80 | (c & 0x3F));
}

}  // namespace

namespace zek {

size_t utf8CharBytes(const char *text, size_t n) {
  size_t len = wellformed((const unsigned char *)text, n);
  return len ? len : 1;
}

juce::String fromUTF8(const char *text, int bytes) {
  if (!text) return {};
  const auto *p = (const unsigned char *)text;
  size_t n;
  if (bytes < 0) {
    n = std::strlen(text);
  } else {
    const void *end = std::memchr(text, 0, (size_t)bytes);
    n = end ? (size_t)((const char *)end - text) : (size_t)bytes;
  }
  size_t i = 0;
  while (i < n) {
    /* most text is ASCII: eight bytes at a time (none is 0 before n) */
    uint64_t w;
    while (i + 8 <= n && (std::memcpy(&w, p + i, 8), (w & 0x8080808080808080ULL) == 0)) i += 8;
    if (i == n) break;
    size_t len = wellformed(p + i, n - i);
    if (!len) break;
    i += len;
  }
  /* well-formed with no 0 inside: the toolkit's conversion is safe on it */
  if (i == n) return juce::String(juce::CharPointer_UTF8(text), juce::CharPointer_UTF8(text + n));
  std::string out(text, i);
  out.reserve(n + n / 2);
  while (i < n) {
    size_t len = wellformed(p + i, n - i);
    if (len) {
      out.append(text + i, len);
      i += len;
    } else {
      put_utf8(out, k_macroman_high[p[i] - 0x80]);
      i++;
    }
  }
  return juce::String(juce::CharPointer_UTF8(out.data()), juce::CharPointer_UTF8(out.data() + out.size()));
}

}  // namespace zek
