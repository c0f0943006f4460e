/* Radix-64 text of binary data: its own alphabet, least significant bits
   first, no padding; the size travels separately. */
#ifndef ZEK_KERNEL_RADIX64_H
#define ZEK_KERNEL_RADIX64_H

#include <cstdint>

namespace zek {

/* Characters needed for size bytes: size * 8 / 6, rounded up. */
long radix64_textlength(long size);
/* Writes radix64_textlength(size) characters and a NUL into text. */
void radix64_encode(const uint8_t *data, long size, char *text);
/* Decodes text into size bytes (which the caller has zeroed); bits past
   size are dropped.  -1 at the first character outside the alphabet. */
int radix64_decode(const char *text, uint8_t *data, long size);

}  // namespace zek

#endif
