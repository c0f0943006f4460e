/* PNG and JPEG pictures decoded by libpng and libjpeg directly, with their
   own error handling: the toolkit's readers let a damaged file run on
   past the libraries' fatal errors.  Sizes are checked from the header
   before any pixel memory is taken.  Results are ARGB. */
#include <png.h>
#include <stdio.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

#include "graphics/drawing/jgraphics_internal.h"

namespace {

const char *WHO = "jgraphics_image_surface_create_from_filedata";

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

void jpeg_fail(j_common_ptr c) { longjmp(((JpegError *)c->err)->jump, 1); }
void jpeg_quiet(j_common_ptr, int) {}

}  // namespace

juce::Image jgraphics_decode_png(const unsigned char *data, size_t size) {
  png_image img;
  memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, data, size)) return {};
  if (!jgraphics_image_size_ok(WHO, (long)img.width, (long)img.height, 4) || img.width == 0 || img.height == 0) {
    png_image_free(&img);
    return {};
  }
  img.format = PNG_FORMAT_BGRA; /* the toolkit's ARGB in memory order */
  juce::Image out(juce::Image::ARGB, (int)img.width, (int)img.height, false);
  {
    juce::Image::BitmapData bd(out, juce::Image::BitmapData::writeOnly);
    if (!png_image_finish_read(&img, nullptr, bd.data, (png_int_32)bd.lineStride, nullptr)) {
      png_image_free(&img);
      return {};
    }
    jgraphics_premultiply_argb(bd.data, img.width, img.height, bd.lineStride);
  }
  return out;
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
  c.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&c);
  out = juce::Image(juce::Image::ARGB, (int)c.output_width, (int)c.output_height, true);
  {
    juce::Image::BitmapData bd(out, juce::Image::BitmapData::writeOnly);
    while (c.output_scanline < c.output_height) {
      JSAMPROW row = bd.getLinePointer((int)c.output_scanline);
      if (jpeg_read_scanlines(&c, &row, 1) != 1) break;
    }
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  juce::Image result = out;
  out = {};
  return result;
}
