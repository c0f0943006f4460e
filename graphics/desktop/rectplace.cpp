/* Window placement.  The work area comes from the display queries when
   they are linked in, or from a source the caller installs (tests fake
   their displays this way); with neither, nothing is clamped. */
#include "zek/zek_rectplace.h"
#include "zek/zek_jdesktop.h"


namespace {

t_rect_workarea_fn s_source;

bool work_area(t_pt p, t_rect *area) {
  if (s_source) return s_source(p, area) != 0;
  *area = {0, 0, 0, 0};
  jmonitor_getdisplayrect_forpoint(1, p, area);
  return area->width > 0 && area->height > 0;
}

constexpr double kMargin = 10;

}  // namespace

extern "C" void rect_set_workarea_source(t_rect_workarea_fn fn) { s_source = fn; }

extern "C" void rect_positionrect(const t_rect *r, double px, double py, t_rect *d, long flags, long distance) {
  if (!r || !d) return;
  if (px == -1 && py == -1) {
    px = r->x + r->width / 2;
    py = r->y + r->height / 2;
  }
  double dist = (double)distance;
  if (flags & RECT_POSITION_CENTER_H) d->x = px - d->width / 2;
  if (flags & RECT_POSITION_CENTER_V) d->y = py - d->height / 2;
  if (flags & RECT_POSITION_BELOW) d->y = py + dist;
  if (flags & RECT_POSITION_ABOVE) d->y = py - (dist + d->height);
  if (flags & RECT_POSITION_LEFT) d->x = px - (dist + d->width);
  if (flags & RECT_POSITION_RIGHT) d->x = px + dist;
  if (flags & RECT_POSITION_ALIGN_RIGHT) d->x = r->x + r->width - d->width;
  if (flags & RECT_POSITION_ALIGN_LEFT) d->x = r->x;
  if (flags & RECT_POSITION_ALIGN_TOP) d->y = r->y;
  if (flags & RECT_POSITION_ALIGN_BOTTOM) d->y = r->y + r->height - d->height;

  t_rect a;
  if (!work_area({px, py}, &a)) return;
  double right = a.x + a.width, bottom = a.y + a.height;
  if (a.x > d->x) d->x = a.x + kMargin;
  if (d->x + d->width > right) d->x = right - d->width - kMargin;
  if (a.y > d->y) d->y = a.y + kMargin;
  if (d->y + d->height > bottom) d->y = bottom - d->height - kMargin;
}
