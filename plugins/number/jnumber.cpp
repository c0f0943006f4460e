/* number and flonum: one record, two classes.  "number" holds a 32-bit
   integer, "flonum" a 32-bit float; both clip to their optional limits
   (minimum first, then maximum, so the maximum wins), notify "modified",
   and renew their text only when the shown value changes.  Every text and
   drag conversion is bounded: parsed numbers go through 64 bits and are
   clamped, so no input is an undefined conversion. */
#include "plugins/number/jnumber.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "kernel/objects/method_table.h"
#include "patcher/records/jbox_calls.h"
#include "plugins/common/ext_common.h"
#include "plugins/common/jpatcher_syms.h"
#include "plugins/common/uibox.h"
#include "zek/zek_preset.h"

using namespace ext;

namespace jnum {

// Keeps one clipped value per box and shows it as text. Value messages, parsed text and limit
// changes go through assign_long or assign_float, which clip, store, announce and then queue the
// text refresh; send_value is a separate step, so the caller decides whether the value also goes
// out. The isfloat field, fixed when the box is made, picks the float or the long half of the
// atoms, and the two must not be mixed. The text is made through the "tostring" message, which
// each class answers with its own formatter.
t_class *s_number_class, *s_flonum_class;
t_symbol *ps_none, *ps_editview, *ps_createfont, *ps_getptr, *ps_settext, *ps_tostring;

namespace {

enum {
  NUMBER_BOXCLASSFLAGS = JBOX_TEXTFIELD | JBOX_COLOR | JBOX_FLAG20,
  NUMBER_BOXFLAGS = JBOX_DRAWFIRSTIN | JBOX_FLAG3 | JBOX_HILITE | JBOX_TEXTFIELD | JBOX_MOUSEDRAGDELTA |
                    JBOX_DRAWBACKGROUND | JBOX_FONTATTR
};
constexpr t_atom_long NUMBER_NEVERSHOWN = -123456789;
constexpr float FLONUM_NEVERSHOWN = -12345.6789f;
t_atom s_noneatom;

int32_t clamp32(int64_t v) { return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); }

}  // namespace

long value_long(const t_jnumber *x) { return x->value.a_w.w_long; }
float value_float(const t_jnumber *x) { return x->value.a_w.w_float; }

// With minimum 10 and maximum 5, a 7 becomes 10 and then 5. A limit counts only when its atom
// holds a long, so a cleared one (ATOM_NONE) is passed over. force is for callers whose text
// changes while the value does not, such as format_set; the value is stored in either case.
void assign_long(t_jnumber *x, int64_t v, bool force, bool notify) {
  if (x->minimum.a_type == ATOM_LONG) v = std::max<int64_t>(v, x->minimum.a_w.w_long);
  if (x->maximum.a_type == ATOM_LONG) v = std::min<int64_t>(v, x->maximum.a_w.w_long);
  // Clamped after the limits, so that a limit outside 32 bits cannot undo it. With no maximum,
  // 4000000000 is stored as 2147483647.
  atom_setlong(&x->value, clamp32(v));
  if (notify) object_notify(x, commsym(CSYM_modified), nullptr);
  // The early return saves only the text refresh; by now the value is stored and "modified" is
  // sent if asked for.
  if (!force && x->shownvalue.a_type == ATOM_LONG && x->shownvalue.a_w.w_long == x->value.a_w.w_long) return;
  x->shownvalue = x->value;
  qelem_set(x->textqelem);
}

void assign_float(t_jnumber *x, double v, bool force, bool notify) {
  if (x->minimum.a_type == ATOM_FLOAT && v < (double)x->minimum.a_w.w_float) v = x->minimum.a_w.w_float;
  if (x->maximum.a_type == ATOM_FLOAT && v > (double)x->maximum.a_w.w_float) v = x->maximum.a_w.w_float;
  atom_setfloat(&x->value, (float)v);
  if (notify) object_notify(x, commsym(CSYM_modified), nullptr);
  // Compared after narrowing to float: 0.1 as a double differs from the stored 0.1f, so testing v
  // itself would renew the text on each repeat. A NaN equals nothing, itself included, so it does
  // renew the text each time.
  float now = x->value.a_w.w_float;
  if (!force && x->shownvalue.a_type == ATOM_FLOAT && x->shownvalue.a_w.w_float == now) return;
  x->shownvalue = x->value;
  qelem_set(x->textqelem);
}

void send_value(t_jnumber *x) {
  if (!x->valueout) return;
  if (x->isfloat) outlet_float(x->valueout, x->value.a_w.w_float);
  else outlet_int(x->valueout, x->value.a_w.w_long);
}

/* ---- text forms ---- */

namespace {

const char *const kNotes[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Names a pitch of 0 to 127; anything below shows "-", anything above "+". 60 gives n = 60 and k =
// 3, so "C3"; with c4 set n is 72 and k is 4, so "C4". The highest k is 9 (127 with c4), which is
// why one digit character is enough.
void note_name(long v, bool c4, char *text) {
  if (v < 0) {
    strncpy_zero(text, "-", NUMBER_TEXTSIZE);
    return;
  }
  if (v >= 128) {
    strncpy_zero(text, "+", NUMBER_TEXTSIZE);
    return;
  }
  long n = v + (c4 ? 12 : 0);
  long k = n / 12 - 2;
  // Negative octaves have their sign in the format string and their digit from 2 - n / 12: 0
  // without c4 has n / 12 = 0 and becomes "C-2".
  if (k >= 0) snprintf(text, NUMBER_TEXTSIZE, "%s%c", kNotes[n % 12], (char)('0' + k));
  else snprintf(text, NUMBER_TEXTSIZE, "%s-%c", kNotes[n % 12], (char)('0' + (2 - n / 12)));
}

}  // namespace

void number_tostring(t_jnumber *x, char *text) {
  int32_t v = (int32_t)x->value.a_w.w_long;
  switch (x->format) {
    case 1: snprintf(text, NUMBER_TEXTSIZE, "%X", (unsigned)(uint32_t)v); break;
    // Both parts count from 1: 10 is 8 + 2, so it shows as "23", and 0 shows as "11".
    case 2: snprintf(text, NUMBER_TEXTSIZE, "%d%d", (int)(int16_t)((v >> 3) + 1), (int)((v & 7) + 1)); break;
    case 3: {
      auto u = (uint32_t)v;
      // Finds the highest set bit so that no leading zeros are written. The search stops at bit 0
      // even if nothing is set, which makes 0 show as "0"; 5 stops at bit 2 and gives "101"; a
      // negative value takes all 32 digits.
      int top = 31;
      while (top > 0 && !(u & (1u << top))) top--;
      int n = 0;
      for (int b = top; b >= 0; b--) text[n++] = (u & (1u << b)) ? '1' : '0';
      text[n] = 0;
      break;
    }
    case 4: note_name(v, false, text); break;
    case 5: note_name(v, true, text); break;
    default: snprintf(text, NUMBER_TEXTSIZE, "%ld", (long)v); break;
  }
}

// Negative places mean the plain "%f" with six decimals. Zero places round to a whole number and
// then add a point, so 2.7 becomes "3."; the strncat bound leaves room for the terminator if the
// text already fills the buffer.
void flonum_floattostring(double value, char *text, long places) {
  if (places < 0) {
    snprintf(text, NUMBER_TEXTSIZE, "%f", value);
    return;
  }
  snprintf(text, NUMBER_TEXTSIZE, "%.*f", (int)std::min(places, 52L), value);
  if (places == 0) strncat(text, ".", NUMBER_TEXTSIZE - strlen(text) - 1);
}

// A numdecimalplaces of 0 means as many decimals as needed, up to six: 1.5 is printed as
// "1.500000" and cut to "1.5", and 2 becomes "2." since the cutting stops at the point.
void flonum_tostring(t_jnumber *x, char *text) {
  double v = x->value.a_w.w_float;
  if (x->numdecimalplaces > 0) {
    snprintf(text, NUMBER_TEXTSIZE, "%.*f", (int)std::min(x->numdecimalplaces, 52), v);
    return;
  }
  snprintf(text, NUMBER_TEXTSIZE, "%f", v);
  if (!strchr(text, '.')) return;
  size_t n = strlen(text);
  while (n > 0 && text[n - 1] == '0') text[--n] = 0;
}

void display_text(t_jnumber *x, char *text) {
  text[0] = 0;
  object_method(x, ps_tostring, text);
}

namespace {

/* digits read into 64 bits; a longer run stops at the end of the range */
uint64_t read_digits(const char *p, int base) {
  uint64_t v = 0;
  for (;; p++) {
    int d;
    if (*p >= '0' && *p <= '9') d = *p - '0';
    else if (base == 16 && *p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
    else if (base == 16 && *p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
    else break;
    // Checks before multiplying, because unsigned overflow would wrap to a smaller number
    // unnoticed; v * base + d fits exactly when v is at most (UINT64_MAX - d) / base.
    if (v > (UINT64_MAX - (uint64_t)d) / (uint64_t)base) return UINT64_MAX;
    v = v * (uint64_t)base + (uint64_t)d;
  }
  return v;
}

// Reads text by the box's format and leaves the limits and the 32-bit range to assign_long. The
// sign is noted first and applied at the end, in 64 bits, where even INT32_MIN can be negated.
int64_t parse_number(const t_jnumber *x, const char *text) {
  bool negative = text[0] == '-';
  const char *p = negative ? text + 1 : text;
  int64_t v = 0;
  switch (x->format) {
    case 0: {
      uint64_t u = read_digits(p, 10);
      // The cap is 2147483648, one more than the largest int32, so that "-2147483648" keeps its
      // value; without the sign, assign_long brings it down to 2147483647.
      v = (int64_t)std::min<uint64_t>(u, (uint64_t)INT32_MAX + 1);
      break;
    }
    case 1: {
      /* as the 32-bit reading did: 'FFFFFFFF' is -1 */
      uint64_t u = std::min<uint64_t>(read_digits(p, 16), 0xFFFFFFFFu);
      v = (int32_t)(uint32_t)u;
      break;
    }
    case 3: {
      // Scans the whole text and skips every character except 0 and 1, so "1 0 1" reads as 5. u is
      // unsigned and wraps, so of more than 32 digits the last 32 count.
      uint32_t u = 0;
      for (const char *q = text; *q; q++)
        if (*q == '0' || *q == '1') u = u * 2 + (uint32_t)(*q - '0');
      v = (int32_t)u;
      break;
    }
    case 2: {
      uint32_t u = 0;
      for (const char *q = text; *q; q++)
        if (*q >= '1' && *q <= '8') u = u * 8 + (uint32_t)(*q - '1');
      v = (int32_t)u;
      break;
    }
    case 4:
    case 5: {
      static const int kPitch[7] = {9, 11, 0, 2, 4, 5, 7}; /* a..g */
      int c = tolower((unsigned char)p[0]);
      int pitch = (c >= 'a' && c <= 'g') ? kPitch[c - 'a'] : 0;
      const char *q = p[0] ? p + 1 : p;
      if (*q == '#') {
        pitch++;
        q++;
      }
      bool low = *q == '-';
      if (low) q++;
      int o = *q - '0';
      if (low) o = -o;
      // t is the octave counted from the lowest one the format can show, the reverse of note_name:
      // "C3" in format 4 gives 3 + 2 = 5 and "C4" in format 5 gives 4 + 1 = 5, both 60.
      int t = o + (x->format == 4 ? 2 : 1);
      // A missing digit also lands here, since the terminator minus '0' is -48. The octave then
      // falls back to 0, so a lone "a" in format 4 is 9 + 24 = 33.
      if (t < 0 || t > 10) t = x->format == 4 ? 2 : 1;
      v = pitch + 12 * t;
      break;
    }
    default: v = 0; break;
  }
  return negative ? -v : v;
}

}  // namespace

// Sets the value from text and sends "modified", but sends nothing from the outlet; a caller that
// wants the value to go out has to call send_value itself. Null counts as empty text, and text
// that sscanf cannot read as a number makes a flonum 0.
void assignstring(t_jnumber *x, const char *text, bool force) {
  if (!text) text = "";
  if (x->isfloat) {
    double d = 0;
    if (sscanf(text, "%lf", &d) != 1) d = 0;
    assign_float(x, d, force, true);
  } else {
    assign_long(x, parse_number(x, text), force, true);
  }
}

/* ---- messages ---- */

namespace {

void number_int(t_jnumber *x, t_atom_long n) {
  // Assigned before sending, so the outlet gets the clipped value: with maximum 100, an incoming
  // 150 goes out as 100.
  assign_long(x, n, false, true);
  send_value(x);
}
void number_float(t_jnumber *x, double f) { number_int(x, sat_int32(f)); }
void flonum_float(t_jnumber *x, double f) {
  assign_float(x, f, false, true);
  send_value(x);
}
void flonum_int(t_jnumber *x, t_atom_long n) { flonum_float(x, (double)n); }
void number_set(t_jnumber *x, t_atom_long n) { assign_long(x, n, false, true); }
void flonum_set(t_jnumber *x, double f) { assign_float(x, f, false, true); }
void jnumber_bang(t_jnumber *x) { send_value(x); }

/* only the first argument counts; "<none>" or nothing clears */
void set_limit(t_jnumber *x, t_symbol *which, long ac, t_atom *av) {
  if (ac < 1 || !av || (atom_gettype(av) == ATOM_SYMBOL && atom_getsym(av) == ps_none)) {
    // Goes through the attribute rather than the field, as the numeric case below does, so that
    // limit_set does the work for messages and attributes alike.
    object_attr_setvalueof(x, which, 1, &s_noneatom);
    return;
  }
  t_atom a;
  if (atom_gettype(av) == ATOM_LONG || atom_gettype(av) == ATOM_FLOAT) {
    if (x->isfloat) atom_setfloat(&a, atom_getfloat(av));
    else atom_setlong(&a, atom_getlong(av));
    object_attr_setvalueof(x, which, 1, &a);
  }
}
void jnumber_min(t_jnumber *x, t_symbol *, long ac, t_atom *av) { set_limit(x, gensym("minimum"), ac, av); }
void jnumber_rir(t_jnumber *x, t_symbol *, long ac, t_atom *av) { set_limit(x, gensym("maximum"), ac, av); }

void set_colour_alpha(t_jnumber *x, const char *name, double alpha) {
  t_jrgba c;
  if (object_attr_getcolor(x, gensym(name), &c)) return;
  c.alpha = alpha;
  object_attr_setcolor(x, gensym(name), &c);
}

// Several format bits may be set, and the order of the tests decides. 0x900 has both 0x800 and
// 0x100 and gives 3, not 4.
long format_of_flags(long n) {
  if (n & 0x10) return 1;
  if (n & 0x800) return 3;
  if (n & 0x400) return 2;
  if (n & 0x1000) return 5;
  if (n & 0x100) return 4;
  return 0;
}

// Bits 0x1 and 0x2 can only keep or clear a limit here, since the message carries no limit values.
// 0x2000 hides the triangle as 0x20 does and sets the alpha of three colours to 0; a later flags
// message without it sets them back to 1. So 0x2041 keeps the minimum, clears the maximum, turns
// mouseup on and makes those colours transparent.
void jnumber_flags(t_jnumber *x, t_atom_long n) {
  if (!(n & 0x1)) set_limit(x, gensym("minimum"), 0, nullptr);
  if (!(n & 0x2)) set_limit(x, gensym("maximum"), 0, nullptr);
  object_attr_setchar(x, gensym("triangle"), (n & 0x20) || (n & 0x2000) ? 0 : 1);
  object_attr_setchar(x, gensym("mouseup"), (n & 0x40) ? 1 : 0);
  object_attr_setchar(x, gensym("cantchange"), (n & 0x80) ? 1 : 0);
  if (!x->isfloat) object_attr_setlong(x, gensym("format"), format_of_flags(n));
  double alpha = (n & 0x2000) ? 0 : 1;
  for (const char *c : {"bgcolor", "hbgcolor", "bordercolor"}) set_colour_alpha(x, c, alpha);
  object_attr_setlong(x, ps_fontface, (n & 0x4) ? 1 : 0);
}

void jnumber_color(t_jnumber *x, t_atom_long n) {
  // Maps 0 to 15 onto entries 1 to 16 and holds everything outside at the nearest end: 3 gives 4,
  // -2 gives 1 and 20 gives 16.
  long entry = n <= 0 ? 1 : n >= 16 ? 16 : n + 1;
  t_jrgba c;
  set_jrgba_from_boxcolor_index(entry, &c);
  object_attr_setcolor(x, ps_bgcolor, &c);
  jbox_redraw(&x->box);
}

void select_qfn(t_jnumber *x) { jbox_grabfocus(&x->box); }
void jnumber_select(t_jnumber *x) { qelem_set(x->selectqelem); }

void jnumber_tostring(t_jnumber *x, char *text) {
  if (text) number_tostring(x, text);
}
void jflonum_tostring(t_jnumber *x, char *text) {
  if (text) flonum_tostring(x, text);
}

void jnumber_assist(t_jnumber *, void *, long kind, long index, char *text) {
  if (!text) return;
  if (kind == 1 && index == 0) strncpy_zero(text, "Set Displayed Number and Repeat to Output", 512);
  else if (kind == 2 && index == 0) strncpy_zero(text, "Output Incoming or Entered Number", 512);
  else if (kind == 2 && index == 1) strncpy_zero(text, "bang When Tab Key Pressed", 512);
}

t_zek_err jnumber_getvalueof(t_jnumber *x, long *ac, t_atom **av) {
  char alloc = 0;
  if (!ac || !av || atom_alloc(ac, av, &alloc)) return 0;
  **av = x->value;
  return 0;
}

t_zek_err jnumber_setvalueof(t_jnumber *x, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  // Neither forced nor announced: a value set this way sends no "modified", though it does go out
  // of the outlet.
  if (x->isfloat) assign_float(x, atom_getfloat(av), false, false);
  else assign_long(x, atom_getlong(av), false, false);
  send_value(x);
  return 0;
}

void jnumber_preset(t_jnumber *x) {
  if (x->isfloat) preset_store("ossf", x, object_classname(x), commsym(CSYM_float), (double)x->value.a_w.w_float);
  else preset_int((t_object *)x, x->value.a_w.w_long);
}

/* ---- legacy arguments ---- */

void append_rgb(t_dictionary *d, const char *key, t_atom *rgb) {
  t_atom c[4];
  for (int i = 0; i < 3; i++) atom_setfloat(c + i, atom_getlong(rgb + i) / 255.0);
  atom_setfloat(c + 3, 1);
  dictionary_appendatoms(d, gensym(key), 4, c);
}

// Turns a positional argument list into dictionary entries. Positions 0 to 2 hold left, top and
// width, 3 the number the font size is looked up by, 4 and 5 the limits, 6 the flags, 7 the font,
// and from 8 on four colours of three atoms each. Fewer than three arguments leave the dictionary
// untouched.
void jnumber_stdargs(t_dictionary *d, t_symbol *classname, long ac, t_atom *av) {
  if (!d || ac <= 2 || !av) return;
  bool isnumber = classname == gensym("number");
  auto at = [&](long i) -> const t_atom * { return i < ac ? av + i : nullptr; };
  auto along = [&](long i) -> t_atom_long { return at(i) ? atom_getlong(at(i)) : 0; };
  auto afloat = [&](long i) -> double { return at(i) ? atom_getfloat(at(i)) : 0; };
  t_atom rect[4];
  atom_setfloat(rect, along(0));
  atom_setfloat(rect + 1, along(1));
  atom_setfloat(rect + 2, along(2));
  atom_setfloat(rect + 3, 0);
  dictionary_appendatoms(d, ps_patching_rect, 4, rect);
  double size = at(3) ? fontinfo_getsize((short)std::clamp<t_atom_long>(along(3), -32768, 32767)) : 0;
  long flags = (long)sat_int32(afloat(6));
  t_object *patcher = nullptr;
  dictionary_getobject(d, gensym("#P"), &patcher);
  if (at(7) && patcher) {
    t_symbol *name = nullptr;
    jpatcher_getboxfont((t_jpatcher *)patcher, (short)std::clamp<t_atom_long>(along(7), -32768, 32767), &size, &name);
    if (name) dictionary_appendsym(d, ps_fontname, name);
  }
  // Written only now because jpatcher_getboxfont is given &size and may replace the size from
  // position 3.
  if (size > 0) dictionary_appendfloat(d, ps_fontsize, size);
  if (flags & 0x1) {
    if (isnumber) dictionary_appendlong(d, gensym("minimum"), sat_int32(afloat(4)));
    else dictionary_appendfloat(d, gensym("minimum"), afloat(4));
  }
  if (flags & 0x2) {
    if (isnumber) dictionary_appendlong(d, gensym("maximum"), sat_int32(afloat(5)));
    else dictionary_appendfloat(d, gensym("maximum"), afloat(5));
  }
  bool transparent = (flags & 0x2000) != 0;
  if (transparent) {
    t_atom clear[4];
    for (int i = 0; i < 3; i++) atom_setfloat(clear + i, 1);
    atom_setfloat(clear + 3, 0);
    for (const char *k : {"bgcolor", "hbgcolor", "bordercolor"}) dictionary_appendatoms(d, gensym(k), 4, clear);
  }
  dictionary_appendlong(d, gensym("triangle"), (flags & 0x20) || transparent ? 0 : 1);
  dictionary_appendlong(d, gensym("mouseup"), (flags & 0x40) ? 1 : 0);
  dictionary_appendlong(d, gensym("cantchange"), (flags & 0x80) ? 1 : 0);
  dictionary_appendfloat(d, gensym("triscale"), 0.9);
  if (flags & 0x4) dictionary_appendlong(d, ps_fontface, 1);
  if (isnumber) dictionary_appendlong(d, gensym("format"), format_of_flags(flags));
  if (ac > 10) append_rgb(d, "textcolor", av + 8);
  // A transparent box already has its clear background in the dictionary, which an opaque colour
  // must not override. The test ac > 13 makes sure atoms 11 to 13 exist, since append_rgb reads
  // three without checking.
  if (ac > 13 && !transparent) append_rgb(d, "bgcolor", av + 11);
  if (ac > 16) append_rgb(d, "htextcolor", av + 14);
  if (ac > 19 && !transparent) append_rgb(d, "hbgcolor", av + 17);
}

/* ---- attribute accessors ---- */

t_zek_err limit_get(t_jnumber *x, t_atom *limit, long *ac, t_atom **av) {
  char alloc = 0;
  if (!ac || !av || atom_alloc(ac, av, &alloc)) return -1;
  if (limit->a_type == ATOM_NONE) atom_setsym(*av, ps_none);
  else **av = *limit;
  return 0;
}

// No argument or a symbol for no limit clears the limit and leaves the value alone; an atom of
// another kind changes nothing. A new limit moves the value only if it now lies outside: with
// value 50, a maximum of 20 makes it 20, with "modified" but no output. The move goes through the
// normal assignment, so the other limit still applies.
t_zek_err limit_set(t_jnumber *x, t_atom *limit, bool isminimum, long ac, t_atom *av) {
  if (ac < 1 || !av || (atom_gettype(av) == ATOM_SYMBOL &&
                        (atom_getsym(av) == ps_none || atom_getsym(av) == commsym(CSYM_nothing)))) {
    limit->a_type = ATOM_NONE;
    limit->a_w.w_long = 0;
    return 0;
  }
  if (atom_gettype(av) != ATOM_LONG && atom_gettype(av) != ATOM_FLOAT) return 0;
  if (x->isfloat) atom_setfloat(limit, atom_getfloat(av));
  else atom_setlong(limit, atom_getlong(av));
  bool outside;
  if (x->isfloat) {
    outside = isminimum ? x->value.a_w.w_float < limit->a_w.w_float : x->value.a_w.w_float > limit->a_w.w_float;
  } else {
    outside = isminimum ? x->value.a_w.w_long < limit->a_w.w_long : x->value.a_w.w_long > limit->a_w.w_long;
  }
  if (outside) {
    if (x->isfloat) assign_float(x, x->value.a_w.w_float, true, true);
    else assign_long(x, x->value.a_w.w_long, true, true);
  }
  return 0;
}

t_zek_err min_get(t_jnumber *x, void *, long *ac, t_atom **av) { return limit_get(x, &x->minimum, ac, av); }
t_zek_err max_get(t_jnumber *x, void *, long *ac, t_atom **av) { return limit_get(x, &x->maximum, ac, av); }
t_zek_err min_set(t_jnumber *x, void *, long ac, t_atom *av) { return limit_set(x, &x->minimum, true, ac, av); }
t_zek_err max_set(t_jnumber *x, void *, long ac, t_atom *av) { return limit_set(x, &x->maximum, false, ac, av); }

t_zek_err format_set(t_jnumber *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  int32_t f = (int32_t)std::clamp<t_atom_long>(atom_getlong(av), 0, 5);
  if (f == x->format) return 0;
  x->format = f;
  // The value is the same but its text is not, so the assignment is forced; otherwise the
  // shownvalue test would keep the old text on screen.
  assign_long(x, x->value.a_w.w_long, true, true);
  return 0;
}

t_zek_err triangle_set(t_jnumber *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  x->triangle = atom_getlong(av) ? 1 : 0;
  set_margins(x);
  return 0;
}

t_zek_err triscale_set(t_jnumber *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  float f = (float)atom_getfloat(av);
  // clamp would hand a NaN back unchanged, because both of its comparisons fail, so it is caught
  // first.
  x->triscale = std::isnan(f) ? 0 : std::clamp(f, 0.0f, 2.0f);
  set_margins(x);
  return 0;
}

t_zek_err textcolor_set(t_jnumber *x, void *, long ac, t_atom *av) {
  if (ac < 4 || !av) return 0;
  double *c[4] = {&x->textcolor.red, &x->textcolor.green, &x->textcolor.blue, &x->textcolor.alpha};
  for (int i = 0; i < 4; i++) {
    // Atoms that are not numbers count as 0. The test below is written as !(v > 0) so that a NaN
    // also becomes 0.
    double v = (atom_gettype(av + i) == ATOM_LONG || atom_gettype(av + i) == ATOM_FLOAT) ? atom_getfloat(av + i) : 0;
    *c[i] = !(v > 0) ? 0 : v >= 1 ? 1 : v;
  }
  // The text field may not exist yet while the box is being made, and a highlighted one keeps its
  // present colour; the new colour is stored in both cases.
  if (x->box.b_textfield && !x->hilite) textfield_set_textcolor(x->box.b_textfield, &x->textcolor);
  return 0;
}

/* ---- class set-up ---- */

void char_attr(t_class *c, const char *name, long offset, const char *def, const char *label, const char *category,
               method setter = nullptr) {
  class_addattr(c, attr_offset_new(name, gensym("char"), 0, nullptr, setter, offset));
  uibox_meta(c, name, "default", "char", def);
  uibox_label(c, name, label);
  uibox_symmeta(c, name, "style", "onoff");
  uibox_symmeta(c, name, "category", category);
  uibox_meta(c, name, "save", "long", "1");
  uibox_meta(c, name, "paint", "long", "1");
}

void common_attributes(t_class *c) {
  struct Colour {
    const char *name;
    long offset;
    const char *def, *label, *rgb, *rgba, *role;
  };
  const Colour colours[] = {
      {"bgcolor", (long)offsetof(t_jnumber, bgcolor), "1. 1. 1. 1.", "Background Color", "brgb", "brgba",
       "control_text_bg"},
      {"textcolor", (long)offsetof(t_jnumber, textcolor), "0. 0. 0. 1.", "Text Color", "frgb", "frgba",
       "control_fg_on"},
      {"htextcolor", (long)offsetof(t_jnumber, htextcolor), "1. 1. 1. 1.", "Highlighted Text Color", "rgb2", "rgba2",
       "control_text_bg"},
      {"hbgcolor", (long)offsetof(t_jnumber, hbgcolor), "0. 0. 0. 1.", "Highlighted Background Color", "rgb3",
       "rgba3", "control_fg_zombie"},
      {"bordercolor", (long)offsetof(t_jnumber, bordercolor), "0.5 0.5 0.5 1.", "Border Color", "rgb4", "rgba4",
       "control_bg"},
      {"tricolor", (long)offsetof(t_jnumber, tricolor), "0.75 0.75 0.75 1.", "Triangle Color", nullptr, nullptr,
       "control_bg"},
      {"htricolor", (long)offsetof(t_jnumber, htricolor), "0.87 0.82 0.24 1.", "Highlighted Triangle Color", nullptr,
       nullptr, "numbox_triangle"},
  };
  for (const Colour &k : colours) {
    uibox_color(c, k.name, k.offset, k.label, k.def);
    uibox_symmeta(c, k.name, "category", "Color");
    // Compares pointers, not text, which works because k refers to the table's own entry.
    // textcolor has to stay second in the table; another colour in its place would get
    // textcolor_set, which writes the textcolor field.
    if (k.name == colours[1].name)
      object_method(class_attr_get(c, gensym(k.name)), gensym("setmethod"), gensym("set"), (method)textcolor_set);
    uibox_role(c, k.name, k.role);
    if (k.rgb) {
      uibox_rgb_alias(c, k.name, k.rgb, true);
      /* made fresh, not cloned: a clone carries the colour's default into
         the class's prototype, and that default, coming after a saved
         colour in a new box's dictionary, would put the colour back */
      bool text = k.name == colours[1].name;
      // The alias has the same offset as the colour, so both names change one field. textcolor
      // needs its own setter here too, or a change through the alias would not reach the text
      // field.
      class_addattr(c, attr_offset_array_new(k.rgba, gensym("float64"), 4, 0, nullptr,
                                             text ? (method)textcolor_set : (method)jgraphics_attr_setrgba, 0,
                                             k.offset));
      uibox_symmeta(c, k.rgba, "style", "rgba");
      uibox_symmeta(c, k.rgba, "alias", k.name);
      uibox_meta(c, k.rgba, "invisible", "long", "1");
      uibox_meta(c, k.rgba, "save", "long", "0");
    }
  }
  char_attr(c, "mouseup", (long)offsetof(t_jnumber, mouseup), "0", "Send Value on Mouse Up", "Tracking");
  char_attr(c, "cantchange", (long)offsetof(t_jnumber, cantchange), "0", "Can't Change", "Tracking");
  char_attr(c, "outputonclick", (long)offsetof(t_jnumber, outputonclick), "0", "Send Value on Mouse Click",
            "Tracking");
  char_attr(c, "triangle", (long)offsetof(t_jnumber, triangle), "1", "Draw Triangle", "Appearance",
            (method)triangle_set);
  class_addattr(c, attr_offset_new("triscale", gensym("float64"), 0, nullptr, (method)triscale_set,
                                   (long)offsetof(t_jnumber, triscale)));
  uibox_meta(c, "triscale", "default", "float64", "1");
  uibox_label(c, "triscale", "Triangle Scale Factor");
  uibox_symmeta(c, "triscale", "category", "Appearance");
  uibox_meta(c, "triscale", "save", "long", "1");
  uibox_meta(c, "triscale", "paint", "long", "1");
  attr_addfilter_clip(class_attr_get(c, gensym("triscale")), 0, 2, 1, 1);
  const struct {
    const char *name;
    long offset;
    method get, set;
    const char *label, *order;
  } limits[] = {
      {"minimum", (long)offsetof(t_jnumber, minimum), (method)min_get, (method)min_set, "Minimum", "1"},
      {"maximum", (long)offsetof(t_jnumber, maximum), (method)max_get, (method)max_set, "Maximum", "2"},
  };
  for (const auto &k : limits) {
    class_addattr(c, attr_offset_new(k.name, gensym("atom"), 0, k.get, k.set, k.offset));
    uibox_meta(c, k.name, "default", "atom", "<none>");
    uibox_label(c, k.name, k.label);
    uibox_symmeta(c, k.name, "category", "Value");
    uibox_meta(c, k.name, "order", "long", k.order);
    uibox_meta(c, k.name, "save", "long", "1");
    uibox_meta(c, k.name, "paint", "long", "1");
  }
  uibox_hide_boxcolor(c);
  uibox_meta(c, "patching_rect", "default", "float64", "0 0 50 0");
}

t_class *make_class(const char *name, bool isfloat);

void *jnumber_new(t_symbol *s, long ac, t_atom *av) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(ac, av);
  if (!d) return nullptr;
  bool isfloat = s != gensym("number");
  auto *x = (t_jnumber *)object_alloc(isfloat ? s_flonum_class : s_number_class);
  if (!x) return nullptr;
  x->isfloat = isfloat ? 1 : 0;
  jbox_new(&x->box, NUMBER_BOXFLAGS, ac, av);
  // The qelems come before attr_dictionary_process, because setters such as format_set and
  // limit_set can queue the text through textqelem.
  x->textqelem = qelem_new(x, (method)updatetextfield_qfn);
  x->selectqelem = qelem_new(x, (method)select_qfn);
  // Outlets are made from right to left: the tab outlet first, so that the value outlet gets index
  // 0, as jnumber_assist describes.
  x->tabout = bangout(x);
  x->valueout = isfloat ? floatout(x) : intout(x);
  x->box.b_firstin = (t_object *)x;
  // The atoms need their contents before the attributes are read, since a saved limit is compared
  // with value at once.
  if (isfloat) {
    atom_setfloat(&x->value, 0);
    atom_setfloat(&x->shownvalue, FLONUM_NEVERSHOWN);
    atom_setfloat(&x->downvalue, 0);
  } else {
    atom_setlong(&x->value, 0);
    atom_setlong(&x->shownvalue, NUMBER_NEVERSHOWN);
    atom_setlong(&x->downvalue, 0);
  }
  x->focused = 0;
  x->hilite = 0;
  attr_dictionary_process(x, d);
  configure_textfield(x);
  // Forced, so the text is set even if 0 was shown already, and clipped by the limits just read: a
  // box with minimum 10 starts at 10.
  if (isfloat) assign_float(x, 0, true, true);
  else assign_long(x, 0, true, true);
  jbox_ready(&x->box);
  return x;
}

void jnumber_free(t_jnumber *x) {
  jbox_free(&x->box);
  if (x->selectqelem) qelem_free(x->selectqelem);
  if (x->textqelem) qelem_free(x->textqelem);
}

// isfloat must agree with the name, because jnumber_new works out the kind from the name alone.
t_class *make_class(const char *name, bool isfloat) {
  t_class *c = class_new(name, (method)jnumber_new, (method)jnumber_free, (long)sizeof(t_jnumber), nullptr,
                         ATOM_VARIABLE, 0);
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, NUMBER_BOXCLASSFLAGS);
  /* the kind picks the value methods; the rest, the box protocol
     included, is the same for both */
  const t_method_row methods[] = {
      {"int", isfloat ? (method)flonum_int : (method)number_int, {ATOM_LONG}},
      {"float", isfloat ? (method)flonum_float : (method)number_float, {ATOM_FLOAT}},
      {"set", isfloat ? (method)flonum_set : (method)number_set, {isfloat ? (short)ATOM_FLOAT : (short)ATOM_LONG}},
      {"tostring", isfloat ? (method)jflonum_tostring : (method)jnumber_tostring, {ATOM_UNTYPED}},
      {"bang", (method)jnumber_bang, {}},
      {"min", (method)jnumber_min, {ATOM_VARIABLE}},
      {"rir", (method)jnumber_rir, {ATOM_VARIABLE}},
      {"flags", (method)jnumber_flags, {ATOM_LONG}},
      {"color", (method)jnumber_color, {ATOM_LONG}},
      {"select", (method)jnumber_select, {}},
      {"assist", (method)jnumber_assist, {ATOM_UNTYPED}},
      {"getvalueof", (method)jnumber_getvalueof, {ATOM_UNTYPED}},
      {"setvalueof", (method)jnumber_setvalueof, {ATOM_UNTYPED}},
      {"preset", (method)jnumber_preset, {}},
      {"stdargs", (method)jnumber_stdargs, {ATOM_UNTYPED}},
      jbox_method(jbox_msg::enter, jnumber_enter),
      jbox_method(jbox_msg::key, jnumber_key),
      jbox_method(jbox_msg::keyfilter, jnumber_keyfilter),
      jbox_method(jbox_msg::paint, jnumber_paint),
      jbox_method(jbox_msg::oksize, jnumber_oksize),
      jbox_method(jbox_msg::getdrawparams, jnumber_getdrawparams),
      {"notify", (method)jnumber_notify, {ATOM_UNTYPED}},
      jbox_method(jbox_msg::mousedown, jnumber_mousedown),
      jbox_method(jbox_msg::mousedragdelta, jnumber_mousedragdelta),
      jbox_method(jbox_msg::mouseup, jnumber_mouseup),
      jbox_method(jbox_msg::mousewheel, jnumber_mousewheel),
      jbox_method(jbox_msg::focusgained, jnumber_focusgained),
      jbox_method(jbox_msg::focuslost, jnumber_focuslost),
  };
  class_addmethods(c, methods);
  uibox_undocumented(c, "flags");
  uibox_undocumented(c, "color");
  common_attributes(c);
  if (isfloat) {
    class_addattr(c, attr_offset_new("numdecimalplaces", gensym("long"), 0, nullptr, nullptr,
                                     (long)offsetof(t_jnumber, numdecimalplaces)));
    uibox_meta(c, "numdecimalplaces", "default", "long", "0");
    uibox_label(c, "numdecimalplaces", "Number of Decimal Places");
    attr_addfilter_clip(class_attr_get(c, gensym("numdecimalplaces")), 0, 52, 1, 1);
    uibox_symmeta(c, "numdecimalplaces", "category", "Appearance");
    uibox_meta(c, "numdecimalplaces", "save", "long", "1");
    uibox_meta(c, "numdecimalplaces", "paint", "long", "1");
  } else {
    class_addattr(c, attr_offset_new("format", gensym("long"), 0, nullptr, (method)format_set,
                                     (long)offsetof(t_jnumber, format)));
    uibox_meta(c, "format", "default", "long", "0");
    uibox_label(c, "format", "Display Format");
    uibox_symmeta(c, "format", "style", "enumindex");
    // The names are matched by position to the numbers that number_tostring and parse_number
    // switch on: "Binary" is 3 and "MIDI" is 4. A new order or entry needs those two,
    // format_of_flags and the clips to 0 to 5 changed along with it.
    uibox_meta(c, "format", "enumvals", "atom", "Decimal Hex \"Roland Octal\" Binary MIDI \"MIDI (C4)\"");
    attr_addfilter_clip(class_attr_get(c, gensym("format")), 0, 5, 1, 1);
    uibox_symmeta(c, "format", "category", "Appearance");
    uibox_meta(c, "format", "save", "long", "1");
    uibox_meta(c, "format", "paint", "long", "1");
  }
  class_register(gensym("box"), c);
  return c;
}

}  // namespace

}  // namespace jnum

using namespace jnum;

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  ext::common_symbols_init();
  ext::jpatcher_syms_init();
  s_number_class = make_class("number", false);
  ps_none = gensym("<none>");
  // set_limit passes this atom to clear a limit, so it has to be ready before the first box gets a
  // message.
  atom_setsym(&s_noneatom, ps_none);
  s_flonum_class = make_class("flonum", true);
  for (const char *s : {"_preset", "minimum", "maximum", "tostring", "settext", "getptr", "bang", "editview",
                        "createfont"})
    gensym(s);
  ps_tostring = gensym("tostring");
  ps_settext = gensym("settext");
  ps_getptr = gensym("getptr");
  ps_editview = gensym("editview");
  ps_createfont = gensym("createfont");
  return 0;
}
