/* Parameter value text: a linear value written as text by the record's
   unit style, custom units and enumeration items, or by the owner's own
   "valuetostring".  Texts hold at most 256 bytes with the end.  Main
   thread, or the host's thread for "getparamvaluestring" (the record's
   text_buffer is then the hub's, under the bridge lock). */
#include <cmath>
#include <cstdio>
#include <cstring>

#include "params/param_private.h"
#include "zek/zek_paramhub.h"

using namespace zek_params;

namespace {

// parameter_unitstyle is compared with these numbers directly, so their order must not change.
enum {
  UNIT_INT = 0,
  UNIT_FLOAT,
  UNIT_TIME,
  UNIT_HERTZ,
  UNIT_DECIBEL,
  UNIT_PERCENT,
  UNIT_PAN,
  UNIT_SEMITONES,
  UNIT_MIDI,
  UNIT_CUSTOM,
  UNIT_NATIVE
};

// Drops the fraction toward zero, 2.9 to 2 and -2.9 to -2, and saturates at the int32 limits.
long truncated(double v) { return (long)sat_int32(std::trunc(v)); }
long rounded(double v) { return (long)sat_int32(round_half_away(v)); }

/* fewer decimals as the value grows, the larger unit from 1000 on */
void thousands(double v, const char *unit, const char *kunit, char *buf, long size) {
  // For example 9.5 gives "9.50 Hz", 440 gives "440 Hz" and 1234 gives "1.23 kHz".
  if (v < 10) snprintf(buf, size, "%.2f %s", v, unit);
  else if (v < 100) snprintf(buf, size, "%.1f %s", v, unit);
  else if (v < 1000) snprintf(buf, size, "%.0f %s", v, unit);
  else if (v < 10000) snprintf(buf, size, "%.2f %s", v / 1000, kunit);
  else snprintf(buf, size, "%.1f %s", v / 1000, kunit);
}

void note_name(long note, char *out, long size) {
  static const char *const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  if (note < 0) {
    snprintf(out, size, "-");
    return;
  }
  if (note > 127) {
    snprintf(out, size, "+");
    return;
  }
  // Octaves are numbered so that note 60 is C3: 60 / 12 is 5, less 2. Note 0 is C-2.
  long o = note / 12;
  snprintf(out, size, "%s%ld", kNames[note % 12], o - 2);
}

/* the "sprintf" class of the box namespace formats custom units when one exists */
bool custom_units(t_param_object *x, double real, char *buf, long size) {
  t_object *f = (t_object *)object_new(gensym("box"), gensym("sprintf"), x->parameter_units);
  if (!f) return false;
  bool done = false;
  long count = 0;
  t_atom *atoms = nullptr;
  if (zgetfn(f, gensym("getargs"))) object_method(f, gensym("getargs"), &count, &atoms);
  if (count > 0 && atoms) {
    // Keeps a copy of the text already in buf, since eval writes its result there. A symbol slot
    // in the format receives this text, a number slot the value.
    t_symbol *sofar = gensym(buf);
    for (long i = 0; i < count; i++) {
      if (atom_gettype(atoms + i) == ATOM_LONG) atom_setlong(atoms + i, rounded(real));
      else if (atom_gettype(atoms + i) == ATOM_FLOAT) atom_setfloat(atoms + i, real);
      else if (atom_gettype(atoms + i) == ATOM_SYMBOL) atom_setsym(atoms + i, sofar);
    }
    object_method(f, gensym("eval"), buf, count, atoms);
    buf[size - 1] = 0;
    done = true;
  }
  if (atoms) sysmem_freeptr(atoms);
  object_free(f);
  return done;
}

}  // namespace

// value is linear and is mapped to the real value before formatting. buf starts empty and stays so
// when no text can be made.
extern "C" void param_object_parameter_valuetostring(t_param_object *x, double value, char *buf, long size) {
  if (!x || !buf || size <= 0) return;
  buf[0] = 0;
  long style = x->parameter_unitstyle;
  // An enumeration shows its item whatever the unit style. A custom style first gets the plain
  // native text, which the last step then formats or extends.
  if (x->parameter_type == PARAM_TYPE_ENUM) style = UNIT_NATIVE;
  else if (style == UNIT_CUSTOM) style = UNIT_NATIVE;
  if (style == UNIT_NATIVE && x->parameter_type == PARAM_TYPE_FLOAT) style = UNIT_FLOAT;
  else if (style == UNIT_NATIVE && x->parameter_type == PARAM_TYPE_INT) style = UNIT_INT;
  double v = param_object_linear2real(x, value);
  double a = std::fabs(v);
  switch (style) {
    case UNIT_INT:
      snprintf(buf, size, "%ld", rounded(v));
      break;
    case UNIT_FLOAT:
      snprintf(buf, size, "%.2f", v);
      break;
    case UNIT_TIME:
      thousands(v, "ms", "s", buf, size);
      break;
    case UNIT_HERTZ:
      thousands(v, "Hz", "kHz", buf, size);
      break;
    case UNIT_DECIBEL:
      if (a < 10) snprintf(buf, size, "%.1f dB", v);
      else if (a < 70) snprintf(buf, size, "%.0f dB", v);
      else snprintf(buf, size, "-inf dB");
      break;
    case UNIT_PERCENT:
      if (x->parameter_type == PARAM_TYPE_INT) snprintf(buf, size, "%ld %%", truncated(v));
      else if (a < 10) snprintf(buf, size, "%.2f %%", v);
      else if (a < 100) snprintf(buf, size, "%.1f %%", v);
      else snprintf(buf, size, "%.0f %%", v);
      break;
    case UNIT_PAN: {
      // Rounds the size without its sign, so values closer to zero than 0.5 read as centre: 0.3
      // gives "C" and -30.4 gives "30L".
      long m = truncated(a + 0.5);
      if (m == 0) snprintf(buf, size, "C");
      else if (v < 0) snprintf(buf, size, "%ldL", m);
      else snprintf(buf, size, "%ldR", truncated(v + 0.5));
      break;
    }
    case UNIT_SEMITONES:
      // Adding half before truncating rounds away from zero: -1.5 gives "-2 st" and 1.5 gives "+2
      // st".
      if (v < 0) snprintf(buf, size, "%ld st", truncated(v - 0.5));
      else if (v == 0) snprintf(buf, size, "0 st");
      else snprintf(buf, size, "+%ld st", truncated(v + 0.5));
      break;
    case UNIT_MIDI:
      note_name(rounded(v), buf, size);
      break;
    default:
      if (x->parameter_type == PARAM_TYPE_ENUM) {
        long i = rounded(v);
        // An index outside the item list leaves the text empty.
        if (i >= 0 && i < x->enum_count && x->enum_items) {
          const char *t = nullptr;
          long len = 0;
          t_atom *item = x->enum_items + i;
          if (atom_gettype(item) == ATOM_SYMBOL) t = atom_getsym(item)->s_name;
          char *alloc = nullptr;
          // Items that are not symbols are turned into text in a new buffer, which must live until
          // the snprintf below has copied it.
          if (!t && atom_gettext(1, item, &len, &alloc, 0) == 0) t = alloc;
          if (t) snprintf(buf, size, "%s", t);
          if (alloc) sysmem_freeptr(alloc);
        }
      } else if (x->owner) {
        object_error(x->owner, "error in native unit style resolution");
      }
      break;
  }
  // Tests the record's own field, because the local style was changed to the native one above.
  if (x->parameter_unitstyle == UNIT_CUSTOM && x->parameter_units && x->parameter_units->s_name[0]) {
    if (!custom_units(x, v, buf, size)) {
      size_t n = strlen(buf);
      // Without a formatter the unit is appended: a float of 0.5 with units "bars" gives "0.50
      // bars".
      snprintf(buf + n, size - n, " %s", x->parameter_units->s_name);
    }
  }
}

// With text given, the result is a new buffer that the caller must free. Without it, the result is
// the record's text_buffer, which the next such call overwrites.
extern "C" char *param_object_parameter_string_get(t_param_object *x, double value, char **text) {
  char *buf = x ? x->text_buffer : nullptr;
  if (text) {
    *text = (char *)sysmem_newptrclear(PARAM_TEXT_SIZE);
    buf = *text;
  }
  if (!buf) return nullptr;
  buf[0] = 0;
  if (!x || !x->owner) return buf;
  // An owner with its own "valuetostring" takes precedence and gets the linear value, not the real
  // one.
  if (zgetfn(x->owner, gensym("valuetostring")))
    object_method(x->owner, gensym("valuetostring"), value, buf, (long)PARAM_TEXT_SIZE);
  else
    param_object_parameter_valuetostring(x, value, buf, PARAM_TEXT_SIZE);
  // Ends the text within the buffer whatever the owner's method wrote.
  buf[PARAM_TEXT_SIZE - 1] = 0;
  return buf;
}

// Returns -1 when the object has no enabled parameter. Without a record it returns 0 and leaves
// *text null, so callers must test the pointer too.
extern "C" t_zek_err object_parameter_string_get(t_object *x, double value, char **text) {
  if (text) *text = nullptr;
  if (!x || !object_attr_getlong(x, syms().parameter_enable)) return -1;
  if (t_param_object *r = record_of(x)) param_object_parameter_string_get(r, value, text);
  return 0;
}
