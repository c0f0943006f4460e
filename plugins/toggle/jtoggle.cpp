/* toggle: a square on/off switch.  Any integer is kept as it comes (0 off,
   anything else on); a bang or a click flips it, and the box repaints
   only when the state differs from the one it last asked to show. */
#include <cstddef>

#include "plugins/common/ext_common.h"
#include "patcher/records/jbox_calls.h"
#include "plugins/common/jpatcher_syms.h"
#include "plugins/common/uibox.h"
#include "zek/zek_patcherview.h"
#include "zek/zek_preset.h"

using namespace ext;

namespace {

// The first set goes to jbox_initclass once for the class, the second to jbox_new for each toggle.
// They are not interchangeable.
enum {
  TOGGLE_BOXCLASSFLAGS = JBOX_COLOR | JBOX_FIXWIDTH,
  TOGGLE_BOXFLAGS = JBOX_DRAWFIRSTIN | JBOX_FLAG3 | JBOX_GROWY | JBOX_DRAWBACKGROUND | JBOX_FONTATTR
};
/* no state a message can give, so the first one always repaints */
constexpr int32_t TOGGLE_NEVERSHOWN = -123456789;

// box has to stay the first member: the code casts a t_jtoggle pointer to t_object and hands it to
// the jbox calls, which works only while both share one address.
struct t_jtoggle {
  t_jbox box;
  int32_t state;
  int32_t lastshown;
  t_jrgba bgcolor;
  t_jrgba bordercolor;
  t_jrgba checkedcolor;
  t_outlet *intout;
};

t_class *s_toggle_class;

// Records the state before asking for the repaint, so a run of equal values costs one redraw.
// Going 0, 1, 1, 1 asks once for the 0 if nothing was shown yet and once for the first 1.
void show(t_jtoggle *x) {
  if (x->state == x->lastshown) return;
  x->lastshown = x->state;
  jbox_redraw(&x->box);
}

// Bang, float and the mouse all end up here. The number is cut to 32 bits first, and the stored
// value is what goes out.
void jtoggle_int(t_jtoggle *x, t_atom_long n) {
  x->state = (int32_t)n;
  // Objects downstream run inside this call and may send a number straight back. The state is
  // stored beforehand so that such a nested call wins, and show below then compares against the
  // newest value.
  outlet_int(x->intout, x->state);
  object_notify(x, commsym(CSYM_modified), nullptr);
  show(x);
}

void jtoggle_float(t_jtoggle *x, double f) { jtoggle_int(x, sat_int32(f)); }

// Flipping yields only 0 or 1, whatever number was kept: a state of 5 becomes 0, and the next bang
// gives 1, not 5.
void jtoggle_bang(t_jtoggle *x) { jtoggle_int(x, x->state ? 0 : 1); }

// Same as jtoggle_int without the output, so a patch can mirror a value here without starting a
// feedback loop.
void jtoggle_set(t_jtoggle *x, t_atom_long n) {
  x->state = (int32_t)n;
  object_notify(x, commsym(CSYM_modified), nullptr);
  show(x);
}

void jtoggle_preset(t_jtoggle *x) { preset_int((t_object *)x, x->state); }

// View, point and modifiers are ignored, so a click anywhere in the box counts.
void jtoggle_mousedown(t_jtoggle *x, t_object *, t_pt, long) { jtoggle_bang(x); }

t_zek_err jtoggle_getvalueof(t_jtoggle *x, long *ac, t_atom **av) {
  if (t_atom *a = uibox_value_atom(ac, av)) atom_setlong(a, x->state);
  return 0;
}

// Takes a value pushed in from outside. It sends the number on but, unlike jtoggle_int, gives no
// modified notification, so whoever set the value is not told of its own change. Empty input
// leaves the state alone and still reports success.
t_zek_err jtoggle_setvalueof(t_jtoggle *x, long ac, t_atom *av) {
  if (!ac || !av) return 0;
  x->state = (int32_t)atom_getlong(av);
  outlet_int(x->intout, x->state);
  show(x);
  return 0;
}

// Draws only the cross. Fill and border are described to the box by jtoggle_getdrawparams, so an
// off toggle returns before drawing anything.
void jtoggle_paint(t_jtoggle *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  t_rect r;
  if (!g || jbox_get_rect_for_view((t_object *)x, view, &r)) return;
  if (!x->state) return;
  jgraphics_set_source_jrgba(g, &x->checkedcolor);
  jgraphics_set_line_width(g, 1);
  jgraphics_set_line_cap(g, JGRAPHICS_LINE_CAP_SQUARE);
  // The cross keeps 4 units from each edge. In a 20 by 20 box the strokes run from 4,4 to 16,16
  // and from 16,4 to 4,16.
  jgraphics_move_to(g, 4, 4);
  jgraphics_line_to(g, r.width - 4, r.height - 4);
  jgraphics_stroke(g);
  jgraphics_move_to(g, r.width - 4, 4);
  jgraphics_line_to(g, 4, r.height - 4);
  jgraphics_stroke(g);
}

void jtoggle_getdrawparams(t_jtoggle *x, t_object *, t_jboxdrawparams *params) {
  if (!params) return;
  params->d_cornersize = 4;
  params->d_borderthickness = 2;
  params->d_bordercolor = x->bordercolor;
  params->d_boxfillcolor = x->bgcolor;
}

/* only the toggle's own "color": another sender's change is not a colour
   the user gave this box */
t_zek_err jtoggle_notify(t_jtoggle *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (sender == (void *)x) uibox_forward_color((t_object *)x, msg, data, ps_bgcolor);
  // The box gets every notification, also those whose colour was not forwarded.
  return jbox_notify(&x->box, s, msg, sender, data);
}

/* "x y size" */
void jtoggle_stdargs(t_dictionary *d, t_symbol *, long ac, t_atom *av) {
  if (!d || ac <= 2 || !av) return;
  t_rect r;
  r.x = (double)atom_getlong(av);
  r.y = (double)atom_getlong(av + 1);
  r.width = r.height = (double)atom_getlong(av + 2);
  dictionary_appendtrect(d, ps_patching_rect, &r);
}

void jtoggle_assist(t_jtoggle *, void *, long kind, long index, char *text) {
  if (!text || index != 0) return;
  if (kind == 1) strncpy_zero(text, "int Sets Toggle, bang Reverses It", 512);
  else if (kind == 2) strncpy_zero(text, "Output 1 or 0 When Toggle Is Set", 512);
}

void *jtoggle_new(t_symbol *, long ac, t_atom *av) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(ac, av);
  if (!d) return nullptr;
  auto *x = (t_jtoggle *)object_alloc(s_toggle_class);
  if (!x) return nullptr;
  // Has to precede the first call to show, which compares against this field.
  x->lastshown = TOGGLE_NEVERSHOWN;
  jbox_new(&x->box, TOGGLE_BOXFLAGS, ac, av);
  x->intout = intout(x);
  x->box.b_firstin = (t_object *)x;
  // Saved attributes are applied once the box and outlet exist, and jbox_ready follows when the
  // object is complete.
  attr_dictionary_process(x, d);
  jbox_ready(&x->box);
  return x;
}

void jtoggle_free(t_jtoggle *x) { jbox_free(&x->box); }

void jtoggle_initclass() {
  t_class *c = class_new("toggle", (method)jtoggle_new, (method)jtoggle_free, (long)sizeof(t_jtoggle), nullptr,
                         ATOM_VARIABLE, 0);
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, TOGGLE_BOXCLASSFLAGS);
  class_addmethod(c, (method)jtoggle_bang, "bang", 0);
  class_addmethod(c, (method)jtoggle_int, "int", ATOM_LONG, 0);
  class_addmethod(c, (method)jtoggle_float, "float", ATOM_FLOAT, 0);
  class_addmethod(c, (method)jtoggle_set, "set", ATOM_LONG, 0);
  class_addmethod(c, (method)jtoggle_preset, "preset", 0);
  jbox_addmethod(c, jbox_msg::mousedown, jtoggle_mousedown);
  class_addmethod(c, (method)jtoggle_getvalueof, "getvalueof", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jtoggle_setvalueof, "setvalueof", ATOM_UNTYPED, 0);
  jbox_addmethod(c, jbox_msg::paint, jtoggle_paint);
  jbox_addmethod(c, jbox_msg::getdrawparams, jtoggle_getdrawparams);
  class_addmethod(c, (method)jtoggle_notify, "notify", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jtoggle_stdargs, "stdargs", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jtoggle_assist, "assist", ATOM_UNTYPED, 0);

  class_addattr(c, attr_offset_new("state", gensym("long"), 1, nullptr, nullptr, (long)offsetof(t_jtoggle, state)));
  uibox_meta(c, "state", "default", "long", "0");
  uibox_meta(c, "state", "paint", "long", "1");
  uibox_meta(c, "state", "invisible", "long", "1");
  // The state is left out of what is saved with the patcher; jtoggle_preset and the getvalueof
  // pair carry it instead.
  uibox_meta(c, "state", "save", "long", "0");
  uibox_category_begin(c, "Color");
  uibox_color(c, "bgcolor", (long)offsetof(t_jtoggle, bgcolor), "Background Color", "1. 1. 1. 1.");
  uibox_color(c, "bordercolor", (long)offsetof(t_jtoggle, bordercolor), "Border Color", "0.5 0.5 0.5 1.");
  uibox_color(c, "checkedcolor", (long)offsetof(t_jtoggle, checkedcolor), "Checked Color", "0. 0. 0. 1.");
  uibox_category_end(c);
  uibox_role(c, "bgcolor", "control_text_bg");
  uibox_role(c, "bordercolor", "control_bg");
  uibox_role(c, "checkedcolor", "control_fg");
  uibox_hide_boxcolor(c);
  uibox_meta(c, "patching_rect", "default", "float64", "0. 0. 20. 20.");
  class_register(gensym("box"), c);
  // jtoggle_new allocates from this pointer, so no toggle can be made before it is set.
  s_toggle_class = c;
}

}  // namespace

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  // Both symbol tables come first, because the methods registered below look up names such as
  // ps_bgcolor and ps_patching_rect in them.
  ext::common_symbols_init();
  ext::jpatcher_syms_init();
  jtoggle_initclass();
  return 0;
}
