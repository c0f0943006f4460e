/* The preset box's look and gestures: a grid of bubbles filled by slot
   state, a ring and the number at the hovered slot; a click recalls, a
   shift-click stores on release, shift-option clears.  Main thread. */
#include <cstdio>

#include "params/preset/jpreset_private.h"
#include "zek/zek_jgraphics_text.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_patcherview.h"

namespace {

// Paints the preset grid and turns mouse events into recalls, stores and clears. Slots are
// numbered from 1, left to right and then down, and painting and hit testing both take the grid
// from grid_of, so a bubble and its click area stay aligned. The mouse handlers keep their state
// in clicked, hover and storepending, which jpreset_draw reads at the next redraw. A store needs
// two calls in order: mousedown arms it and mouseup carries it out.
enum { MOD_SHIFT = 2, MOD_OPTION = 8 };

struct Grid {
  long pitch, columns, rows;
};

Grid grid_of(const t_jpreset *x, double w, double h) {
  Grid g;
  g.pitch = (long)x->spacing + (long)x->bubblesize;
  // The pitch is a divisor here and in jpreset_slot_at, so it is kept at 1 or more.
  if (g.pitch <= 0) g.pitch = 1;
  // Each column needs a whole pitch, gap included. With w 100, margin 4 and pitch 12 there are 8
  // columns; with w 99 there are 7.
  g.columns = (long)((w - (double)x->margin) / (double)g.pitch);
  g.rows = (long)((h - (double)x->margin) / (double)g.pitch);
  if (g.columns < 0) g.columns = 0;
  if (g.rows < 0) g.rows = 0;
  return g;
}

// 0, 1 and 2 (clicked, active, stored) index the gradients in jpreset_draw; 3 is empty. An empty
// slot counts as clicked only while a store is armed on it.
int state_of(t_jpreset *x, long n) {
  t_preobj *s = jpreset_slot(x, n);
  if (jpreset_slot_stored(s)) {
    if (n == x->clicked) return 0;
    return n == x->active ? 1 : 2;
  }
  return x->storepending && n == x->clicked ? 0 : 3;
}

t_jpattern *gradient(double top, double bottom, const t_jrgba &a, const t_jrgba &b) {
  t_jpattern *p = jgraphics_pattern_create_linear(0, top, 0, bottom);
  jgraphics_pattern_add_color_stop_rgba(p, 0, a.red, a.green, a.blue, a.alpha);
  jgraphics_pattern_add_color_stop_rgba(p, 1, b.red, b.green, b.blue, b.alpha);
  return p;
}

bool box_size(t_jpreset *x, t_object *view, double *w, double *h) {
  t_rect r;
  // A nonzero result means failure and leaves w and h unset, so callers must return on false.
  if (view ? jbox_get_rect_for_view((t_object *)x, view, &r) : jbox_get_patching_rect((t_object *)x, &r)) return false;
  *w = r.width;
  *h = r.height;
  return true;
}

void draw_number(t_jpreset *x, t_jgraphics *g, double W, double H, double bx, double by, double bw, double bh,
                 long n) {
  char text[32];
  snprintf(text, sizeof text, "%ld", n);
  t_symbol *fontname = jbox_get_fontname((t_object *)x);
  t_jfont *f = jfont_create(fontname ? fontname->s_name : "Arial", jbox_get_font_slant((t_object *)x),
                            jbox_get_font_weight((t_object *)x), jbox_get_fontsize((t_object *)x));
  if (!f) return;
  double tw = 0, th = 0;
  jfont_text_measure(f, text, &tw, &th);
  t_jtextlayout *l = jtextlayout_create();
  if (!l) {
    jfont_destroy(f);
    return;
  }
  double sp = (double)x->spacing;
  double rx, ry, rw, rh;
  long just;
  // The number goes inside the ring if it fits with room to spare: a 7 by 11 text fits a 14 by 14
  // ring.
  if (bw > tw + 1 && bh > th + 2) {
    rx = bx, ry = by, rw = bw, rh = bh, just = 36;
  } else {
    // Goes to the left when the right side would run out: with W 100, bx 80, bw 14 and tw 7, 106
    // exceeds 98.
    bool left = tw + bx + bw + 5 > W - 2;
    if (tw < bw && th < bh) {
      rw = bw, rh = bh, just = 36;
      rx = left ? bx - bw - sp : bx + bw + sp;
    } else {
      rw = tw, rh = th, just = 33;
      rx = left ? bx - tw - sp : bx + bw + sp;
    }
    // Moves up if it would pass the bottom: H 50, by 44 and th 12 give 38.
    ry = H < by + th ? H - th : by;
  }
  jtextlayout_set(l, text, f, rx, ry, rw, rh, just, 0);
  jtextlayout_settextcolor(l, &x->textcolor);
  /* the background keeps the number readable over neighbouring bubbles */
  if (rx != bx || ry != by) {
    jgraphics_set_source_jrgba(g, &x->bgcolor);
    jgraphics_rectangle(g, rx, ry, rw, rh);
    jgraphics_fill(g);
  }
  jtextlayout_draw(l, g);
  jtextlayout_destroy(l);
  jfont_destroy(f);
}

}  // namespace

// Points outside the grid go to the nearest slot, so there is no result for a miss. With margin 4,
// pitch 12 and 8 columns, the point 30, 17 is column 2, row 1, slot 11.
long jpreset_slot_at(const t_jpreset *x, double w, double h, double px, double py) {
  Grid gr = grid_of(x, w, h);
  double c = (px - (double)x->margin) / (double)gr.pitch;
  double r = (py - (double)x->margin) / (double)gr.pitch;
  long col = c > 0 ? (long)(c > (double)(gr.columns - 1) ? (double)(gr.columns - 1) : c) : 0;
  long row = r > 0 ? (long)(r > (double)(gr.rows - 1) ? (double)(gr.rows - 1) : r) : 0;
  // A grid without columns caps col at -1; this brings it back to 0, so the result stays at least
  // 1.
  if (col < 0) col = 0;
  if (row < 0) row = 0;
  return col + row * gr.columns + 1;
}

void jpreset_paint(t_jpreset *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  double W, H;
  if (g && box_size(x, view, &W, &H)) jpreset_draw(x, g, W, H);
}

void jpreset_draw(t_jpreset *x, t_jgraphics *g, double W, double H) {
  Grid gr = grid_of(x, W, H);
  long total = gr.rows * gr.columns;
  double bs = (double)x->bubblesize, sp = (double)x->spacing;
  bool hovered = false;
  double hx = 0, hy = 0;
  t_jpattern *pats[3] = {nullptr, nullptr, nullptr};
  // A gradient spans the height of one row, so the patterns are dropped when the row changes.
  long patrow = -1;
  auto release = [&] {
    for (auto &p : pats) {
      if (p) jgraphics_pattern_destroy(p);
      p = nullptr;
    }
  };
  // With no columns the total is 0, so the division by columns is not reached.
  for (long n = 1; n <= total; n++) {
    long row = (n - 1) / gr.columns;
    double left = (double)((n - 1) % gr.columns * gr.pitch + x->margin);
    double top = (double)(row * gr.pitch + x->margin);
    if (row != patrow) {
      release();
      patrow = row;
    }
    int st = state_of(x, n);
    if (st == 3) {
      jgraphics_set_source_jrgba(g, &x->emptycolor);
    } else {
      // Made on first use, so a row creates at most one pattern for each state.
      if (!pats[st]) {
        const t_jrgba *a[] = {&x->clicked1, &x->active1, &x->stored1};
        const t_jrgba *b[] = {&x->clicked2, &x->active2, &x->stored2};
        pats[st] = gradient(top, top + bs, *a[st], *b[st]);
      }
      jgraphics_set_source(g, pats[st]);
    }
    jgraphics_ellipse(g, left, top, bs, bs);
    jgraphics_fill(g);
    if (n == x->hover) {
      jgraphics_set_source_jrgba(g, &x->circlecolor);
      jgraphics_set_line_width(g, sp);
      jgraphics_ellipse(g, left - 1, top - 1, bs + 2, bs + 2);
      jgraphics_stroke(g);
      hovered = true;
      hx = left - 1, hy = top - 1;
    }
  }
  release();
  // Drawn after the whole grid so that later bubbles cannot cover it. A hover beyond the grid
  // draws no number.
  if (hovered && x->showtrack) draw_number(x, g, W, H, hx, hy, bs + 2, bs + 2, x->hover);
}

void jpreset_getdrawparams(t_jpreset *x, t_object *, t_jboxdrawparams *p) {
  if (!p) return;
  p->d_cornersize = 8;
  p->d_borderthickness = 2;
  p->d_bordercolor = x->bordercolor;
  p->d_boxfillcolor = x->bgcolor;
}

void jpreset_mousedown(t_jpreset *x, t_object *view, t_pt pt, long modifiers) {
  double W, H;
  if (!box_size(x, view, &W, &H)) return;
  long s = jpreset_slot_at(x, W, H, pt.x, pt.y);
  // Clears what an earlier press left, so the early return below leaves no store armed.
  x->storepending = 0;
  x->clicked = 0;
  if ((modifiers & MOD_SHIFT) && (modifiers & MOD_OPTION)) {
    jpreset_clear(x, s);
  } else if (modifiers & MOD_SHIFT) {
    x->clicked = (int32_t)s;
    x->storepending = 1;
    jbox_redraw(&x->box);
  } else {
    if (!jpreset_slot_stored(jpreset_slot(x, s))) return;
    outlet_int(x->recalledout, s);
    jpreset_execute(x, s);
    x->clicked = (int32_t)s;
  }
}

void jpreset_mouseup(t_jpreset *x, t_object *, t_pt, long) {
  if (x->storepending && x->clicked) {
    // Copied so that both calls use the same slot whatever the outlet sets off.
    long c = x->clicked;
    outlet_int(x->storedout, c);
    jpreset_store(x, c);
    x->storepending = 0;
    x->clicked = 0;
    jbox_redraw(&x->box);
  } else if (x->clicked) {
    x->clicked = 0;
    jbox_redraw(&x->box);
  }
}

void jpreset_mousemove(t_jpreset *x, t_object *view, t_pt pt, long) {
  double W, H;
  if (!box_size(x, view, &W, &H)) return;
  long s = jpreset_slot_at(x, W, H, pt.x, pt.y);
  // Moves within one slot cost no redraw.
  if (s == x->hover) return;
  x->hover = (int32_t)s;
  jbox_redraw(&x->box);
}

void jpreset_mouseleave(t_jpreset *x, t_object *, t_pt, long) {
  if (!x->hover) return;
  x->hover = 0;
  jbox_redraw(&x->box);
}

// Dragging changes nothing, so a shift-click stores to the slot that was pressed, wherever it is
// released.
void jpreset_mousedrag(t_jpreset *, t_object *, t_pt, long) {}
