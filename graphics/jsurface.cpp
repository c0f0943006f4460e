/* Image surfaces as a drawing context needs them: a cleared toolkit image
   of one of the three formats, reference counted.  A surface owns its
   image and, when it made it, the graphics that draws into it. */
#include "graphics/jgraphics_internal.h"

static juce::Image::PixelFormat pixel_format(long format) {
  if (format == JGRAPHICS_FORMAT_ARGB32) return juce::Image::ARGB;
  if (format == JGRAPHICS_FORMAT_RGB24) return juce::Image::RGB;
  return juce::Image::SingleChannel;
}

extern "C" t_jsurface *jgraphics_image_surface_create(long format, long width, long height) {
  if (width < 0 || height < 0) return nullptr;
  if (width == 0) width = 1;
  if (height == 0) height = 1;
  auto *image = new juce::Image(pixel_format(format), (int)width, (int)height, true);
  return jgraphics_image_surface_create_from_juce_image(image);
}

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
  /* the graphics draws into the image: it goes first */
  if (s->owns_graphics) delete s->graphics;
  delete s->image;
  delete s;
}
