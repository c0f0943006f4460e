/* Image files into native images: the size is read from the file's own
   header first (and a GIF's every frame), so a picture past the cap is
   refused before anything of its size is allocated; then the drawing
   layer's own decoders (PNG, JPEG, GIF), never the toolkit's, give
   straight-alpha blue, green, red, alpha pixels. */
#include "graphics/sketch/sketch_imagefile.h"

#include <cstring>

#include "graphics/drawing/jgraphics_internal.h"

namespace {

uint32_t be16(const unsigned char *p) { return (uint32_t)p[0] << 8 | p[1]; }
uint32_t be32(const unsigned char *p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | be16(p + 2); }
uint32_t le16(const unsigned char *p) { return (uint32_t)p[1] << 8 | p[0]; }

bool png_size(const unsigned char *d, size_t n, long *w, long *h) {
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n < 24 || std::memcmp(d, sig, 8) != 0 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
  *w = (long)be32(d + 16);
  *h = (long)be32(d + 20);
  return true;
}

bool gif_size(const unsigned char *d, size_t n, long *w, long *h) {
  if (n < 10 || (std::memcmp(d, "GIF87a", 6) != 0 && std::memcmp(d, "GIF89a", 6) != 0)) return false;
  *w = (long)le16(d + 6);
  *h = (long)le16(d + 8);
  return true;
}

/* The first start-of-frame segment; every segment length is checked
   against the bytes there are. */
bool jpeg_size(const unsigned char *d, size_t n, long *w, long *h) {
  if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
  size_t i = 2;
  while (i + 4 <= n) {
    if (d[i] != 0xFF) return false;
    unsigned char marker = d[i + 1];
    if (marker == 0xFF) {
      i++;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;
    size_t len = be16(d + i + 2);
    if (len < 2 || i + 2 + len > n) return false;
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (len < 7) return false;
      *h = (long)be16(d + i + 5);
      *w = (long)be16(d + i + 7);
      return true;
    }
    i += 2 + len;
  }
  return false;
}

/* A GIF's frames may each be larger than its screen: every frame's size
   is held against the cap.  The walk ends where the file stops making
   sense; the decoder judges the rest. */
bool gif_frames_fit(const unsigned char *d, size_t n, long cap) {
  auto skip_blocks = [&](size_t at) {
    while (at < n) {
      size_t len = d[at++];
      if (len == 0) break;
      at += len;
    }
    return at;
  };
  if (n < 13) return true;
  size_t at = 13;
  if (d[10] & 0x80) at += (size_t)3 << ((d[10] & 7) + 1);
  while (at < n) {
    unsigned char tag = d[at++];
    if (tag == 0x21) {
      at = skip_blocks(at + 1); /* past the label */
      continue;
    }
    if (tag != 0x2c || at + 9 > n) break;
    if ((long)le16(d + at + 4) > cap || (long)le16(d + at + 6) > cap) return false;
    unsigned packed = d[at + 8];
    at += 9;
    if (packed & 0x80) at += (size_t)3 << ((packed & 7) + 1);
    at = skip_blocks(at + 1); /* past the code size */
  }
  return true;
}

}  // namespace

bool sketch_imagefile_size(const unsigned char *data, size_t length, long *width, long *height) {
  if (!data || !width || !height) return false;
  return png_size(data, length, width, height) || gif_size(data, length, width, height) ||
         jpeg_size(data, length, width, height);
}

t_sketch_native_image *sketch_imagefile_decode(const unsigned char *data, size_t length, long cap, long *status) {
  *status = SKETCH_IMAGEFILE_UNREADABLE;
  long w = 0, h = 0;
  if (!sketch_imagefile_size(data, length, &w, &h) || w <= 0 || h <= 0) return nullptr;
  long ignored = 0;
  const bool png = png_size(data, length, &ignored, &ignored);
  const bool gif = !png && gif_size(data, length, &ignored, &ignored);
  if (w > cap || h > cap || (gif && !gif_frames_fit(data, length, cap))) {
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
