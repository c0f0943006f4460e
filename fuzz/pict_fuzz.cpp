/* Feeds arbitrary bytes to the legacy picture reader: nothing may crash
   or read past the data, and drawing stays inside a small surface. */
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "graphics/pictures/pict_reader.h"
#include "zek/zek_jgraphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zek_fuzz_ready();
  zek::PictFrame f;
  if (!zek::pict_frame(data, size, &f)) return 0;
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 64, 64);
  if (!s) return 0;
  t_jgraphics *g = jgraphics_create(s);
  std::string why;
  zek::pict_draw(data, size, g, &why);
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
  return 0;
}

ZEK_FUZZ_START_EARLY
