/* Image surfaces as pictures: made from files, memory, bundle resources or
   the caller's pixels, written as PNG or JPEG, read and written pixel by
   pixel, scrolled and drawn into a context; SVG drawings rendered through
   a context.  Included by zek_jgraphics.h.  Main thread only.
   Defined in libzekhost. */
#ifndef ZEK_JGRAPHICS_IMAGE_H
#define ZEK_JGRAPHICS_IMAGE_H

#include "zek_jgraphics.h"

/* Declares opaque surface and SVG handles that callers reach through these calls alone. A surface
   starts in a create call, is read or changed by pixel, rectangle or locked memory, and then goes
   to a draw call or a writer. An SVG goes from its create call through jsvg_render to
   jsvg_destroy. This header and zek_jgraphics.h include each other, so the surface, context and
   rect types must already be declared where zek_jgraphics.h pulls this one in. */
ZEK_EXTERN_C_BEGIN

typedef struct _jsvgimage t_jsvgimage;
/* The callback receives only release_arg, not the pixel pointer, so a caller whose callback must
   free the pixels passes them, or a record that holds them, as release_arg. */
typedef void (*t_jsurface_release)(void *arg);

ZEK_API t_jsurface *jgraphics_image_surface_create_from_filedata(const void *data, long size);
ZEK_API t_jsurface *jgraphics_image_surface_create_from_file(const char *name, short path);
ZEK_API t_jsurface *jgraphics_image_surface_create_referenced(const char *name, short path);
/* bundle: a t_zekbundle; resources are files of its resources folder */
ZEK_API t_jsurface *jgraphics_image_surface_create_from_resource(const void *bundle, const char *name);
/* rowbytes is separate from width because rows may be padded: with 4-byte pixels, width 10 and
   rowbytes 48, row 3 starts at byte 144, not 120. */
ZEK_API t_jsurface *jgraphics_image_surface_create_for_data(unsigned char *data, long format, long width,
                                                            long height, long rowbytes,
                                                            t_jsurface_release release, void *release_arg);
/* Has the same parameters as the call above, so the compiler cannot catch a mix-up. Premultiplied
   pixels hold colour already scaled by alpha: half-opaque pure red is 128, 0, 0 with alpha 128,
   not 255, 0, 0. */
ZEK_API t_jsurface *jgraphics_image_surface_create_for_data_premult(unsigned char *data, long format,
                                                                    long width, long height, long rowbytes,
                                                                    t_jsurface_release release,
                                                                    void *release_arg);
ZEK_API t_jsurface *jgraphics_image_surface_create_from_qtfile(const char *name, short path);

ZEK_API long jgraphics_get_resource_data(const void *bundle, const char *name, long extcount, const t_atom *exts,
                                         void **data, unsigned long *size);

ZEK_API long jgraphics_image_surface_writepng(t_jsurface *s, const char *name, short path, long dpi);
/* type 0 PNG, 1 JPEG; the block is the caller's (sysmem_freeptr) */
ZEK_API void jgraphics_write_image_surface_to_filedata(t_jsurface *s, long type, void **data, long *size);

ZEK_API void jgraphics_surface_set_device_offset(t_jsurface *s, double x, double y);
ZEK_API void jgraphics_surface_get_device_offset(t_jsurface *s, double *x, double *y);
ZEK_API void jgraphics_image_surface_get_pixel(t_jsurface *s, long x, long y, t_jrgba *c);
ZEK_API void jgraphics_image_surface_set_pixel(t_jsurface *s, long x, long y, double r, double g, double b,
                                               double a);
ZEK_API void jgraphics_image_surface_clear(t_jsurface *s, long x, long y, long width, long height);
/* Locate pixels with both returned strides, never with the width: at linestride 256 and
   pixelstride 4, two rows down and three pixels right is 2 * 256 + 3 * 4 = 524 bytes on. The
   pointer is not const, so the compiler will not stop a write through a read-only lock. */
ZEK_API unsigned char *jgraphics_image_surface_lockpixels_readonly(t_jsurface *s, long x, long y, long width,
                                                                   long height, long *linestride,
                                                                   long *pixelstride);
ZEK_API void jgraphics_image_surface_unlockpixels_readonly(t_jsurface *s, unsigned char *data);
ZEK_API unsigned char *jgraphics_image_surface_lockpixels(t_jsurface *s, long x, long y, long width,
                                                          long height, long *linestride, long *pixelstride);
ZEK_API void jgraphics_image_surface_unlockpixels(t_jsurface *s, unsigned char *data);
/* The uncovered part is a path because a diagonal scroll leaves an L shape, which one t_rect
   cannot describe. */
ZEK_API void jgraphics_image_surface_scroll(t_jsurface *s, long x, long y, long width, long height, long dx,
                                            long dy, t_jpath **uncovered);
ZEK_API void jgraphics_image_surface_draw(t_jgraphics *g, t_jsurface *s, t_rect src, t_rect dst);
ZEK_API void jgraphics_image_surface_draw_fast(t_jgraphics *g, t_jsurface *s);
/* x is ignored; the table is the library's (alloc 0) */
ZEK_API void jgraphics_getfiletypes(void *x, long *count, long **types, char *alloc);

ZEK_API t_jsvgimage *jsvg_create_from_file(const char *name, short path);
ZEK_API t_jsvgimage *jsvg_create_from_resource(const void *bundle, const char *name);
ZEK_API t_jsvgimage *jsvg_create_from_xmlstring(const char *text);
ZEK_API void jsvg_get_size(t_jsvgimage *svg, double *width, double *height);
ZEK_API void jsvg_render(t_jsvgimage *svg, t_jgraphics *g);
ZEK_API void jsvg_destroy(t_jsvgimage *svg);

ZEK_EXTERN_C_END

#endif
