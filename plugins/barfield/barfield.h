/* barfield: the record shared by the object (messages, attributes,
   presets, state) and its drawing and mouse editing.
   Locking: the recursive mutex guards size, values, outlist, peaks, the
   range and outbusy; newdata is atomic (set by messages on any thread,
   cleared by paint); the box's redraw mark is set on the main thread
   only; everything else is written on the main thread. */
#ifndef ZEK_PLUGINS_BARFIELD_BARFIELD_H
#define ZEK_PLUGINS_BARFIELD_BARFIELD_H

#include <atomic>
#include <cstdint>
#include <vector>

#include "zek/zek.h"

namespace barfield {

enum {
  BARFIELD_MAXSLIDERS = 32767,
  STYLE_THINLINE = 10,
  STYLE_BAR = 11,
  STYLE_POINTSCROLL = 12,
  STYLE_LINESCROLL = 13,
  STYLE_REVPOINTSCROLL = 14,
  STYLE_REVLINESCROLL = 15
};

struct t_barfield {
  t_jbox box;
  t_clock *outclock;
  int32_t size; /* 0 only while no arrays exist */
  int32_t settype;
  float rangemin;
  float rangemax;
  int32_t echo;
  int32_t setstyle;
  int32_t orientation;
  char border_left, border_top, border_right, border_bottom;
  int32_t spacing;
  int32_t thickness;
  int32_t is_signed;
  int32_t candycane;
  int32_t ghostbar;
  int32_t compatibility;
  std::atomic<char> newdata;
  char needsclear;
  char drawbars;
  char drawlines;
  int32_t drawpeaks;
  char shiftdrag;
  int16_t downv, downh;
  int32_t contdata;
  char interp;
  int32_t lastslider;
  t_jrgba slidercolor, bgcolor, peakcolor, bordercolor;
  t_jrgba candicane[7];
  double *values;
  t_atom *outlist;
  double *peaks;
  t_symbol *outselector;
  t_outlet *valueoutlet;
  t_outlet *listoutlet;
  t_jsurface *image;
  t_jgraphics *imagegc;
  t_systhread_mutex mutex;
  /* redraws asked for off the main thread wait here for it */
  t_qelem *redrawqelem;
  /* outputs in flight on outlist; while any is, a resize retires the old
     list here instead of freeing it under the receivers' feet */
  int32_t outbusy;
  std::vector<t_atom *> *retired;
};

struct Lock {
  t_barfield *x;
  explicit Lock(t_barfield *b) : x(b) { systhread_mutex_lock(x->mutex); }
  ~Lock() { systhread_mutex_unlock(x->mutex); }
  Lock(const Lock &) = delete;
  Lock &operator=(const Lock &) = delete;
};

/* v <= rangemin (NaN too) gives rangemin, else the smaller of v and
   rangemax, whatever the order of the two ends.  Under the lock. */
inline double clamp_value(const t_barfield *x, double v) {
  if (!(v > (double)x->rangemin)) return (double)x->rangemin;
  return v < (double)x->rangemax ? v : (double)x->rangemax;
}

inline void store(t_barfield *x, long i, double v) {
  x->values[i] = clamp_value(x, v);
  if (x->values[i] > x->peaks[i]) x->peaks[i] = x->values[i];
}

inline bool is_slider_style(const t_barfield *x) {
  return x->setstyle == STYLE_THINLINE || x->setstyle == STYLE_BAR;
}

/* integer-mode rounding of a mouse value: half away from zero, NaN to 0 */
double round_half_away(double v);

void barfield_output(t_barfield *x);
/* jbox_redraw on the main thread; from any other, through redrawqelem */
void barfield_redraw(t_barfield *x);
void barfield_notify_modified(t_barfield *x);

/* drawing and mouse (barfield_paint.cpp) */
void barfield_paint(t_barfield *x, t_object *view);
void barfield_mousedown(t_barfield *x, t_object *view, t_pt pt, long modifiers);
void barfield_mousedrag(t_barfield *x, t_object *view, t_pt pt, long modifiers);
void barfield_mouseup(t_barfield *x, t_object *view, t_pt pt, long modifiers);
void barfield_freeimage(t_barfield *x);

}  // namespace barfield

#endif
