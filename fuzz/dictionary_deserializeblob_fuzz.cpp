/* Blob text from outside (the remote-control protocol) into a
   dictionary: any bytes of any size are refused or read, never past
   their end; what is read serialises again and reads back the same. */
#include <cstdint>
#include <cstring>
#include <vector>

#include "zek/zek.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = (zek_fuzz_ready(), true);
  (void)started;
  if (size > 1 << 16) return 0;
  /* an exact-size copy, so that reading one byte too far is caught */
  std::vector<char> blob(data, data + size);
  t_dictionary *d = dictionary_new();
  if (dictionary_deserializeblob(d, (long)size, size ? blob.data() : nullptr) == 0) {
    t_handle h = nullptr;
    if (dictionary_serializeblob(d, &h) == 0 && h) {
      t_dictionary *again = dictionary_new();
      if (dictionary_deserializeblob(again, sysmem_handlesize(h), *h) != 0) __builtin_trap();
      if (dictionary_getentrycount(again) != dictionary_getentrycount(d)) __builtin_trap();
      object_free(again);
      sysmem_freehandle(h);
    }
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    for (long i = 0; i < n; i++) {
      long ac = 0;
      t_atom *av = nullptr;
      dictionary_getatoms(d, keys[i], &ac, &av);
    }
    dictionary_freekeys(d, n, keys);
  }
  object_free(d);
  return 0;
}

ZEK_FUZZ_START_EARLY
