/* What the box-painting benchmarks share: a stand-in patcher view (its
   "locked" and "presentation" attributes, and a drawing context the
   benchmark chooses), box bundles installed from the build's plug-in
   folder, one patcher for the boxes, and image surfaces to paint into.
   A program that includes this names ZEK_PLUGIN_DIR in its fragment. */
#ifndef ZEK_BENCH_BOX_BENCH_SUPPORT_H
#define ZEK_BENCH_BOX_BENCH_SUPPORT_H

#include <dlfcn.h>

#include <cstddef>
#include <initializer_list>
#include <string>

#include "kernel/objects/classic.h"
#include "zek/zek.h"
#include "zek/zek_patcherview.h"

namespace boxbench {

inline t_jgraphics *&context() {
  static t_jgraphics *g = nullptr;
  return g;
}

inline t_jgraphics *view_jgraphics(t_object *) { return context(); }

struct View {
  t_object ob;
  char locked;
  char presentation;
};

/* unlocked, not in presentation: as a box in an editing patcher paints */
inline t_object *view() {
  static t_object *v = [] {
    t_class *c = class_new("boxbenchview", (method)object_alloc, nullptr, (long)sizeof(View), nullptr, 0, 0);
    class_addattr(c, attr_offset_new("locked", gensym("char"), 0, nullptr, nullptr, (long)offsetof(View, locked)));
    class_addattr(c, attr_offset_new("presentation", gensym("char"), 0, nullptr, nullptr,
                                     (long)offsetof(View, presentation)));
    class_register(gensym("nobox"), c);
    return (t_object *)object_alloc(c);
  }();
  return v;
}

/* The kernel started, each box class's bundle ("NAME.qzo") installed
   unless already loaded, and the views' context call pointed at the
   stand-in's. */
inline void start(std::initializer_list<const char *> boxes) {
  zek_kernel_init();
  for (const char *b : boxes)
    if (!class_getifloaded(gensym("box"), gensym(b)))
      install_bundle(ZEK_PLUGIN_DIR, (std::string(b) + ".qzo").c_str(), 0, gensym(b));
  if (auto set = (void (*)(void *))dlsym(RTLD_DEFAULT, "fset_patcherview_get_jgraphics")) set((void *)&view_jgraphics);
}

/* The one patcher of the program, made on the first call. */
inline t_object *patcher(std::initializer_list<const char *> boxes) {
  static t_object *p = [&] {
    start(boxes);
    return (t_object *)object_new(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  }();
  return p;
}

/* An image of w x h device pixels at the zoom; the stand-in view paints
   into it while it lives. */
struct Surface {
  t_jsurface *s;
  t_jgraphics *g;
  t_jgraphics *before;
  Surface(double w, double h, double zoom = 1) {
    s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, (long)(w * zoom), (long)(h * zoom));
    g = jgraphics_create(s);
    if (zoom != 1) jgraphics_scale(g, zoom, zoom);
    before = context();
    context() = g;
  }
  ~Surface() {
    context() = before;
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
  }
  Surface(const Surface &) = delete;
  Surface &operator=(const Surface &) = delete;
};

using paint_fn = void (*)(t_object *, t_object *);

/* the box's paint method, to call without the cost of a message lookup */
inline paint_fn paint_method(void *box) { return (paint_fn)zgetfn((t_object *)box, gensym("paint")); }

}  // namespace boxbench

#endif
