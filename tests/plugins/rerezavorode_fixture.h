/* Spectroscope tests: boxes made by name through the creator (the loader
   installs the bundle), a stand-in patcher view whose drawing context the
   test chooses, and painting into image surfaces. */
#ifndef ZEK_TESTS_PLUGINS_REREZAVORODE_FIXTURE_H
#define ZEK_TESTS_PLUGINS_REREZAVORODE_FIXTURE_H

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plugins/rerezavorode/sscope.h"
#include "tests/plugins/plugin_fixture.h"

namespace scopetest {

/* The view: its "presentation" attribute, and the context it paints in. */
struct View {
  t_object ob;
  void *obex;
  char presentation;
};

inline t_jgraphics *&current_context() {
  static t_jgraphics *g = nullptr;
  return g;
}

inline t_jgraphics *view_jgraphics(t_object *) { return current_context(); }

inline t_class *view_class() {
  static t_class *c = [] {
    t_class *k = class_new("sscopetestview", (method)object_alloc, nullptr, (long)sizeof(View), nullptr, 0, 0);
    class_obexoffset_set(k, (long)offsetof(View, obex));
    class_addattr(k, attr_offset_new("presentation", gensym("char"), 0, nullptr, nullptr, (long)offsetof(View, presentation)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

inline View *view_new(char presentation = 0) {
  View *v = (View *)object_alloc(view_class());
  v->presentation = presentation;
  return v;
}

/* The bundle installed, and the views' context call published to it. */
inline void prepare() {
  plugtest::prepare();
  static bool done = [] {
    auto set = (void (*)(void *))dlsym(RTLD_DEFAULT, "fset_patcherview_get_jgraphics");
    if (set) set((void *)&view_jgraphics);
    return set != nullptr;
  }();
  ASSERT_TRUE(done);
}

/* The patcher the boxes of a test live in (boxes need one). */
inline t_object *patcher() {
  static t_object *p = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  return p;
}

/* A box made in the patcher from its typed text, as an object box whose
   class word gives way to the box class. */
inline t_sscope *make_scope(const char *text = "rerezavorode~") {
  t_object *b = newobject_sprintf(patcher(), "@zekclass newobj @text \"%s\" @patching_rect 0 0 300 100", text);
  return b ? (t_sscope *)jbox_get_object(b) : nullptr;
}

/* Paints the box into a new surface of w x h through the view. */
inline t_jsurface *paint(t_sscope *x, t_object *view, long w = 300, long h = 100) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h);
  t_jgraphics *g = jgraphics_create(s);
  current_context() = g;
  object_method(x, gensym("paint"), view);
  current_context() = nullptr;
  jgraphics_destroy(g);
  return s;
}

inline t_jrgba pixel(t_jsurface *s, long x, long y) {
  t_jrgba c;
  jgraphics_image_surface_get_pixel(s, x, y, &c);
  return c;
}

/* The picture against its golden PNG beside the test: every channel within
   tolerance/255 on all but 0.5 % of the pixels.  ZEK_WRITE_GOLDEN=1 writes
   the golden instead. */
inline void expect_golden(t_jsurface *s, const std::string &name, int tolerance = 6) {
  const std::string path = "tests/plugins/rerezavorode/" + name + ".png";
  if (getenv("ZEK_WRITE_GOLDEN")) {
    void *data = nullptr;
    long size = 0;
    jgraphics_write_image_surface_to_filedata(s, 0 /* PNG */, &data, &size);
    ASSERT_TRUE(data && size > 0) << name;
    std::ofstream(path, std::ios::binary).write((const char *)data, size);
    sysmem_freeptr(data);
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << path;
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  t_jsurface *g = jgraphics_image_surface_create_from_filedata(bytes.data(), (long)bytes.size());
  ASSERT_TRUE(g) << path;
  const long w = jgraphics_image_surface_get_width(s), h = jgraphics_image_surface_get_height(s);
  ASSERT_EQ(jgraphics_image_surface_get_width(g), w) << name;
  ASSERT_EQ(jgraphics_image_surface_get_height(g), h) << name;
  long off = 0;
  for (long y = 0; y < h; y++)
    for (long x = 0; x < w; x++) {
      const t_jrgba a = pixel(s, x, y), b = pixel(g, x, y);
      const double d = std::max({std::fabs(a.red - b.red), std::fabs(a.green - b.green), std::fabs(a.blue - b.blue),
                                 std::fabs(a.alpha - b.alpha)});
      if (d * 255 > tolerance) off++;
    }
  EXPECT_LE(off, w * h / 200) << name << ": " << off << " pixels differ";
  jgraphics_surface_destroy(g);
}

}  // namespace scopetest

#endif
