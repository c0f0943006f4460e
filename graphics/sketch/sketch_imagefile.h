/* Image files (bytes in memory) into native images, for the sketch image
   object when no image importer is linked. */
#ifndef ZEK_GRAPHICS_SKETCH_IMAGEFILE_H
#define ZEK_GRAPHICS_SKETCH_IMAGEFILE_H

#include <cstddef>

#include "zek/zek_sketch.h"

/* the decoder's statuses */
enum {
  SKETCH_IMAGEFILE_UNREADABLE = -1,
  SKETCH_IMAGEFILE_TOO_LARGE = -2,
  SKETCH_IMAGEFILE_MEMORY = -108
};

/* The picture's size from a PNG, GIF or JPEG header; false for anything
   else or a header cut short. */
bool sketch_imagefile_size(const unsigned char *data, size_t length, long *width, long *height);

/* A new image, or null with *status one of the codes above; a side past
   cap is refused before decoding. */
t_sketch_native_image *sketch_imagefile_decode(const unsigned char *data, size_t length, long cap, long *status);

#endif
