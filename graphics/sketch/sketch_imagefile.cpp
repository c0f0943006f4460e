/* Image files into native images: the size is read from the file's own
   header first (files/io/picture_header.h, and a GIF's every frame), so a
   picture past the cap is refused before anything of its size is
   allocated; then the drawing layer's own decoders (PNG, JPEG, GIF),
   never the toolkit's, give straight-alpha blue, green, red, alpha
   pixels. */
#include "graphics/sketch/sketch_imagefile.h"

#include <cstring>

#include "files/io/picture_header.h"
#include "graphics/drawing/jgraphics_internal.h"

bool sketch_imagefile_size(const unsigned char *data, size_t length, long *width, long *height) {
  t_picture_header header;
  if (!data || !width || !height || !picture_header_read(data, length, &header)) return false;
  *width = header.width;
  *height = header.height;
  return true;
}

t_sketch_native_image *sketch_imagefile_decode(const unsigned char *data, size_t length, long cap, long *status) {
  *status = SKETCH_IMAGEFILE_UNREADABLE;
  t_picture_header header;
  if (!data || !picture_header_read(data, length, &header)) return nullptr;
  const bool png = header.format == PICTURE_PNG, gif = header.format == PICTURE_GIF;
  if (header.width > cap || header.height > cap || (gif && !picture_gif_frames_fit(data, length, cap))) {
    *status = SKETCH_IMAGEFILE_TOO_LARGE;
    return nullptr;
  }
  juce::Image decoded = png   ? jgraphics_decode_png(data, length)
                        : gif ? jgraphics_decode_gif(data, length)
                              : jgraphics_decode_jpeg(data, length);
  if (!decoded.isValid() || decoded.getWidth() > cap || decoded.getHeight() > cap) {
    *status = decoded.isValid() ? SKETCH_IMAGEFILE_TOO_LARGE : SKETCH_IMAGEFILE_UNREADABLE;
    return nullptr;
  }
  t_sketch_native_image *x = sketch_native_image_new(decoded.getWidth(), decoded.getHeight());
  if (!x) {
    *status = SKETCH_IMAGEFILE_MEMORY;
    return nullptr;
  }
  juce::Image argb = decoded.convertedToFormat(juce::Image::ARGB);
  juce::Image::BitmapData bits(argb, juce::Image::BitmapData::readOnly);
  for (int j = 0; j < x->height; j++) {
    unsigned char *row = x->data + (size_t)j * (size_t)x->rowstride;
    for (int i = 0; i < x->width; i++) {
      juce::Colour c = bits.getPixelColour(i, j);
      row[i * 4 + 0] = c.getBlue();
      row[i * 4 + 1] = c.getGreen();
      row[i * 4 + 2] = c.getRed();
      row[i * 4 + 3] = c.getAlpha();
    }
  }
  *status = 0;
  return x;
}
