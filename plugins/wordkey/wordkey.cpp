/* wordkey: a rounded button with a text label.  Mode 0 blinks and bangs,
   mode 1 toggles between an off and an on label, mode 2 shows a dot and
   sends nothing.  Every output sends the label on outlet 1 before the
   value on outlet 0; outlet 2 reports the pointer entering and leaving.
   Labels are counted and cut in UTF-8 characters; the displayed form is
   cut at a character boundary to fit its 512-byte buffer.  Messages may
   come from the scheduler; paint and the mouse run on the main thread. */
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "kernel/objects/method_table.h"
#include "plugins/wordkey/wordkey.h"

#include "plugins/common/ext_common.h"
#include "patcher/records/jbox_calls.h"
#include "plugins/common/jpatcher_syms.h"
#include "plugins/common/uibox.h"
#include "zek/zek_patcherview.h"
#include "zek/zek_preset.h"

using namespace ext;
using namespace wordkey;

namespace {

t_class *s_wordkey_class;
// Filled in at the end of jwordkey_initclass, so they are valid in instance methods but not while
// the attributes are being declared.
t_symbol *ps_state, *ps_fontlink, *ps_mode, *ps_spacing_x, *ps_spacing_y, *ps_align, *ps_truncate, *ps_text,
    *ps_texton, *ps_bgovercolor, *ps_bgoncolor, *ps_bgoveroncolor;
// Attributes with an effect in mode 1 only; apply_mode disables them in the other modes.
const char *const kToggleOnly[] = {"texton", "textoncolor", "bgoveroncolor", "textoveroncolor"};

// The qelem's callback, and so the deferred half of redraw.
void redraw_now(t_jwordkey *x) { jbox_redraw(&x->box); }

// Off the main thread the repaint is handed to the qelem, which runs later on the main thread and
// merges repeated requests into one. While the qelem does not exist, as during the attribute pass
// in jwordkey_new, the box is asked directly.
void redraw(t_jwordkey *x) {
  if (systhread_ismainthread() || !x->redrawqelem) jbox_redraw(&x->box);
  else qelem_set(x->redrawqelem);
}

// Never returns null, so callers can read s_name without a test. Index 0 is the off label, any
// other the on label.
t_symbol *label_of(t_jwordkey *x, int index) {
  t_symbol *s = index ? x->texton : x->text;
  return s ? s : gensym("");
}

long utf8_count(t_symbol *s) { return charset_utf8_count(s->s_name, nullptr); }

/* Appends the whole characters of src[0..n) that fit, so a long label is
   cut short at a character boundary, never inside one. */
void append_chars(char *buf, size_t &used, const char *src, size_t n) {
  size_t i = 0;
  while (i < n && src[i]) {
    size_t len = 1;
    unsigned char c = (unsigned char)src[i];
    // The lead byte gives the length of the character: 0xC3 starts two bytes, 0xE2 three, 0xF0
    // four.
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    while (len > 1 && i + len > n) len--; /* a broken sequence counts byte by byte */
    // Testing with >= keeps one byte for the terminator. With 510 of 512 bytes used, a one-byte
    // character still fits and a two-byte one ends the copy.
    if (used + len >= WORDKEY_TEXTBUF) break;
    memcpy(buf + used, src + i, len);
    used += len;
    i += len;
  }
  buf[used] = 0;
}

/* The label as displayed at its display length, into textbuf. */
const char *real_text(t_jwordkey *x, int index) {
  const char *s = label_of(x, index)->s_name;
  long a = x->textlen[index];
  long c = charset_utf8_count(s, nullptr);
  size_t used = 0;
  long off = 0;
  x->textbuf[0] = 0;
  // Lengths below 4 leave no sensible room for dots, so the label is simply cut to that many
  // characters. The same path copies a label that needs no cutting.
  if (a < 4 || a >= c) {
    charset_utf8_offset(s, a < 0 ? 0 : a, &off);
    append_chars(x->textbuf, used, s, (size_t)off);
  } else if (x->truncate == 2) {
    // Keeps both ends. For "abcdefghijklmnop" at length 10, h is 5: four characters, the dots,
    // then the last five from offset 16 - 5 = 11, giving "abcd...lmnop".
    long h = a / 2;
    charset_utf8_offset(s, h - 1, &off);
    append_chars(x->textbuf, used, s, (size_t)off);
    append_chars(x->textbuf, used, "...", 3);
    long tail = 0;
    charset_utf8_offset(s, c - h, &tail);
    append_chars(x->textbuf, used, s + tail, strlen(s + tail));
  } else {
    // Cuts on the right: the same label at length 10 keeps nine characters and becomes
    // "abcdefghi...". The length is thus a step for the fitting loop in calcbuttonrects, not the
    // exact number of characters shown.
    charset_utf8_offset(s, a - 1, &off);
    append_chars(x->textbuf, used, s, (size_t)off);
    append_chars(x->textbuf, used, "...", 3);
  }
  return x->textbuf;
}

// Returns both labels to full length. Fitting only ever shortens them, so without this a box made
// wider would keep its old cut.
void reset_lengths(t_jwordkey *x) {
  x->textlen[0] = utf8_count(label_of(x, 0));
  x->textlen[1] = utf8_count(label_of(x, 1));
}

// While a toggle is held down (lit), this gives the label the click would lead to: state 0 and lit
// yields 1, state 1 and lit yields 0. Outside mode 1 the off label is always used.
int shown_index(t_jwordkey *x) {
  bool on = x->state != 0;
  if (x->lit) on = !on;
  return (x->mode == 1 && on) ? 1 : 0;
}

// Builds a new font on each call. The caller owns it and must release it with jfont_destroy; a
// missing font name is passed as an empty string.
t_jfont *box_font(t_jwordkey *x) {
  t_symbol *name = jbox_get_fontname((t_object *)x);
  return jfont_create(name ? name->s_name : "", jbox_get_font_slant((t_object *)x),
                      jbox_get_font_weight((t_object *)x), jbox_get_fontsize((t_object *)x));
}

// Works out the button's x, y, width and height inside the border, then shortens the shown label
// until it fits. A border of 2 in a 100 by 20 box gives 1, 1, 98, 18. The rectangle is kept in the
// object because inside tests the mouse against it later.
void calcbuttonrects(t_jwordkey *x, t_jfont *font, const t_rect *r) {
  double b = (double)x->border;
  x->buttonrect[0] = b / 2;
  x->buttonrect[1] = b / 2;
  x->buttonrect[2] = r->width - b;
  x->buttonrect[3] = r->height - b;
  if (!x->truncate) return;
  int index = shown_index(x);
  // Takes off one character per round and measures again, since glyph widths differ. It ends at
  // length 1 even if that is still too wide, so a very narrow box cannot loop for ever; an empty
  // label stops at once.
  for (;;) {
    double w = 0, h = 0;
    jfont_text_measure(font, real_text(x, index), &w, &h);
    if (w < x->buttonrect[2] - x->spacing_x || x->textlen[index] <= 1) break;
    x->textlen[index]--;
  }
}

// Sizes the box from its text, the reverse of calcbuttonrects. Lengths are reset first so that the
// full label is measured and not one shortened by an earlier paint.
void calcfontlink(t_jwordkey *x) {
  t_jfont *font = box_font(x);
  if (!font) return;
  reset_lengths(x);
  double w = 0, h = 0;
  jfont_text_measure(font, real_text(x, 0), &w, &h);
  // A toggle is sized for the wider of its two labels, so flipping it does not change the box.
  if (x->mode == 1) {
    double w1 = 0, h1 = 0;
    jfont_text_measure(font, real_text(x, 1), &w1, &h1);
    if (w1 > w) {
      w = w1;
      h = h1;
    }
  }
  // The extra 8 matches the 4-unit inset on both sides of the text in jwordkey_paint. A label 60
  // by 12 with spacings of 4 gives 60 + 8 + 8 = 76 by 12 + 8 = 20.
  t_size size = {w + 2 * x->spacing_x + 8, h + 2 * x->spacing_y};
  jbox_set_size((t_object *)x, &size);
  jfont_destroy(font);
}

bool shows_on(const t_jwordkey *x) { return x->mode == 1 && x->state; }

// A press outranks hovering, and it previews the result: an off button lights in the on colour, a
// toggle that is on lights in the off colour. Hover colours need both hover and mouseover, since
// mouseenter sets the latter for the whole box, border included.
t_jrgba buttoncolor(const t_jwordkey *x) {
  bool hover = x->hover && x->mouseover;
  if (!shows_on(x)) return x->lit ? x->bgoncolor : hover ? x->bgovercolor : x->bgcolor;
  return x->lit ? x->bgcolor : hover ? x->bgoveroncolor : x->bgoncolor;
}

// Follows the same order of cases as buttoncolor. Change the two together, or text and background
// will show different states.
t_jrgba textcolor(const t_jwordkey *x) {
  bool hover = x->hover && x->mouseover;
  if (!shows_on(x)) return x->lit ? x->textoncolor : hover ? x->textovercolor : x->textcolor;
  return x->lit ? x->textcolor : hover ? x->textoveroncolor : x->textoncolor;
}

// The point must lie in the box and also in the button rectangle inside the border. That rectangle
// dates from the last paint, edges included.
bool inside(t_jwordkey *x, t_object *view, t_pt pt) {
  t_rect r = {0, 0, 0, 0};
  jbox_get_rect_for_view((t_object *)x, view, &r);
  const double *b = x->buttonrect;
  return pt.y >= 0 && pt.y <= r.height && pt.x >= b[0] && pt.x <= b[0] + b[2] && pt.y >= b[1] &&
         pt.y <= b[1] + b[3];
}

/* ---- outputs ---- */

thread_local char t_tokenbuf[WORDKEY_TOKENBUF];

// Sends a label either whole, as one symbol, or parsed into atoms. Parsed, "12" goes out as an
// int, "3 4" as a list, and "play 2" as the message play with the argument 2.
void outlet_label(t_jwordkey *x, t_symbol *s) {
  if (x->tosymbol) {
    outlet_anything(x->out1, s, 0, nullptr);
    return;
  }
  char *text = (char *)s->s_name;
  long len = (long)strlen(text), pos = 0, n = 0;
  t_atom a;
  while (readatom(t_tokenbuf, &text, &pos, len, &a)) n++;
  // A label without any atoms sends nothing here, but do_outlet still sends its value on outlet 0.
  if (n == 0) return;
  // The outlet calls take the count as a short, whose largest value is 32767.
  if (n > 32767) n = 32767;
  t_atom local[WORDKEY_LOCALATOMS];
  // Short labels use the array on the stack and longer ones get allocated memory. The matching
  // atom_dynamic_end must be reached on every path after this succeeds.
  t_atom *av = atom_dynamic_start(local, WORDKEY_LOCALATOMS, n);
  if (!av) return;
  pos = 0;
  long got = 0;
  while (got < n && readatom(t_tokenbuf, &text, &pos, len, av + got)) got++;
  if (got == 1 && av[0].a_type == ATOM_LONG) outlet_int(x->out1, av[0].a_w.w_long);
  else if (got == 1 && av[0].a_type == ATOM_FLOAT) outlet_float(x->out1, av[0].a_w.w_float);
  else if (av[0].a_type == ATOM_LONG || av[0].a_type == ATOM_FLOAT)
    outlet_list(x->out1, nullptr, (short)got, av);
  else if (av[0].a_type == ATOM_SYMBOL)
    outlet_anything(x->out1, av[0].a_w.w_sym, (short)(got - 1), av + 1);
  atom_dynamic_end(local, av);
}

// Reads mode and state at the moment of the call, so callers store the new state first. Mode 2
// matches neither branch, which lets callers use this without checking the mode.
void do_outlet(t_jwordkey *x) {
  if (x->mode == 0) {
    outlet_label(x, label_of(x, 0));
    outlet_bang(x->out0);
  } else if (x->mode == 1) {
    outlet_label(x, label_of(x, x->state ? 1 : 0));
    outlet_int(x->out0, x->state);
  }
}

// Sets the state through the attribute rather than the field, so that those watching the attribute
// hear of it. The notify flag adds the modified notice, which jwordkey_setvalueof leaves out.
void change(t_jwordkey *x, t_atom_long state, bool notify) {
  object_attr_setlong(x, ps_state, state);
  if (notify) object_notify(x, commsym(CSYM_modified), nullptr);
  redraw(x);
}

// Lights the button and has the clock put it out through jwordkey_tick. A further blink during
// that time sets the same clock again, so the light lasts blinktime from the latest one.
void blink(t_jwordkey *x) {
  x->lit = 1;
  redraw(x);
  clock_fdelay(x->blinkclock, (double)x->blinktime);
}

void jwordkey_tick(t_jwordkey *x) {
  x->lit = 0;
  redraw(x);
}

/* ---- messages ---- */

void jwordkey_bang(t_jwordkey *x) {
  if (x->mode == 1) {
    // The new state must be in place before do_outlet, which picks both the label and the number
    // from it.
    change(x, 1 - x->state, true);
    do_outlet(x);
    redraw(x);
    return;
  }
  blink(x);
  do_outlet(x);
}

// In mode 1 any non-zero number counts as 1. In the other modes the number is ignored and the
// message acts as a press, which is why the mouse code can pass 1 - state without looking at the
// mode.
void jwordkey_int(t_jwordkey *x, t_atom_long n) {
  if (x->mode == 1) x->state = n ? 1 : 0;
  else blink(x);
  // The field is already set above, so the output carries the new state; the attribute, the notice
  // and the repaint follow afterwards.
  do_outlet(x);
  change(x, x->state, true);
}

void jwordkey_float(t_jwordkey *x, double f) { jwordkey_int(x, sat_int32(std::trunc(f))); }

// The silent version of jwordkey_int: it neither sends nor blinks.
void jwordkey_set(t_jwordkey *x, t_atom_long n) {
  if (x->mode == 1) {
    change(x, n ? 1 : 0, true);
  } else if (x->mode == 0) {
    x->state = 0;
    object_notify(x, commsym(CSYM_modified), nullptr);
  }
}

// Picks a state by naming its label. Symbols are unique per spelling, so comparing pointers
// compares the text. A symbol that matches neither label is ignored without an error.
void select_symbol(t_jwordkey *x, t_symbol *msg, long ac, t_atom *av, bool send) {
  if (ac < 1 || !av) {
    object_error((t_object *)x, "missing argument for message %s", msg->s_name);
    return;
  }
  if (ac != 1 || av[0].a_type != ATOM_SYMBOL) {
    object_error((t_object *)x, "bad argument(s) for message %s", msg->s_name);
    return;
  }
  t_symbol *s = av[0].a_w.w_sym;
  // The off label is tried first, so when both labels read the same the result is always 0.
  if (s == x->text) change(x, 0, true);
  else if (s == x->texton) change(x, 1, true);
  else return;
  if (send) do_outlet(x);
}

void jwordkey_symbol(t_jwordkey *x, t_symbol *s, long ac, t_atom *av) { select_symbol(x, s, ac, av, true); }
void jwordkey_setsymbol(t_jwordkey *x, t_symbol *s, long ac, t_atom *av) { select_symbol(x, s, ac, av, false); }

void jwordkey_color(t_jwordkey *x, t_atom_long n) {
  // This grey stays in use for 0 and negative numbers. From 1 to 15 the index is shifted by one,
  // so 3 takes entry 4, and anything from 16 up takes entry 16.
  t_jrgba c = {0.75, 0.75, 0.75, 1};
  if (n >= 16) set_jrgba_from_boxcolor_index(16, &c);
  else if (n > 0) set_jrgba_from_boxcolor_index((long)n + 1, &c);
  uibox_setcolour((t_object *)x, ps_bgcolor, c);
  redraw(x);
}

/* mode 2 answers like a button: it holds no state */
t_zek_err jwordkey_getvalueof(t_jwordkey *x, long *ac, t_atom **av) {
  if (t_atom *a = uibox_value_atom(ac, av)) atom_setlong(a, x->mode == 1 ? x->state : -1);
  return 0;
}

void apply_mode(t_jwordkey *x, t_atom_long mode, bool notify);

// The counterpart of jwordkey_getvalueof, where -1 means "no state". That value selects the plain
// button and sends nothing; any other makes the box a toggle, then stores and sends the value.
t_zek_err jwordkey_setvalueof(t_jwordkey *x, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  t_atom_long a = atom_getlong(av);
  // The mode has to be switched before do_outlet below, which decides by mode what to send.
  apply_mode(x, a != -1 ? 1 : 0, false);
  if (a != -1) {
    x->state = a;
    do_outlet(x);
    change(x, x->state, false);
  }
  return 0;
}

// Only a toggle has something to recall. The mode is stored ahead of the value, so that the box is
// a toggle again by the time the number arrives.
void jwordkey_preset(t_jwordkey *x) {
  if (x->mode != 1) return;
  preset_store("ossl", x, object_classname(x), ps_mode, 1L);
  preset_int((t_object *)x, x->state);
}

void jwordkey_assist(t_jwordkey *x, void *, long kind, long index, char *text) {
  if (!text) return;
  if (kind == 1) {
    strncpy_zero(text, "Messages in", 512);
    return;
  }
  if (index == 0) {
    if (x->mode == 0) strncpy_zero(text, x->outputmode == 0 ? "Bang when Mouse Down" : "Bang when Mouse Up", 512);
    else if (x->mode == 1) strncpy_zero(text, "Int (0/1)", 512);
  } else if (index == 1) {
    strncpy_zero(text, "Item Symbol", 512);
  } else if (index == 2) {
    strncpy_zero(text, "Idle Mouse", 512);
  }
}

/* ---- attribute accessors ---- */

void apply_mode(t_jwordkey *x, t_atom_long mode, bool notify) {
  if (mode < 0) mode = 0;
  if (mode > 2) mode = 2;
  t_atom_long old = x->mode;
  x->mode = mode;
  // Skipped if the mode stays the same. jwordkey_new starts from -1 so that even a first mode of 0
  // counts as a change and disables the toggle-only attributes.
  if (old != mode)
    for (const char *name : kToggleOnly) object_attr_setdisabled(x, gensym(name), mode != 1);
  if (notify) object_notify(x, commsym(CSYM_modified), nullptr);
}

t_zek_err jwordkey_setattr_mode(t_jwordkey *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  apply_mode(x, atom_getlong(av), true);
  return 0;
}

t_zek_err jwordkey_setattr_fontlink(t_jwordkey *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  x->fontlink = atom_getlong(av) ? 1 : 0;
  bool on = x->fontlink != 0;
  // With the link on, the spacings decide the size, while alignment and truncation have no slack
  // to work with. Each pair of attributes is therefore enabled only when the other is not.
  object_attr_setdisabled(x, ps_spacing_x, !on);
  object_attr_setdisabled(x, ps_spacing_y, !on);
  object_attr_setdisabled(x, ps_align, on);
  object_attr_setdisabled(x, ps_truncate, on);
  // A linked box takes its size from calcfontlink, so resizing it by hand is turned off.
  x->box.b_nogrow = on ? 1 : 0;
  x->box.b_growboth = on ? 0 : 1;
  if (on && x->align != 1) object_attr_setlong(x, ps_align, 1);
  return 0;
}

// Makes a label from a single atom; numbers become text, so 3.14159 gives "3.14" and 7 gives "7".
// Null means no usable value, and both setters then keep the label they have.
t_symbol *label_from(long ac, t_atom *av) {
  if (ac < 1 || !av) return nullptr;
  char buf[WORDKEY_TEXTBUF];
  switch (av[0].a_type) {
    case ATOM_SYMBOL: return av[0].a_w.w_sym;
    case ATOM_FLOAT: snprintf(buf, sizeof buf, "%2.2f", (double)av[0].a_w.w_float); return gensym(buf);
    case ATOM_LONG: snprintf(buf, sizeof buf, "%ld", (long)av[0].a_w.w_long); return gensym(buf);
    default: return nullptr;
  }
}

t_zek_err jwordkey_settext(t_jwordkey *x, void *, long ac, t_atom *av) {
  if (t_symbol *s = label_from(ac, av)) x->text = s;
  return 0;
}
t_zek_err jwordkey_settexton(t_jwordkey *x, void *, long ac, t_atom *av) {
  if (t_symbol *s = label_from(ac, av)) x->texton = s;
  return 0;
}

// Shared by both label getters. A label that was never set is answered as an empty symbol, and
// only a failed allocation reports an error.
t_zek_err answer_symbol(t_symbol *s, long *ac, t_atom **av) {
  if (!ac || !av) return 0;
  char alloc = 0;
  if (atom_alloc(ac, av, &alloc)) return -1;
  atom_setsym(*av, s ? s : gensym(""));
  return 0;
}
t_zek_err jwordkey_gettext(t_jwordkey *x, void *, long *ac, t_atom **av) { return answer_symbol(x->text, ac, av); }
t_zek_err jwordkey_gettexton(t_jwordkey *x, void *, long *ac, t_atom **av) {
  return answer_symbol(x->texton, ac, av);
}

/* ---- paint ---- */

void jwordkey_paint(t_jwordkey *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  t_rect r;
  if (!g || jbox_get_rect_for_view((t_object *)x, view, &r)) return;
  t_jfont *font = box_font(x);
  if (!font) return;
  // A button disabled in mid-press or mid-blink must not stay lit, because the mouse handlers
  // return early while it is inactive.
  if (!x->active) x->lit = 0;
  if (x->mode == 0 || x->mode == 1) {
    reset_lengths(x);
    jfont_set_underline(font, x->underline ? 1 : 0);
  }
  calcbuttonrects(x, font, &r);
  const double *b = x->buttonrect;
  t_jrgba bg = buttoncolor(x);
  // Halving alpha on a local copy dims a disabled button and leaves the stored colour as it was.
  if (!x->active) bg.alpha *= 0.5;
  jgraphics_set_source_jrgba(g, &bg);
  jgraphics_rectangle_rounded(g, b[0], b[1], b[2], b[3], x->rounded, x->rounded);
  jgraphics_fill(g);
  if (x->mode == 2) {
    t_jrgba dot = x->textcolor;
    if (!x->active) dot.alpha *= 0.5;
    jgraphics_set_source_jrgba(g, &dot);
    // Border plus inner width is the full width, so half of it is the middle of the box. At width
    // 100 and border 2 that is (2 + 98) / 2 - 2 = 48, and the 4-unit dot is centred on 50.
    jgraphics_ellipse(g, ((double)x->border + b[2]) / 2 - 2, ((double)x->border + b[3]) / 2 - 2, 4, 4);
    jgraphics_fill(g);
  } else if (t_jtextlayout *l = jtextlayout_withbgcolor(g, &bg)) {
    t_jrgba tc = textcolor(x);
    if (!x->active) tc.alpha *= 0.5;
    jtextlayout_settextcolor(l, &tc);
    // Align 0, 1 and 2 stand for left, centre and right, as listed in the attribute's menu.
    long just = x->align == 0 ? 0x21 : x->align == 1 ? 0x24 : x->align == 2 ? 0x22 : 0x20;
    // Must use the same shown_index as calcbuttonrects did, since only that label was shortened to
    // fit. Wrapping is off when truncating, so the text stays on one line.
    jtextlayout_set(l, real_text(x, shown_index(x)), font, 4, 4, r.width - 8, r.height - 8, just,
                    x->truncate ? JGRAPHICS_TEXTLAYOUT_NOWRAP : 0);
    jtextlayout_draw(l, g);
    jtextlayout_destroy(l);
  }
  jfont_destroy(font);
}

void jwordkey_getdrawparams(t_jwordkey *x, t_object *, t_jboxdrawparams *params) {
  if (!params) return;
  params->d_cornersize = x->rounded;
  params->d_borderthickness = (double)x->border;
  // A plain button uses the on border only while it is lit; a toggle uses it for as long as its
  // state is on.
  params->d_bordercolor = (x->state || (x->mode == 0 && x->lit)) ? x->borderoncolor : x->bordercolor;
  if (!x->active) params->d_bordercolor.alpha *= 0.5;
}

/* ---- mouse ---- */

void jwordkey_mousedown(t_jwordkey *x, t_object *view, t_pt pt, long) {
  if (!x->active) return;
  object_notify(x, gensym("mousedown"), &pt);
  x->mouseover = 1;
  // Output mode 0 acts at once. Otherwise the press only lights the button, and jwordkey_mouseup
  // decides whether it counts.
  if (x->outputmode == 0) {
    jwordkey_int(x, 1 - x->state);
    // The toggle has already flipped here, so it must not remain lit: state 1 with lit set would
    // show the off label again, as shown_index inverts it.
    x->lit = x->mode == 0 ? 1 : 0;
  } else {
    x->hover = 0;
    // downinside remembers where the press began, for jwordkey_mousedrag to compare with.
    x->lit = x->downinside = inside(x, view, pt) ? 1 : 0;
  }
  redraw(x);
}

void jwordkey_mousedrag(t_jwordkey *x, t_object *view, t_pt pt, long) {
  if (!x->active) return;
  object_notify(x, gensym("mousedrag"), &pt);
  long in = inside(x, view, pt) ? 1 : 0;
  x->mouseover = in;
  // Dragging off the button puts the light out, and coming back lights it again if the press began
  // inside. A press begun outside never lights it, so releasing over the button then does nothing.
  if (x->lit) {
    if (!in) {
      x->lit = 0;
      redraw(x);
    }
  } else if (in == x->downinside) {
    x->lit = in;
    redraw(x);
  }
}

void jwordkey_mouseup(t_jwordkey *x, t_object *view, t_pt pt, long) {
  if (!x->active) return;
  object_notify(x, gensym("mouseup"), &pt);
  long in = inside(x, view, pt) ? 1 : 0;
  x->mouseover = in;
  if (x->outputmode == 1) {
    // Fires only if the button is still lit and the pointer is over it, so dragging away cancels
    // the click. lit has to be read before it is cleared below.
    if (x->lit && in) jwordkey_int(x, 1 - x->state);
    x->lit = 0;
    // Hovering was suspended by the press and resumes according to where the pointer is now.
    x->hover = in;
  } else {
    x->lit = 0;
  }
  redraw(x);
}

// Follows the button rectangle and not the whole box, so hover colours disappear over the border.
// The dot of mode 2 has no hover look and is skipped.
void jwordkey_mousemove(t_jwordkey *x, t_object *view, t_pt pt, long) {
  if (!x->active || (x->mode != 0 && x->mode != 1)) return;
  long in = inside(x, view, pt) ? 1 : 0;
  x->mouseover = in;
  if (in != x->hover) {
    x->hover = in;
    redraw(x);
  } else if (in && x->hover) {
    redraw(x);
  }
}

// Reports the pointer even when the button is disabled, unlike the handlers for clicks and
// movement.
void jwordkey_mouseenter(t_jwordkey *x, t_object *, t_pt, long) {
  x->mouseover = 1;
  outlet_int(x->out2, 1);
}

void jwordkey_mouseleave(t_jwordkey *x, t_object *, t_pt, long) {
  x->mouseover = 0;
  if (x->hover || x->lit) {
    // Clearing lit as well ends a pending press, so the button cannot stay lit once the pointer
    // has gone.
    x->hover = x->lit = 0;
    redraw(x);
  }
  outlet_int(x->out2, 0);
}

void jwordkey_mousedoubleclick(t_jwordkey *x, t_object *, t_pt pt, long) {
  if (!x->active) return;
  object_notify(x, gensym("mousedoubleclick"), &pt);
}

/* ---- notification ---- */

bool resizes_fontlink(t_symbol *name) {
  static const char *const kNames[] = {"fontname", "fontsize", "fontface", "fontlink", "text",
                                       "texton",   "mode",     "spacing_x", "spacing_y"};
  for (const char *n : kNames)
    if (name == gensym(n)) return true;
  return false;
}

t_zek_err jwordkey_notify(t_jwordkey *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (msg == commsym(CSYM_attr_modified) && data) {
    auto *name = (t_symbol *)object_method(data, commsym(CSYM_getname));
    // Colour changes are passed on only when this box sent them; the size check below looks at the
    // attribute's name alone.
    if (sender == (void *)x) uibox_forward_color((t_object *)x, msg, data, ps_bgcolor);
    if (x->fontlink && resizes_fontlink(name)) calcfontlink(x);
  }
  return jbox_notify(&x->box, s, msg, sender, data);
}

/* ---- life ---- */

void *jwordkey_new(t_symbol *, long ac, t_atom *av) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(ac, av);
  if (!d) return nullptr;
  auto *x = (t_jwordkey *)object_alloc(s_wordkey_class);
  if (!x) return nullptr;
  jbox_new(&x->box, WORDKEY_BOXFLAGS, ac, av);
  // Outlets are created from right to left, so the rightmost comes first and out0 ends up on the
  // left.
  x->out2 = intout(x);
  x->out1 = outlet_new(x, nullptr);
  x->out0 = outlet_new(x, nullptr);
  x->box.b_firstin = (t_object *)x;
  // Marks the mode as not yet set. The test after the dictionary pass relies on it, and so does
  // the change check in apply_mode.
  x->mode = -1;
  attr_dictionary_process(x, d);
  /* a dictionary without a mode still leaves the box a button */
  if (x->mode < 0) apply_mode(x, 0, false);
  // Labels are filled in only if the dictionary gave none, so saved texts survive.
  if (!x->text) x->text = gensym("Button");
  if (!x->texton) x->texton = gensym("Button On");
  // A new box starts off, unlit and without hover, whatever the dictionary pass put in these
  // fields.
  x->state = x->lit = x->hover = 0;
  x->blinkclock = clock_new(x, (method)jwordkey_tick);
  x->redrawqelem = qelem_new(x, (method)redraw_now);
  jbox_ready(&x->box);
  return x;
}

// Clock and qelem both hold x as their argument, so they go before the box; otherwise a late tick
// or repaint could reach a freed object.
void jwordkey_free(t_jwordkey *x) {
  if (x->blinkclock) freeobject((t_object *)x->blinkclock);
  x->blinkclock = nullptr;
  if (x->redrawqelem) qelem_free(x->redrawqelem);
  x->redrawqelem = nullptr;
  jbox_free(&x->box);
}

/* ---- class ---- */

void long_attr(t_class *c, const char *name, long offset, const char *label, const char *def, method set = nullptr,
               long flags = 0) {
  class_addattr(c, attr_offset_new(name, gensym("long"), flags, nullptr, set, offset));
  if (label) uibox_label(c, name, label);
  if (def) uibox_meta(c, name, "default", "long", def);
}

void float_attr(t_class *c, const char *name, long offset, const char *label, const char *def) {
  class_addattr(c, attr_offset_new(name, gensym("float64"), 0, nullptr, nullptr, offset));
  uibox_label(c, name, label);
  uibox_meta(c, name, "default", "float64", def);
}

// Every attribute given here is saved with the patcher. Those that do not alter the look, such as
// blinktime and tosymbol, pass false so that changing them causes no repaint.
void save_paint(t_class *c, const char *name, bool paint = true) {
  uibox_meta(c, name, "save", "long", "1");
  if (paint) uibox_meta(c, name, "paint", "long", "1");
}

// The attribute holds the position in the list, not the name. Entries are separated by spaces, so
// a name containing spaces needs its own quotes.
void enum_attr(t_class *c, const char *name, const char *vals, const char *order) {
  uibox_symmeta(c, name, "style", "enumindex");
  uibox_meta(c, name, "enumvals", "atom", vals);
  if (order) uibox_meta(c, name, "order", "long", order);
}

// The lower limit always applies. With usehi false the upper one is ignored, which is why border
// and rounded can pass 0 for it and still grow freely.
void clip(t_class *c, const char *name, double lo, double hi, bool usehi = true) {
  attr_addfilter_clip(class_attr_get(c, gensym(name)), lo, hi, 1, usehi ? 1 : 0);
}

void jwordkey_initclass() {
  t_class *c = class_new("wordkey", (method)jwordkey_new, (method)jwordkey_free, (long)sizeof(t_jwordkey), nullptr,
                         ATOM_VARIABLE, 0);
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, WORDKEY_BOXCLASSFLAGS);
  static const t_method_row value_methods[] = {
      {"bang", (method)jwordkey_bang, {}},
      {"int", (method)jwordkey_int, {ATOM_LONG}},
      {"float", (method)jwordkey_float, {ATOM_FLOAT}},
      {"set", (method)jwordkey_set, {ATOM_LONG}},
      {"symbol", (method)jwordkey_symbol, {ATOM_VARIABLE}},
      {"setsymbol", (method)jwordkey_setsymbol, {ATOM_VARIABLE}},
      {"color", (method)jwordkey_color, {ATOM_LONG}},
  };
  class_addmethods(c, value_methods);
  uibox_undocumented(c, "color");
  static const t_method_row methods[] = {
      {"getvalueof", (method)jwordkey_getvalueof, {ATOM_UNTYPED}},
      {"setvalueof", (method)jwordkey_setvalueof, {ATOM_UNTYPED}},
      {"preset", (method)jwordkey_preset, {}},
      jbox_method(jbox_msg::paint, jwordkey_paint),
      {"notify", (method)jwordkey_notify, {ATOM_UNTYPED}},
      jbox_method(jbox_msg::getdrawparams, jwordkey_getdrawparams),
      {"assist", (method)jwordkey_assist, {ATOM_UNTYPED}},
      jbox_method(jbox_msg::mousedown, jwordkey_mousedown),
      jbox_method(jbox_msg::mouseup, jwordkey_mouseup),
      jbox_method(jbox_msg::mousedrag, jwordkey_mousedrag),
      jbox_method(jbox_msg::mousemove, jwordkey_mousemove),
      jbox_method(jbox_msg::mouseenter, jwordkey_mouseenter),
      jbox_method(jbox_msg::mouseleave, jwordkey_mouseleave),
      jbox_method(jbox_msg::mousedoubleclick, jwordkey_mousedoubleclick),
  };
  class_addmethods(c, methods);

  uibox_category_begin(c, "Value");
  long_attr(c, "mode", (long)offsetof(t_jwordkey, mode), "Mode", "0", (method)jwordkey_setattr_mode);
  enum_attr(c, "mode", "Button Toggle", "1");
  // The menu names modes 0 and 1, while the limit also lets through 2, the dot.
  clip(c, "mode", 0, 2);
  save_paint(c, "mode");
  long_attr(c, "outputmode", (long)offsetof(t_jwordkey, outputmode), "Output Mode", "1");
  enum_attr(c, "outputmode", "\"Mouse down\" \"Mouse up\"", "5");
  save_paint(c, "outputmode");
  long_attr(c, "truncate", (long)offsetof(t_jwordkey, truncate), "Text Truncation", "1");
  enum_attr(c, "truncate", "\"No truncation\" \"Truncate from the right\" \"Truncate from the middle\"", "7");
  clip(c, "truncate", 0, 2);
  save_paint(c, "truncate");
  float_attr(c, "spacing_x", (long)offsetof(t_jwordkey, spacing_x), "Horizontal Spacing", "4.");
  save_paint(c, "spacing_x");
  float_attr(c, "spacing_y", (long)offsetof(t_jwordkey, spacing_y), "Vertical Spacing", "4.");
  save_paint(c, "spacing_y");
  long_attr(c, "align", (long)offsetof(t_jwordkey, align), "Text Alignment", "1");
  enum_attr(c, "align", "Left Center Right", "8");
  clip(c, "align", 0, 2);
  save_paint(c, "align");
  long_attr(c, "fontlink", (long)offsetof(t_jwordkey, fontlink), "Link Button Size to Font Size", "0",
            (method)jwordkey_setattr_fontlink);
  uibox_symmeta(c, "fontlink", "style", "onoff");
  uibox_meta(c, "fontlink", "order", "long", "4");
  save_paint(c, "fontlink");
  // Declared without label or default and hidden below, but still needed as an attribute because
  // change sets the state by this name.
  long_attr(c, "state", (long)offsetof(t_jwordkey, state), nullptr, nullptr, nullptr, ATTR_NOSET_USER);
  uibox_meta(c, "state", "invisible", "long", "1");
  // Labels need their own accessors because the setter also accepts numbers, which label_from
  // turns into symbols.
  class_addattr(c, attr_offset_new("text", gensym("atom"), 0, (method)jwordkey_gettext, (method)jwordkey_settext,
                                   (long)offsetof(t_jwordkey, text)));
  uibox_label(c, "text", "Text \"Off\" Label");
  uibox_meta(c, "text", "default", "atom", "Button");
  uibox_symmeta(c, "text", "style", "text_onesymbol");
  uibox_meta(c, "text", "order", "long", "2");
  save_paint(c, "text");
  class_addattr(c, attr_offset_new("texton", gensym("atom"), 0, (method)jwordkey_gettexton,
                                   (method)jwordkey_settexton, (long)offsetof(t_jwordkey, texton)));
  uibox_label(c, "texton", "Text \"On\" Label");
  uibox_meta(c, "texton", "default", "atom", "\"Button On\"");
  uibox_symmeta(c, "texton", "style", "text_onesymbol");
  uibox_meta(c, "texton", "order", "long", "3");
  save_paint(c, "texton");
  long_attr(c, "tosymbol", (long)offsetof(t_jwordkey, tosymbol), "Output as One Symbol", "1");
  uibox_symmeta(c, "tosymbol", "style", "onoff");
  uibox_meta(c, "tosymbol", "order", "long", "6");
  save_paint(c, "tosymbol", false);
  long_attr(c, "blinktime", (long)offsetof(t_jwordkey, blinktime), "Blink Time in Milliseconds", "150");
  clip(c, "blinktime", 20, 2000);
  save_paint(c, "blinktime", false);
  long_attr(c, "active", (long)offsetof(t_jwordkey, active), "Enabled", "1");
  uibox_symmeta(c, "active", "style", "onoff");
  uibox_meta(c, "active", "order", "long", "1");
  save_paint(c, "active");
  uibox_category_end(c);

  uibox_category_begin(c, "Appearance");
  long_attr(c, "border", (long)offsetof(t_jwordkey, border), "Border Thickness", "2");
  clip(c, "border", 0, 0, false);
  save_paint(c, "border");
  float_attr(c, "rounded", (long)offsetof(t_jwordkey, rounded), "Round-ness of Box Corners", "14.");
  clip(c, "rounded", 0, 0, false);
  save_paint(c, "rounded");
  long_attr(c, "underline", (long)offsetof(t_jwordkey, underline), "Underline", "0");
  uibox_symmeta(c, "underline", "style", "onoff");
  save_paint(c, "underline");
  uibox_category_end(c);

  // One row per colour, so the attribute and its theme role cannot drift apart. A new colour needs
  // a field in t_jwordkey and a row here.
  struct Colour {
    const char *name;
    long offset;
    const char *def, *label, *role;
  };
  const Colour colours[] = {
      {"bgcolor", (long)offsetof(t_jwordkey, bgcolor), "0.75 .75 .75 1.", "Background Color (Off)", "control_bg"},
      {"textcolor", (long)offsetof(t_jwordkey, textcolor), "0.15 0.15 0.15 1.", "Text Color (Off)",
       "control_fg_off"},
      {"bgovercolor", (long)offsetof(t_jwordkey, bgovercolor), ".7 .7 .7 1.", "Background Color (Off Mouseover)",
       "control_bg"},
      {"textovercolor", (long)offsetof(t_jwordkey, textovercolor), "0.1 0.1 0.1 1.", "Text Color (Off Mouseover)",
       "control_fg_off"},
      {"bgoncolor", (long)offsetof(t_jwordkey, bgoncolor), ".55 .55 .55 1.", "Background Color (On)",
       "control_selection"},
      {"textoncolor", (long)offsetof(t_jwordkey, textoncolor), "1. 1. 1. 1.", "Text Color (On)", "control_fg_on"},
      {"bgoveroncolor", (long)offsetof(t_jwordkey, bgoveroncolor), ".5 .5 .5 1.", "Background Color (On Mouseover)",
       "control_selection"},
      {"textoveroncolor", (long)offsetof(t_jwordkey, textoveroncolor), ".9 .9 .9 1.", "Text Color (On Mouseover)",
       "control_fg_on"},
      {"bordercolor", (long)offsetof(t_jwordkey, bordercolor), ".6 .6 .6 1.", "Border Color (Off)",
       "control_fg_zombie"},
      {"borderoncolor", (long)offsetof(t_jwordkey, borderoncolor), ".4 .4 .4 1.", "Border Color (On)",
       "control_fg_zombie"},
  };
  uibox_category_begin(c, "Color");
  for (const Colour &k : colours) uibox_color(c, k.name, k.offset, k.label, k.def);
  uibox_category_end(c);
  // Roles are assigned in a second pass, after all the colour attributes exist. Some rows share a
  // role, as bgcolor and bgovercolor do.
  for (const Colour &k : colours) uibox_role(c, k.name, k.role);

  class_addattr(c, attr_offset_new("annotation_name", gensym("symbol"), 0, nullptr, nullptr,
                                   (long)offsetof(t_jwordkey, annotation_name)));
  uibox_meta(c, "annotation_name", "invisible", "long", "1");
  uibox_hide_boxcolor(c);
  uibox_meta(c, "patching_rect", "default", "float64", "0. 0. 100. 20.");
  class_register(gensym("box"), c);
  // jwordkey_new allocates from this pointer. It and the symbols below must be set before the
  // first box is made, since apply_mode and change already use them.
  s_wordkey_class = c;
  ps_state = gensym("state");
  ps_fontlink = gensym("fontlink");
  ps_mode = gensym("mode");
  ps_spacing_x = gensym("spacing_x");
  ps_spacing_y = gensym("spacing_y");
  ps_align = gensym("align");
  ps_truncate = gensym("truncate");
  ps_text = gensym("text");
  ps_texton = gensym("texton");
  ps_bgovercolor = gensym("bgovercolor");
  ps_bgoncolor = gensym("bgoncolor");
  ps_bgoveroncolor = gensym("bgoveroncolor");
}

}  // namespace

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  // Runs before the class setup, whose methods depend on the shared symbols, among them the
  // modified notice and ps_bgcolor.
  ext::common_symbols_init();
  ext::jpatcher_syms_init();
  jwordkey_initclass();
  return 0;
}
