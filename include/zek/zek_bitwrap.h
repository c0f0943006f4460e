/* Pixel-buffer descriptors and filtered rescaling of 4-plane images:
   seven reconstruction kernels, a horizontal pass into a float work
   buffer and a vertical pass into the destination.
   Defined in libzekhost. */
#ifndef ZEK_BITWRAP_H
#define ZEK_BITWRAP_H

#include "zek_geometry.h"
#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

/* Never owns the pixels.  data is the top-left pixel's first byte. */
typedef struct _bitwrap {
  unsigned char *data;
  int32_t width;
  int32_t height;
  int32_t rowbytes;
  int32_t planecount; /* one byte a plane, the planes of a pixel adjacent */
  int32_t bitdepth;
  int32_t reserved1;
  int32_t reserved2;
} t_bitwrap;

/* An offscreen world: the four values the wrap reads of its pixel map,
   plus its size so a rectangle outside it is refused. */
typedef struct _bitwrap_pixmap {
  unsigned char *baseaddr;
  int32_t rowbytes;
  int32_t width;
  int32_t height;
  int16_t pixelsize; /* bits a pixel */
  int16_t cmpsize;   /* bits a component */
} t_bitwrap_pixmap;

typedef struct _bitwrap_gworld {
  t_bitwrap_pixmap *pixmap;
} t_bitwrap_gworld;

typedef double (*t_bitwrap_filter)(double x);

ZEK_API double bitwrap_filter_filter(double x);
ZEK_API double bitwrap_box_filter(double x);
ZEK_API double bitwrap_triangle_filter(double x);
ZEK_API double bitwrap_bell_filter(double x);
ZEK_API double bitwrap_bspline_filter(double x);
ZEK_API double bitwrap_mitchell_filter(double x);
ZEK_API double bitwrap_lanczos3_filter(double x);
ZEK_API t_bitwrap_filter bitwrap_filter_default(void);

/* 0, or -1 when refused (the destination is then untouched). */
ZEK_API long bitwrap_interp(t_bitwrap *src, t_bitwrap *dst, t_bitwrap_filter f, double support);
/* 0, or 1 on failure (the descriptor is then untouched). */
ZEK_API long bitwrap_wrap_gworld(t_bitwrap *b, t_bitwrap_gworld *world, const t_qdrect *r);

ZEK_API long bitwrap_set(t_bitwrap *b, unsigned char *data, long width, long height, long rowbytes,
                         long planecount, long bitdepth);
ZEK_API long bitwrap_data_set(t_bitwrap *b, unsigned char *data);
ZEK_API unsigned char *bitwrap_data_get(t_bitwrap *b);
ZEK_API long bitwrap_width_set(t_bitwrap *b, long v);
ZEK_API long bitwrap_width_get(t_bitwrap *b);
ZEK_API long bitwrap_height_set(t_bitwrap *b, long v);
ZEK_API long bitwrap_height_get(t_bitwrap *b);
ZEK_API long bitwrap_rowbytes_set(t_bitwrap *b, long v);
ZEK_API long bitwrap_rowbytes_get(t_bitwrap *b);
ZEK_API long bitwrap_planecount_set(t_bitwrap *b, long v);
ZEK_API long bitwrap_planecount_get(t_bitwrap *b);
ZEK_API long bitwrap_bitdepth_set(t_bitwrap *b, long v);
ZEK_API long bitwrap_bitdepth_get(t_bitwrap *b);

ZEK_API void bitwrap_init(void);
ZEK_API void bitwrap_quit(void);

ZEK_API t_bitwrap_pixmap *CopyFromGWorld(t_bitwrap_gworld *world, void *unused);

ZEK_EXTERN_C_END

#endif
