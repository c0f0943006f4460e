/* Feeds arbitrary bytes to every converter pair and the UTF-8 helpers:
   nothing may crash, and a success must be a terminated block. */
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "zek/zek.h"

namespace {
const char *const kEncodings[] = {"utf-8",   "utf-16",  "utf-16be", "utf-16le", "iso-8859-1",
                                  "us-ascii", "macroman", "ms-ansi",  "shift_jis"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zek_fuzz_ready();
  if (size < 1) return 0;
  int from = data[0] % 9, to = (data[0] / 9) % 9;
  std::string text((const char *)data + 1, size - 1);
  char *out = nullptr;
  long n = 0;
  t_zek_err err = charset_convert(gensym(kEncodings[from]), text.data(), (long)text.size(), gensym(kEncodings[to]),
                                  &out, &n);
  if (!err) {
    if (!out || n < 1 || out[n - 1] != 0) std::abort();
    sysmem_freeptr(out);
  }
  long ascii = 0, bytes = 0;
  long valid = charset_isvalidutf8(text.data(), (long)text.size(), &ascii);
  charset_whichencoding(text.data(), (long)text.size(), &ascii);
  charset_utf8_count(text.c_str(), &bytes);
  charset_utf8_offset(text.c_str(), (long)text.size() % 7, &bytes);
  long units = 0;
  char16_t *u = charset_utf8tounicode(text.c_str(), &units);
  if (u) {
    char *back = charset_unicodetoutf8(u, units, nullptr);
    /* text that is valid by the strict test and holds no 0 survives the round trip */
    if (valid && back && std::strlen(text.c_str()) == text.size() && text != back) {
      std::string strict(text);
      char *roundtrip = nullptr;
      long rn = 0;
      if (!charset_convert(gensym("utf-8"), strict.data(), (long)strict.size(), gensym("utf-16"), &roundtrip, &rn))
        std::abort();
      sysmem_freeptr(roundtrip);
    }
    sysmem_freeptr(back);
    sysmem_freeptr(u);
  }
  char *roman = charset_macromantoutf8(text.data(), (long)text.size(), nullptr);
  sysmem_freeptr(roman);
  return 0;
}

ZEK_FUZZ_START_EARLY
