/* Feeds arbitrary bytes to the image decoders: nothing may crash, and a
   picture that decodes stays within the size limits. */
#include <cstdint>
#include <cstdlib>

#include "graphics/drawing/jgraphics_calls.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zek_fuzz_ready();
  t_jsurface *s = jgraphics_image_surface_create_from_filedata(data, (long)size);
  if (!s) return 0;
  long w = jgraphics_image_surface_get_width(s), h = jgraphics_image_surface_get_height(s);
  if (w < 1 || h < 1 || w > 32768 || h > 32768 || (uint64_t)w * (uint64_t)h * 4 > (1ull << 30)) std::abort();
  jgraphics_surface_destroy(s);
  return 0;
}

ZEK_FUZZ_START_EARLY
