/* kyvo.gain~ layout, painting and mouse: the fader and two meters in
   either orientation, the name above and the number (the text field)
   below.  A range that does not straddle 0 dB or has equal ends never
   divides by zero: each ratio falls back to 0.  Main thread. */
#include <algorithm>
#include <cmath>
#include <utility>

#include "plugins/kyvo.gain~/kyvogain.h"
#include "zek/zek_jdesktop.h"
#include "zek/zek_patcherview.h"

namespace {

t_object *ob(t_kyvogain *x) { return (t_object *)x; }
t_jbox *jb(t_kyvogain *x) { return &x->box.z_box; }

// A NaN fails both comparisons and comes back unchanged, so a caller that may hold one has to
// screen it first, as ratio and the drag handler do.
double clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
/* a / b, or 0 where that is not a finite number */
double ratio(double a, double b) {
  double r = a / b;
  return std::isfinite(r) ? r : 0;
}

// Length in pixels, along the fader's axis, of the segment for 0 dB and above. Both orientations
// use it, for drawing and for hit testing.
double cliplen(t_kyvogain *x) { return x->clip_size == 1 ? 15 : 9; }

void fill_rect(t_jgraphics *g, const t_jrgba &c, double x, double y, double w, double h) {
  jgraphics_set_source_jrgba(g, &c);
  jgraphics_rectangle(g, x, y, w, h);
  jgraphics_fill(g);
}

// The points (x0,y0) and (x1,y1) set the axis of the colour change; the last four numbers set the
// area painted, which need not match it. The pattern belongs to this function and is destroyed
// after the fill. If it cannot be created, nothing is drawn.
void fill_gradient(t_jgraphics *g, double x0, double y0, const t_jrgba &a, double x1, double y1, const t_jrgba &b,
                   double rx, double ry, double rw, double rh) {
  t_jpattern *p = jgraphics_pattern_create_linear(x0, y0, x1, y1);
  if (!p) return;
  jgraphics_pattern_add_color_stop_rgba(p, 0, a.red, a.green, a.blue, a.alpha);
  jgraphics_pattern_add_color_stop_rgba(p, 1, b.red, b.green, b.blue, b.alpha);
  jgraphics_set_source(g, p);
  jgraphics_rectangle(g, rx, ry, rw, rh);
  jgraphics_fill(g);
  jgraphics_pattern_destroy(p);
}

// Finishes a path the caller has left open, so nothing may start another path in between. The
// preserving fill keeps the outline for the stroke that follows. With focus, fill and border share
// one colour.
void triangle_paint(t_kyvogain *x, t_jgraphics *g) {
  jgraphics_close_path(g);
  jgraphics_set_source_jrgba(g, x->common.hasfocus ? &x->trioncolor : &x->tricolor);
  jgraphics_fill_preserve(g);
  jgraphics_set_line_width(g, 1);
  jgraphics_set_source_jrgba(g, x->common.hasfocus ? &x->trioncolor : &x->tribordercolor);
  jgraphics_stroke(g);
}

// Pixel positions of the upright fader. T to CB is the segment for 0 dB and above, then one pixel
// of gap, then MT to B for everything below 0 dB. MH is the length of that lower part and FH spans
// the whole; xL and xR are the left edges of the two 5-pixel columns.
struct Vertical {
  double T, B, C, CB, MT, MH, FH, xL, xR;
};

// The painter and the mouse handlers each call this, so a click lands on what was drawn. With h =
// 100, textheight 12, name and number shown and the short clip segment: T = 15, B = 85, CB = 24,
// MT = 25, MH = 60, FH = 70.
Vertical vertical_layout(t_kyvogain *x, double w, double h) {
  Vertical v;
  v.T = std::trunc(x->showname ? 3 + x->textheight : 3);
  v.B = std::trunc(x->common.shownumber ? h - 3 - x->textheight : h - 3);
  v.C = cliplen(x);
  v.CB = v.T + v.C;
  v.MT = v.CB + 1;
  v.MH = v.B - v.MT;
  v.FH = v.B - v.T;
  // From 35 pixels up the columns sit around the centre, at 15 and 22 for a width of 40; below
  // that they keep fixed places at the left edge. The mouse handlers test the same limit of 35.
  if (w >= 35) {
    v.xL = std::trunc(w) * 0.5 - 5;
    v.xR = std::trunc(w) * 0.5 + 2;
  } else {
    v.xL = 2;
    v.xR = 9;
  }
  return v;
}

// With two channels each one gets its own column; a single channel is drawn in both. The array out
// must have room for two entries. The horizontal painter passes rows instead of columns.
void channel_columns(t_kyvogain *x, int c, double a, double b, double *out, int *count) {
  if (x->channelmode == 0) {
    out[0] = c == 0 ? a : b;
    *count = 1;
  } else {
    out[0] = a;
    out[1] = b;
    *count = 2;
  }
}

/* a channel's level and held peak in dB, clamped to the display range;
   the peak shows while held and above the parameter minimum */
struct Levels {
  double level, peak;
  bool showpeak;
};

// The painters compare the clamped level with lo to skip drawing, so silence, which converts to
// -999 dB, leaves the background bare. The peak test uses the value before clamping: a peak above
// R0 but under lo still shows, at the lo end.
Levels channel_levels(t_kyvogain *x, int c, double lo, double hi, double R0) {
  Levels m;
  m.level = clamp(kyvogain_atodb(kyvo_load(x->envelope[c])), lo, hi);
  double peak = kyvogain_atodb(kyvo_load(x->held[c]));
  m.showpeak = kyvogain_load(x->holdcount[c]) > 0 && peak > R0;
  m.peak = clamp(peak, lo, hi);
  return m;
}

void paint_vertical(t_kyvogain *x, t_jgraphics *g, double w, double h, double Vc, double Vl) {
  Vertical L = vertical_layout(x, w, h);
  // metertop and sliderbottom are also the horizontal layout's fields, where
  // kyvogain_calculate_spacing sets them. This paint overwrites them, so a change of orientation
  // must run the spacing again before a horizontal paint or click relies on them.
  x->slidertop = L.T;
  x->sliderbottom = L.B;
  x->clipbottom = L.CB;
  x->metertop = L.MT;
  double lo = x->display_range[0], hi = x->display_range[1];
  double R0, R1;
  // Two scales are in play: the meters use the display range, while the triangle and the dot use
  // the parameter's own range. Their positions agree only where the two ranges do.
  kyvoutils_getminmax(ob(x), &R0, &R1);
  bool active = x->common.active;

  for (double col : {L.xL, L.xR}) {
    fill_rect(g, x->slidercolor, col, L.T, 5, L.CB - L.T);
    fill_rect(g, x->slidercolor, col, L.MT, 5, L.MH);
  }
  int channels = x->channelmode == 0 ? 2 : 1;
  for (int c = 0; c < channels; c++) {
    double cols[2];
    int ncols;
    channel_columns(x, c, L.xL, L.xR, cols, &ncols);
    Levels m = channel_levels(x, c, lo, hi, R0);
    double level = m.level, peak = m.peak;
    bool showpeak = m.showpeak;
    for (int k = 0; k < ncols; k++) {
      double col = cols[k];
      if (level != lo) {
        if (level >= 0) {
          // u counts down from the top: 0 at hi, 1 at 0 dB. With hi = 6 and a level of 3 dB, u =
          // 0.5 and the bar starts halfway up the clip segment.
          double u = 1 - ratio(level, hi);
          t_jrgba K;
          kyvogain_interpcolor(x, &u, &K, 1);
          double y0 = L.T + (L.CB - L.T) * u;
          // The gradient runs from the colour computed for y0 to the hot colour at 0 dB, so a
          // given height keeps its colour while the level moves.
          fill_gradient(g, 2.5, y0, K, 2.5, L.CB, x->hotcolor, col, y0, 5, L.CB - y0);
          fill_gradient(g, w * 0.5, L.MT, active ? x->warmcolor : x->inactivewarmcolor, w * 0.5, L.FH,
                        active ? x->coldcolor : x->inactivecoldcolor, col, L.MT, 5, L.MH);
        } else {
          // The share of the way from lo up to 0 dB. With lo = -70 and a level of -35, t = 0.5, so
          // the lower half of the meter is lit.
          double t = ratio(level - lo, 0 - lo);
          double y0 = L.MT + L.MH * (1 - t);
          t_jrgba K;
          kyvogain_interpcolor(x, &t, &K, 0);
          fill_gradient(g, w * 0.5, y0, active ? K : x->inactivewarmcolor, w * 0.5, L.B,
                        active ? x->coldcolor : x->inactivecoldcolor, col, y0, 5, L.B - y0);
        }
      }
      if (showpeak) {
        t_jrgba K;
        double y;
        if (peak >= 0) {
          double u = 1 - ratio(peak, hi);
          kyvogain_interpcolor(x, &u, &K, 1);
          y = L.T + (L.CB - L.T) * u;
        } else {
          double t = ratio(peak - lo, 0 - lo);
          if (active) kyvogain_interpcolor(x, &t, &K, 0);
          else K = x->inactivewarmcolor;
          y = L.MT + L.MH * (1 - t);
        }
        // Rounding down to a whole pixel keeps the one-pixel line from being spread over two rows.
        fill_rect(g, K, col, std::floor(y), 5, 1);
      }
    }
  }

  // Turns the normalised value into the parameter's units, so its sign tells which of the two
  // segments holds the dot.
  double m = R0 + Vl * (R1 - R0);
  double my;
  // Subtracting 2 centres the 4-pixel dot on the value, and the limits keep it between T and B: at
  // the maximum it would begin at T - 2 and is held at T.
  if (m >= 0) my = std::max(L.T, std::floor(L.T + (L.CB - L.T) * (1 - ratio(m, R1))) - 2);
  else my = std::min(L.B - 4, L.MT + L.MH * (1 - ratio(m - R0, 0 - R0)) - 2);
  jgraphics_set_source_jrgba(g, &x->modulationcolor);
  jgraphics_ellipse(g, L.xR + 10, my, 4, 4);
  jgraphics_fill(g);

  // The triangle's tip points at the value, two pixels right of the second column; its base lies 8
  // pixels further right and reaches 4 pixels up and down.
  double xA = L.xR + 7;
  double v = R0 + Vc * (R1 - R0);
  if (v >= 0) {
    double yC = L.T + (L.CB - L.T) * (1 - ratio(v, R1));
    jgraphics_move_to(g, xA, yC);
    if (yC - 4 < L.T) {
      // A corner that would pass T is cut off level. The slanted edge moves 2 pixels across for
      // each pixel up, so the cut lies twice the overshoot back from the base: with yC = T + 1 the
      // overshoot is 3 and the cut is at xA + 2.
      jgraphics_line_to(g, xA + 8 - 2 * (L.T - (yC - 4)), L.T);
      jgraphics_line_to(g, xA + 8, L.T);
    } else {
      jgraphics_line_to(g, xA + 8, yC - 4);
    }
    jgraphics_line_to(g, xA + 8, yC + 4);
  } else {
    double yC = L.MT + L.MH * (1 - ratio(v - R0, 0 - R0));
    jgraphics_move_to(g, xA, yC);
    jgraphics_line_to(g, xA + 8, yC - 4);
    // The same cut at the lower end. The base corner comes before the cut point here, so the
    // outline keeps going round in one direction.
    if (yC + 4 > L.B) {
      jgraphics_line_to(g, xA + 8, L.B);
      jgraphics_line_to(g, xA + 8 - 2 * (yC + 4 - L.B), L.B);
    } else {
      jgraphics_line_to(g, xA + 8, yC + 4);
    }
  }
  triangle_paint(x, g);

  // The mark's position travels in common, so it has to be stored before the call that receives
  // it.
  x->common.automarkx = L.xR + 9;
  x->common.automarky = L.T + L.FH * (1 - Vc) - 2.5;
  kyvoutils_common_paintautomation(ob(x), &x->common, g);
}

// ML is the width of the part below 0 dB, which starts at x = 2, and not a coordinate. With w =
// 100 and a clip length of 9: SL = 95, ML = 85, so that part covers 2 to 87, then CS = 88 and CE =
// 97.
void calc_horizontal(t_kyvogain *x, double w, double *SL, double *ML, double *CS, double *CE) {
  double C = cliplen(x);
  *SL = std::trunc(w - 5);
  *ML = *SL - 1 - C;
  *CS = std::floor(*ML + 3);
  *CE = *CS + C;
}

void paint_horizontal(t_kyvogain *x, t_jgraphics *g, double w, double h, double Vc, double Vl) {
  double SL, ML, CS, CE, C = cliplen(x);
  calc_horizontal(x, w, &SL, &ML, &CS, &CE);
  // The first row's position comes from kyvogain_calculate_spacing, which must have run for this
  // orientation. Rows are 5 pixels high with 2 between them.
  double y1 = x->metertop, y2 = y1 + 7;
  double lo = x->display_range[0], hi = x->display_range[1];
  double R0, R1;
  kyvoutils_getminmax(ob(x), &R0, &R1);
  bool active = x->common.active;

  for (double row : {y1, y2}) {
    fill_rect(g, x->slidercolor, 2, row, ML, 5);
    fill_rect(g, x->slidercolor, CS, row, C, 5);
  }
  int channels = x->channelmode == 0 ? 2 : 1;
  for (int c = 0; c < channels; c++) {
    double rows[2];
    int nrows;
    channel_columns(x, c, y1, y2, rows, &nrows);
    Levels m = channel_levels(x, c, lo, hi, R0);
    double level = m.level, peak = m.peak;
    bool showpeak = m.showpeak;
    for (int k = 0; k < nrows; k++) {
      double row = rows[k];
      if (level != lo) {
        if (level >= 0) {
          double t = ratio(level, hi), u = 1 - t;
          t_jrgba K;
          kyvogain_interpcolor(x, &u, &K, 1);
          double xK = CS + (CE - CS) * t;
          // Levels grow to the right here, so the stops are in the opposite order to the vertical
          // painter: hot at CS, the level's own colour at xK.
          fill_gradient(g, CS, h * 0.5, x->hotcolor, xK, h * 0.5, K, CS, row, xK - CS, 5);
          fill_gradient(g, 2, h * 0.5, active ? x->coldcolor : x->inactivecoldcolor, SL, h * 0.5,
                        active ? x->warmcolor : x->inactivewarmcolor, 2, row, ML, 5);
        } else {
          double t = ratio(level - lo, 0 - lo);
          // d is the unlit length at the right end, in whole pixels. With ML = 85 and t = 0.5, d =
          // 42, so 43 pixels are lit, from x = 2 to 45.
          double d = std::floor((1 - t) * ML);
          t_jrgba K;
          kyvogain_interpcolor(x, &t, &K, 0);
          fill_gradient(g, 2, h * 0.5, active ? x->coldcolor : x->inactivecoldcolor, ML + 2 - d, h * 0.5,
                        active ? K : x->inactivewarmcolor, 2, row, ML - d, 5);
        }
      }
      if (showpeak) {
        t_jrgba K;
        double px;
        if (peak >= 0) {
          double u = 1 - ratio(peak, hi);
          kyvogain_interpcolor(x, &u, &K, 1);
          px = std::floor(CS + (CE - CS) * ratio(peak, hi));
        } else {
          double t = ratio(peak - lo, 0 - lo);
          kyvogain_interpcolor(x, &t, &K, 0);
          // This is the last lit pixel for the same t: with ML = 85 and t = 0.5 it gives 85 - 42 +
          // 1 = 44.
          px = ML - std::floor((1 - t) * ML) + 1;
        }
        fill_rect(g, K, px, row, 1, 5);
      }
    }
  }

  double m = R0 + Vl * (R1 - R0);
  double mx;
  // The upper branch subtracts the dot's radius of 2. In the lower one that radius cancels against
  // the 2-pixel left margin, so neither appears.
  if (m >= 0) mx = std::min(CE - 4, std::floor(CS + (CE - CS) * ratio(m, R1)) - 2);
  else mx = std::max(2.0, ML * ratio(m - R0, 0 - R0));
  jgraphics_set_source_jrgba(g, &x->modulationcolor);
  jgraphics_ellipse(g, mx, y2 + 10, 4, 4);
  jgraphics_fill(g);

  double yA = y2 + 7;
  double v = R0 + Vc * (R1 - R0);
  double xC;
  if (v >= 0) {
    xC = std::floor(CS + (CE - CS) * ratio(v, R1));
    jgraphics_move_to(g, xC, yA);
    if (xC + 4 > CE) {
      // The edge falls 2 pixels for each pixel across, so the cut lies twice the overshoot above
      // the base. With the tip at CE the overshoot is 4 and the right edge drops straight down
      // from the tip.
      jgraphics_line_to(g, CE, yA + 8 - 2 * (xC + 4 - CE));
      jgraphics_line_to(g, CE, yA + 8);
    } else {
      jgraphics_line_to(g, xC + 4, yA + 8);
    }
    jgraphics_line_to(g, xC - 4, yA + 8);
  } else {
    double t = ratio(v - R0, 0 - R0);
    xC = ML + 2 - (1 - t) * ML;
    jgraphics_move_to(g, xC, yA);
    if (xC - 4 < 2) {
      jgraphics_line_to(g, 2, yA + 8 - 2 * (2 - (xC - 4)));
      jgraphics_line_to(g, 2, yA + 8);
    } else {
      jgraphics_line_to(g, xC - 4, yA + 8);
    }
    jgraphics_line_to(g, xC + 4, yA + 8);
  }
  triangle_paint(x, g);

  /* beside the triangle's right corner, where it follows the value */
  x->common.automarkx = std::min(w - 6, xC + 6);
  x->common.automarky = yA + 2;
  kyvoutils_common_paintautomation(ob(x), &x->common, g);
}

// A hidden number keeps its text field and is drawn with zero alpha. The stored textcolor is left
// alone, so showing the number again restores its colour. Call this after a change to either
// setting.
void set_textfield_color(t_kyvogain *x) {
  t_object *tf = jbox_get_textfield(ob(x));
  if (!tf) return;
  t_jrgba c = x->textcolor;
  if (!x->common.shownumber) c.alpha = 0;
  textfield_set_textcolor(tf, &c);
}

void spacing_current(t_kyvogain *x) {
  t_rect r;
  jbox_get_patching_rect(ob(x), &r);
  // Only the horizontal form writes a height back, since its height follows from the font and the
  // two text settings; an upright fader keeps the height it has.
  kyvogain_calculate_spacing(x, &r, x->orientation == 1);
}

/* normalised value of 0 dB */
double zero_position(double R0, double R1) { return ratio(-R0, R1 - R0); }

}  // namespace

// Works in place, with each side of 0 scaled by itself: for a range of -70 to 6, -35 and 3 both
// become 0.5. Zero counts as the upper side and stays 0. If high is not positive, a value of 0 or
// more is left as it is.
void kyvogain_valnormalize(t_kyvogain *, double *v, double *low, double *high) {
  if (*v < 0) *v = ratio(*v - *low, 0 - *low);
  else if (*high > 0) *v = *v / *high;
}

// At t = 0 the result is the overload or cold colour, at 1 the hot or warm one. On the hot side t
// therefore runs downwards from the top, which is why callers pass 1 minus the ratio. t is not
// clamped here.
void kyvogain_interpcolor(t_kyvogain *x, double *t, t_jrgba *rgba, long hot) {
  const t_jrgba &a = hot ? x->overloadcolor : x->coldcolor;
  const t_jrgba &b = hot ? x->hotcolor : x->warmcolor;
  double k = *t;
  rgba->red = a.red + (b.red - a.red) * k;
  rgba->green = a.green + (b.green - a.green) * k;
  rgba->blue = a.blue + (b.blue - a.blue) * k;
  rgba->alpha = a.alpha + (b.alpha - a.alpha) * k;
}

// Upright, this refreshes textheight and the text field and leaves size alone. Horizontal, it
// replaces size->height: with a text height of 12 and name and number shown, metertop = 14 and the
// height is 22 + 14 + 14 = 50. If no font can be created the text height counts as 0.
void kyvogain_calculate_spacing(t_kyvogain *x, t_rect *size, long apply) {
  double hM = 0, wM = 0;
  t_jfont *f = jfont_create(jbox_get_fontname(ob(x))->s_name, jbox_get_font_slant(ob(x)),
                            jbox_get_font_weight(ob(x)), jbox_get_fontsize(ob(x)));
  if (f) {
    jfont_text_measure(f, "M", &wM, &hM);
    jfont_destroy(f);
  }
  t_object *tf = jbox_get_textfield(ob(x));
  if (x->orientation == 0) {
    x->textheight = hM;
    if (tf) {
      textfield_set_textmargins(tf, 0, 0, 0, 0);
      textfield_set_justification(tf, 20);
    }
  } else {
    double height = 22;
    if (x->showname) {
      x->metertop = hM + 2;
      height += hM + 2;
    } else {
      x->metertop = 3;
      height += 3;
    }
    height += x->common.shownumber ? hM + 2 : 3;
    size->height = std::round(height);
    // The triangle's base is at metertop + 22, two pixels beyond this; the hit test adds those two
    // back.
    x->sliderbottom = x->metertop + 20;
    if (tf) {
      textfield_set_textmargins(tf, 3, 0, 3, 0);
      textfield_set_justification(tf, 17);
    }
  }
  set_textfield_color(x);
  // Both rectangles are read again before writing, so each keeps its own position and width and
  // takes just the new height.
  if (apply) {
    t_rect r;
    jbox_get_patching_rect(ob(x), &r);
    r.height = size->height;
    jbox_set_patching_rect(ob(x), &r);
    jbox_get_presentation_rect(ob(x), &r);
    r.height = size->height;
    jbox_set_presentation_rect(ob(x), &r);
  }
}

t_zek_err kyvogain_setattr_orientation(t_kyvogain *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  t_atom_long n = atom_getlong(av);
  char o = n < 1 ? 0 : 1;
  // An unchanged value must stop here, because each pass below swaps width and height again.
  if (o == x->orientation) return 0;
  x->orientation = o;
  t_rect r, p;
  jbox_get_patching_rect(ob(x), &r);
  jbox_get_presentation_rect(ob(x), &p);
  std::swap(r.width, r.height);
  std::swap(p.width, p.height);
  jbox_set_patching_rect(ob(x), &r);
  jbox_set_presentation_rect(ob(x), &p);
  // The spacing reads x->orientation, so the new value has to be stored before this. Going
  // horizontal, a 40 by 200 box becomes 200 by 40 and then takes its height from the font.
  kyvogain_calculate_spacing(x, &r, o == 1);
  return 0;
}

t_zek_err kyvogain_setattr_showname(t_kyvogain *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  x->showname = atom_getlong(av) != 0;
  spacing_current(x);
  return 0;
}

t_zek_err kyvogain_setattr_shownumber(t_kyvogain *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  x->common.shownumber = atom_getlong(av) != 0;
  spacing_current(x);
  return 0;
}

t_zek_err kyvogain_textcolor_setattr(t_kyvogain *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  kyvoutils_color_from_atoms(x->textcolor, ac, av);
  set_textfield_color(x);
  return 0;
}

long kyvogain_oksize(t_kyvogain *x, t_rect *rect, t_symbol *) {
  // The flag stops a nested call from adjusting a rectangle while an outer call is still at work;
  // every path that sets it also clears it.
  if (x->inoksize || !rect) return 0;
  x->inoksize = 1;
  if (x->orientation == 0) {
    // The small subtraction keeps rounding noise from adding a pixel: 100.00005 stays 100, while
    // 100.4 becomes 101.
    rect->width = std::max(27.0, std::ceil(rect->width - 0.0001));
    rect->height = std::max(50.0, std::ceil(rect->height - 0.0001));
    kyvogain_calculate_spacing(x, rect, 0);
  } else {
    // The proposed height is ignored in this orientation: the copy receives the height that fits
    // the text, and that one is handed back. Apply is 0, so the box's own rectangles are not
    // touched.
    t_rect scratch = *rect;
    kyvogain_calculate_spacing(x, &scratch, 0);
    rect->width = std::max(50.0, std::ceil(rect->width - 0.0001));
    rect->height = scratch.height;
  }
  x->inoksize = 0;
  return 0;
}

void kyvogain_paint(t_kyvogain *x, t_object *view) {
  long dirty = kyvoutils_getparaminfo_long(ob(x), KYVO_INFO_DIRTY);
  double Vc = clamp(kyvoutils_param_value(ob(x), 1, 0), 0, 1);
  double Vl = clamp(kyvoutils_param_value(ob(x), 0, 0), 0, 1);
  t_rect r;
  if (jbox_get_rect_for_view(ob(x), view, &r)) return;
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  if (x->orientation == 1) paint_horizontal(x, g, r.width, r.height, Vc, Vl);
  else paint_vertical(x, g, r.width, r.height, Vc, Vl);

  t_symbol *name = x->showname ? kyvoutils_getshortname(ob(x)) : nullptr;
  if (name && name->s_name[0]) {
    t_jfont *f = jfont_create(jbox_get_fontname(ob(x))->s_name, jbox_get_font_slant(ob(x)),
                              jbox_get_font_weight(ob(x)), jbox_get_fontsize(ob(x)));
    t_jrgba clear = {0, 0, 0, 0};
    t_jtextlayout *l = jtextlayout_withbgcolor(g, &clear);
    // Font and layout are tested together for drawing but released one by one, so a failure of
    // either does not leak the other.
    if (f && l) {
      jtextlayout_set(l, name->s_name, f, 0, 0, r.width, r.height, 12, 3);
      jtextlayout_settextcolor(l, &x->textcolor);
      jtextlayout_draw(l, g);
    }
    if (l) jtextlayout_destroy(l);
    if (f) jfont_destroy(f);
  }
  kyvoutils_common_dirty(g, &r, dirty);
}

void kyvogain_paintoverchildren(t_kyvogain *x, t_object *view) {
  t_rect r;
  if (jbox_get_rect_for_view(ob(x), view, &r)) return;
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  kyvoutils_common_paintlearning(ob(x), &x->common, g, &r);
  // The learning overlay has had the rectangle as the view gave it; the focus corner gets it moved
  // to the origin, so this must stay between the two calls.
  r.x = r.y = 0;
  kyvoutils_focus_corner(&x->common, g, &r);
}

void kyvogain_mousedown(t_kyvogain *x, t_object *view, t_pt pt, long) {
  // Cleared before any early return, so a click that sets no value, a relative one included,
  // leaves the mouse-up handler nothing to do.
  x->dragging = 0;
  if (!kyvoutils_common_can_change_state(ob(x), &x->common)) {
    jbox_set_mousedragdelta(ob(x), 0);
    return;
  }
  t_rect r;
  if (jbox_get_rect_for_view(ob(x), view, &r)) return;
  double w = r.width, h = r.height, px = pt.x, py = pt.y;
  double R0, R1;
  kyvoutils_getminmax(ob(x), &R0, &R1);
  double Z = zero_position(R0, R1);
  double n;
  if (x->orientation == 0) {
    Vertical L = vertical_layout(x, w, h);
    double b0 = w >= 35 ? w * 0.5 - 13 : 0, b1 = w >= 35 ? w * 0.5 + 23 : w;
    if (px < b0 || px > b1 || py >= L.B) {
      jbox_set_mousedragdelta(ob(x), py > L.B ? 1 : 0);
      return;
    }
    if (x->relative) {
      jbox_set_mousedragdelta(ob(x), 1);
      return;
    }
    if (py >= L.T && py <= L.CB) {
      double d = clamp(ratio(py - L.T, L.CB - L.T), 0, 1);
      // The inverse of the painter's mapping. For a range of -70 to 6 the upper segment holds 6/76
      // of the normalised range, so a click at its middle gives 1 - 0.5 * 0.079 = 0.961, which is
      // 3 dB.
      n = 1 - d * ratio(R1, R1 - R0);
    } else {
      double d = clamp(ratio(py - L.MT, L.B - L.MT), 0, 1);
      n = (1 - d) * Z;
    }
  } else {
    if (px <= 2 || px >= w - 2 || py <= x->metertop || py >= x->sliderbottom + 2) {
      jbox_set_mousedragdelta(ob(x), 0);
      return;
    }
    if (x->relative) {
      jbox_set_mousedragdelta(ob(x), 1);
      return;
    }
    double SL, ML, CS, CE;
    calc_horizontal(x, w, &SL, &ML, &CS, &CE);
    if (px >= CS && px <= CE) {
      double d = clamp(ratio(px - CS, CE - CS), 0, 1);
      n = 1 - (1 - d) * ratio(R1, R1 - R0);
    } else {
      // The lower part spreads 0 to Z over ML pixels: for -70 to 6, Z = 0.921, and a click halfway
      // gives 0.461, or -35 dB.
      n = Z * clamp(ratio(px - 2, ML), 0, 1);
    }
  }
  kyvoutils_apply_distance(ob(x), &x->common, clamp(n, 0, 1));
  // Has the signal side work out a new target and glide to it over interp. At 44100 Hz with
  // vectors of 64 samples, an interp of 10 gives 0.689 * 10, cut to 6 vectors.
  std::atomic_ref<int16_t>(x->ramprequest).store(1, std::memory_order_relaxed);
  kyvoutils_output(ob(x), &x->common, 0);
  jbox_redraw(jb(x));
  x->dragging = 1;
  jbox_set_mousedragdelta(ob(x), 1);
}

void kyvogain_mousedragdelta(t_kyvogain *x, t_object *, t_pt delta, long modifiers) {
  if (!kyvoutils_common_can_change_state(ob(x), &x->common)) return;
  // Moving right or up raises the value; the sign is turned for x because the factor below is
  // negative, as y grows downwards.
  double move = x->orientation == 1 ? -delta.x : delta.y;
  if (std::isnan(move)) return;
  double c = kyvoutils_param_value(ob(x), 1, 0);
  // One pixel is 1/127 of the range, or a tenth of that with the modifier bit set: 10 pixels up
  // add 0.079 or 0.0079. The step is added to the current value, so delta is taken as movement
  // since the last call.
  double n = clamp(c + move * ((modifiers & 1) ? -1.0 / 1270 : -1.0 / 127), 0, 1);
  // At either end of the range further movement changes nothing, and no output or redraw follows.
  if (n == c) return;
  kyvoutils_apply_distance(ob(x), &x->common, n);
  std::atomic_ref<int16_t>(x->ramprequest).store(1, std::memory_order_relaxed);
  kyvoutils_output(ob(x), &x->common, 0);
  jbox_redraw(jb(x));
}

void kyvogain_mouseup(t_kyvogain *x, t_object *view, t_pt, long) {
  if (!x->dragging) return;
  t_rect r;
  if (jbox_get_rect_for_view(ob(x), view, &r)) return;
  double w = r.width, h = r.height;
  double R0, R1;
  kyvoutils_getminmax(ob(x), &R0, &R1);
  double Z = zero_position(R0, R1);
  double c = kyvoutils_param_value(ob(x), 1, 0);
  // The share of the normalised range above 0 dB. The positions below undo the mapping of the
  // mouse-down handler, so the pointer reappears on the triangle at the value the drag ended on.
  double top = ratio(R1, R1 - R0);
  double xm, ym;
  if (x->orientation == 0) {
    Vertical L = vertical_layout(x, w, h);
    xm = w >= 35 ? w * 0.5 + 11 : 18;
    if (c >= Z) ym = L.T + (L.CB - L.T) * clamp(ratio(1 - c, top), 0, 1);
    else ym = L.MT + (1 - clamp(ratio(c, Z), 0, 1)) * (L.B - L.MT);
  } else {
    double SL, ML, CS, CE;
    calc_horizontal(x, w, &SL, &ML, &CS, &CE);
    ym = x->sliderbottom;
    if (c >= Z) xm = CS + (1 - clamp(ratio(1 - c, top), 0, 1)) * (CE - CS);
    else xm = clamp(ratio(c, Z), 0, 1) * ML + 2;
  }
  jmouse_setposition_box(view, ob(x), xm, ym);
}
