/* Bounded UTF-8 copies: a cut never leaves half a character behind. */
#include "app/shell_text.h"

#include <cstring>

#include "kernel/text/utf8_cut.h"

extern "C" long zek_copy_utf8(char *dst, const char *src, long size) {
  if (!dst || size <= 0) return 0;
  if (!src) src = "";
  long n = (long)zek::utf8_cut(src, strlen(src), (size_t)size - 1);
  memcpy(dst, src, (size_t)n);
  dst[n] = 0;
  return n;
}
