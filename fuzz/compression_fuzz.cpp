/* Compressed patcher text from the clipboard: any bytes unpack or are
   refused without reading past them; what unpacks packs and unpacks again
   to the same bytes. */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zek/zek.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = (zek_fuzz_ready(), true);
  (void)started;
  if (size > 1 << 16) return 0;
  std::vector<char> text(data, data + size);
  const char *p = size ? text.data() : "";
  compression_istextcompressedjson(p, (long)size);
  t_handle out = sysmem_newhandle(0);
  if (compression_decompressjson(p, (long)size, out) == 0) {
    long n = sysmem_handlesize(out) - 1;
    std::string first(*out, (size_t)n);
    t_handle packed = sysmem_newhandle(0);
    if (compression_compressjson(first.data(), n, packed) != 0) __builtin_trap();
    t_handle again = sysmem_newhandle(0);
    if (compression_decompressjson(*packed, sysmem_handlesize(packed) - 1, again) != 0) __builtin_trap();
    if (std::string(*again, (size_t)sysmem_handlesize(again) - 1) != first) __builtin_trap();
    sysmem_freehandle(again);
    sysmem_freehandle(packed);
  }
  sysmem_freehandle(out);
  return 0;
}

ZEK_FUZZ_START_EARLY
