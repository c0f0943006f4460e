/* Native images: 32-bit BGRA pixel blocks with 16-byte rows, and the CPU
   pixel operations on them.  Every read first brings a buffer that GL draws
   into up to date, every write records what it changed (sketch_sync_*).
   Blending is integer with 8-bit fractions; a factor of 255 counts as 256
   so that a full factor copies exactly.  Main thread only. */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/sketch/sketch_internal.h"

namespace {

// Allocates and frees pixel blocks and does the work on their bytes: single pixels, fills, clipped
// and blended copies, channel edits, flips and transposition. An operation checks its arguments,
// brings the memory up to date, changes bytes, then hands the changed rectangle to
// sketch_sync_written. That order matters, because a recorded rectangle goes back to GL whole,
// stale neighbours included. The float setters convert with sketch_float2byte and pass on to the
// byte versions. Rectangle copies use packed words at single size and a channel loop when either
// buffer is doubled.
constexpr uint32_t FORMAT_BGRA = ZEK_FOURCC('B', 'G', 'R', 'A');
constexpr long MAX_SIDE = 16384; /* twice the largest side any caller asks for */
// Byte offsets inside a pixel, and also the channel numbers the channel functions take. The rgba
// arrays of the pixel calls are red first, so those calls must reorder.
enum { BLUE = 0, GREEN = 1, RED = 2, ALPHA = 3 };

// The loops below and pixel() check nothing themselves, so entry points must pass this test before
// touching data.
bool has_pixels(const t_sketch_native_image *x) { return x && x->data && x->width > 0 && x->height > 0; }

// Rows are rowstride bytes apart, not width x 4. In an image 5 wide the stride is 32, so pixel (2,
// 1) lies at 32 + 8 = 40.
unsigned char *pixel(t_sketch_native_image *x, long px, long py) {
  return x->data + (size_t)py * (size_t)x->rowstride + (size_t)px * 4;
}

bool inside(const t_sketch_native_image *x, long px, long py) {
  return px >= 0 && py >= 0 && px < x->width && py < x->height;
}

void written_all(t_sketch_native_image *x) { sketch_sync_written(x, 0, 0, x->width, x->height); }

/* alpha and channel factors: clamped to [0, 1], NaN as 0 */
float unit(float v) {
  // The negated comparison is what catches NaN: any comparison with NaN is false, so v < 0 would
  // let it through.
  if (!(v >= 0.f)) return 0.f;
  return v > 1.f ? 1.f : v;
}

/* a float x k truncated, kept in range before the conversion */
long scaled(double v, double k) {
  // Converting NaN or an out-of-range double to an integer is undefined, hence this test and the
  // two limits below.
  if (std::isnan(v)) return 0;
  double r = v * k;
  if (r > 1e9) return 1000000000L;
  if (r < -1e9) return -1000000000L;
  return (long)r;
}

/* One row at single size, a pixel a 32-bit word (blue lowest).  Blue and
   red share a word with 16 bits each, green goes alone: every product is
   at most 255 x 256, so no field carries into the next, and the bytes
   equal the per-channel formula. */
void copy_row(uint32_t *d, const uint32_t *s, long n, bool blend, bool constalpha, uint32_t E) {
  if (!blend && !constalpha) {
    std::memcpy(d, s, (size_t)n * 4);
    return;
  }
  if (!blend) {
    // The colours are copied and E replaces the alpha byte. E must be at most 255 here, which the
    // 255 scale chosen in copypixels for a constant alpha ensures.
    for (long i = 0; i < n; i++) d[i] = (s[i] & 0x00FFFFFFu) | E << 24;
    return;
  }
  const uint32_t UC = E == 255 ? 256 : E;
  for (long i = 0; i < n; i++) {
    const uint32_t sp = s[i], dp = d[i];
    uint32_t U = UC;
    // Without a constant alpha the source pixel's own alpha scales the factor. With E = 256, alpha
    // 255 gives R = 255, counted as 256, so V is 0 and the colour is copied exactly; alpha 128
    // gives an even mix.
    if (!constalpha) {
      const uint32_t R = (E * (sp >> 24)) >> 8;
      U = R == 255 ? 256 : R;
    }
    const uint32_t V = 256 - U;
    // After the shift red's fraction bits lie just above blue, and the mask removes them. For a
    // source of 200 over 100 with U = 128: (25600 + 12800) >> 8 = 150.
    const uint32_t rb = (((sp & 0x00FF00FFu) * U + (dp & 0x00FF00FFu) * V) >> 8) & 0x00FF00FFu;
    const uint32_t g = ((((sp >> 8) & 0xFFu) * U + ((dp >> 8) & 0xFFu) * V) >> 8) & 0xFFu;
    // Blending changes the colours but keeps the destination's alpha.
    d[i] = rb | g << 8 | (dp & 0xFF000000u);
  }
}

}  // namespace

// Truncation means 0.5 gives 127, not 128. The negated test sends NaN to 0 before the conversion.
unsigned char sketch_float2byte(double v) {
  if (!(v >= 0.0)) return 0;
  if (v > 1.0) v = 1.0;
  return (unsigned char)(v * 255.0);
}

// Returns null for a side outside 1 to MAX_SIDE or when memory runs out. The pixel block is not
// cleared here, so its contents must be set before they mean anything. The caller owns the result
// and releases it with sketch_native_image_free.
extern "C" t_sketch_native_image *sketch_native_image_new(long width, long height) {
  if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) return nullptr;
  // Rounds the row up to a multiple of 16 bytes: width 4 stays at 16, width 5 needs 20 and gets
  // 32.
  size_t stride = ((size_t)width * 4 + 15) & ~(size_t)15;
  auto *x = (t_sketch_native_image *)sysmem_newptrclear(sizeof(t_sketch_native_image));
  if (!x) return nullptr;
  x->data = (unsigned char *)sysmem_newptr((long)(stride * (size_t)height));
  if (!x->data) {
    sysmem_freeptr(x);
    return nullptr;
  }
  x->width = (int32_t)width;
  x->height = (int32_t)height;
  x->rowstride = (int32_t)stride;
  x->format = FORMAT_BGRA;
  x->context = nullptr;
  return x;
}

// The context is not freed here; its two targets are cleared so that it holds no pointer to the
// released image. Null is accepted.
extern "C" void sketch_native_image_free(t_sketch_native_image *x) {
  if (!x) return;
  if (x->context) x->context->target = x->context->target2 = nullptr;
  sysmem_freeptr(x->data);
  sysmem_freeptr(x);
}

/* Outside code may write through the address it gets: count it all as
   written, so GL sees those bytes before it draws again. */
extern "C" unsigned char *sketch_native_image_getdata(t_sketch_native_image *x) {
  if (!x) return nullptr;
  if (!x->data) return nullptr;
  // The readback must come first: the whole image is then marked as written, and older bytes would
  // go back over what GL drew.
  sketch_sync_tomemory(x);
  written_all(x);
  return x->data;
}

// A null image answers -1 here and in the next two queries, which no image from
// sketch_native_image_new can give.
extern "C" int sketch_native_image_getwidth(t_sketch_native_image *x) { return x ? x->width : -1; }
extern "C" int sketch_native_image_getheight(t_sketch_native_image *x) { return x ? x->height : -1; }
extern "C" int sketch_native_image_getrowstride(t_sketch_native_image *x) { return x ? x->rowstride : -1; }
extern "C" int sketch_native_image_getformat(t_sketch_native_image *) { return 0; }

// Returns 0, or -1 with rgba untouched when the image has no pixels or the position is outside it.
extern "C" int sketch_native_image_getpixelchar(t_sketch_native_image *x, long px, long py, unsigned char *rgba) {
  if (!has_pixels(x) || !rgba || !inside(x, px, py)) return -1;
  sketch_sync_tomemory(x);
  const unsigned char *p = pixel(x, px, py);
  rgba[0] = p[RED];
  rgba[1] = p[GREEN];
  rgba[2] = p[BLUE];
  rgba[3] = p[ALPHA];
  return 0;
}

extern "C" int sketch_native_image_setpixelchar(t_sketch_native_image *x, long px, long py,
                                                const unsigned char *rgba) {
  if (!has_pixels(x) || !rgba || !inside(x, px, py)) return -1;
  /* its neighbours go back to GL with it: they must be current */
  sketch_sync_tomemory(x);
  unsigned char *p = pixel(x, px, py);
  p[RED] = rgba[0];
  p[GREEN] = rgba[1];
  p[BLUE] = rgba[2];
  p[ALPHA] = rgba[3];
  // The far edges are exclusive, so pixel (3, 4) is recorded as [3, 4) x [4, 5).
  sketch_sync_written(x, (int)px, (int)py, (int)px + 1, (int)py + 1);
  return 0;
}

extern "C" int sketch_native_image_getpixelfloat(t_sketch_native_image *x, long px, long py, float *rgba) {
  unsigned char b[4];
  if (!rgba || sketch_native_image_getpixelchar(x, px, py, b)) return -1;
  for (int i = 0; i < 4; i++) rgba[i] = (float)(b[i] / 255.0);
  return 0;
}

extern "C" int sketch_native_image_setpixelfloat(t_sketch_native_image *x, long px, long py, const float *rgba) {
  // Tested here because the conversion reads rgba before setpixelchar can check it; the image and
  // position are left to that call.
  if (!rgba) return -1;
  unsigned char b[4];
  for (int i = 0; i < 4; i++) b[i] = sketch_float2byte(rgba[i]);
  return sketch_native_image_setpixelchar(x, px, py, b);
}

// No readback is needed, since every visible pixel is overwritten. The first row is filled pixel
// by pixel and then copied to the others, so it must be complete before the second loop. Padding
// past the width is left alone.
extern "C" void sketch_native_image_clearchar(t_sketch_native_image *x, const unsigned char *rgba) {
  if (!has_pixels(x) || !rgba) return;
  const unsigned char px[4] = {rgba[2], rgba[1], rgba[0], rgba[3]};
  unsigned char *row0 = x->data;
  for (long i = 0; i < x->width; i++) std::memcpy(row0 + i * 4, px, 4);
  for (long j = 1; j < x->height; j++) std::memcpy(pixel(x, 0, j), row0, (size_t)x->width * 4);
  written_all(x);
}

extern "C" void sketch_native_image_clearfloat(t_sketch_native_image *x, const float *rgba) {
  if (!rgba) return;
  unsigned char b[4];
  for (int i = 0; i < 4; i++) b[i] = sketch_float2byte(rgba[i]);
  sketch_native_image_clearchar(x, b);
}

extern "C" int sketch_native_image_clearchannelchar(t_sketch_native_image *x, long c, unsigned char v) {
  if (!has_pixels(x) || c < 0 || c > 3) return -1;
  // The other three channels are kept and go back to GL in the same rectangle, so they have to be
  // current.
  sketch_sync_tomemory(x);
  for (long j = 0; j < x->height; j++) {
    unsigned char *p = pixel(x, 0, j) + c;
    for (long i = 0; i < x->width; i++) p[i * 4] = v;
  }
  written_all(x);
  return 0;
}

extern "C" int sketch_native_image_clearchannelfloat(t_sketch_native_image *x, long c, float v) {
  return sketch_native_image_clearchannelchar(x, c, sketch_float2byte(v));
}

// Positions and sizes are in logical pixels, two buffer pixels each way for a buffer flagged as
// double. The copied size comes from sw and sh, where zero or less means the full source; dw and
// dh serve just the early test for a rectangle left of or above the destination, and nothing is
// scaled to them. Returns -1 when either image has no pixels, and 0 even if the clip leaves
// nothing.
extern "C" int sketch_native_image_copypixels(t_sketch_native_image *dst, t_sketch_native_image *src, long flags,
                                              long dx, long dy, long dw, long dh, long sx, long sy, long sw,
                                              long sh, float alpha) {
  if (!has_pixels(dst) || !has_pixels(src)) return -1;
  const bool sdouble = flags & SKETCH_COPY_SRC_DOUBLE, ddouble = flags & SKETCH_COPY_DST_DOUBLE;
  const long SW = sdouble ? src->width / 2 : src->width, SH = sdouble ? src->height / 2 : src->height;
  const long DW = ddouble ? dst->width / 2 : dst->width, DH = ddouble ? dst->height / 2 : dst->height;
  /* the clip, step by step: each early end copies nothing and succeeds */
  if (dx > DW || dy > DH) return 0;
  // A negative source origin is moved to 0 without shortening the copy or shifting the
  // destination.
  if (sx < 0) sx = 0;
  if (sx > SW) return 0;
  if (sy < 0) sy = 0;
  if (sy > SH) return 0;
  if (dx + (dw > 0 ? dw : SW) <= 0 || dy + (dh > 0 ? dh : SH) <= 0) return 0;
  long n = sw > 0 ? sw : SW;
  if (n + sx <= 0) return 0;
  long m = sh > 0 ? sh : SH;
  if (m + sy <= 0) return 0;
  // Cutting off the left part moves the source along: dx = -3, sx = 0, n = 10 becomes dx = 0, sx =
  // 3, n = 7.
  if (dx < 0) {
    n += dx;
    sx -= dx;
    dx = 0;
  }
  if (dy < 0) {
    m += dy;
    sy -= dy;
    dy = 0;
  }
  n = std::min({n, DW - dx, SW - sx});
  m = std::min({m, DH - dy, SH - sy});
  if (dx + n <= 0 || dy + m <= 0 || sx + n <= 0 || sy + m <= 0) return 0;
  // The sums above can be positive while the size is not: dx equal to DW passes the first test and
  // leaves n = 0.
  if (n <= 0 || m <= 0) return 0;

  const float a = unit(alpha);
  // A constant alpha may be stored as a byte, so it scales to 255; otherwise E is a fraction of
  // 256 that multiplies the source alpha. An alpha of 0.5 gives 127 or 128.
  const int E = (flags & SKETCH_COPY_CONSTALPHA) ? (int)(a * 255.f) : (int)(a * 256.f);
  const bool blend = flags & SKETCH_COPY_BLEND, constalpha = flags & SKETCH_COPY_CONSTALPHA;
  sketch_sync_tomemory(src);
  sketch_sync_tomemory(dst);
  if (!sdouble && !ddouble) {
    for (long j = 0; j < m; j++)
      copy_row((uint32_t *)pixel(dst, dx, dy + j), (const uint32_t *)pixel(src, sx, sy + j), n, blend, constalpha,
               (uint32_t)E);
    sketch_sync_written(dst, (int)dx, (int)dy, (int)(dx + n), (int)(dy + m));
    return 0;
  }
  const long sstep = sdouble ? 2 : 1, dstep = ddouble ? 2 : 1;
  for (long j = 0; j < m; j++) {
    for (long i = 0; i < n; i++) {
      unsigned int s[4];
      const unsigned char *p = pixel(src, (sx + i) * sstep, (sy + j) * sstep);
      if (sdouble) {
        const unsigned char *q = p + src->rowstride;
        // Averages the 2 x 2 block, truncating: 255, 255, 0, 0 gives 510 >> 2 = 127. The halved
        // limits SW and SH keep the right and lower neighbours inside the buffer.
        for (int c = 0; c < 4; c++) s[c] = (unsigned)(p[c] + p[c + 4] + q[c] + q[c + 4]) >> 2;
      } else {
        for (int c = 0; c < 4; c++) s[c] = p[c];
      }
      int U = 0;
      if (blend) {
        int R = constalpha ? E : (E * (int)s[ALPHA]) >> 8;
        U = R == 255 ? 256 : R;
      }
      // One logical pixel fills a 2 x 2 block in a doubled destination; when blending, each of the
      // four mixes with its own old colour.
      for (long bj = 0; bj < dstep; bj++) {
        unsigned char *d = pixel(dst, (dx + i) * dstep, (dy + j) * dstep + bj);
        for (long bi = 0; bi < dstep; bi++, d += 4) {
          if (blend) {
            for (int c = 0; c < 3; c++) d[c] = (unsigned char)((s[c] * U + d[c] * (256 - U)) >> 8);
          } else if (constalpha) {
            d[BLUE] = (unsigned char)s[BLUE];
            d[GREEN] = (unsigned char)s[GREEN];
            d[RED] = (unsigned char)s[RED];
            d[ALPHA] = (unsigned char)E;
          } else {
            for (int c = 0; c < 4; c++) d[c] = (unsigned char)s[c];
          }
        }
      }
    }
  }
  // The record is in buffer pixels, so the logical rectangle is scaled by dstep.
  sketch_sync_written(dst, (int)(dx * dstep), (int)(dy * dstep), (int)((dx + n) * dstep), (int)((dy + m) * dstep));
  return 0;
}

// Works on the top left area common to both images, buffer pixel for buffer pixel; the double
// flags play no part. The alpha counts just when blending.
extern "C" int sketch_native_image_copychannel(t_sketch_native_image *dst, t_sketch_native_image *src, long flags,
                                               long dc, long sc, float alpha) {
  if (!dst || !src || dc < 0 || dc > 3 || sc < 0 || sc > 3 || !has_pixels(dst) || !has_pixels(src)) return -1;
  const long w = std::min(dst->width, src->width), h = std::min(dst->height, src->height);
  /* an alpha outside [0, 1] would wrap the bytes */
  const int o = (int)(unit(alpha) * 256.f);
  const bool blend = flags & SKETCH_COPY_BLEND, invert = flags & SKETCH_COPY_INVERT;
  sketch_sync_tomemory(src);
  sketch_sync_tomemory(dst);
  for (long j = 0; j < h; j++) {
    const unsigned char *s = pixel(src, 0, j) + sc;
    unsigned char *d = pixel(dst, 0, j) + dc;
    for (long i = 0; i < w; i++) {
      int v = s[i * 4];
      // Inversion comes before the blend, so it affects the source value and not the mix.
      if (invert) v = 255 - v;
      d[i * 4] = blend ? (unsigned char)((o * v + d[i * 4] * (256 - o)) >> 8) : (unsigned char)v;
    }
  }
  sketch_sync_written(dst, 0, 0, (int)w, (int)h);
  return 0;
}

extern "C" int sketch_native_image_adjustchannel(t_sketch_native_image *x, long c, float scale, float offset) {
  if (!has_pixels(x) || c < 0 || c > 3) return -1;
  const long long S = scaled(scale, 256.0), B = scaled(offset, 255.0);
  sketch_sync_tomemory(x);
  for (long j = 0; j < x->height; j++) {
    unsigned char *p = pixel(x, 0, j) + c;
    for (long i = 0; i < x->width; i++) {
      // Scale is in 256ths and offset in byte units. Scale 1.5 and offset 0.1 give S = 384 and B =
      // 25: 100 becomes 150 + 25 = 175, and 200 becomes 325, clamped to 255. The large limits in
      // scaled() times a byte need the 64-bit product.
      long long v = B + ((S * p[i * 4]) >> 8);
      p[i * 4] = (unsigned char)std::clamp(v, 0LL, 255LL);
    }
  }
  written_all(x);
  return 0;
}

// Symbols are unique per name, so comparing pointers is enough. The -1 for an unknown name is
// refused by the channel functions' range checks.
extern "C" long sketch_native_image_channel_sym2int(t_symbol *s) {
  static t_symbol *red = gensym("red"), *green = gensym("green"), *blue = gensym("blue"), *alpha = gensym("alpha");
  if (s == red) return RED;
  if (s == green) return GREEN;
  if (s == blue) return BLUE;
  if (s == alpha) return ALPHA;
  return -1;
}

extern "C" int sketch_native_image_flip(t_sketch_native_image *x, long h, long v) {
  if (!has_pixels(x)) return -1;
  sketch_sync_tomemory(x);
  if (h) {
    for (long j = 0; j < x->height; j++) {
      uint32_t *row = (uint32_t *)pixel(x, 0, j);
      // Stops at the middle, or the swaps would undo themselves; in a row of 5, pixel 2 stays in
      // place.
      for (long i = 0; i < x->width / 2; i++) std::swap(row[i], row[x->width - 1 - i]);
    }
  }
  if (v) {
    for (long j = 0; j < x->height / 2; j++)
      std::swap_ranges(pixel(x, 0, j), pixel(x, 0, j) + (size_t)x->width * 4, pixel(x, 0, x->height - 1 - j));
  }
  written_all(x);
  return 0;
}

// Pixel (j, i) of the source lands at (i, j) of the destination, cut to what fits both: a 4 x 3
// source fills a 3 x 4 destination completely.
extern "C" int sketch_native_image_swapxy(t_sketch_native_image *dst, t_sketch_native_image *src) {
  if (!has_pixels(dst) || !has_pixels(src)) return -1;
  sketch_sync_tomemory(src);
  sketch_sync_tomemory(dst);
  const long rows = std::min(src->width, dst->height), cols = std::min(src->height, dst->width);
  for (long j = 0; j < rows; j++)
    for (long i = 0; i < cols; i++) std::memcpy(pixel(dst, i, j), pixel(src, j, i), 4);
  sketch_sync_written(dst, 0, 0, (int)cols, (int)rows);
  return 0;
}
