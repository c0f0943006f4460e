/* Byte-order helpers: reversing 2, 4 or 8 bytes in place or into a
   second buffer, and floats read from reversed bytes. */
#include <cstring>

#include "zek/zek.h"

namespace {
void reverse_copy(const void *src, void *dst, size_t n) {
  unsigned char tmp[8];
  memcpy(tmp, src, n);
  unsigned char *d = (unsigned char *)dst;
  for (size_t i = 0; i < n; i++) d[i] = tmp[n - 1 - i];
}
}  // namespace

extern "C" void swap_pointer_16(void *p) { reverse_copy(p, p, 2); }
extern "C" void swap_pointer_32(void *p) { reverse_copy(p, p, 4); }
extern "C" void swap_pointer_64(void *p) { reverse_copy(p, p, 8); }
extern "C" void swap_pointer_16_copy(const void *src, void *dst) { reverse_copy(src, dst, 2); }
extern "C" void swap_pointer_32_copy(const void *src, void *dst) { reverse_copy(src, dst, 4); }
extern "C" void swap_pointer_64_copy(const void *src, void *dst) { reverse_copy(src, dst, 8); }
extern "C" float swap_pointer_32_to_float32(const void *p) {
  float f;
  reverse_copy(p, &f, 4);
  return f;
}
extern "C" double swap_pointer_64_to_float64(const void *p) {
  double f;
  reverse_copy(p, &f, 8);
  return f;
}
extern "C" float swapf32(float f) { return swap_pointer_32_to_float32(&f); }
extern "C" double swapf64(double f) { return swap_pointer_64_to_float64(&f); }
