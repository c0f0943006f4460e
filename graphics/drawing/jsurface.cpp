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
