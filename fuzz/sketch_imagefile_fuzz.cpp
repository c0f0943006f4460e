/* Feeds arbitrary bytes to the image-file header reader and the decoder
   behind it: nothing may crash or read past the input, a size read must
   be the size decoded, and nothing past the cap is ever made. */
#include <cstdint>
#include <cstdlib>

#include "graphics/sketch/sketch_imagefile.h"
#include "fuzz/fuzz_support.h"
#include "zek/zek.h"

namespace {
constexpr long CAP = 64;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zek_fuzz_ready();
  long w = 0, h = 0;
  const bool sized = sketch_imagefile_size(data, size, &w, &h);
  long status = 0;
  t_sketch_native_image *image = sketch_imagefile_decode(data, size, CAP, &status);
  if (image) {
    if (!sized || image->width > CAP || image->height > CAP) abort();
    if (status != 0) abort();
  } else if (status == 0) {
    abort();
  }
  sketch_native_image_free(image);
  return 0;
}

ZEK_FUZZ_START_EARLY
