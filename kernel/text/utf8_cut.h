/* Cutting UTF-8 text to a byte budget without splitting a character.
   Header-only and calling nothing of the kernel, so that plug-ins, which
   link against the published API alone, may use it too.  Text need not
   be valid: a run of stray continuation bytes longer than a sequence's
   tail is no character, and is cut through rather than dropped whole. */
#ifndef ZEK_KERNEL_TEXT_UTF8_CUT_H
#define ZEK_KERNEL_TEXT_UTF8_CUT_H

#include <cstddef>
#include <string>

namespace zek {

inline bool utf8_is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

/* The bytes of s[0..len) kept when it is cut to at most max bytes: len if
   it fits, else max less the start of a character that would not fit
   whole. */
inline size_t utf8_cut(const char *s, size_t len, size_t max) {
  if (len <= max) return len;
  /* a sequence has at most three continuation bytes after its lead */
  for (size_t n = max, back = 0; back < 4; n--, back++) {
    if (!utf8_is_continuation((unsigned char)s[n])) return n;
    if (n == 0) break;
  }
  return max;
}

inline size_t utf8_cut(const std::string &s, size_t max) { return utf8_cut(s.data(), s.size(), max); }

/* s cut in place to at most max bytes */
inline void utf8_truncate(std::string &s, size_t max) { s.resize(utf8_cut(s, max)); }

/* The bytes of s[0..len) less a character left unfinished at its end, for
   text that something else cut short. */
inline size_t utf8_whole_length(const char *s, size_t len) {
  size_t start = len, back = 0;
  while (start > 0 && back < 4 && utf8_is_continuation((unsigned char)s[start - 1])) {
    start--;
    back++;
  }
  if (start == 0) return len;
  unsigned char lead = (unsigned char)s[start - 1];
  size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return back + 1 >= need ? len : start - 1;
}

}  // namespace zek

#endif
