/* barfield drawing and mouse editing.  The slider styles draw every
   slider anew on 16-bit rects; the scroll styles keep a history image
   that moves one pixel per new value event.  Paint holds the lock for
   its whole run; the mouse holds it only around value changes and sends
   after releasing it.  Positions are clamped to 16 bits before they are
   stored, so a huge box draws clipped, never wrapped.  Main thread. */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "plugins/barfield/barfield.h"
#include "plugins/common/ext_common.h"
#include "zek/zek_patcherview.h"
#include "zek/zek_qd.h"

using namespace ext;

namespace barfield {

namespace {

short to16(double v) { return sat_int16(v); }

// Takes one pixel off a side that has a border, leaving room for the one-pixel line draw_border
// puts there.
Rect inner_rect(const t_barfield *x, const Rect &r0) {
  Rect r = r0;
  if (x->border_left) r.left = (short)(r.left + 1);
  if (x->border_top) r.top = (short)(r.top + 1);
  if (x->border_right) r.right = (short)(r.right - 1);
  if (x->border_bottom) r.bottom = (short)(r.bottom - 1);
  return r;
}

bool vertical(const t_barfield *x) { return x->orientation != 0; }

/* Distance of v from the minimum along the value axis, halves rounded up.
   An empty range puts every value at the base. */
long val_to_pos(const t_barfield *x, double v, long extent) {
  // With a range of 0 to 127 and an extent of 100, the value 64 gives floor(50.39 + 0.5) = 50. A
  // reversed range has a negative span, and the division still puts rangemin at 0 and rangemax at
  // the full extent.
  double span = (double)x->rangemax - (double)x->rangemin;
  if (span == 0 || std::isnan(span)) return 0;
  double p = std::floor((double)extent * (v - (double)x->rangemin) / span + 0.5);
  return sat_int16(p);
}

// Picks the extent along the value axis: the height when vertical, the width otherwise. The result
// is a distance from the base, so vertical callers subtract it from the bottom edge.
long val_to_pos(const t_barfield *x, double v, const Rect &r) {
  return val_to_pos(x, v, vertical(x) ? (long)r.bottom - r.top : (long)r.right - r.left);
}

// Start of slot i across the slider axis, unrounded so that the division error does not pile up.
// Four sliders over 100 pixels from 0 start at 0, 25, 50 and 75; i = size gives the far edge, 100.
// It divides by size, so it must not run before the arrays exist; barfield_paint checks values
// first.
double slider_pos(const t_barfield *x, long i, const Rect &r) {
  double e = vertical(x) ? (double)r.right - r.left : (double)r.bottom - r.top;
  double s = vertical(x) ? (double)r.left : (double)r.top;
  return e / (double)x->size * (double)i + s;
}

// The colours repeat every candycane sliders. With candycane at 3, sliders 0, 1, 2, 3 take
// slidercolor, candicane[0], candicane[1] and slidercolor again. A count of zero or less gives
// slidercolor throughout, and places past 7 go on in the box colour table, place 8 taking index 2.
t_jrgba candycane_color(const t_barfield *x, long i) {
  long k = i % (x->candycane > 0 ? x->candycane : 1);
  if (k == 0) return x->slidercolor;
  if (k <= 7) return x->candicane[k - 1];
  t_jrgba c;
  set_jrgba_from_boxcolor_index(k - 6, &c);
  return c;
}

// When settype is 0 the drawing floors the value, so 4.7 is drawn at 4; the stored value is left
// as it is.
double shown_value(const t_barfield *x, double v) { return x->settype ? v : std::floor(v); }

/* a colour change costs a source change in the context: most boxes draw
   every slider in one colour */
void set_fore(t_qd *q, const t_jrgba &c) {
  if (memcmp(&q->q_forecolor, &c, sizeof c) != 0) qd_SetForeJColor(q, &c);
}

void paint_rect(t_qd *q, double left, double top, double right, double bottom) {
  Rect r;
  r.left = to16(left);
  r.top = to16(top);
  r.right = to16(right);
  r.bottom = to16(bottom);
  qd_PaintRect(q, &r);
}

void draw_border(t_barfield *x, t_jgraphics *g, double w, double h) {
  if (!(x->border_top || x->border_right || x->border_bottom || x->border_left)) return;
  jgraphics_set_source_jrgba(g, &x->bordercolor);
  jgraphics_set_line_width(g, 1);
  // Offsets of half a pixel centre the line on one pixel row or column; on a whole coordinate it
  // would straddle two and come out blurred.
  if (x->border_top) {
    jgraphics_move_to(g, 0, 0.5);
    jgraphics_line_to(g, w, 0.5);
  }
  if (x->border_right) {
    jgraphics_move_to(g, w - 0.5, 0);
    jgraphics_line_to(g, w - 0.5, h);
  }
  if (x->border_bottom) {
    jgraphics_move_to(g, 0, h - 0.5);
    jgraphics_line_to(g, w, h - 0.5);
  }
  if (x->border_left) {
    jgraphics_move_to(g, 0.5, 0);
    jgraphics_line_to(g, 0.5, h);
  }
  jgraphics_stroke(g);
}

void draw_error_rect(t_qd *q, const Rect &r) {
  // The foreground colour is saved here and put back at the end, so the caller's drawing state
  // survives.
  t_jrgba fore;
  qd_GetForeJColor(q, &fore);
  t_jrgba grey = {0.875, 0.875, 0.875, 1}, black = {0, 0, 0, 1};
  qd_SetForeJColor(q, &grey);
  qd_PaintRect(q, &r);
  qd_SetForeJColor(q, &black);
  qd_FrameRect(q, &r);
  qd_MoveTo(q, r.left, r.top);
  qd_LineTo(q, r.right, r.bottom);
  qd_MoveTo(q, r.right, r.top);
  qd_LineTo(q, r.left, r.bottom);
  qd_SetForeJColor(q, &fore);
}

void draw_bar_and_line(t_barfield *x, t_qd *q, long i, double left, double top, double right, double bottom,
                       double ltop, double lbottom, double lleft, double lright) {
  t_jrgba c = candycane_color(x, i);
  if (x->drawbars) {
    set_fore(q, c);
    paint_rect(q, left, top, right, bottom);
  }
  // The ghost bar goes down before the line so the line stays on top at full strength. A ghostbar
  // of 40 multiplies the colour's alpha by 0.4; at 0 no ghost is drawn.
  if (x->drawlines) {
    if (x->ghostbar > 0) {
      t_jrgba ghost = c;
      ghost.alpha *= (double)x->ghostbar / 100.0;
      set_fore(q, ghost);
      paint_rect(q, left, top, right, bottom);
    }
    set_fore(q, c);
    paint_rect(q, lleft, ltop, lright, lbottom);
  }
}

void draw_sliders(t_barfield *x, t_qd *q, const Rect &r0) {
  qd_SetForeJColor(q, &x->slidercolor);
  qd_PenSize(q, 1, 1);
  Rect r = inner_rect(x, r0);
  long n = std::min<long>(x->size, 32767), sp = to16(x->spacing), th = to16(x->thickness);
  double prev = -1;
  if (vertical(x)) {
    // The gap is taken off the far edge here and added again at the start of each slider. In a
    // width of 100 with 4 sliders and a spacing of 2, a slot is 24.5 wide: the first slider spans
    // 2 to 24.5 and the last one ends at 98.
    r.right = to16((double)r.right - sp);
    long z0 = val_to_pos(x, (double)x->rangemin, r);
    long B = r.bottom;
    // Signed bars grow from the row of value 0, others from the bottom. With a range of -64 to 63
    // over 100 rows, 0 lies 50 rows up, so negative values hang below that row and positive ones
    // rise from it.
    long zero = x->is_signed ? B - val_to_pos(x, 0.0, r) : B - z0;
    for (long i = 0; i < n; i++) {
      // The small addition lets a value a hair under an integer, such as 4.9999999, floor to 5
      // rather than 4.
      double v = shown_value(x, x->values[i] + 0.000001);
      long a = B - val_to_pos(x, v, r);
      double s0 = (double)sp + slider_pos(x, i, r), s1 = slider_pos(x, i + 1, r);
      // A slider that ends no further on than the last one drawn is skipped. When the rect has no
      // width left, the slots all end at the same place and one slider at most is drawn.
      if (s1 <= prev) continue;
      // Moving one edge by a pixel keeps the bar at least one row tall: a value exactly at zero
      // still paints the row from zero - 1 to zero.
      double top = (double)std::min(a, zero - 1), bottom = (double)std::max(a, zero);
      // Near the minimum the line stops moving down, so its full thickness stays above the base
      // instead of sliding out of the rect.
      double ltop = (double)std::min(a, B - z0 - th);
      draw_bar_and_line(x, q, i, s0, top, s1, bottom, ltop, ltop + (double)th, s0, s1);
      prev = s1;
      if (x->drawpeaks) {
        double p = shown_value(x, x->peaks[i]);
        double Y = (double)(B - val_to_pos(x, p, r));
        set_fore(q, x->peakcolor);
        qd_MoveTo(q, (double)to16(s0), Y);
        // s1 is where the next slot starts, so the peak line stops one pixel short of it.
        qd_LineTo(q, (double)to16(s1) - 1, Y);
      }
    }
    return;
  }
  r.bottom = to16((double)r.bottom - sp);
  long z0 = val_to_pos(x, (double)x->rangemin, r);
  long L = r.left;
  // Same rule as in the vertical case, but measured rightward from the left edge, so the position
  // is added instead of subtracted.
  long zero = L + z0 + (x->is_signed ? val_to_pos(x, 0.0, r) : 0);
  for (long i = 0; i < n; i++) {
    double v = shown_value(x, x->values[i]);
    long a = L + val_to_pos(x, v, r);
    double s0 = (double)sp + slider_pos(x, i, r), s1 = slider_pos(x, i + 1, r);
    if (s1 <= prev) continue;
    double left = (double)std::min(a, zero), right = (double)std::max(a, zero + 1);
    // The line's right edge is held at least th pixels from the base, so a slider at its minimum
    // still shows the whole line.
    double lright = (double)std::max(a, L + z0 + th);
    draw_bar_and_line(x, q, i, left, s0, right, s1, s0, s1, lright - (double)th, lright);
    prev = s1;
    if (x->drawpeaks && is_slider_style(x)) {
      double p = shown_value(x, x->peaks[i]);
      // A bar that ends at position a fills columns up to a - 1; the bar style therefore moves the
      // peak line back one column, onto the bar's last one.
      double X = (double)(L + val_to_pos(x, p, r) - (x->setstyle == STYLE_BAR ? 1 : 0));
      set_fore(q, x->peakcolor);
      qd_MoveTo(q, X, (double)to16(s0));
      qd_LineTo(q, X, (double)to16(s1) - 1);
    }
  }
}

void fill_bg(t_barfield *x, double px, double py, double w, double h) {
  jgraphics_set_source_jrgba(x->imagegc, &x->bgcolor);
  if (w > 0 && h > 0) jgraphics_rectangle_fill_fast(x->imagegc, px, py, w, h);
  // The source goes back to slidercolor even when nothing was filled, so drawing that follows on
  // this context does not pick up the background colour.
  jgraphics_set_source_jrgba(x->imagegc, &x->slidercolor);
}

void scroll(t_barfield *x, long a, long b, long dx, long dy) {
  long W = jgraphics_image_surface_get_width(x->image), H = jgraphics_image_surface_get_height(x->image);
  long w = W - a, h = H - b;
  jgraphics_image_surface_scroll(x->image, a, b, w, h, dx, dy, nullptr);
  // The pixels left behind by the shift still hold old content and must be blanked before new
  // values are drawn. With dx = 1 that is the single column at a.
  if (dx > 0) fill_bg(x, a, b, dx, h);
  else if (dx < 0) fill_bg(x, w + dx, b, -dx, h);
  else if (dy > 0) fill_bg(x, a, b, w, dy);
  else if (dy < 0) fill_bg(x, a, h + dy, w, -dy);
}

void draw_scope(t_barfield *x, t_qd *q, const Rect &r0) {
  qd_PenSize(q, 1, 1);
  Rect r = inner_rect(x, r0);
  qd_SetForeJColor(q, &x->slidercolor);
  qd_SetBackJColor(q, &x->bgcolor);
  // A fresh image holds no history yet, so the whole of it, border pixels included, is set to the
  // background once.
  if (x->needsclear) {
    qd_EraseRect(q, &r0);
    x->needsclear = 0;
  }
  // The exchange reads and clears the mark in one step, so a message that sets it during this
  // paint is kept for the next one. A repaint without new values ends here and leaves the history
  // where it is.
  if (!x->newdata.exchange(0)) return;
  long d = (x->setstyle == STYLE_POINTSCROLL || x->setstyle == STYLE_LINESCROLL) ? 1 : -1;
  bool line = x->setstyle == STYLE_LINESCROLL || x->setstyle == STYLE_REVLINESCROLL;
  long L = r.left, T = r.top;
  // The line styles draw from this value: from 0 when the range reaches below zero, otherwise from
  // the minimum.
  double base = !(x->rangemin < 0) ? (double)x->rangemin : 0.0;
  long n = x->size;
  t_jgraphics *g = x->imagegc;
  jgraphics_set_source_jrgba(g, &x->slidercolor);
  bool vert = vertical(x);
  if (vert) scroll(x, L, T, d, 0);
  else scroll(x, L, T, 0, d);
  /* each slider owns a band across the slider axis; the new column (or
     row) sits at the edge the history moves away from */
  double e = vert ? (double)r.bottom - r.top : (double)r.right - r.left;
  double start = vert ? r.top : r.left;
  double edge = vert ? (d > 0 ? (double)std::max(L, 0L) : (double)r.right - 1)
                     : (d > 0 ? (double)std::max(T, 0L) : (double)r.bottom - 1);
  for (long i = 0; i < n; i++) {
    long t = (long)(e / (double)n * (double)i + start);
    // The band ends one pixel before the next one starts. Four sliders over 100 pixels from 0 get
    // 0 to 24, 25 to 49 and so on, and values are scaled to the 24 steps inside a band.
    long u = (long)(e / (double)n * (double)(i + 1) + start - 1);
    long p = val_to_pos(x, shown_value(x, x->values[i]), u - t);
    long qb = line ? val_to_pos(x, base, u - t) : p;
    /* vertically values grow up from the band's last row, horizontally
       right from its first column */
    long a = vert ? u - p : t + p, b = vert ? u - qb : t + qb;
    // In the point styles both ends coincide and the length would be 0; the minimum of 1 makes the
    // point visible.
    double from = (double)std::min(a, b), len = (double)std::max(1L, std::labs(a - b));
    if (vert) jgraphics_rectangle_fill_fast(g, edge, from, 1, len);
    else jgraphics_rectangle_fill_fast(g, from, edge, len, 1);
  }
}

// The old image goes first, so a change of box size starts the history afresh. If the surface
// cannot be made, imagegc stays null and barfield_paint stops before using it.
void alloc_image(t_barfield *x, long w, long h) {
  barfield_freeimage(x);
  x->image = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h);
  x->needsclear = 1;
  x->imagegc = x->image ? jgraphics_create(x->image) : nullptr;
}

/* ---- mouse ---- */

/* Under the lock: the slider under (px, py) takes the value there; answers
   its index. */
long pos_to_val(t_barfield *x, long px, long py, const Rect &r) {
  long n = x->size;
  double range = (double)x->rangemax - (double)x->rangemin;
  // A rect squeezed to nothing by its borders counts as one pixel, which keeps the divisions below
  // defined.
  double w = std::max(1L, (long)r.right - r.left), h = std::max(1L, (long)r.bottom - r.top);
  double fi, value;
  if (vertical(x)) {
    fi = (double)(px - r.left) * (double)n / w;
    // The inverse of val_to_pos: with a range of 0 to 127 over 100 rows, a point 60 rows above the
    // bottom gives 76.2, stored as 76 in integer mode.
    value = range * (double)(r.bottom - py) / h + (double)x->rangemin;
  } else {
    fi = (double)(py - r.top) * (double)n / h;
    // The added 1 lets the last column inside the rect reach rangemax; without it the maximum
    // would need a point beyond the edge.
    value = range * (double)(px - r.left + 1) / w + (double)x->rangemin;
  }
  long i = sat_int32(fi);
  // A drag that leaves the box goes on editing the first or last slider. store then holds the
  // value within the range and raises the peak if needed.
  i = i <= 0 ? 0 : std::min(i, n - 1);
  if (!x->settype) value = round_half_away(value);
  store(x, i, value);
  return i;
}

void linear_interp(t_barfield *x, long a, long b) {
  // lastslider may be left over from a larger size, so both ends are checked against the current
  // one.
  if (a == b || a < 0 || b < 0 || a >= x->size || b >= x->size) return;
  long lo = std::min(a, b), hi = std::max(a, b);
  double step = (x->values[hi] - x->values[lo]) / (double)(hi - lo);
  double acc = x->values[lo];
  for (long k = lo + 1; k < hi; k++) {
    // The sum is kept unrounded and the two end sliders are not touched. From 10 at slider 2 to 20
    // at slider 6 the step is 2.5, so sliders 3, 4 and 5 get 12.5, 15 and 17.5.
    acc += step;
    store(x, k, x->settype ? acc : (double)sat_int32(acc + 0.5));
  }
}

bool box_rects(t_barfield *x, t_object *view, Rect &r0) {
  t_rect br;
  if (jbox_get_rect_for_view((t_object *)x, view, &br)) return false;
  qd_TRectToRectZero(&br, &r0);
  return true;
}

void mouse_point(t_pt pt, long &px, long &py) {
  px = to16(pt.x + 0.5);
  py = to16(pt.y + 0.5);
}

}  // namespace

// The context draws on the surface, so it is destroyed first. Clearing both pointers makes a
// second call do nothing.
void barfield_freeimage(t_barfield *x) {
  if (x->imagegc) jgraphics_destroy(x->imagegc);
  if (x->image) jgraphics_surface_destroy(x->image);
  x->imagegc = nullptr;
  x->image = nullptr;
}

void barfield_paint(t_barfield *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  t_rect br;
  if (!g || jbox_get_rect_for_view((t_object *)x, view, &br)) return;
  t_qd q;
  qd_initialize(&q, g);
  Rect r0;
  qd_TRectToRectZero(&br, &r0);
  Lock l(x);
  if (!x->values) {
    object_error((t_object *)x, "no slider memory allocated");
    draw_error_rect(&q, r0);
    return;
  }
  if (is_slider_style(x)) {
    draw_border(x, g, br.width, br.height);
    draw_sliders(x, &q, r0);
    return;
  }
  if (x->setstyle < STYLE_POINTSCROLL || x->setstyle > STYLE_REVLINESCROLL) return;
  long w = r0.right, h = r0.bottom;
  if (w <= 0 || h <= 0) return;
  if (!x->image || jgraphics_image_surface_get_width(x->image) != w ||
      jgraphics_image_surface_get_height(x->image) != h)
    alloc_image(x, w, h);
  if (!x->imagegc) return;
  t_qd iq;
  qd_initialize(&iq, x->imagegc);
  draw_scope(x, &iq, r0);
  t_rect whole = {0, 0, (double)w, (double)h};
  // The image covers the whole box, so here the border has to be drawn after it; drawn earlier it
  // would be painted over.
  jgraphics_image_surface_draw(g, x->image, whole, whole);
  draw_border(x, g, (double)w, (double)h);
}

void barfield_mousedown(t_barfield *x, t_object *view, t_pt pt, long modifiers) {
  if (!is_slider_style(x)) return;
  long px, py;
  mouse_point(pt, px, py);
  x->downh = (int16_t)px;
  x->downv = (int16_t)py;
  x->shiftdrag = (modifiers & 2) != 0;
  Rect r0;
  if (!box_rects(x, view, r0)) return;
  Rect r = inner_rect(x, r0);
  {
    Lock l(x);
    // With an empty range there is nothing to set, so the click ends without a change, an output
    // or a redraw.
    if (x->rangemin == x->rangemax || !x->values) return;
    x->lastslider = (int32_t)pos_to_val(x, px, py, r);
  }
  barfield_notify_modified(x);
  barfield_output(x);
  jbox_redraw(&x->box);
}

void barfield_mousedrag(t_barfield *x, t_object *view, t_pt pt, long) {
  if (!is_slider_style(x)) return;
  long px, py;
  mouse_point(pt, px, py);
  Rect r0;
  if (!box_rects(x, view, r0)) return;
  Rect r = inner_rect(x, r0);
  // While shiftdrag is set, the coordinate that selects the slider stays at the mouse-down point,
  // so the drag changes one slider's value however far the pointer strays sideways.
  if (x->shiftdrag) {
    if (vertical(x)) px = x->downh;
    else py = x->downv;
  }
  {
    Lock l(x);
    if (!x->values) return;
    long i = pos_to_val(x, px, py, r);
    // A fast drag can jump over sliders between two events; this fills them in. It needs the
    // previous index, so lastslider is updated after it.
    if (x->interp) linear_interp(x, x->lastslider, i);
    x->lastslider = (int32_t)i;
  }
  barfield_notify_modified(x);
  // With contdata off the drag stays silent and barfield_mouseup sends the final values.
  if (x->contdata) barfield_output(x);
  jbox_redraw(&x->box);
}

void barfield_mouseup(t_barfield *x, t_object *, t_pt, long) {
  x->shiftdrag = 0;
  if (!x->contdata) barfield_output(x);
  jbox_redraw(&x->box);
}

}  // namespace barfield
