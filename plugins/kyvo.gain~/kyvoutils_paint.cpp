/* Shared kyvo box marks: dirty hatching, the automation mark, the
   learning overlay (only with a host-sequencer plug device) and the focus
   corners.  The overlay text is drawn as given, never used as a format.
   Main thread, inside a paint. */
#include <cstring>
#include <string>

#include "plugins/kyvo.gain~/kyvoutils.h"
#include "zek/zek_paramcolor.h"

namespace {

// Gives null for a null x, so lookups can be chained without a test between them: a missing
// patcher simply yields a missing device.
t_object *obex_entry(t_object *x, t_symbol *key) {
  t_object *v = nullptr;
  if (!x || object_obex_lookup(x, key, &v)) return nullptr;
  return v;
}

// Gives the parameter's info as text, or an empty string when the query fails or returns no atoms.
// Both calls report success with 0. A leading symbol is taken as it stands; other values are
// formatted by atom_gettext into a second buffer that is freed here.
std::string info_text(t_object *x, long code) {
  long ac = 0;
  t_atom *av = nullptr;
  std::string out;
  if (!object_parameter_getinfo(x, code, &ac, &av) && ac > 0 && av) {
    if (atom_gettype(av) == ATOM_SYMBOL) out = atom_getsym(av)->s_name;
    else {
      long size = 0;
      char *text = nullptr;
      if (!atom_gettext(ac, av, &size, &text, 0) && text) out = text;
      if (text) sysmem_freeptr(text);
    }
  }
  // Freed outside the success branch, so an atom array handed back along with an error code does
  // not leak.
  if (av) sysmem_freeptr(av);
  if (out.size() > 511) out.resize(511);
  return out;
}

// The colour starts as opaque black, so c is defined even where the lookup writes nothing to it.
void named_color(t_object *x, const char *name, t_jrgba *c) {
  *c = {0, 0, 0, 1};
  object_parameter_color_get(x, gensym(name), c);
}

}  // namespace

void kyvoutils_common_dirty(t_jgraphics *g, t_rect *rect, long dirty) {
  if (!dirty || !g || !rect) return;
  jgraphics_set_source_rgba(g, 0, 0, 0, 0.15);
  jgraphics_diagonal_line_fill(g, 10, 0, 0, rect->width, rect->height);
}

void kyvoutils_common_paintautomation(t_object *x, t_kyvoutils_common *common, t_jgraphics *g) {
  const char *name;
  // The macro bit wins over the automated bit, and the active bit counts only together with the
  // automated one: macro plus automated gives macro_assigned, active alone draws nothing.
  if (common->automationstate & KYVO_AUTO_MACRO) name = "macro_assigned";
  else if (common->automationstate & KYVO_AUTO_AUTOMATED)
    name = common->automationstate & KYVO_AUTO_ACTIVE ? "active_automation" : "inactive_automation";
  else return;
  // The black square goes down first and the coloured disc of the same size over it, which leaves
  // only the square's corners black.
  jgraphics_set_source_rgba(g, 0, 0, 0, 1);
  jgraphics_rectangle(g, common->automarkx, common->automarky, 5, 5);
  jgraphics_fill(g);
  t_jrgba c;
  named_color(x, name, &c);
  jgraphics_set_source_jrgba(g, &c);
  jgraphics_ellipse(g, common->automarkx, common->automarky, 5, 5);
  jgraphics_fill(g);
}

void kyvoutils_focus_corner(t_kyvoutils_common *common, t_jgraphics *g, t_rect *rect) {
  if (!common->hasfocus || !g || !rect) return;
  // Half-pixel offsets centre the 1-pixel line on whole pixels: x 0 and width 20 give x0 = 0.5 and
  // x1 = 19.5, both inside the rect.
  double x0 = rect->x + 0.5, y0 = rect->y + 0.5;
  double x1 = x0 + rect->width - 1, y1 = y0 + rect->height - 1;
  // Each row is one path: the end of an arm, the corner itself, the end of the other arm, 4 pixels
  // each way.
  const double corners[4][6] = {{x0, y0 + 4, x0, y0, x0 + 4, y0},
                                {x1 - 4, y0, x1, y0, x1, y0 + 4},
                                {x1, y1 - 4, x1, y1, x1 - 4, y1},
                                {x0 + 4, y1, x0, y1, x0, y1 - 4}};
  jgraphics_set_source_jrgba(g, &common->focusbordercolor);
  jgraphics_set_line_width(g, 1);
  for (const auto &c : corners) {
    jgraphics_move_to(g, c[0], c[1]);
    jgraphics_line_to(g, c[2], c[3]);
    jgraphics_line_to(g, c[4], c[5]);
    jgraphics_stroke(g);
  }
}

void kyvoutils_common_paintlearning(t_object *x, t_kyvoutils_common *common, t_jgraphics *g, t_rect *rect) {
  if (!common->learning || !g || !rect) return;
  long ac = 0;
  t_atom *av = nullptr;
  long visibility = 0;
  // A failed or empty query leaves visibility at 0, and 0 is the value that lets the overlay be
  // drawn.
  if (!object_parameter_getinfo(x, KYVO_INFO_VISIBILITY, &ac, &av) && ac > 0 && av)
    visibility = (long)atom_getlong(av);
  if (av) sysmem_freeptr(av);
  if (visibility != 0) return;

  t_object *patcher = obex_entry(x, _kyvo_sym_P);
  t_object *device = obex_entry(patcher, _kyvo_sym_plugdevice);
  t_jrgba color = {0, 0, 0, 1};
  long mode = 0;
  // The device fills in both colour and mode. Without a device mode stays 0, and the function
  // returns before drawing.
  if (device) object_method(device, _kyvo_sym_getlearningcolor, &color, &mode);
  std::string text;
  if (mode == 1) text = info_text(x, KYVO_INFO_MIDITEXT);
  else if (mode == 2) {
    // Here a macro assignment suppresses the whole overlay, tint included.
    if (common->automationstate & KYVO_AUTO_MACRO) return;
    text = info_text(x, KYVO_INFO_KEYTEXT);
  } else if (mode == 3) text = info_text(x, KYVO_INFO_MACROTEXT);
  else return;

  double w = rect->width, h = rect->height;
  jgraphics_set_source_rgba(g, color.red, color.green, color.blue, 0.35);
  jgraphics_rectangle(g, 0, 0, w, h);
  jgraphics_fill(g);
  // The tint stays even when there is no text to put on it.
  if (text.empty()) return;
  t_jfont *font = jfont_create_from_zekfont(1, 10);
  t_jtextlayout *layout = jtextlayout_withbgcolor(g, &color);
  if (font && layout) {
    double mw = 0, mh = 0, tw = 0, th = 0;
    jfont_text_measure(font, "M", &mw, &mh);
    jfont_text_measure(font, text.c_str(), &tw, &th);
    // The letter M sets a minimum size for short texts. With w 100, a text 30 wide and an M 8
    // wide, W is 31: the outer box runs from 66 to 99 and the inner one from 67 to 98, leaving a
    // 1-pixel border in the learning colour.
    double W = (mw > tw ? mw : tw) + 1, H = (mh > th ? mh : th) + 1;
    jgraphics_set_source_rgba(g, color.red, color.green, color.blue, 1);
    jgraphics_rectangle(g, w - W - 3, 1, W + 2, H - 1);
    jgraphics_fill(g);
    t_jrgba bg;
    named_color(x, "assignment_text_bg", &bg);
    jgraphics_set_source_jrgba(g, &bg);
    jgraphics_rectangle(g, w - W - 2, 2, W, H - 3);
    jgraphics_fill(g);
    t_jrgba ink = {0.2, 0.2, 0.2, 1};
    jtextlayout_set(layout, text.c_str(), font, w - W - 3, 1, W + 2, H - 1, 36, 1);
    jtextlayout_settextcolor(layout, &ink);
    jtextlayout_draw(layout, g);
  }
  // Either creation may have failed alone, so each is tested and destroyed separately.
  if (layout) jtextlayout_destroy(layout);
  if (font) jfont_destroy(font);
}
