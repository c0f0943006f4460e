/* Private: the image readers the picture and image boxes use, which live
   with the graphics and register themselves here while the host library
   loads.  An entry left empty reads nothing: no frame, no image.  Written
   only during loading.  Main thread. */
#ifndef ZEK_BUILTINS_IMAGE_UPCALLS_H
#define ZEK_BUILTINS_IMAGE_UPCALLS_H

#include <cstddef>
#include <string>

#include "zek/zek_jgraphics.h"
#include "zek/zek_sketch.h"

namespace zek {

/* a legacy picture's frame, from its header */
struct PictFrame {
  int top, left, bottom, right;
};

}  // namespace zek

/* the image-file decoder's statuses */
enum {
  SKETCH_IMAGEFILE_UNREADABLE = -1,
  SKETCH_IMAGEFILE_TOO_LARGE = -2,
  SKETCH_IMAGEFILE_MEMORY = -108
};

namespace zek {

struct ImageUpcalls {
  bool (*pict_frame)(const unsigned char *data, size_t size, PictFrame *frame);
  bool (*pict_draw)(const unsigned char *data, size_t size, t_jgraphics *g, std::string *why);
  bool (*imagefile_size)(const unsigned char *data, size_t length, long *width, long *height);
  t_sketch_native_image *(*imagefile_decode)(const unsigned char *data, size_t length, long cap, long *status);
};

extern constinit ImageUpcalls g_image_upcalls;

namespace image_up {
inline bool pict_frame(const unsigned char *data, size_t size, PictFrame *frame) {
  return g_image_upcalls.pict_frame && g_image_upcalls.pict_frame(data, size, frame);
}
inline bool pict_draw(const unsigned char *data, size_t size, t_jgraphics *g, std::string *why) {
  if (g_image_upcalls.pict_draw) return g_image_upcalls.pict_draw(data, size, g, why);
  if (why) *why = "no picture reader";
  return false;
}
inline bool imagefile_size(const unsigned char *data, size_t length, long *width, long *height) {
  return g_image_upcalls.imagefile_size && g_image_upcalls.imagefile_size(data, length, width, height);
}
inline t_sketch_native_image *imagefile_decode(const unsigned char *data, size_t length, long cap, long *status) {
  if (g_image_upcalls.imagefile_decode) return g_image_upcalls.imagefile_decode(data, length, cap, status);
  if (status) *status = SKETCH_IMAGEFILE_UNREADABLE;
  return nullptr;
}
}  // namespace image_up

}  // namespace zek

#endif
