/* Image surfaces as a drawing context needs them, reference counted
   (creation and pictures are in jimage.cpp).  A surface owns its
   image and, when it made it, the graphics that draws into it. */
#include "graphics/drawing/jgraphics_internal.h"

t_jsurface *jgraphics_image_surface_create_from_juce_image(juce::Image *image) {
  if (!image) return nullptr;
  auto *s = new t_jsurface;
  s->image = image;
  return s;
}

extern "C" long jgraphics_image_surface_get_width(t_jsurface *s) {
  return (s && s->image) ? s->image->getWidth() : 0;
}

extern "C" long jgraphics_image_surface_get_height(t_jsurface *s) {
  return (s && s->image) ? s->image->getHeight() : 0;
}

extern "C" t_jsurface *jgraphics_surface_reference(t_jsurface *s) {
  if (s) s->refcount++;
  return s;
}

extern "C" void jgraphics_surface_destroy(t_jsurface *s) {
  if (!s || --s->refcount > 0) return;
  jgraphics_image_cache_forget(s);
  /* the graphics draws into the image: it goes first */
  if (s->owns_graphics) delete s->graphics;
  delete s->image;
  delete s;
}

juce::Image *jgraphics_target_image(t_jgraphics *g) {
  return (g && g->target && g->target->image) ? g->target->image : nullptr;
}

bool jgraphics_target_share_image(t_jgraphics *g, const juce::Image &im) {
  juce::Image *own = jgraphics_target_image(g);
  if (!own || !im.isValid() || own->getBounds() != im.getBounds() || own->getFormat() != im.getFormat()) return false;
  t_jsurface *s = g->target;
  /* the graphics holds the old pixels: without it they go now */
  if (s->owns_graphics) delete s->graphics;
  s->graphics = nullptr;
  s->owns_graphics = false;
  *own = im;
  return true;
}
