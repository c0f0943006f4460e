/* Feeds arbitrary text to the SVG reader and draws what it makes: nothing
   may crash, hang or open a file. */
#include <cstdint>
#include <string>

#include "graphics/drawing/jgraphics_calls.h"
#include "kernel/text/console_sink.h"

namespace {
void quiet(void *, t_object *, long, const char *) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static t_jsurface *surface = [] {
    zek_kernel_init();
    zek_console_setcapture(quiet, nullptr);
    return jgraphics_image_surface_create(0, 64, 64);
  }();
  std::string text((const char *)data, size);
  t_jsvgimage *svg = jsvg_create_from_xmlstring(text.c_str());
  if (!svg) return 0;
  t_jgraphics *g = jgraphics_create(surface);
  jsvg_render(svg, g);
  jgraphics_destroy(g);
  jsvg_destroy(svg);
  return 0;
}
