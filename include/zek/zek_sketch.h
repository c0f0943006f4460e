/* The sketch engine's pixel buffers ("native images") and their offscreen
   GL contexts.  A native image is 32-bit pixels in memory order blue,
   green, red, alpha, rows top first, each row padded to 16 bytes.  Main
   thread only.  Read a buffer's bytes through sketch_native_image_getdata:
   a buffer that a GL context draws into is brought up to date there.
   Defined in libzekhost. */
#ifndef ZEK_SKETCH_H
#define ZEK_SKETCH_H

#include <stdint.h>
#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

struct _sketch_context;

/* The offscreen image every sketch draws into and every sketch image
   holds; on Linux it also stands for the offscreen graphics world. */
typedef struct _sketch_native_image {
  unsigned char *data;             /* first pixel, top-left; height x rowstride bytes */
  int32_t width;
  int32_t height;
  int32_t rowstride;               /* (4 x width + 15) & ~15 */
  uint32_t format;                 /* 'BGRA' */
  struct _sketch_context *context; /* the context drawing into it, or null */
} t_sketch_native_image;

/* Context options: flags 2 asks for a 16-bit depth buffer, 16 for the
   software renderer; rendererid is an output. */
typedef struct _sketch_context_options {
  long flags;
  long restoreport;
  long rendererid;
} t_sketch_context_options;

typedef struct _sketch_context t_sketch_context;

enum {
  SKETCH_CONTEXT_DEPTH = 2,
  SKETCH_CONTEXT_SOFTWARE = 16,
  SKETCH_RENDERER_GENERIC_FLOAT = 0x20400 /* the id every context reports */
};

/* Flags of sketch_native_image_copypixels and _copychannel. */
enum {
  SKETCH_COPY_SRC_DOUBLE = 1,
  SKETCH_COPY_DST_DOUBLE = 2,
  SKETCH_COPY_BLEND = 4,
  SKETCH_COPY_CONSTALPHA = 8,
  SKETCH_COPY_INVERT = 16
};

ZEK_API void sketch_sys_init(void);
ZEK_API t_sketch_context *sketch_create_context(t_sketch_native_image *image, t_sketch_context_options *options);
ZEK_API int sketch_destroy_context(t_sketch_context *context);
ZEK_API int sketch_setcontext_sys(t_sketch_context *context);
ZEK_API t_sketch_context *sketch_getcontext_sys(void);
ZEK_API int sketch_update_context(t_sketch_context *context);
ZEK_API int sketch_swap_buffers(t_sketch_context *context);

ZEK_API t_sketch_native_image *sketch_native_image_new(long width, long height);
ZEK_API void sketch_native_image_free(t_sketch_native_image *image);
ZEK_API unsigned char *sketch_native_image_getdata(t_sketch_native_image *image);
ZEK_API int sketch_native_image_getwidth(t_sketch_native_image *image);
ZEK_API int sketch_native_image_getheight(t_sketch_native_image *image);
ZEK_API int sketch_native_image_getrowstride(t_sketch_native_image *image);
ZEK_API int sketch_native_image_getformat(t_sketch_native_image *image);
ZEK_API int sketch_native_image_getpixelfloat(t_sketch_native_image *image, long x, long y, float *rgba);
ZEK_API int sketch_native_image_setpixelfloat(t_sketch_native_image *image, long x, long y, const float *rgba);
ZEK_API int sketch_native_image_getpixelchar(t_sketch_native_image *image, long x, long y, unsigned char *rgba);
ZEK_API int sketch_native_image_setpixelchar(t_sketch_native_image *image, long x, long y,
                                             const unsigned char *rgba);
ZEK_API void sketch_native_image_clearchar(t_sketch_native_image *image, const unsigned char *rgba);
ZEK_API void sketch_native_image_clearfloat(t_sketch_native_image *image, const float *rgba);
ZEK_API int sketch_native_image_clearchannelchar(t_sketch_native_image *image, long channel, unsigned char value);
ZEK_API int sketch_native_image_clearchannelfloat(t_sketch_native_image *image, long channel, float value);
ZEK_API int sketch_native_image_copypixels(t_sketch_native_image *dst, t_sketch_native_image *src, long flags,
                                           long dx, long dy, long dw, long dh, long sx, long sy, long sw, long sh,
                                           float alpha);
ZEK_API int sketch_native_image_copychannel(t_sketch_native_image *dst, t_sketch_native_image *src, long flags,
                                            long dstchannel, long srcchannel, float alpha);
ZEK_API int sketch_native_image_adjustchannel(t_sketch_native_image *image, long channel, float scale,
                                              float offset);
ZEK_API long sketch_native_image_channel_sym2int(t_symbol *s);
ZEK_API int sketch_native_image_flip(t_sketch_native_image *image, long horizontal, long vertical);
ZEK_API int sketch_native_image_swapxy(t_sketch_native_image *dst, t_sketch_native_image *src);

/* Start-up: the sketch and sketch_image classes. */
ZEK_API void sketch_init(void);
ZEK_API void sketch_image_init(void);

ZEK_EXTERN_C_END

#endif
