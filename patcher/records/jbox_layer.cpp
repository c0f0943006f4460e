/* Box layers: a named, cached image of part of a box's drawing in one
   view.  The view's box component keeps the layers by name; these calls
   reach them through the view's layer messages.  A layer's image is drawn
   at the view's zoom, but never above 4 times, and never over 16384
   pixels a side.  Main thread. */
#include <cmath>

#include "patcher/patcher_upcalls.h"
#include "zek/zek.h"
#include "zek/zek_boxlayer.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_patcherview.h"
#include "kernel/symbols/literal_symbol.h"

namespace {

// Caches part of a box's drawing as an image for a view, so that later paints can reuse it until
// it goes stale. jbox_start_layer returns a context to draw into, or null when the kept image
// still fits or none could be made. After drawing, jbox_end_layer closes the context and
// jbox_paint_layer puts the image into the view. These calls share one t_boxlayer, found by asking
// the view, and its invalid flag makes the next start draw afresh.
constexpr double MAX_SCALE = 4;
constexpr double MAX_SIDE = 16384;

struct t_boxlayer {
  t_object ob;
  t_symbol *name;
  double width, height; /* box units, as last drawn */
  // Refreshed by a start that finds a usable zoom, even when that start keeps the old image.
  double zoom;
  double scale; /* the zoom capped at MAX_SCALE */
  t_jsurface *surface;
  // Open only between a start and its end; the surface stays on for painting.
  t_jgraphics *context;
  char invalid;
};

t_class *s_class;

t_symbol *S(const char *s) { return gensym(s); }

void *boxlayer_new(t_symbol *name) {
  auto *x = (t_boxlayer *)object_alloc(s_class);
  if (!x) return nullptr;
  x->name = name;
  x->width = x->height = x->zoom = x->scale = 0;
  x->surface = nullptr;
  x->context = nullptr;
  x->invalid = 1;
  return x;
}

void boxlayer_free(t_boxlayer *x) {
  // The context draws on the surface, so it goes first.
  if (x->context) jgraphics_destroy(x->context);
  if (x->surface) jgraphics_surface_destroy(x->surface);
  x->context = nullptr;
  x->surface = nullptr;
}

void boxlayer_invalidate(t_boxlayer *x) { x->invalid = 1; }

t_boxlayer *layer_of(t_object *box, t_object *view, t_symbol *name) {
  if (!box || !view || !name) return nullptr;
  return (t_boxlayer *)object_method(view, ZEK_LITERAL_SYMBOL("getboxlayer"), box, name);
}

// Without a view, sends msg to every view of the box's patcher and returns the last one's answer,
// or 0 when there is no view. A null name sends msg with the box alone.
long to_views(t_object *box, t_object *view, t_symbol *msg, t_symbol *name) {
  if (!box) return -1;
  auto ask = [&](t_object *v) -> long {
    return name ? (long)(t_ptr_int)object_method(v, msg, box, name) : (long)(t_ptr_int)object_method(v, msg, box);
  };
  if (view) return ask(view);
  t_object *p = jbox_get_patcher(box);
  long answer = 0;
  for (t_object *v = p ? jpatcher_get_firstview(p) : nullptr; v; v = patcherview_get_nextview(v)) answer = ask(v);
  return answer;
}

}  // namespace

extern "C" {

t_jgraphics *jbox_start_layer(t_object *box, t_object *view, t_symbol *name, double width, double height) {
  t_boxlayer *x = layer_of(box, view, name);
  if (!x) return nullptr;
  if (width == 0 || height == 0) {
    t_rect r = {0, 0, 0, 0};
    jbox_get_rect_for_view(box, view, &r);
    if (width == 0) width = r.width;
    if (height == 0) height = r.height;
  }
  double zoom = patcherview_get_zoomfactor(view);
  if (!std::isfinite(zoom) || zoom <= 0) {
    object_error(box, "%s: no layer at zoom %g", name->s_name, zoom);
    return nullptr;
  }
  x->zoom = zoom;
  // At zoom 2.5 a box of 100 x 50 gets an image of 250 x 125 pixels; at zoom 6 the scale stops at
  // 4 and it gets 400 x 200.
  x->scale = zoom < MAX_SCALE ? zoom : MAX_SCALE;
  double pw = std::trunc(width * x->scale), ph = std::trunc(height * x->scale);
  // Compares pixel sizes, not zooms: going from zoom 5 to 6 leaves the scale at 4, so the image is
  // kept and only stretched further.
  if (!x->invalid && x->surface &&
      (jgraphics_image_surface_get_width(x->surface) != pw || jgraphics_image_surface_get_height(x->surface) != ph))
    x->invalid = 1;
  if (!x->surface) x->invalid = 1;
  if (!x->invalid) return nullptr;
  if (x->context) jgraphics_destroy(x->context);
  if (x->surface) jgraphics_surface_destroy(x->surface);
  x->context = nullptr;
  x->surface = nullptr;
  // Written as a negation so that a NaN size is turned away too. The old image is already gone
  // here and invalid is still 1, so painting fails and the next start tries again.
  if (!(pw > 0 && ph > 0)) return nullptr;
  if (pw > MAX_SIDE || ph > MAX_SIDE) {
    object_error(box, "%s: a layer of %.0f x %.0f pixels is over %.0f a side", name->s_name, pw, ph, MAX_SIDE);
    return nullptr;
  }
  x->surface = jgraphics_image_surface_create(0, (long)pw, (long)ph);
  if (!x->surface) return nullptr;
  x->width = width;
  x->height = height;
  x->invalid = 0;
  x->context = jgraphics_create_zoomed(x->surface, x->scale);
  return x->context;
}

t_zek_err jbox_end_layer(t_object *box, t_object *view, t_symbol *name) {
  t_boxlayer *x = layer_of(box, view, name);
  if (!x || !x->context) return -1;
  jgraphics_destroy(x->context);
  x->context = nullptr;
  return 0;
}

t_zek_err jbox_paint_layer(t_object *box, t_object *view, t_symbol *name, double px, double py) {
  t_boxlayer *x = layer_of(box, view, name);
  if (!x || !x->surface) return -1;
  t_jgraphics *g = zek::patcher_up::patcherview_get_jgraphics(view);
  if (!g) return -1;
  // Below the cap one image pixel matches one view pixel, so no scaling is needed. The second
  // translate puts the view's context back as it was.
  if (x->scale == x->zoom) {
    jgraphics_translate(g, px, py);
    jgraphics_image_surface_draw_fast(g, x->surface);
    jgraphics_translate(g, -px, -py);
  } else {
    // The source is in image pixels and the target in box units: 400 x 200 pixels drawn at scale 4
    // go into 100 x 50.
    t_rect src = {0, 0, x->scale * x->width, x->scale * x->height};
    t_rect dst = {px, py, x->width, x->height};
    jgraphics_image_surface_draw(g, x->surface, src, dst);
  }
  return 0;
}

// A null name marks all the box's layers, while jbox_remove_layer insists on a name.
t_zek_err jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *name) {
  return name ? to_views(box, view, ZEK_LITERAL_SYMBOL("invalidateboxlayer"), name)
              : to_views(box, view, ZEK_LITERAL_SYMBOL("invalidateallboxlayers"), nullptr);
}

t_zek_err jbox_remove_layer(t_object *box, t_object *view, t_symbol *name) {
  if (!name) return -1;
  return to_views(box, view, ZEK_LITERAL_SYMBOL("removeboxlayer"), name);
}

void boxlayer_initclass(void) {
  if (s_class) return;
  s_class = class_new("boxlayer", (method)boxlayer_new, (method)boxlayer_free, (long)sizeof(t_boxlayer), nullptr,
                      ATOM_SYMBOL, 0);
  class_addmethod(s_class, (method)boxlayer_invalidate, "invalidate", 0);
  class_register(S("nobox"), s_class);
}

}  // extern "C"
