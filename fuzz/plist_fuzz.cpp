/* Feeds arbitrary text to the bundle information-list reader: nothing may
   crash or leak, whatever the nesting, values or encoding. */
#include <cstdint>
#include <cstdlib>

#include "kernel/console_sink.h"
#include "zek/zek.h"

namespace {
void quiet(void *, t_object *, long, const char *) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = [] {
    zek_kernel_init();
    zek_console_setcapture(quiet, nullptr);
    return true;
  }();
  (void)ready;
  t_dictionary *d = zekbundle_parseplist((const char *)data, (long)size);
  if (d) {
    t_object *props = nullptr;
    dictionary_getdictionary(d, gensym("QrlObjectProperties"), &props);
    object_free(d);
  }
  return 0;
}
