/* A picture file of one colour in a temporary folder, for tests that read
   pictures by name. */
#ifndef ZEK_TESTS_SUPPORT_SOLID_PNG_H
#define ZEK_TESTS_SUPPORT_SOLID_PNG_H

#include "tests/files/file_fixture.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jgraphics_image.h"

namespace zektest {

/* 0 when written */
inline long write_solid_png(const TempDir &dir, const char *name, long w, long h, double r, double g, double b) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h);
  if (!s) return -1;
  t_jgraphics *gc = jgraphics_create(s);
  jgraphics_set_source_rgba(gc, r, g, b, 1);
  jgraphics_paint(gc);
  jgraphics_destroy(gc);
  long err = jgraphics_image_surface_writepng(s, name, dir.id(), 72);
  jgraphics_surface_destroy(s);
  return err;
}

}  // namespace zektest

#endif
