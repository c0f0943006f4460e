/* PNG and JPEG pictures decoded by libpng and libjpeg directly, with their
   own error handling: the toolkit's readers let a damaged file run on
   past the libraries' fatal errors.  Sizes are checked from the header
   before any pixel memory is taken.  Results are ARGB. */
#include <png.h>
#include <stdio.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <memory>

#include "graphics/drawing/jgraphics_internal.h"

namespace {

const char *WHO = "jgraphics_image_surface_create_from_filedata";

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

void jpeg_fail(j_common_ptr c) { longjmp(((JpegError *)c->err)->jump, 1); }
void jpeg_quiet(j_common_ptr, int) {}

/* In place, 4 bytes a pixel: C M Y K becomes B G R A (opaque).  With the
   stored values as light (255 - ink), each colour is light x black-light. */
void cmyk_to_bgra(unsigned char *p, JDIMENSION width, bool inverted) {
  for (JDIMENSION i = 0; i < width; ++i, p += 4) {
    unsigned c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    p[0] = (unsigned char)((y * k + 127) / 255);
    p[1] = (unsigned char)((m * k + 127) / 255);
    p[2] = (unsigned char)((c * k + 127) / 255);
    p[3] = 255;
  }
}

}  // namespace

namespace {

struct PngSource {
  const unsigned char *data;
  size_t size, at;
};

void png_fail(png_structp p, png_const_charp) { png_longjmp(p, 1); }
void png_quiet(png_structp, png_const_charp) {}

void png_read_memory(png_structp p, png_bytep out, png_size_t n) {
  auto *src = (PngSource *)png_get_io_ptr(p);
  if (n > src->size - src->at) png_error(p, "truncated");
  memcpy(out, src->data + src->at, n);
  src->at += n;
}

/* what must outlive a jump out of libpng: nothing in the frame setjmp saves
   is written after it */
struct PngRead {
  png_structp png = nullptr;
  png_infop info = nullptr;
  juce::Image out;
  std::unique_ptr<juce::Image::BitmapData> pixels;
  ~PngRead() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

}  // namespace

/* The full reader rather than the simplified one: every bit depth and colour
   type, Adam7 rows combined pass by pass, 16-bit samples scaled (not
   gamma-mapped) to 8 bits, so the pixels are the file's own. */
juce::Image jgraphics_decode_png(const unsigned char *data, size_t size) {
  PngSource src{data, size, 0};
  std::unique_ptr<PngRead> r(new PngRead);
  r->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
  if (!r->png) return {};
  r->info = png_create_info_struct(r->png);
  if (!r->info) return {};
  PngRead *const st = r.get();
  if (setjmp(png_jmpbuf(st->png))) return {};
  png_set_read_fn(st->png, &src, png_read_memory);
  png_read_info(st->png, st->info);
  png_uint_32 w = png_get_image_width(st->png, st->info), h = png_get_image_height(st->png, st->info);
  if (w == 0 || h == 0 || !jgraphics_image_size_ok(WHO, (long)w, (long)h, 4)) return {};
  png_set_expand(st->png); /* palette, low-depth grey and tRNS to 8-bit channels with alpha */
  png_set_scale_16(st->png);
  png_set_gray_to_rgb(st->png);
  png_set_bgr(st->png); /* the toolkit's ARGB in memory order */
  png_set_add_alpha(st->png, 0xff, PNG_FILLER_AFTER);
  int passes = png_set_interlace_handling(st->png);
  png_read_update_info(st->png, st->info);
  if (png_get_rowbytes(st->png, st->info) != (size_t)w * 4) return {};
  st->out = juce::Image(juce::Image::ARGB, (int)w, (int)h, true);
  st->pixels.reset(new juce::Image::BitmapData(st->out, juce::Image::BitmapData::readWrite));
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < h; ++y) png_read_row(st->png, st->pixels->getLinePointer((int)y), nullptr);
  jgraphics_premultiply_argb(st->pixels->data, w, h, st->pixels->lineStride);
  st->pixels.reset();
  return st->out;
}

juce::Image jgraphics_decode_jpeg(const unsigned char *data, size_t size) {
  jpeg_decompress_struct c;
  JpegError err;
  c.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_fail;
  err.mgr.emit_message = jpeg_quiet;
  /* everything that must be released after a jump lives outside the frame
     setjmp saves */
  static thread_local juce::Image out;
  out = {};
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&c);
    out = {};
    return {};
  }
  jpeg_create_decompress(&c);
  c.mem->max_memory_to_use = 1L << 30;
  jpeg_mem_src(&c, data, (unsigned long)size);
  if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK || c.image_width == 0 || c.image_height == 0 ||
      !jgraphics_image_size_ok(WHO, (long)c.image_width, (long)c.image_height, 4)) {
    jpeg_destroy_decompress(&c);
    return {};
  }
  /* the library turns YCCK into CMYK but no further: ink to light is ours */
  const bool ink = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
  const bool inverted = ink && c.saw_Adobe_marker; /* Adobe writers store 255 - ink */
  c.out_color_space = ink ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&c);
  out = juce::Image(juce::Image::ARGB, (int)c.output_width, (int)c.output_height, true);
  {
    juce::Image::BitmapData bd(out, juce::Image::BitmapData::writeOnly);
    while (c.output_scanline < c.output_height) {
      JSAMPROW row = bd.getLinePointer((int)c.output_scanline);
      if (jpeg_read_scanlines(&c, &row, 1) != 1) break;
      if (ink) cmyk_to_bgra(row, c.output_width, inverted);
    }
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  juce::Image result = out;
  out = {};
  return result;
}
