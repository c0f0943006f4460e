/* How number and flonum look and how a user changes them: the triangle
   and flonum's own text, draw parameters and size, the text field and
   its deferred update, drags (one unit a pixel, or for flonum a step
   chosen by the digit under the mouse), keys, focus.  Main thread.
   Drags and arrows stop at the ends of the value's range. */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "plugins/common/ext_common.h"
#include "plugins/common/jpatcher_syms.h"
#include "plugins/number/jnumber.h"
#include "zek/zek_patcherview.h"

using namespace ext;

namespace jnum {

// With the triangle shown, text starts after an inset of 4, a triangle 6 * triscale wide and a gap
// of 2: a triscale of 1.5 gives 15. jnumber_paint draws the triangle from x = 4 with the same
// width, so the two must change together.
double left_margin(const t_jnumber *x) { return x->triangle ? x->triscale * 6 + 4 + 2 : 4; }

// The left margin is worked out at the call, so a change of triangle or triscale reaches the field
// only when this runs again.
void set_margins(t_jnumber *x) {
  if (x->box.b_textfield) textfield_set_textmargins(x->box.b_textfield, left_margin(x), 3, 4, 3);
}

namespace {

t_object *field(t_jnumber *x) { return x->box.b_textfield; }

/* a minimal text field holds only text: its absent settings are skipped */
void field_char(t_object *tf, const char *name, char v) {
  if (object_attr_get(tf, gensym(name))) object_attr_setchar(tf, gensym(name), v);
}

void field_colour(t_jnumber *x, const t_jrgba *c) {
  if (field(x)) textfield_set_textcolor(field(x), (t_jrgba *)c);
}

void field_settext(t_jnumber *x, const char *text) {
  if (field(x)) object_method(field(x), ps_settext, text);
}

}  // namespace

void configure_textfield(t_jnumber *x) {
  t_object *tf = field(x);
  if (!tf) return;
  field_char(tf, "noactivate", 1);
  field_char(tf, "editonclick", 0);
  set_margins(x);
  field_colour(x, &x->textcolor);
  field_char(tf, "wordwrap", 0);
  // flonum needs no ellipsis from the field, because flonum_layout shortens the text itself.
  field_char(tf, "useellipsis", x->isfloat ? 0 : 1);
  field_char(tf, "wantsreturn", 0);
  field_char(tf, "wantstab", 0);
  field_char(tf, "autoscroll", 1);
  field_char(tf, "dontsave", 1);
  // flonum's text is drawn by jnumber_paint, so the field stays hidden; number leaves the drawing
  // of its text to the field.
  if (x->isfloat) field_char(tf, "visible", 0);
  field_settext(x, "0");
}

// The text is made when this runs, not when it was queued, so the field ends up with the value
// current at that moment.
void updatetextfield_qfn(t_jnumber *x) {
  char text[NUMBER_TEXTSIZE];
  display_text(x, text);
  // An empty text leaves the field's former text in place; the box is redrawn all the same.
  if (text[0]) field_settext(x, text);
  jbox_redraw(&x->box);
}

namespace {

/* ---- painting ---- */

t_jfont *make_font(t_jnumber *x) {
  t_symbol *name = jbox_get_fontname((t_object *)x);
  return jfont_create(name ? name->s_name : "", jbox_get_font_slant((t_object *)x), jbox_get_font_weight((t_object *)x),
                      jbox_get_fontsize((t_object *)x));
}

/* a text field that makes no font of its own lends the box's */
t_jfont *box_font(t_jnumber *x) {
  // Whichever way the font is made, flonum_layout destroys it, so the caller of box_font owns the
  // result.
  if (field(x) && zgetfn(field(x), ps_createfont)) return (t_jfont *)object_method(field(x), ps_createfont);
  return make_font(x);
}

/* flonum's value text, shortened to what fits; null when nothing fits */
t_jtextlayout *flonum_layout(t_jnumber *x, t_object *view, t_jgraphics *g) {
  t_rect r;
  // A nonzero result means the box has no rectangle in this view.
  if (jbox_get_rect_for_view((t_object *)x, view, &r) || r.width == 0 || r.height == 0) return nullptr;
  t_jfont *font = box_font(x);
  if (!font) return nullptr;
  t_jtextlayout *l = jtextlayout_withbgcolor(g, x->hilite ? &x->hbgcolor : &x->bgcolor);
  if (!l) {
    jfont_destroy(font);
    return nullptr;
  }
  // These stand in when there is no field and match what set_margins gives one.
  double ml = left_margin(x), mt = 3, mr = 4, mb = 3;
  if (field(x)) textfield_get_textmargins(field(x), &ml, &mt, &mr, &mb);
  char text[NUMBER_TEXTSIZE];
  display_text(x, text);
  double lw = r.width - ml - mr, lh = r.height - mt - mb;
  // This first layout only measures: the number of characters it holds, compared with the text's
  // length, tells how much fits.
  jtextlayout_set(l, text, font, ml, mt, lw, lh, JGRAPHICS_TEXT_JUSTIFICATION_LEFT, 1);
  long len = (long)strlen(text);
  long n = std::max(0L, jtextlayout_getnumchars(l) - 1);
  // The text stays as it is only when all of it fits and no number of places is set. A set number
  // of places goes through the branches below even when there is room.
  if (!(n >= len - 1 && x->numdecimalplaces == 0)) {
    const char *dot = strchr(text, '.');
    char shorter[NUMBER_TEXTSIZE];
    if (dot) {
      long d = (long)(dot - text);
      // The point itself does not fit, so digits are cut and dots show it: "12345.6" with room for
      // 4 characters has n = 3 and d = 5, and becomes "123...".
      if (n < d) {
        snprintf(shorter, sizeof shorter, "%.*s...", (int)n, text);
      } else {
        // What is left after the point sets the places: "3.14159" with room for 5 characters has n
        // = 4 and d = 1, so 3 places are asked for. Setting numdecimalplaces to 2 lowers that to
        // 2. Formatting again rounds the value instead of cutting its digits.
        long p = n - d;
        if (x->numdecimalplaces && x->numdecimalplaces < p) p = x->numdecimalplaces;
        flonum_floattostring(value_float(x), shorter, p);
      }
    } else {
      snprintf(shorter, sizeof shorter, "%.*s", (int)(n + 1), text);
    }
    jtextlayout_set(l, shorter, font, ml, mt, lw, lh, JGRAPHICS_TEXT_JUSTIFICATION_LEFT, 3);
  }
  // The font ends here, but the layout passes to the caller, who must destroy it.
  jfont_destroy(font);
  return l;
}

}  // namespace

void jnumber_paint(t_jnumber *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  t_rect r;
  if (!g || jbox_get_rect_for_view((t_object *)x, view, &r)) return;
  if (x->triangle) {
    double s = x->triscale, h = 12 * s, top = (r.height - h) / 2;
    jgraphics_move_to(g, 4, top);
    jgraphics_line_to(g, 4 + 6 * s, top + h / 2);
    jgraphics_line_to(g, 4, top + h);
    jgraphics_close_path(g);
    jgraphics_set_source_jrgba(g, x->focused ? &x->htricolor : &x->tricolor);
    jgraphics_fill(g);
  }
  if (!x->isfloat) return;
  // The view that is editing the field shows the text being typed, so the stored value is not
  // painted over it. Other views of the same box still paint it. The attribute is looked up first
  // because a minimal field may not have it.
  if (field(x) && object_attr_get(field(x), ps_editview) && object_attr_getobj(field(x), ps_editview) == view) return;
  if (t_jtextlayout *l = flonum_layout(x, view, g)) {
    jtextlayout_settextcolor(l, x->hilite ? &x->htextcolor : &x->textcolor);
    jtextlayout_draw(l, g);
    jtextlayout_destroy(l);
  }
}

void jnumber_getdrawparams(t_jnumber *x, t_object *, t_jboxdrawparams *params) {
  if (!params) return;
  params->d_cornersize = 6;
  params->d_borderthickness = x->bordercolor.alpha != 0 ? 2 : 0;
  params->d_bordercolor = x->bordercolor;
  params->d_boxfillcolor = x->hilite ? x->hbgcolor : x->bgcolor;
}

/* called by the model as (box, rectangle, rectangle name) */
long jnumber_oksize(t_jnumber *x, t_rect *rect, t_symbol *) {
  // The height is imposed, while the width is only raised when it is too small to hold the left
  // margin, one "M" and the right margin of 4.
  if (!rect) return 0;
  t_jfont *f = make_font(x);
  double w = 0, h = 0;
  if (f) {
    jfont_text_measure(f, "M", &w, &h);
    jfont_destroy(f);
  }
  // The small subtraction keeps measuring noise from adding a whole unit: 15.00005 gives 15, not
  // 16. The 6 is the top and bottom margins of 3 each.
  rect->height = std::ceil(h - 0.0001) + 6;
  double least = left_margin(x) + w + 4;
  if (rect->width < least) rect->width = least;
  return 0;
}

t_zek_err jnumber_notify(t_jnumber *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (msg == commsym(CSYM_attr_modified) && data &&
      (t_symbol *)object_method(data, commsym(CSYM_getname)) == commsym(CSYM_color)) {
    // A new "color" is copied to the background colour. Starting from 0 and null makes the getter
    // allocate the atoms, which are freed here even if the copy is not made. The name tested is
    // that of "color", so a notice about the background does not enter this branch again.
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(x, commsym(CSYM_color), &ac, &av) == 0 && ac && av)
      object_attr_setvalueof(x, ps_bgcolor, ac, av);
    if (av) sysmem_freeptr(av);
  }
  return jbox_notify(&x->box, s, msg, sender, data);
}

/* ---- the mouse ---- */

/* the spacing of 32-bit floats at the value's magnitude */
double float_spacing(float v) {
  // frexp gives a mantissa from 0.5 up to 1, so 2^(e-1) is the power of two at or below the value.
  // For 1000, e is 10, the base 512 and the spacing 2^-14, about 0.00006. For 0, e is 0 and the
  // base 0.5.
  int e = 0;
  std::frexp(std::fabs(v), &e);
  float base = std::ldexp(1.0f, e - 1);
  return (double)std::nextafter(base, FLT_MAX) - (double)base;
}

static void choose_step(t_jnumber *x, t_object *view, t_pt pt) {
  // numdecimalplaces is borrowed for the length of the drag, and jnumber_mouseup puts it back from
  // savedplaces. With 0 places, 6 are set so that the text measured below is formatted with up to
  // six.
  x->savedplaces = x->numdecimalplaces;
  if (x->numdecimalplaces == 0) x->numdecimalplaces = 6;
  double step = 1;
  /* outside a paint a view may lend no context: measure on a scratch one */
  t_jgraphics *g = patcherview_get_jgraphics(view);
  t_jsurface *scratch = nullptr;
  if (!g && (scratch = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 1, 1))) g = jgraphics_create(scratch);
  t_jtextlayout *l = g ? flonum_layout(x, view, g) : nullptr;
  if (l) {
    // A press to the right of the text counts as one on the last character.
    long n = jtextlayout_getnumchars(l), dot = 0, clicked = n > 0 ? n - 1 : 0;
    bool met = false;
    for (long i = 0; i < n; i++) {
      long ch = 0;
      jtextlayout_getchar(l, i, &ch);
      if (ch == '.') {
        dot = i;
        met = true;
      }
      t_rect box;
      jtextlayout_getcharbox(l, i, &box);
      // The first character whose right edge reaches the mouse is the one pressed; the search ends
      // there, so a point further right is never met.
      if (box.x + box.width >= pt.x) {
        clicked = i;
        break;
      }
    }
    // A press on the whole part or on the point moves by 1. In "12.345" the point has index 2, so
    // a press on the 4, index 4, gives a step of 0.1^2 = 0.01.
    if (!met || dot >= clicked) {
      step = 1;
      x->numdecimalplaces = 0;
    } else {
      step = std::pow(0.1, (double)(clicked - dot));
      if (x->savedplaces == 0) x->numdecimalplaces = (int32_t)(clicked - dot);
    }
    jtextlayout_destroy(l);
  }
  if (scratch) {
    if (g) jgraphics_destroy(g);
    jgraphics_surface_destroy(scratch);
  }
  // A step smaller than the gap between neighbouring floats could be lost in rounding, so it grows
  // by tens. At 16777216 the gap is 2, and a step of 0.01 becomes 10.
  double spacing = float_spacing(value_float(x));
  while (step < spacing) step *= 10;
  x->dragstep = step;
}

void jnumber_mousedown(t_jnumber *x, t_object *view, t_pt pt, long) {
  if (x->cantchange) {
    jbox_set_mousedragdelta((t_object *)x, 0);
    return;
  }
  // An infinite or NaN value has no usable exponent for float_spacing and could not be dragged
  // away from, so the drag starts at 0.
  if (x->isfloat && !std::isfinite(value_float(x))) atom_setfloat(&x->value, 0);
  if (x->outputonclick) send_value(x);
  jbox_set_mousedragdelta((t_object *)x, 1);
  if (x->isfloat) {
    choose_step(x, view, pt);
  } else {
    x->dragrest = 0;
    x->dragstep = 1;
  }
  // Taken after the reset above, so that jnumber_mouseup compares with the value the drag really
  // started from.
  x->downvalue = x->value;
}

// Called from the drag, not the press, so a plain click keeps the normal colours. While hilite is
// set, jnumber_key also refuses keys.
static void hilite_on(t_jnumber *x) {
  if (x->hilite) return;
  field_colour(x, &x->htextcolor);
  x->hilite = 1;
  jbox_redraw(&x->box);
}

void jnumber_mousedragdelta(t_jnumber *x, t_object *, t_pt delta, long modifiers) {
  if (x->cantchange) return;
  hilite_on(x);
  bool shift = (modifiers & eShiftKey) != 0;
  if (!x->isfloat) {
    double d = shift ? delta.y / 10 : delta.y;
    if (!std::isfinite(d)) return;
    // Movements too small for a whole unit gather here, so slow or shifted drags still move the
    // value in the end.
    x->dragrest += d;
    int64_t n = sat_int64(x->dragrest);
    if (n == 0) return;
    long before = value_long(x);
    // Moving down the screen gives a positive delta, hence the subtraction. The clamp keeps a
    // saturated n from overflowing the sum when the value is of 32-bit size.
    int64_t target = (int64_t)before - std::clamp<int64_t>(n, -(int64_t)UINT32_MAX, (int64_t)UINT32_MAX);
    assign_long(x, target, false, true);
    // The units are taken out even when a limit stopped the value, so no backlog builds up and
    // reversing the drag acts at once.
    x->dragrest -= (double)n;
    if (value_long(x) == before) return;
    if (!x->mouseup) send_value(x);
    jbox_redraw(&x->box);
    return;
  }
  double step = x->dragstep * (shift ? 10 : 1), v = value_float(x), dy = delta.y, nv;
  if (!std::isfinite(dy)) return;
  if (v != 0) {
    // The value is counted in steps, moved, then rounded to a whole step: 3.14 with a step of 0.1
    // and a delta of -1 gives 32.4, rounded to 32, so 3.2.
    double q = v * (1 / step) - dy;
    /* past what 64 bits hold the snap means nothing: move without it */
    if (std::fabs(q) < 9.0e18) nv = (double)std::llround(q) * step;
    else nv = v - step * dy;
  } else {
    nv = -step * dy;
  }
  // Converting a double beyond the float range to float is undefined, so it is limited first.
  nv = std::clamp(nv, -(double)FLT_MAX, (double)FLT_MAX);
  assign_float(x, (float)nv, false, true);
  if (!x->mouseup) send_value(x);
  jbox_redraw(&x->box);
}

void jnumber_mouseup(t_jnumber *x, t_object *, t_pt, long) {
  field_colour(x, &x->textcolor);
  x->hilite = 0;
  // With mouseup set the drag sent nothing, so the final value goes out here, once, and only if it
  // differs from the one at the press.
  if (x->mouseup && !atom_equal(&x->value, &x->downvalue)) send_value(x);
  if (x->isfloat) x->numdecimalplaces = x->savedplaces;
  jbox_redraw(&x->box);
}

void jnumber_mousewheel(t_jnumber *, t_object *, t_pt, long, double, double) {}

/* ---- keys ---- */

static bool filter_accepts(t_jnumber *x, long c) {
  if (c >= '0' && c <= '9') {
    if (x->isfloat || x->format == 0 || x->format == 1 || x->format == 4 || x->format == 5) return true;
    if (x->format == 2) return c >= '1' && c <= '8';
    if (x->format == 3) return c == '0' || c == '1';
    return false;
  }
  if (x->isfloat) return false;
  switch (x->format) {
    case 1: return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    case 4:
    case 5: return (c >= 'a' && c <= 'g') || (c >= 'A' && c <= 'G') || c == '#';
    default: return false;
  }
}

// Returns 1 to let the key through to the text field and 0 to keep it out.
static long keyfilter(t_jnumber *x, t_object *view, long key, long c) {
  if (key == JKEY_TAB) {
    object_method(view, gensym("endeditbox"));
    outlet_bang(x->tabout);
    return 0;
  }
  if (c == '-') return x->isfloat || x->format != 2 ? 1 : 0;
  for (long k : {(long)JKEY_LEFTARROW, (long)JKEY_RIGHTARROW, (long)JKEY_DELETE, (long)JKEY_BACKSPACE, (long)JKEY_HOME,
                 (long)JKEY_END, (long)JKEY_RETURN})
    if (key == k) return 1;
  if (c == '.' && x->isfloat) return 1;
  if (key == JKEY_ESC) {
    // The stored value's text goes back first, then the edit ends with cancelling set.
    // jnumber_enter, when called from inside endeditbox, returns at once, so the typed text is
    // neither stored nor sent. The flag must be cleared after the call or later edits would be
    // ignored.
    char text[NUMBER_TEXTSIZE];
    display_text(x, text);
    field_settext(x, text);
    x->cancelling = 1;
    object_method(view, gensym("endeditbox"));
    x->cancelling = 0;
    jbox_redraw(&x->box);
    return 0;
  }
  return filter_accepts(x, c) ? 1 : 0;
}

long jnumber_keyfilter(t_jnumber *x, t_object *view, long *keycode, long *, long *textcharacter) {
  return keyfilter(x, view, keycode ? *keycode : 0, textcharacter ? *textcharacter : 0);
}

bool starts_edit(long c) {
  return c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

long jnumber_key(t_jnumber *x, t_object *view, long keycode, long, long textcharacter) {
  if (x->cantchange || x->hilite) return 0;
  long c = textcharacter;
  // A character opens the editor only if the filter would accept it: 'a' does so for a number of
  // format 1, but not for flonum. It is then inserted as the first character typed.
  if (starts_edit(c) && (c == '-' || c == '.' ? keyfilter(x, view, 0, c) : filter_accepts(x, c))) {
    char one[2] = {(char)c, 0};
    object_method(view, gensym("insertboxtext"), x, one);
    jbox_redraw(&x->box);
    return 1;
  }
  if (!x->isfloat && (keycode == JKEY_UPARROW || keycode == JKEY_DOWNARROW)) {
    // The sum is made in 64 bits so that one step past the end of a 32-bit long does not wrap
    // before assign_long applies the limits. Unlike a drag, an arrow sends the value even if a
    // limit left it unchanged.
    assign_long(x, (int64_t)value_long(x) + (keycode == JKEY_UPARROW ? 1 : -1), false, true);
    send_value(x);
    return 1;
  }
  if (keycode == JKEY_TAB) {
    outlet_bang(x->tabout);
    return 1;
  }
  return 0;
}

void jnumber_enter(t_jnumber *x) {
  if (x->cancelling) return;
  const char *text = field(x) ? (const char *)object_method(field(x), ps_getptr) : nullptr;
  // The typed text must be stored before the bang below, which sends the value through the box's
  // own message.
  assignstring(x, text, true);
  jbox_redraw(&x->box);
  object_method(x, commsym(CSYM_bang));
}

void jnumber_focusgained(t_jnumber *x, t_object *) {
  if (x->cantchange) return;
  x->focused = 1;
  jbox_redraw(&x->box);
}

void jnumber_focuslost(t_jnumber *x, t_object *view) {
  if (x->cantchange) return;
  x->focused = 0;
  // The edit is ended only if this view is editing this very box, so losing focus does not close
  // another box's edit.
  if (view && object_attr_get(view, commsym(CSYM_editbox)) && object_attr_getobj(view, commsym(CSYM_editbox)) == (t_object *)x)
    object_method(view, gensym("endeditbox"));
  jbox_redraw(&x->box);
}

}  // namespace jnum
