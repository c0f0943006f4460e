/* Feeds arbitrary text to the bundle information-list reader: nothing may
   crash or leak, whatever the nesting, values or encoding. */
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "zek/zek.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zek_fuzz_ready();
  t_dictionary *d = zekbundle_parseplist((const char *)data, (long)size);
  if (d) {
    t_object *props = nullptr;
    dictionary_getdictionary(d, gensym("QrlObjectProperties"), &props);
    object_free(d);
  }
  return 0;
}

ZEK_FUZZ_START_EARLY
