/* The graphics' entries in the built-ins' table of image readers: legacy
   pictures and image files.  Filled while the host library loads. */
#include "builtins/image_upcalls.h"
#include "graphics/pictures/pict_reader.h"
#include "graphics/sketch/sketch_imagefile.h"

namespace {
const bool s_filled = [] {
  zek::ImageUpcalls &u = zek::g_image_upcalls;
  u.pict_frame = zek::pict_frame;
  u.pict_draw = zek::pict_draw;
  u.imagefile_size = sketch_imagefile_size;
  u.imagefile_decode = sketch_imagefile_decode;
  return true;
}();
}  // namespace
