/* Bounded UTF-8 copies: a cut never leaves half a character behind. */
#include "app/shell_text.h"

#include <cstring>

extern "C" long zek_copy_utf8(char *dst, const char *src, long size) {
  if (!dst || size <= 0) return 0;
  if (!src) src = "";
  long n = (long)strlen(src);
  if (n > size - 1) {
    n = size - 1;
    /* back up over continuation bytes to the start of the cut character */
    while (n > 0 && ((unsigned char)src[n] & 0xC0) == 0x80) n--;
  }
  memcpy(dst, src, (size_t)n);
  dst[n] = 0;
  return n;
}
