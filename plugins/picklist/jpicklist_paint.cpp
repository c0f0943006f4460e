/* picklist's drawing and mouse: the fitted text of the current item, the
   two-triangle arrow, the height that follows the font, the pop-up menu
   with its check marks and disabled entries, scrolling drags, label and
   toggle clicks, the custom check mark, and dragged folders.  Main thread. */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "plugins/common/ext_common.h"
#include "plugins/common/ext_weak.h"
#include "plugins/common/jbox_calls.h"
#include "plugins/common/jpatcher_syms.h"
#include "plugins/common/uibox.h"
#include "plugins/picklist/jpicklist.h"
#include "zek/zek_patcherview.h"

using namespace ext;

namespace picklist {

namespace {

enum { MOD_SHIFT = 2, MOD_CONTROL = 4, MOD_RIGHTBUTTON = 32 };

t_jfont *box_font(t_picklist *x) {
  t_symbol *name = jbox_get_fontname((t_object *)x);
  return jfont_create(name ? name->s_name : "Arial", jbox_get_font_slant((t_object *)x),
                      jbox_get_font_weight((t_object *)x), jbox_get_fontsize((t_object *)x));
}

/* UTF-8 characters of a text; a stray continuation byte counts as one */
long utf8_count(const std::string &s) {
  long n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) n++;
  return n;
}

/* the byte offset of the first k characters */
size_t utf8_offset(const std::string &s, long k) {
  size_t i = 0;
  long seen = 0;
  while (i < s.size()) {
    if (((unsigned char)s[i] & 0xC0) != 0x80) {
      if (seen == k) return i;
      seen++;
    }
    i++;
  }
  return s.size();
}

std::string head(const std::string &s, long k) { return s.substr(0, utf8_offset(s, k < 0 ? 0 : k)); }

/* One pass of the fitting: shortens the previous pass's text for n
   characters by the truncation style. */
void shorten(std::string &b, long n, int32_t truncate) {
  const std::string s = b;
  long c = utf8_count(s);
  if (n <= 3 || n == c) {
    b = head(s, n);
    return;
  }
  if (truncate == 0) return;
  if (truncate == 1) {
    b = head(s, n - 2) + "...";
    return;
  }
  long h = n / 2;
  std::string tail = s.substr(utf8_offset(s, c - h));
  b = head(s, h - 1) + ".." + head(tail, n - h - 1);
}

}  // namespace

/* the shown text fitted into width a (exposed for tests through "paint") */
static std::string fit_text(t_picklist *x, t_jfont *f, const char *text, double a) {
  std::string b = shown_text(text);
  if (b.size() > PICKLIST_SHOWNMAX) {
    size_t cut = PICKLIST_SHOWNMAX;
    while (cut > 0 && ((unsigned char)b[cut] & 0xC0) == 0x80) cut--;
    b.resize(cut);
  }
  long n = utf8_count(b);
  for (;;) {
    shorten(b, n, x->truncate);
    double w = 0, h = 0;
    jfont_text_measure(f, b.c_str(), &w, &h);
    if (w < a) break;
    if (--n <= 1) break;
  }
  return b;
}

bool int2utf8(long code, char *out) {
  if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  auto u = (uint32_t)code;
  if (u < 0x80) {
    out[0] = (char)u;
    out[1] = 0;
  } else if (u < 0x800) {
    out[0] = (char)(0xC0 | (u >> 6));
    out[1] = (char)(0x80 | (u & 0x3F));
    out[2] = 0;
  } else if (u < 0x10000) {
    out[0] = (char)(0xE0 | (u >> 12));
    out[1] = (char)(0x80 | ((u >> 6) & 0x3F));
    out[2] = (char)(0x80 | (u & 0x3F));
    out[3] = 0;
  } else {
    out[0] = (char)(0xF0 | (u >> 18));
    out[1] = (char)(0x80 | ((u >> 12) & 0x3F));
    out[2] = (char)(0x80 | ((u >> 6) & 0x3F));
    out[3] = (char)(0x80 | (u & 0x3F));
    out[4] = 0;
  }
  return true;
}

void setcheck_update(t_picklist *x, long code) {
  char utf8[32];
  if (!int2utf8(code, utf8)) {
    object_error((t_object *)x, "setcheck: %ld is not a character", code);
    return;
  }
  t_jfont *f = box_font(x);
  if (!f) return;
  double w = 0, h = 0;
  jfont_text_measure(f, utf8, &w, &h);
  t_jsurface *s = (long)w > 0 && (long)h > 0 ? jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, (long)w, (long)h)
                                             : nullptr;
  if (!s) {
    jfont_destroy(f);
    return;
  }
  t_jgraphics *g = jgraphics_create(s);
  if (!g) {
    jgraphics_surface_destroy(s);
    jfont_destroy(f);
    return;
  }
  t_jfontextents e = {};
  jfont_extents(f, &e);
  jgraphics_set_source_jrgba(g, &x->textcolor);
  jgraphics_move_to(g, 0, h - e.descent);
  jgraphics_select_jfont(g, f);
  jgraphics_show_text(g, utf8);
  jgraphics_destroy(g);
  jfont_destroy(f);
  if (x->checkimage) jgraphics_surface_destroy(x->checkimage);
  x->checkchar = (int32_t)code;
  x->checkimage = s;
}

namespace {

long picklist_oksize(t_picklist *x, t_rect *r, t_symbol *) {
  if (!r) return 0;
  if (t_jfont *f = box_font(x)) {
    double w = 0, h = 0;
    jfont_text_measure(f, "M", &w, &h);
    jfont_destroy(f);
    r->height = std::ceil(h - 0.0001) + 6;
  }
  if (r->width < 10) r->width = 10;
  return 0;
}

void picklist_getdrawparams(t_picklist *x, t_object *view, t_jboxdrawparams *p) {
  if (!p) return;
  p->d_cornersize = x->mode == PICKLIST_LABEL ? 0 : x->rounded;
  p->d_borderthickness = x->mode == PICKLIST_LABEL && view && patcherview_get_locked(view) ? 0 : 2;
  p->d_bordercolor = x->framecolor;
  p->d_boxfillcolor = x->mode == PICKLIST_TOGGLE && x->togglestate ? x->togcolor : x->bgcolor;
}

void triangle(t_jgraphics *g, double cx, double y, double tip) {
  jgraphics_move_to(g, cx - 3, y);
  jgraphics_line_to(g, cx + 3, y);
  jgraphics_line_to(g, cx, tip);
  jgraphics_line_to(g, cx - 3, y);
  jgraphics_close_path(g);
  jgraphics_fill(g);
}

void picklist_paint(t_picklist *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  t_rect r;
  if (!g || jbox_get_rect_for_view((t_object *)x, view, &r)) return;
  const double w = r.width, h = r.height;
  double a = w;
  if ((x->mode == PICKLIST_NORMAL || x->mode == PICKLIST_TOGGLE) && x->arrow && w > 2 * h) {
    const double ax = w - (h + 2);
    a = ax;
    if (!x->arrowlink) {
      jgraphics_set_source_jrgba(g, &x->arrowbgcolor);
      jgraphics_rectangle(g, ax - 0.5, 1, (h + 1) * 0.5, h - 2);
      jgraphics_rectangle_rounded(g, ax, 1, h + 1, h - 2, x->rounded, x->rounded);
      jgraphics_fill(g);
    }
    jgraphics_set_source_jrgba(g, x->arrowlink ? &x->textcolor : &x->arrowcolor);
    const double u = h * 0.5, cx = ax + u;
    const double ty = std::max(u - 4, 3 + u * 0.5);
    triangle(g, cx, ty, ty - 4);
    const double by = std::min(u + 4, u * 1.5 - 3);
    triangle(g, cx, by, by + 4);
    if (x->arrowframe) {
      jgraphics_set_source_jrgba(g, &x->framecolor);
      jgraphics_set_line_width(g, 1);
      jgraphics_move_to(g, ax, 0);
      jgraphics_line_to(g, ax, h);
      jgraphics_stroke(g);
    }
  }
  t_ubuitem *it = item_at(x, x->current);
  if (!it) return;
  const t_jrgba &bg = x->mode == PICKLIST_TOGGLE && x->togglestate ? x->togcolor : x->bgcolor;
  t_jtextlayout *layout = jtextlayout_withbgcolor(g, &bg);
  t_jfont *f = box_font(x);
  if (!layout || !f) {
    if (layout) jtextlayout_destroy(layout);
    if (f) jfont_destroy(f);
    return;
  }
  std::string b = fit_text(x, f, it->text, a);
  if (x->underline || (x->labelclick && x->mode == PICKLIST_LABEL)) jfont_set_underline(f, 1);
  long just = x->align == 0 ? 0x21 : x->align == 1 ? 0x24 : 0x22;
  jtextlayout_set(layout, b.c_str(), f, 3 + x->rounded * 0.1, 0, a - 6, h, just, 1);
  jtextlayout_settextcolor(layout, &x->textcolor);
  jtextlayout_draw(layout, g);
  jtextlayout_destroy(layout);
  jfont_destroy(f);
}

void popup(t_picklist *x, t_object *view) {
  jbox_set_mousedragdelta((t_object *)x, 0);
  t_jpopupmenu *m = jpopupmenu_create();
  if (!m) return;
  jpopupmenu_setcolors(m, x->textcolor2, x->bgcolor2, x->textcolor2, x->hltcolor);
  if (t_jfont *f = box_font(x)) {
    jpopupmenu_setfont(m, f);
    jfont_destroy(f);
  }
  for (long i = 0; i < x->count; i++) {
    t_ubuitem *it = item_at(x, i);
    if (!it) continue;
    if (it->disabled && !it->text[0]) {
      jpopupmenu_addseperator(m);
      continue;
    }
    std::string shown = shown_text(it->text);
    bool image = it->checked && x->checkimage;
    jpopupmenu_additem(m, i + 1, shown.c_str(), nullptr, it->checked && !x->checkimage, it->disabled,
                       image ? x->checkimage : nullptr);
  }
  long chosen = jpopupmenu_popup_nearbox(m, (t_object *)x, view, x->current + 1);
  if (chosen > 0) doint(x, chosen - 1, true);
  jpopupmenu_destroy(m);
}

void picklist_mousedown(t_picklist *x, t_object *view, t_pt, long modifiers) {
  if (x->count < 1) return;
  switch (x->mode) {
    case PICKLIST_LABEL:
      jbox_set_mousedragdelta((t_object *)x, 0);
      if (x->labelclick) bang(x);
      return;
    case PICKLIST_SCROLLING:
      jbox_set_mousedragdelta((t_object *)x, 1);
      x->dragrest = 0;
      return;
    case PICKLIST_TOGGLE:
      if (!(modifiers & (MOD_RIGHTBUTTON | MOD_CONTROL))) {
        toggle_to(x, !x->togglestate, true, true);
        return;
      }
      popup(x, view);
      return;
    default:
      popup(x, view);
  }
}

void picklist_mousedragdelta(t_picklist *x, t_object *, t_pt delta, long modifiers) {
  if (x->mode != PICKLIST_SCROLLING) return;
  x->dragrest += (modifiers & MOD_SHIFT) ? delta.y / 10 : delta.y * 0.5;
  double k = std::trunc(x->dragrest);
  if (k == 0) return;
  x->dragrest -= k;
  t_atom at;
  atom_setlong(&at, x->current - (t_atom_long)k);
  set(x, 1, &at);
}

void picklist_mouseup(t_picklist *x, t_object *, t_pt, long) {
  if (x->mode == PICKLIST_SCROLLING) bang(x);
}

t_zek_err picklist_notify(t_picklist *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (msg == commsym(CSYM_attr_modified) && data) {
    t_symbol *name = (t_symbol *)object_method(data, commsym(CSYM_getname));
    if (name == ps_color) {
      uibox_forward_color((t_object *)x, msg, data, ps_textcolor);
    } else if (name == ps_textcolor || name == ps_fontname || name == ps_fontsize) {
      if (x->checkchar) setcheck_update(x, x->checkchar);
    } else if (name == ps_bgcolor || name == gensym("togcolor")) {
      long opaque = x->bgcolor.alpha >= 1 && x->togcolor.alpha >= 1;
      object_attr_setchar(x, ps_useimagebuffer,
                          (char)(opaque ? 1 : jgraphics_system_canantialiastexttotransparentbg()));
    }
  }
  return jbox_notify(&x->box, s, msg, sender, data);
}

long picklist_acceptsdrag(t_picklist *x, t_object *drag, t_object *) {
  if (!jdrag_matchdragrole(drag, ps_folder, 0)) return 0;
  jdrag_box_add(drag, (t_object *)x, gensym("prefix_autopopulate"));
  return 1;
}

}  // namespace

void paint_initclass(t_class *c) {
  class_addmethod(c, (method)picklist_paint, "paint", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)picklist_mousedown, "mousedown", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)picklist_mousedragdelta, "mousedragdelta", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)picklist_mouseup, "mouseup", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)picklist_oksize, "oksize", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)picklist_getdrawparams, "getdrawparams", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)picklist_notify, "notify", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)picklist_acceptsdrag, "acceptsdrag_unlocked", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)picklist_acceptsdrag, "acceptsdrag_locked", ATOM_UNTYPED, 0);
}

}  // namespace picklist
