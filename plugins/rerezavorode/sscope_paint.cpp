/* rerezavorode~'s display: the spectrum and the sonogram drawn through the
   qd layer, the per-view sonogram images, the cursor read-out and the
   legacy colour messages.  Main thread. */
#include <cmath>

#include "plugins/rerezavorode/sscope.h"
#include "plugins/rerezavorode/sscope_math.h"
#include "zek/zek_qd.h"

namespace {

using sscope::to_int;

/* What one drawing needs of the frame it took. */
struct Frame {
  const float *re = nullptr, *im = nullptr;
  sscope::Walk walk;
};

long host_fftsize(t_sscope *x) {
  const long f = x->framesize;
  if (method m = zgetfn(x->framehost, gensym("fftsize"))) {
    const long t = (long)(intptr_t)m(x->framehost);
    if (t > 0) return t;
  }
  /* a spectral frame of F bins comes from a transform of 2F points */
  return 2 * f;
}

// Needs allocated frames, which sscope_paint checks first. Called once per drawing: the slot it
// takes stays the reader's until the next take, so the pointers hold for the whole walk.
Frame take_frame(t_sscope *x, long pixels) {
  Frame fr;
  const float *frame = sscope_takeframe(x);
  // The imaginary half starts in the middle of the buffer. In signal mode with 1024 points that is
  // float 1024, although the axis covers 512 bins, because the perform routine stores the mirrored
  // upper half too.
  const long f = x->framelen / 2;
  long bins, size;
  if (x->framehost) {
    bins = x->framesize;
    size = host_fftsize(x);
  } else {
    size = x->fftsize;
    bins = size / 2;
  }
  fr.re = frame;
  fr.im = frame + f;
  const float inv = (float)(1 / (x->sr / 2));
  fr.walk.re = fr.re;
  fr.walk.im = fr.im;
  fr.walk.lastbin = f - 1;
  fr.walk.scale = M_PI / (double)size;
  // Turns a frequency into a fractional bin: 5512.5 at a rate of 44100 is a quarter of the way to
  // 22050, so with 512 bins the walk starts at bin 128.
  fr.walk.lowbin = x->drawndomain[0] * inv * (float)bins;
  fr.walk.highbin = (float)bins * (x->drawndomain[1] * inv);
  fr.walk.pixels = pixels;
  fr.walk.logfreq = x->logfreq != 0;
  fr.walk.prev = 0;
  return fr;
}

void fore(t_qd *q, const t_jrgba &c) { qd_SetForeJColor(q, &c); }

void draw_markers(t_sscope *x, t_qd *q, int w, int h) {
  fore(q, x->colors[SC_MARKER]);
  const bool logf = x->logfreq != 0, horizontal = x->orientation == 0;
  const float *list = logf ? x->logmarkers : x->linmarkers;
  const long n = logf ? x->nlogmarkers : x->nlinmarkers;
  for (long i = 0; i < n; i++) {
    const double p = sscope::marker_position(list[i], x->drawndomain[0], x->drawndomain[1], logf);
    if (horizontal) {
      const int px = to_int(p * w);
      qd_MoveTo(q, px, 0);
      qd_LineTo(q, px, h);
    } else {
      const int py = to_int(h - p * h);
      qd_MoveTo(q, 0, py);
      qd_LineTo(q, w, py);
    }
  }
  if (x->phasespect) {
    if (horizontal) {
      qd_MoveTo(q, 0, h / 2);
      qd_LineTo(q, w, h / 2);
    } else {
      qd_MoveTo(q, w / 2, 0);
      qd_LineTo(q, w / 2, h);
    }
  } else {
    // The reference line for magnitude 1: with a linear range of 0 .. 2 it sits halfway up. If the
    // log of a value far below the range gives NaN, to_int still yields a usable coordinate.
    const double u = sscope::amplitude(1, x->range[0], x->range[1], x->logamp != 0);
    if (horizontal) {
      const int py = to_int(h - u * h);
      qd_MoveTo(q, 0, py);
      qd_LineTo(q, w, py);
    } else {
      const int px = to_int(u * w);
      qd_MoveTo(q, px, 0);
      qd_LineTo(q, px, h);
    }
  }
}

void draw_spectro(t_sscope *x, t_jgraphics *g, const t_rect &box) {
  t_qd *q = qd_new(g);
  if (!q) return;
  Rect rr;
  qd_TRectToRectZero(&box, &rr);
  const int w = rr.right, h = rr.bottom;
  const bool horizontal = x->orientation == 0;
  Frame fr = take_frame(x, horizontal ? w : h);
  const double lo = x->range[0], hi = x->range[1];
  const bool logamp = x->logamp != 0;
  fore(q, x->colors[SC_BG]);
  qd_PaintRoundRect(q, &rr, x->rounded, x->rounded);
  qd_OpenRgn(q);
  qd_MoveTo(q, 0, h);
  // Call once per pixel, in rising order: magnitude moves the walk's previous bin forward, so a
  // repeated or skipped call changes which bins the next peak covers.
  auto level = [&](long i) {
    double m = fr.walk.magnitude(i);
    // Lifts magnitudes at or below the floor to just above it, which puts them at level 0. Further
    // below, the logarithm would get a negative argument and return NaN.
    if (logamp && m <= lo) m = lo + 0.0000000001;
    return sscope::amplitude(m, lo, hi, logamp);
  };
  if (horizontal) {
    for (int px = 0; px < w; px++) {
      if (x->phasespect) {
        const double phi = fr.walk.phase(px);
        // Phase 0 lies on the middle line and π at the top: in a height of 200, π gives y 0 and -π
        // gives y 200.
        qd_LineTo(q, px, to_int(h / 2 - to_int(phi * (h / 2) / M_PI)));
      } else {
        const int y = to_int(level(px) * h + 0.5);
        // Linear levels under the range come out negative. Their points are left out, and the
        // outline runs straight between the neighbours that remain.
        if (y >= 0) qd_LineTo(q, px, h - y);
      }
    }
    qd_LineTo(q, w, h);
    qd_LineTo(q, 0, h);
  } else {
    // r counts upwards from the bottom edge, so low frequencies are at the bottom. The outline
    // then closes along the left edge, which is level 0 here.
    for (int r = 0; r < h; r++) {
      if (x->phasespect) {
        const double phi = fr.walk.phase(r);
        qd_LineTo(q, to_int(to_int(phi * (w / 2) / M_PI) + w / 2), h - r);
      } else {
        qd_LineTo(q, to_int(level(r) * w + 0.5), h - r);
      }
    }
    qd_LineTo(q, 0, 0);
    qd_LineTo(q, 0, h);
  }
  t_jpath *region = qd_CloseRgn(q);
  fore(q, x->colors[SC_FG]);
  qd_PaintRgn(q, region);
  draw_markers(x, q, w, h);
  // The outline reuses the filled region and comes after the markers, so the curve stays visible
  // where they cross. The region is released only after this second use.
  fore(q, x->colors[SC_CURVE]);
  qd_FrameRgn(q, region);
  qd_DisposeRgn(q, region);
  freeobject((t_object *)q);
}

uintptr_t view_key(t_object *view) {
  // Object pointers are aligned, which leaves the lowest bit free to tell presentation from
  // patching. One view can thus keep a separate image for each mode.
  return (uintptr_t)view | (patcherview_get_presentation(view) ? 1u : 0u);
}

void draw_sono(t_sscope *x, t_object *view, t_jgraphics *g, const t_rect &box) {
  const long sw = (long)box.width, sh = (long)box.height;
  if (sw <= 0 || sh <= 0) return;
  const uintptr_t key = view_key(view);
  t_jsurface *s = nullptr;
  auto it = x->surfaces->find(key);
  if (it != x->surfaces->end()) {
    s = it->second;
    if (jgraphics_image_surface_get_width(s) != sw || jgraphics_image_surface_get_height(s) != sh) {
      jgraphics_surface_destroy(s);
      x->surfaces->erase(it);
      // Cleared so that the block below makes an image of the new size. The map entry goes as
      // well, or it would keep pointing at a destroyed surface.
      s = nullptr;
    }
  }
  if (!s) {
    s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, sw, sh);
    if (!s) return;
    (*x->surfaces)[key] = s;
  }
  t_jgraphics *sg = jgraphics_create(s);
  if (!sg) return;
  t_qd *q = qd_new(sg);
  if (!q) {
    jgraphics_destroy(sg);
    return;
  }
  Rect rr;
  qd_TRectToRectZero(&box, &rr);
  const int w = rr.right, h = rr.bottom;
  const bool horizontal = x->orientation == 0;
  // Time runs along the orientation, so the frequency axis, and with it the length of the new
  // line, is the other dimension.
  const int pixels = horizontal ? h : w;
  Frame fr = take_frame(x, pixels);
  t_jrgba bg;
  if (x->monochrome) jrgba_set(&bg, 1, 1, 1, 1);
  else bg = x->colors[SC_SONOLO];
  if (x->sonoreset) {
    fore(q, bg);
    qd_PaintRect(q, &rr);
    x->sonoreset = 0;
  }
  int16_t pos = (int16_t)x->sonopos;
  const sscope::SonoStep st = sscope::sono_step(!horizontal, x->scroll, &pos, w, h);
  x->sonopos = pos;
  // In the scrolling modes the old image moves by one pixel and the strip it leaves is filled with
  // the background. The draw modes leave the image in place and move the line instead.
  if (st.dx || st.dy) {
    t_jpath *uncovered = nullptr;
    jgraphics_image_surface_scroll(s, 0, 0, sw, sh, st.dx, st.dy, &uncovered);
    if (uncovered) {
      jgraphics_new_path(sg);
      jgraphics_append_path(sg, uncovered);
      jgraphics_set_source_jrgba(sg, &bg);
      jgraphics_fill(sg);
      jgraphics_path_destroy(uncovered);
    }
  }
  qd_MoveTo(q, st.x, st.y);
  const double lo = x->range[0], hi = x->range[1];
  sscope::Rgb stops[5];
  // Relies on the five sonogram colours being adjacent slots, ordered from high to low, as
  // gradient expects its stops.
  for (int k = 0; k < 5; k++) {
    const t_jrgba &c = x->colors[SC_SONOHI + k];
    stops[k] = {c.red, c.green, c.blue};
  }
  for (int i = 0; i < pixels; i++) {
    double v;
    if (x->phasespect) {
      v = (fr.walk.phase(i) + M_PI) / (2 * M_PI);
    } else {
      double m = fr.walk.magnitude(i);
      // Clamping at both ends keeps the logarithm's argument positive and v within about 0 .. 1,
      // so neither the gradient nor the grey runs past its end colours.
      m = m < lo ? lo : m > hi ? hi : m;
      v = sscope::amplitude(m, lo, hi, x->logamp != 0);
    }
    t_jrgba c;
    if (x->monochrome) {
      jrgba_set(&c, 1 - v, 1 - v, 1 - v, 1);
    } else {
      const sscope::Rgb k = sscope::gradient(v, stops);
      jrgba_set(&c, k.r, k.g, k.b, 1);
    }
    // Each segment takes the colour set just before it and starts where the last one ended, so the
    // order of fore and qd_LineTo matters.
    fore(q, c);
    if (horizontal) qd_LineTo(q, st.x, h - 1 - i);
    else qd_LineTo(q, i, st.y);
  }
  freeobject((t_object *)q);
  jgraphics_destroy(sg);
  t_rect src = {0, 0, (double)sw, (double)sh}, dst = {0, 0, box.width, box.height};
  jgraphics_image_surface_draw(g, s, src, dst);
}

void drop_surface(t_sscope *x, uintptr_t key) {
  auto it = x->surfaces->find(key);
  if (it == x->surfaces->end()) return;
  jgraphics_surface_destroy(it->second);
  x->surfaces->erase(it);
}

void send_pair(t_sscope *x, double a, double b) {
  t_atom av[2];
  atom_setfloat(av, a);
  atom_setfloat(av + 1, b);
  outlet_anything(x->outlet, g_sscope_sym_list, 2, av);
}

}  // namespace

void sscope_paint(t_sscope *x, t_object *view) {
  t_jgraphics *g = (t_jgraphics *)patcherview_get_jgraphics(view);
  t_rect box;
  if (!g || jbox_get_rect_for_view((t_object *)x, view, &box) != 0) return;
  // Without frame buffers there is nothing to walk, so just the background and markers are drawn,
  // and take_frame never gets a null frame.
  if (!x->frames[0]) {
    t_qd *q = qd_new(g);
    if (!q) return;
    Rect rr;
    qd_TRectToRectZero(&box, &rr);
    fore(q, x->colors[SC_BG]);
    qd_PaintRoundRect(q, &rr, x->rounded, x->rounded);
    draw_markers(x, q, rr.right, rr.bottom);
    freeobject((t_object *)q);
    return;
  }
  if (x->sono) draw_sono(x, view, g, box);
  else draw_spectro(x, g, box);
}

void sscope_freepatcherview(t_sscope *x, t_object *view) {
  // Both keys are dropped whatever mode the view is in now, since it may have been painted in
  // either. drop_surface ignores a key with no image.
  drop_surface(x, (uintptr_t)view & ~(uintptr_t)1);
  drop_surface(x, (uintptr_t)view | 1);
}

void sscope_freesurfaces(t_sscope *x) {
  if (!x->surfaces) return;
  for (auto &e : *x->surfaces) jgraphics_surface_destroy(e.second);
  x->surfaces->clear();
}

void sscope_mousemove(t_sscope *x, t_object *view, t_pt pt, long) {
  if (x->sono) return;
  t_rect r;
  if (jbox_get_rect_for_view((t_object *)x, view, &r) != 0 || r.width <= 0 || r.height <= 0) return;
  const double dspan = x->domain[1] - x->domain[0], rspan = x->range[1] - x->range[0];
  // The height is measured from the bottom edge: y 25 in a box of 100 gives 0.75. The size check
  // above keeps both divisions from a zero divisor.
  const double across = pt.x / r.width, up = std::fabs(r.height - pt.y) / r.height;
  if (x->orientation == 0) send_pair(x, dspan * across, rspan * up);
  else send_pair(x, dspan * up, rspan * across);
}

void sscope_mouseleave(t_sscope *x, t_object *, t_pt, long) {
  if (x->sono) return;
  send_pair(x, -1, -1);
}

void sscope_setcolor(t_sscope *x, double r, double g, double b) {
  t_jrgba *c = x->colors;
  jrgba_set(c + SC_FG, r, g, b, 1);
  // Background and marker are lighter and darker shades of the one given colour: 0.5 gives 0.65625
  // and 0.34375. The sonogram slots get fixed colours, so earlier settings there are lost.
  jrgba_set(c + SC_BG, r + 0.15625, g + 0.15625, b + 0.15625, 1);
  jrgba_set(c + SC_CURVE, 0, 0, 0, 1);
  jrgba_set(c + SC_PEAK, r + 0.07813, g - 0.07813, b - 0.07813, 1);
  jrgba_set(c + SC_PEAKCURVE, 1, 0, 0, 1);
  jrgba_set(c + SC_MARKER, r - 0.15625, g - 0.15625, b - 0.15625, 1);
  jrgba_set(c + SC_BORDER, 0, 0, 0, 1);
  jrgba_set(c + SC_SONOMONOFG, 0, 0, 0, 1);
  jrgba_set(c + SC_SONOMONOBG, 1, 1, 1, 1);
  jrgba_set(c + SC_SONOHI, 1, 0, 0, 1);
  jrgba_set(c + SC_SONOMEDHI, 1, 0.75, 0, 1);
  jrgba_set(c + SC_SONOMED, 0, 0.75, 0.5, 1);
  jrgba_set(c + SC_SONOMEDLO, 0.5, 0, 0.5, 1);
  jrgba_set(c + SC_SONOLO, 0, 0, 0, 1);
}

void sscope_rgb(t_sscope *x, t_symbol *, long ac, t_atom *av) {
  if (ac > 2 && av) {
    double v[3];
    for (int i = 0; i < 3; i++) {
      const long t = atom_gettype(av + i);
      // Scales 0 .. 255 to 0 .. 1, so 127.5 becomes 0.5; an atom that is not a number counts as 0.
      // A list of fewer than three leaves the colours alone but still redraws.
      v[i] = (t == ATOM_FLOAT || t == ATOM_LONG ? atom_getfloat(av + i) : 0) / 255;
    }
    sscope_setcolor(x, v[0], v[1], v[2]);
  }
  jbox_redraw(&x->box.z_box);
}

void sscope_color(t_sscope *x, t_atom_long n) {
  t_jrgba c;
  long k = 0;
  // Caps at 32 before wrapping to 0 .. 15: 20 selects 4, while 40 becomes 32 and selects 0. Zero
  // and negative numbers also select 0.
  if (n > 0) k = (n < 32 ? n : 32) % 16;
  if (k == 5) jrgba_set(&c, 1, 1, 0.43137, 1);
  else set_jrgba_from_boxcolor_index(k, &c);
  sscope_setcolor(x, c.red, c.green, c.blue);
  jbox_redraw(&x->box.z_box);
}
