/* button: a round push button.  Every message and every click sends
   "bang"; a message lights the inner disc for 150 ms from the paint that
   shows it, a click for as long as the mouse is held. */
#include <cmath>
#include <cstddef>

#include "plugins/common/ext_common.h"
#include "patcher/records/jbox_calls.h"
#include "plugins/common/jpatcher_syms.h"
#include "plugins/common/uibox.h"
#include "zek/zek_patcherview.h"

using namespace ext;

namespace {

enum {
  BUTTON_BOXCLASSFLAGS = JBOX_COLOR | JBOX_FIXWIDTH,
  BUTTON_BOXFLAGS = JBOX_DRAWFIRSTIN | JBOX_DRAWINLAST | JBOX_FLAG3 | JBOX_GROWY | JBOX_DRAWBACKGROUND | JBOX_FONTATTR,
  BUTTON_BLINK_MS = 150
};

// The box comes first so that a pointer to the button is also a pointer to its t_jbox and
// t_object, which the casts below depend on.
struct t_jbutton {
  t_jbox box;
  t_clock *blinkclock;
  // Set by a message and cleared by the clock. It is separate from pressed, and either one lights
  // the disc.
  int32_t blinking;
  int32_t pressed;
  t_jrgba bgcolor;
  t_jrgba fgcolor;
  t_jrgba outlinecolor;
  t_jrgba blinkcolor;
  t_outlet *out;
};

t_class *s_button_class;
t_symbol *ps_fgcolor;

/* one repaint per blink however many messages arrive during it */
void jbutton_bang(t_jbutton *x) {
  // While the flag is set, further messages skip the repaint but still send their bang below.
  if (!x->blinking) {
    x->blinking = 1;
    jbox_redraw(&x->box);
  }
  outlet_bang(x->out);
}
// The value is dropped, as in the other typed handlers; a message counts here just for having
// arrived.
void jbutton_int(t_jbutton *x, t_atom_long) { jbutton_bang(x); }
void jbutton_float(t_jbutton *x, double) { jbutton_bang(x); }
void jbutton_anything(t_jbutton *x, t_symbol *, long, t_atom *) { jbutton_bang(x); }

// Ends the blink. A paint that finds blinking set starts the delay again, so the 150 ms count from
// the latest such paint.
void jbutton_tick(t_jbutton *x) {
  x->blinking = 0;
  jbox_redraw(&x->box);
}

// The bang goes out on the press, before the repaint is asked for; releasing the mouse sends
// nothing.
void jbutton_mousedown(t_jbutton *x, t_object *, t_pt, long) {
  x->pressed = 1;
  outlet_bang(x->out);
  jbox_redraw(&x->box);
}

// Clears the mouse's flag alone, so a blink still running keeps the disc lit after the release.
void jbutton_mouseup(t_jbutton *x, t_object *, t_pt, long) {
  x->pressed = 0;
  jbox_redraw(&x->box);
}

// Fills a full circle, with the angles in radians. The path is closed before the fill.
void disc(t_jgraphics *g, double cx, double cy, double radius, const t_jrgba *c) {
  jgraphics_arc(g, cx, cy, radius, 0, 2 * M_PI);
  jgraphics_close_path(g);
  jgraphics_set_source_jrgba(g, c);
  jgraphics_fill(g);
}

/* both radii follow the width: a wide box is cut by its clip */
void jbutton_paint(t_jbutton *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  t_rect r;
  // A nonzero result means there is no rectangle for this view. Just the width and height are used
  // below, since drawing starts from the box's own corner.
  if (!g || jbox_get_rect_for_view((t_object *)x, view, &r)) return;
  double cx = r.width * 0.5, cy = r.height * 0.5;
  // The larger disc is drawn first and the inner one covers its middle, leaving a ring. A 20 by 20
  // box has its centre at 10, 10 and radii of 8 and 6, so the ring is 2 wide.
  disc(g, cx, cy, r.width * 0.4, &x->outlinecolor);
  disc(g, cx, cy, r.width * 0.3, (x->pressed || x->blinking) ? &x->blinkcolor : &x->fgcolor);
  /* the blink runs from the paint that shows it, so an unshown box
     keeps it until it is shown */
  if (x->blinking) clock_delay(x->blinkclock, BUTTON_BLINK_MS);
}

// Hands the background colour to the box's own drawing, which is why the paint method draws no
// background. The zero thickness and transparent colour leave the box without a border.
void jbutton_getdrawparams(t_jbutton *x, t_object *, t_jboxdrawparams *params) {
  if (!params) return;
  params->d_cornersize = 8;
  params->d_borderthickness = 0;
  params->d_bordercolor = {0, 0, 0, 0};
  params->d_boxfillcolor = x->bgcolor;
}

// The colour forwarding comes first; the box's own handler then sees the same notification and
// supplies the result.
t_zek_err jbutton_notify(t_jbutton *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  uibox_forward_color((t_object *)x, msg, data, ps_fgcolor);
  return jbox_notify(&x->box, s, msg, sender, data);
}

/* "x y size colour": 16-bit geometry, an old box colour index */
void jbutton_stdargs(t_dictionary *d, t_symbol *, long ac, t_atom *av) {
  if (!d || ac <= 3 || !av) return;
  // Keeps the low 16 bits and reads them as signed, so 65526 becomes -10 and 65546 becomes 10.
  auto cut = [](t_atom *a) { return (double)(int16_t)(uint16_t)((uint64_t)atom_getlong(a) & 0xffff); };
  t_atom rect[4];
  atom_setfloat(rect, cut(av));
  atom_setfloat(rect + 1, cut(av + 1));
  atom_setfloat(rect + 2, cut(av + 2));
  // The old form has a single size, used for both width and height, so the box comes out square.
  atom_setfloat(rect + 3, cut(av + 2));
  dictionary_appendatoms(d, ps_patching_rect, 4, rect);
  long index = (long)((uint64_t)atom_getlong(av + 3) & 0xffff);
  // Index 0 writes no colour, which leaves the attribute to its default. Other indexes are moved
  // up by one for the lookup, so 3 asks for 4.
  if (!index) return;
  t_jrgba c;
  set_jrgba_from_boxcolor_index(index + 1, &c);
  t_atom col[4];
  jrgba_to_atoms(&c, col);
  dictionary_appendatoms(d, ps_fgcolor, 4, col);
}

void jbutton_assist(t_jbutton *, void *, long kind, long index, char *text) {
  if (!text || index != 0) return;
  if (kind == 1) strncpy_zero(text, "Cause Indicator to Flash and bang Output", 512);
  else if (kind == 2) strncpy_zero(text, "Output Received Message as bang", 512);
}

void *jbutton_new(t_symbol *, long ac, t_atom *av) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(ac, av);
  // The constructor works from a dictionary alone; without one it returns null before anything is
  // allocated.
  if (!d) return nullptr;
  auto *x = (t_jbutton *)object_alloc(s_button_class);
  if (!x) return nullptr;
  jbox_new(&x->box, BUTTON_BOXFLAGS, ac, av);
  x->out = outlet_new(x, "bang");
  x->box.b_firstin = (t_object *)x;
  x->pressed = 0;
  x->blinking = 0;
  // The clock has to exist before the box can be painted, because painting a blink starts it.
  // jbox_ready therefore comes last, after the outlet, flags and attributes.
  x->blinkclock = clock_new(x, (method)jbutton_tick);
  attr_dictionary_process(x, d);
  jbox_ready(&x->box);
  return x;
}

void jbutton_free(t_jbutton *x) {
  // Freed before the box, so a pending tick cannot ask for a repaint of a box that is gone.
  if (x->blinkclock) freeobject((t_object *)x->blinkclock);
  x->blinkclock = nullptr;
  jbox_free(&x->box);
}

void jbutton_initclass() {
  t_class *c = class_new("button", (method)jbutton_new, (method)jbutton_free, (long)sizeof(t_jbutton), nullptr,
                         ATOM_VARIABLE, 0);
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, BUTTON_BOXCLASSFLAGS);
  class_addmethod(c, (method)jbutton_bang, "bang", 0);
  class_addmethod(c, (method)jbutton_int, "int", ATOM_LONG, 0);
  class_addmethod(c, (method)jbutton_float, "float", ATOM_FLOAT, 0);
  class_addmethod(c, (method)jbutton_anything, "list", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jbutton_anything, "anything", ATOM_VARIABLE, 0);
  jbox_addmethod(c, jbox_msg::mousedown, jbutton_mousedown);
  jbox_addmethod(c, jbox_msg::mouseup, jbutton_mouseup);
  jbox_addmethod(c, jbox_msg::paint, jbutton_paint);
  jbox_addmethod(c, jbox_msg::getdrawparams, jbutton_getdrawparams);
  class_addmethod(c, (method)jbutton_notify, "notify", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jbutton_stdargs, "stdargs", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jbutton_assist, "assist", ATOM_UNTYPED, 0);

  // One row per colour attribute, read by the three loops below. A new colour needs its field in
  // t_jbutton and a row here.
  struct Colour {
    const char *name;
    long offset;
    const char *label, *order, *def, *role;
  };
  const Colour colours[] = {
      {"bgcolor", (long)offsetof(t_jbutton, bgcolor), "Background Color", "1", "0.91328 0.91328 0.91328 0.75",
       "control_bg"},
      {"fgcolor", (long)offsetof(t_jbutton, fgcolor), "Button Color", "2", "1. 1. 1. 1.", "control_text_bg"},
      {"outlinecolor", (long)offsetof(t_jbutton, outlinecolor), "Outline Color", "3", "0.71328 0.71328 0.71328 1.",
       "control_fg_zombie"},
      {"blinkcolor", (long)offsetof(t_jbutton, blinkcolor), "Blink Color", "4", "1. 0.890196 0.090196 1.",
       "control_selection"},
  };
  uibox_category_begin(c, "Color");
  for (const Colour &k : colours) uibox_color(c, k.name, k.offset, k.label, nullptr, k.order);
  uibox_category_end(c);
  uibox_hide_boxcolor(c);
  // Defaults and roles refer to attributes by name, so these loops follow the one that adds them.
  for (const Colour &k : colours) uibox_defaultname(c, k.name, "float64", k.def);
  for (const Colour &k : colours) uibox_role(c, k.name, k.role);
  uibox_meta(c, "patching_rect", "default", "float64", "0 0 20 20");
  class_register(gensym("box"), c);
  s_button_class = c;
}

}  // namespace

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  ext::common_symbols_init();
  ext::jpatcher_syms_init();
  jbutton_initclass();
  // Read by the notify and stdargs handlers and not by the class setup, so interning it after
  // jbutton_initclass is early enough.
  ps_fgcolor = gensym("fgcolor");
  return 0;
}
