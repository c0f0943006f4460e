/* Placing a window-sized rectangle next to a point or another rectangle,
   kept 10 pixels inside the work area of the display under the point.
   Defined in libzekhost. */
#ifndef ZEK_RECTPLACE_H
#define ZEK_RECTPLACE_H

#include "zek_geometry.h"
#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

enum {
  RECT_POSITION_CENTER_H = 0x1,
  RECT_POSITION_CENTER_V = 0x2,
  RECT_POSITION_BELOW = 0x4,
  RECT_POSITION_ABOVE = 0x8,
  RECT_POSITION_LEFT = 0x10,
  RECT_POSITION_RIGHT = 0x20,
  RECT_POSITION_ALIGN_RIGHT = 0x40,
  RECT_POSITION_ALIGN_BOTTOM = 0x80,
  RECT_POSITION_ALIGN_LEFT = 0x100,
  RECT_POSITION_ALIGN_TOP = 0x200
};

/* Moves d in place (its size kept).  A point of (-1, -1) is r's centre. */
ZEK_API void rect_positionrect(const t_rect *r, double px, double py, t_rect *d, long flags, long distance);

/* Where the work area comes from: answers non-zero and fills *area for the
   display containing p.  Null restores the display query. */
typedef long (*t_rect_workarea_fn)(t_pt p, t_rect *area);
ZEK_API void rect_set_workarea_source(t_rect_workarea_fn fn);

ZEK_EXTERN_C_END

#endif
