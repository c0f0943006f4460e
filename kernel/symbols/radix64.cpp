/* Radix-64 text of binary data.  Character i holds bits 6i..6i+5 of the
   data read as one stream, bit p being bit p%8 of byte p/8. */
#include "kernel/symbols/radix64.h"

namespace zek {
namespace {

const char kAlphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

struct ReverseTable {
  int8_t value[256];
  ReverseTable() {
    for (int i = 0; i < 256; i++) value[i] = -1;
    for (int i = 0; i < 64; i++) value[(uint8_t)kAlphabet[i]] = (int8_t)i;
  }
};

const ReverseTable &reverse_table() {
  static const ReverseTable table; /* built once, thread-safe */
  return table;
}

}  // namespace

long radix64_textlength(long size) { return size <= 0 ? 0 : (size * 8 + 5) / 6; }

void radix64_encode(const uint8_t *data, long size, char *text) {
  long n = radix64_textlength(size);
  long bits = size * 8;
  for (long i = 0; i < n; i++) {
    long bit = i * 6;
    /* two bytes always cover the six bits; past the end they read as 0 */
    unsigned lo = (unsigned)data[bit >> 3];
    unsigned hi = (bit >> 3) + 1 < size ? (unsigned)data[(bit >> 3) + 1] : 0u;
    unsigned v = ((lo | (hi << 8)) >> (bit & 7)) & 0x3F;
    if (bit + 6 > bits) v &= (1u << (bits - bit)) - 1;
    text[i] = kAlphabet[v];
  }
  text[n] = 0;
}

int radix64_decode(const char *text, uint8_t *data, long size) {
  const ReverseTable &table = reverse_table();
  long bits = size * 8;
  for (long i = 0; text[i]; i++) {
    int v = table.value[(uint8_t)text[i]];
    if (v < 0) return -1;
    long bit = i * 6;
    for (int k = 0; k < 6 && bit + k < bits; k++)
      if (v & (1 << k)) data[(bit + k) >> 3] |= (uint8_t)(1u << ((bit + k) & 7));
  }
  return 0;
}

}  // namespace zek
