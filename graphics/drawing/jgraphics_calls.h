/* The drawing API's host-internal entry points that take no toolkit
   types, for files that need none of the toolkit's headers
   (jgraphics_internal.h has the records and the rest).  Main thread only. */
#ifndef ZEK_GRAPHICS_JGRAPHICS_CALLS_H
#define ZEK_GRAPHICS_JGRAPHICS_CALLS_H

#include <cstdint>

#include "zek/zek.h"
#include "zek/zek_jgraphics.h"

struct t_jcolortransform {
  double red_scale = 1, red_offset = 0, green_scale = 1, green_offset = 0;
  double blue_scale = 1, blue_offset = 0, alpha_scale = 1, alpha_offset = 0;
};

/* contexts */
/* the serial g was made with while it lives, else 0: a held context
   pointer is checked against it before use */
uint64_t jgraphics_live_serial(const t_jgraphics *g);

/* surfaces */
/* false, after one error line naming who, for a negative size, a side over
   32768 or more than 1 GiB of pixels */
bool jgraphics_image_size_ok(const char *who, long width, long height, int pixelstride);
/* the shared-file cache forgets a surface being freed */
void jgraphics_image_cache_forget(t_jsurface *s);
/* ARGB bytes to premultiplied alpha in place */
void jgraphics_premultiply_argb(unsigned char *data, long width, long height, long rowbytes);

/* paths */
/* the elliptical arc counter-clockwise from angle1 to angle2 */
void jgraphics_ovalarc_negative(t_jgraphics *g, double xc, double yc, double radiusx, double radiusy,
                                double angle1, double angle2);

/* Whether the surface takes the solid fills that write its pixels
   themselves (jgraphics_internal.h): an image surface whose own graphics
   draws unclipped and untransformed. */
bool jgraphics_surface_direct(const t_jsurface *s);

/* Before the first toolkit font or image work outside a drawing context:
   the toolkit's singletons then go before their holders at exit. */
void jgraphics_toolkit_shutdown_at_exit();

#endif
