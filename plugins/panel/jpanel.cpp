/* panel: a background rectangle with rounded corners, filled with one
   colour (with an optional bevel and border, drawn in the older qd style
   on 16-bit values) or with a two-colour linear gradient at an angle.
   The newest panel is bound to "#X" for old text patchers until "done",
   or until it is freed. */
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "plugins/common/ext_common.h"
#include "patcher/records/jbox_calls.h"
#include "plugins/common/jpatcher_syms.h"
#include "plugins/common/uibox.h"
#include "zek/zek_patcherview.h"
#include "zek/zek_qd.h"

using namespace ext;

namespace {

enum {
  PANEL_BOXCLASSFLAGS = JBOX_IGNORELOCKCLICK | JBOX_COLOR,
  PANEL_BOXFLAGS = JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_DRAWINLAST | JBOX_FLAG3 | JBOX_GROWBOTH,
  PANEL_MAXSIZE = 16384
};

struct t_jpanel {
  t_jbox box;
  t_jrgba bgcolor;
  t_jrgba bordercolor;
  t_jrgba grad1;
  t_jrgba grad2;
  int32_t border;
  int32_t rounded;
  int32_t shadow;
  int32_t mode;
  double angle;
  double startx, starty, endx, endy;
};

t_class *s_panel_class;
t_symbol *ps_poundX;

void jpanel_size(t_jpanel *x, t_atom_long w, t_atom_long h) {
  auto limit = [](t_atom_long v) { return (double)(v < 2 ? 1 : v > PANEL_MAXSIZE ? PANEL_MAXSIZE : v); };
  t_rect r;
  if (jbox_get_patching_rect((t_object *)x, &r)) return;
  r.width = limit(w);
  r.height = limit(h);
  jbox_set_patching_rect((t_object *)x, &r);
}

void jpanel_info(t_jpanel *x) { inspector_open((t_object *)x); }

void jpanel_done(t_jpanel *) { ps_poundX->s_thing = nullptr; }

void jpanel_color(t_jpanel *x, t_atom_long n) {
  uibox_colorindex((t_object *)x, ps_bgcolor, n, {0.6667, 0.6667, 0.6667, 1});
}

t_zek_err jpanel_setmode(t_jpanel *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  x->mode = atom_getlong(av) ? 1 : 0;
  long gradient = x->mode;
  for (const char *a : {"angle", "grad1", "grad2"}) object_attr_setdisabled(x, gensym(a), gradient ? 0 : 1);
  for (const char *a : {"bgcolor", "shadow"}) object_attr_setdisabled(x, gensym(a), gradient ? 1 : 0);
  return 0;
}

/* 0 degrees runs left to right; positive angles turn counter-clockwise
   on screen.  A value that is no finite number counts as 0. */
t_zek_err jpanel_setangle(t_jpanel *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  float f = (float)atom_getfloat(av);
  float a = std::isfinite(f) ? std::fmod(f, 360.0f) : 0.0f;
  x->angle = a;
  double t = a / -360.0 * 2 * M_PI, u = t - M_PI;
  x->startx = std::cos(u) * 0.5 + 0.5;
  x->starty = std::sin(u) * 0.5 + 0.5;
  x->endx = std::cos(t) * 0.5 + 0.5;
  x->endy = std::sin(t) * 0.5 + 0.5;
  return 0;
}

void paint_gradient(t_jpanel *x, t_jgraphics *g, double W, double H) {
  double B = x->border, R = x->rounded;
  t_jpattern *p = jgraphics_pattern_create_linear(W * x->startx, H * x->starty, W * x->endx, H * x->endy);
  if (!p) return;
  jgraphics_pattern_add_color_stop_rgba(p, 0, x->grad1.red, x->grad1.green, x->grad1.blue, x->grad1.alpha);
  jgraphics_pattern_add_color_stop_rgba(p, 1, x->grad2.red, x->grad2.green, x->grad2.blue, x->grad2.alpha);
  jgraphics_rectangle_rounded(g, B / 2, B / 2, W - B, H - B, R, R);
  jgraphics_set_source(g, p);
  jgraphics_fill_preserve(g);
  jgraphics_set_line_width(g, B);
  jgraphics_set_source_jrgba(g, &x->bordercolor);
  if (B > 0) jgraphics_stroke(g);
  else jgraphics_new_path(g);
  jgraphics_pattern_destroy(p);
}

double channel(double v) { return v <= 0 ? 0 : v > 1 ? 1 : v; }

/* the bevel's two halves: c2 upper-left, c1 lower-right */
void paint_bevel(t_jpanel *x, t_qd *q, const Rect &r0, double W, double H, int S, int B, int R) {
  long sw = (long)W, sh = (long)H;
  if (sw <= 0 || sh <= 0) return;
  double m = std::min(W, H) * 0.5, d = S < 0 ? 0.125 : -0.125;
  const t_jrgba &bg = x->bgcolor;
  t_jrgba c1 = {channel(bg.red + d), channel(bg.green + d), channel(bg.blue + d), bg.alpha};
  t_jrgba c2 = {channel(bg.red - d), channel(bg.green - d), channel(bg.blue - d), bg.alpha};
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, sw, sh);
  if (!s) return;
  t_jgraphics *sg = jgraphics_create(s);
  t_qd *sq = sg ? qd_new(sg) : nullptr;
  if (sq) {
    qd_SetForeJColor(sq, &c2);
    qd_PaintRect(sq, &r0);
    qd_OpenPoly(sq);
    qd_MoveTo(sq, W, 0);
    qd_LineTo(sq, W, H);
    qd_LineTo(sq, 0, H);
    qd_LineTo(sq, m, H - m);
    qd_LineTo(sq, W - m, m);
    qd_LineTo(sq, W, 0);
    t_jpath *poly = qd_ClosePoly(sq);
    qd_SetForeJColor(sq, &c1);
    if (poly) {
      qd_PaintPoly(sq, poly);
      qd_KillPoly(sq, poly);
    }
  }
  t_jpattern *p = jgraphics_pattern_create_for_surface(s);
  if (p) {
    jgraphics_set_source(q->q_graphics, p);
    int aS = S < 0 ? -S : S;
    if (B) {
      Rect r2 = r0;
      short inset = (short)std::max(0, B / 2);
      qd_InsetRect(&r2, inset, inset);
      qd_PenSize(q, aS + B * 0.5, aS + B * 0.5);
      if (r2.left < r2.right && r2.top < r2.bottom) qd_FrameRoundRect(q, &r2, (short)std::max(0, R - B / 2), (short)std::max(0, R - B / 2));
    } else {
      qd_PenSize(q, aS, aS);
      qd_FrameRoundRect(q, &r0, (short)R, (short)R);
    }
    jgraphics_set_source_jrgba(q->q_graphics, &q->q_forecolor);
    jgraphics_pattern_destroy(p);
  }
  if (sq) freeobject((t_object *)sq);
  if (sg) jgraphics_destroy(sg);
  jgraphics_surface_destroy(s);
}

void paint_colour(t_jpanel *x, t_object *view, t_jgraphics *g, const t_rect &r) {
  /* the older drawing's 16-bit values */
  int B = (int16_t)(uint16_t)((uint32_t)x->border & 0xffff);
  int R = (int16_t)(uint16_t)((uint32_t)x->rounded & 0xffff);
  int S = (int16_t)(uint16_t)((uint32_t)x->shadow & 0xffff);
  R = std::max(R, 0);
  B = std::max(B, 0);
  t_qd *q = qd_new(g);
  if (!q) return;
  Rect r0;
  qd_TRectToRectZero(&r, &r0);
  if (!patcherview_get_locked(view) && (R != 0 || B == 0)) {
    jgraphics_set_source_shared(g, 0);
    qd_FrameRect(q, &r0);
  }
  qd_SetForeJColor(q, &x->bgcolor);
  if (B || S) {
    /* a sunken or oversized frame must not grow the body past the box */
    int inset = std::max(0, (int)std::trunc((S + B) * 0.5));
    int c = std::max(0, (int)std::trunc(R - (S + B) * 0.5));
    Rect r1 = r0;
    qd_InsetRect(&r1, (short)inset, (short)inset);
    if (r1.left < r1.right && r1.top < r1.bottom) qd_PaintRoundRect(q, &r1, (short)c, (short)c);
  } else {
    qd_PaintRoundRect(q, &r0, (short)R, (short)R);
  }
  if (S) paint_bevel(x, q, r0, r.width, r.height, S, B, R);
  if (B) {
    qd_SetForeJColor(q, &x->bordercolor);
    qd_PenSize(q, B, B);
    qd_FrameRoundRect(q, &r0, (short)R, (short)R);
  }
  freeobject((t_object *)q);
}

void jpanel_paint(t_jpanel *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  t_rect r;
  if (!g || jbox_get_rect_for_view((t_object *)x, view, &r)) return;
  if (x->mode) paint_gradient(x, g, r.width, r.height);
  else paint_colour(x, view, g, r);
}

/* the host fills no background: the panel's own body is its fill */
void jpanel_getdrawparams(t_jpanel *, t_object *, t_jboxdrawparams *params) {
  if (!params) return;
  params->d_cornersize = 0;
  params->d_borderthickness = 0;
  params->d_bordercolor = {0, 0, 0, 0};
}

t_zek_err jpanel_notify(t_jpanel *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  uibox_forward_color((t_object *)x, msg, data, ps_bgcolor);
  return jbox_notify(&x->box, s, msg, sender, data);
}

void jpanel_stdargs(t_dictionary *d, t_symbol *, long ac, t_atom *av) {
  if (!d || ac < 4 || !av) return;
  dictionary_appendatoms(d, ps_patching_rect, 4, av);
}

void jpanel_assist(t_jpanel *, void *, long kind, long index, char *text) {
  if (!text) return;
  if (kind == 1 && index == 0) strncpy_zero(text, "Graphics commands", 512);
  else if (kind == 1 && index == 1) strncpy_zero(text, "Inlet 1", 512);
  else if (kind == 2 && index == 0) strncpy_zero(text, "Outlet 1", 512);
}

void *jpanel_new(t_symbol *, long ac, t_atom *av) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(ac, av);
  if (!d) return nullptr;
  auto *x = (t_jpanel *)object_alloc(s_panel_class);
  if (!x) return nullptr;
  jbox_new(&x->box, PANEL_BOXFLAGS, ac, av);
  x->box.b_firstin = (t_object *)x;
  attr_dictionary_process(x, d);
  jbox_ready(&x->box);
  ps_poundX->s_thing = (t_object *)x;
  return x;
}

/* a later old-text line sent to "#X" must not reach a freed panel */
void jpanel_free(t_jpanel *x) {
  if (ps_poundX->s_thing == (t_object *)x) ps_poundX->s_thing = nullptr;
  jbox_free(&x->box);
}

void long_attr(t_class *c, const char *name, long offset, const char *label, const char *def) {
  class_addattr(c, attr_offset_new(name, gensym("long"), 0, nullptr, nullptr, offset));
  uibox_label(c, name, label);
  uibox_meta(c, name, "default", "long", def);
  uibox_meta(c, name, "save", "long", "1");
  uibox_meta(c, name, "paint", "long", "1");
}

void jpanel_initclass() {
  t_class *c = class_new("panel", (method)jpanel_new, (method)jpanel_free, (long)sizeof(t_jpanel), nullptr,
                         ATOM_VARIABLE, 0);
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, PANEL_BOXCLASSFLAGS);
  class_addmethod(c, (method)jpanel_size, "size", ATOM_LONG, ATOM_LONG, 0);
  jbox_addmethod(c, jbox_msg::paint, jpanel_paint);
  jbox_addmethod(c, jbox_msg::getdrawparams, jpanel_getdrawparams);
  class_addmethod(c, (method)jpanel_assist, "assist", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpanel_info, "info", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpanel_done, "done", 0);
  class_addmethod(c, (method)jpanel_color, "color", ATOM_LONG, 0);
  class_addmethod(c, (method)jpanel_notify, "notify", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpanel_stdargs, "stdargs", ATOM_UNTYPED, 0);
  uibox_undocumented(c, "done");
  uibox_undocumented(c, "color");

  uibox_category_begin(c, "Appearance");
  long_attr(c, "border", (long)offsetof(t_jpanel, border), "Border Size", "0");
  attr_addfilter_clip(class_attr_get(c, gensym("border")), 0, 0, 1, 0);
  long_attr(c, "shadow", (long)offsetof(t_jpanel, shadow), "Shadow Size", "0");
  long_attr(c, "rounded", (long)offsetof(t_jpanel, rounded), "Roundness of Box Corners", "8");
  attr_addfilter_clip(class_attr_get(c, gensym("rounded")), 0, 0, 1, 0);
  class_addattr(c, attr_offset_new("angle", gensym("float64"), 0, nullptr, (method)jpanel_setangle,
                                   (long)offsetof(t_jpanel, angle)));
  uibox_label(c, "angle", "Gradient Angle");
  uibox_meta(c, "angle", "default", "float64", "0");
  uibox_meta(c, "angle", "save", "long", "1");
  uibox_meta(c, "angle", "paint", "long", "1");
  class_addattr(c, attr_offset_new("mode", gensym("long"), 0, nullptr, (method)jpanel_setmode,
                                   (long)offsetof(t_jpanel, mode)));
  uibox_label(c, "mode", "Filling Mode");
  uibox_symmeta(c, "mode", "style", "enumindex");
  uibox_meta(c, "mode", "enumvals", "atom", "Color Gradient");
  attr_addfilter_clip(class_attr_get(c, gensym("mode")), 0, 1, 1, 1);
  uibox_meta(c, "mode", "save", "long", "1");
  uibox_meta(c, "mode", "paint", "long", "1");
  uibox_category_end(c);

  uibox_category_begin(c, "Color");
  uibox_color(c, "bgcolor", (long)offsetof(t_jpanel, bgcolor), "Interior Color", nullptr);
  uibox_rgb_alias(c, "bgcolor", "brgb", true);
  uibox_color(c, "bordercolor", (long)offsetof(t_jpanel, bordercolor), "Border Color", nullptr);
  uibox_rgb_alias(c, "bordercolor", "frgb", true);
  uibox_color(c, "grad1", (long)offsetof(t_jpanel, grad1), "Gradient 1 Color", nullptr);
  uibox_color(c, "grad2", (long)offsetof(t_jpanel, grad2), "Gradient 2 Color", nullptr);
  uibox_category_end(c);
  uibox_hide_boxcolor(c);
  uibox_meta(c, "patching_rect", "default", "float64", "0. 0. 128. 128.");
  uibox_meta(c, "patching_size", "min", "float64", "4. 4.");
  uibox_defaultname(c, "mode", "long", "0");
  uibox_defaultname(c, "bgcolor", "float64", "0.66667 0.66667 0.66667 1.");
  uibox_defaultname(c, "bordercolor", "float64", "0. 0. 0. 1.");
  uibox_defaultname(c, "grad1", "float64", "0.75 0.79 0.93 1.");
  uibox_defaultname(c, "grad2", "float64", "0.66 0.66 0.72 1.");
  uibox_role(c, "bgcolor", "control_bg");
  uibox_role(c, "bordercolor", "contrast_frame");
  /* the marks of the default colour mode: a panel left in it shares the
     class's attributes instead of copying three of them */
  for (const char *a : {"angle", "grad1", "grad2"}) uibox_meta(c, a, "disabled", "long", "1");
  class_register(gensym("box"), c);
  s_panel_class = c;
  ps_poundX = gensym("#X");
}

}  // namespace

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  ext::common_symbols_init();
  ext::jpatcher_syms_init();
  jpanel_initclass();
  return 0;
}
