/* Shared kyvo box code: value setting and output, the number display,
   keys, steps, focus and parameter notifications.  A range whose ends are
   equal or not finite normalises to 0 and never yields inf or NaN; a NaN
   value is never set.  Main thread. */
#include "plugins/kyvo.gain~/kyvoutils.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "zek/zek_paramhub.h"

// Storage for the pointers that the header declares extern. They hold null until
// kyvoutils_symbols_init runs.
#define KYVO_SYM_DEFINE(name, text) t_symbol *_kyvo_sym_##name;
KYVO_SYMS(KYVO_SYM_DEFINE)
#undef KYVO_SYM_DEFINE

namespace {

// One byte offset serves every caller of the dsp entry points here, so box records that share this
// code must all embed the common record at the same place. A later registration replaces the
// earlier one.
long s_common_offset;

// The cast to char * makes the offset count in bytes. The result is meaningful only for an object
// whose struct holds the common record at that offset.
t_kyvoutils_common *common_of(t_object *x) { return (t_kyvoutils_common *)((char *)x + s_common_offset); }

/* the info's atoms, freed on every path */
struct Info {
  long ac = 0;
  t_atom *av = nullptr;
  t_zek_err err;
  // The call receives the addresses of ac and av, so what it hands back belongs to this object
  // until the destructor frees it.
  Info(t_object *x, long code) { err = object_parameter_getinfo(x, code, &ac, &av); }
  ~Info() {
    if (av) sysmem_freeptr(av);
  }
  // Callers read the first atom without further checks, so an error, an empty list and a null
  // pointer must all fail here.
  bool ok() const { return !err && ac > 0 && av; }
  // A copy would hold the same av, and the second destructor would free it again.
  Info(const Info &) = delete;
  Info &operator=(const Info &) = delete;
};

double info_float(t_object *x, long code, double missing) {
  Info i(x, code);
  return i.ok() ? atom_getfloat(i.av) : missing;
}

long info_long(t_object *x, long code, long missing) {
  Info i(x, code);
  return i.ok() ? (long)atom_getlong(i.av) : missing;
}

// NaN fails both comparisons and comes out unchanged, so callers must test for it themselves.
double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// A box made without a number has no queue element, and the call then does nothing. Otherwise the
// text is rebuilt later, when the element runs, from the value the parameter has by then.
void queue_number(t_kyvoutils_common *common) {
  if (common->textqelem) qelem_set(common->textqelem);
}

void view_message(t_object *view, t_symbol *s) {
  if (view) object_method_typed(view, s, 0, nullptr, nullptr);
}

void settext(t_object *x, const char *text) {
  t_object *tf = jbox_get_textfield(x);
  if (tf) object_method(tf, _kyvo_sym_settext, text);
}

void kyvoutils_generic_updatetextfieldqfn(t_object *x) {
  char buffer[512];
  // An empty buffer marks "no answer": if tostring writes nothing, the text already on display
  // stays.
  buffer[0] = 0;
  object_method(x, _kyvo_sym_tostring, buffer, 512L);
  if (buffer[0]) settext(x, buffer);
  jbox_redraw((t_jbox *)x);
}

}  // namespace

void kyvoutils_symbols_init() {
#define KYVO_SYM_INTERN(name, text) _kyvo_sym_##name = gensym(text);
  KYVO_SYMS(KYVO_SYM_INTERN)
#undef KYVO_SYM_INTERN
}

void kyvoutils_set_common_offset(long offset) { s_common_offset = offset; }

void kyvoutils_common_new(t_object *x, t_kyvoutils_common *common, long withnumber) {
  common->rawoutlet = floatout(x);
  common->valueoutlet = outlet_new(x, nullptr);
  if (withnumber) {
    common->shownumber = 1;
    common->textqelem = qelem_new(x, (method)kyvoutils_generic_updatetextfieldqfn);
    // Queued at once so that the first text appears without waiting for a value change.
    qelem_set(common->textqelem);
  } else {
    common->textqelem = nullptr;
  }
}

void kyvoutils_common_free(t_object *, t_kyvoutils_common *common) {
  if (common->textqelem) qelem_free(common->textqelem);
  // Cleared so that a later queue_number or a second free finds null and does nothing.
  common->textqelem = nullptr;
}

double kyvoutils_getvalue(t_object *, t_kyvoutils_common *common) { return kyvo_load(common->value); }
void kyvoutils_redraw(t_object *x, t_kyvoutils_common *) { jbox_redraw((t_jbox *)x); }

long kyvoutils_getparaminfo_long(t_object *x, long type) { return info_long(x, type, 0); }

long kyvoutils_getminmax(t_object *x, double *minimum, double *maximum) {
  *minimum = *maximum = 0;
  // Both ends must be readable. If either is missing, both results stay 0, which callers that
  // ignore the return value see as an empty range.
  Info lo(x, KYVO_INFO_MIN), hi(x, KYVO_INFO_MAX);
  if (!lo.ok() || !hi.ok()) return -1;
  *minimum = atom_getfloat(lo.av);
  *maximum = atom_getfloat(hi.av);
  return 0;
}

double kyvoutils_getinitial(t_object *x) {
  double v = info_float(x, KYVO_INFO_INITIAL, 0);
  return std::isfinite(v) ? v : 0;
}

long kyvoutils_getexponent(t_object *x, double *exponent) {
  *exponent = 0;
  Info e(x, KYVO_INFO_EXPONENT);
  if (!e.ok()) return -1;
  *exponent = atom_getfloat(e.av);
  return 0;
}

t_symbol *kyvoutils_getshortname(t_object *x) {
  Info n(x, KYVO_INFO_SHORTNAME);
  // The type is checked first because the info may hold something other than a symbol. The symbol
  // itself is interned, so it outlives the atoms freed on return.
  return n.ok() && atom_gettype(n.av) == ATOM_SYMBOL ? atom_getsym(n.av) : nullptr;
}

// Position of a real value within its range, as a plain ratio. With a range of -70 to 6, a value
// of -32 gives 38 / 76 = 0.5.
double kyvoutils_linear2normalized(t_object *x, double real) {
  double lo, hi;
  if (kyvoutils_getminmax(x, &lo, &hi) == -1) return 0;
  double span = hi - lo;
  // Written as !(span > 0) rather than span <= 0 so that a NaN span is caught too. A descending
  // range also gives 0.
  if (!(span > 0) || !std::isfinite(span) || std::isnan(real)) return 0;
  double c = real < lo ? lo : (real > hi ? hi : real);
  return (c - lo) / span;
}

double kyvoutils_normalized2real(t_object *x, double n) {
  double lo, hi, ex;
  double e = 0;
  if (kyvoutils_getminmax(x, &lo, &hi) != -1 && kyvoutils_getexponent(x, &ex) != -1) {
    double c = clamp01(std::isnan(n) ? 0 : n);
    // pow(0, ex) is infinite for a negative ex and is clamped to 1. A NaN exponent can pass
    // through the clamp, hence the test that follows.
    e = ex == 1 ? c : clamp01(std::pow(c, ex));
    if (std::isnan(e)) e = 0;
  }
  return lo + (hi - lo) * e;
}

// Number of steps across the whole range, or 0 when the parameter suggests none. Five steps have
// four gaps, so the result is 4 and one key press moves a quarter of the range.
double kyvoutils_get_temp_step(t_object *x) {
  long steps = info_long(x, KYVO_INFO_STEPS, 0);
  if (steps > 1) return (double)(steps - 1);
  long type = info_long(x, KYVO_INFO_TYPE, 0);
  long unit = info_long(x, KYVO_INFO_UNITSTYLE, 1);
  // For these types and unit styles one step is one whole unit: a range of 0 to 127 gives 127. An
  // unreadable unit style counts as 1, which is not in the list.
  if (type == 1 || type == 2 || unit == 0 || unit == 6 || unit == 7 || unit == 8) {
    double lo, hi;
    kyvoutils_getminmax(x, &lo, &hi);
    return hi - lo;
  }
  return 0;
}

double kyvoutils_param_value(t_object *x, long source, long form) {
  double v = 0;
  if (object_parameter_value_get(x, source, form, &v)) return 0;
  return std::isfinite(v) ? v : 0;
}

// Sets the parameter first and caches afterwards. Nothing goes to the outlets from here.
void kyvoutils_do_setvalue(t_object *x, t_kyvoutils_common *common, double real, long notify) {
  if (std::isnan(real)) return;
  double distance = kyvoutils_linear2normalized(x, real);
  // Both numbers go in by address and are tested and cached only after the call, so the cache
  // follows whatever the call leaves in them.
  object_parameter_value_set(x, 4, &distance, &real, notify);
  if (std::isnan(real) || std::isnan(distance)) return;
  kyvo_store(common->value, real);
  kyvo_store(common->distance, distance);
  // Sent after both stores, so a listener that reads the cache sees the new pair.
  object_notify(x, gensym("modified"), nullptr);
}

void kyvoutils_do_setdistancevalue(t_object *x, t_kyvoutils_common *common, double n, long notify) {
  if (std::isnan(n)) return;
  double real = kyvoutils_normalized2real(x, n);
  object_parameter_value_set(x, 3, &n, &real, notify);
  if (std::isnan(real) || std::isnan(n)) return;
  kyvo_store(common->value, real);
  kyvo_store(common->distance, n);
  object_notify(x, gensym("modified"), nullptr);
}

static void apply_real(t_object *x, t_kyvoutils_common *common, double real, long notify) {
  double old = kyvo_load(common->value);
  kyvoutils_do_setvalue(x, common, real, notify);
  double now = kyvo_load(common->value);
  // The text is left alone only if the request, the old value and the new value all agree. If the
  // value is 6, the user types 10 and the parameter settles on 6 again, old equals now but the
  // display still says 10 and must be rewritten. A refused NaN also lands here, since it equals
  // nothing.
  if (!(real == old && old == now)) queue_number(common);
}

void kyvoutils_apply(t_object *x, t_kyvoutils_common *common, double real) { apply_real(x, common, real, 1); }
void kyvoutils_apply_assign(t_object *x, t_kyvoutils_common *common, double real) {
  apply_real(x, common, real, 0);
}

void kyvoutils_apply_distance(t_object *x, t_kyvoutils_common *common, double n) {
  kyvoutils_do_setdistancevalue(x, common, n, 1);
  queue_number(common);
}

void kyvoutils_output(t_object *x, t_kyvoutils_common *common, long force) {
  // An outlet call can run connected objects that set this box again before it returns. Such a
  // nested call is dropped here, which stops an endless loop.
  if (common->outputting) return;
  // Bit 0 of the device state, either held bit or a cleared active flag keeps the box silent.
  // force overrides these, but not the nesting guard above.
  bool active = !(common->devicestate & 1) && !(common->automationstate & (KYVO_AUTO_HELD1 | KYVO_AUTO_HELD2)) &&
                common->active;
  if (!active && !force) return;
  common->outputting = 1;
  if (common->rawoutlet) outlet_float(common->rawoutlet, kyvo_load(common->distance));
  if (common->valueoutlet) {
    long type = info_long(x, KYVO_INFO_TYPE, 1);
    double v = kyvo_load(common->value);
    // Types 1 and 2 leave as integers with the fraction cut towards zero, so -3.7 is sent as -3.
    // An unreadable type counts as 1.
    if (type == 1 || type == 2) outlet_int(common->valueoutlet, (t_atom_long)std::trunc(v));
    else outlet_float(common->valueoutlet, v);
  }
  common->outputting = 0;
}

void kyvoutils_init_devicestate(t_object *x, t_kyvoutils_common *common) {
  // Stored directly, so reading the starting state neither sends a value nor touches savedvalue.
  common->devicestate = (int32_t)info_long(x, KYVO_INFO_DEVICESTATE, 0);
}

/* one keyboard step up (+1) or down (-1); 1 when a value was applied */
static long step(t_object *x, t_kyvoutils_common *common, int direction) {
  double c = kyvoutils_linear2normalized(x, kyvoutils_param_value(x, 1, 1));
  // Already at the end in that direction: returning 0 keeps the caller from sending and redrawing.
  if (direction > 0 ? c >= 1 : c <= 0) return 0;
  double s = kyvoutils_get_temp_step(x);
  // Without a step count a press moves 1/127 of the range. The sum may pass 0 or 1;
  // kyvoutils_normalized2real clamps it. With a range of 0 to 127 and exponent 1, an integer
  // parameter at 64 goes from 64/127 to 65/127 and so to 65.
  c += direction * (s != 0 ? 1 / s : 1.0 / 127);
  kyvoutils_apply(x, common, kyvoutils_normalized2real(x, c));
  return 1;
}

long kyvoutils_inc(t_object *x, t_kyvoutils_common *common) { return step(x, common, 1); }
long kyvoutils_dec(t_object *x, t_kyvoutils_common *common) { return step(x, common, -1); }

void kyvotutils_arrowskey(t_object *x, t_kyvoutils_common *common, long keycode) {
  long changed = 0;
  if (keycode == KYVO_KEY_UP || keycode == KYVO_KEY_RIGHT) changed = kyvoutils_inc(x, common);
  else if (keycode == KYVO_KEY_LEFT || keycode == KYVO_KEY_DOWN) changed = kyvoutils_dec(x, common);
  if (!changed) return;
  kyvoutils_output(x, common, 0);
  jbox_redraw((t_jbox *)x);
}

void kyvoutils_dsp_rawfloat(t_object *x, double n) {
  t_kyvoutils_common *common = common_of(x);
  // The value must be applied before the output call, which sends from the cache.
  kyvoutils_apply_distance(x, common, n);
  kyvoutils_output(x, common, 0);
  jbox_redraw((t_jbox *)x);
}

// Decides whether the parameter takes the focus or the view receives select. Unplugged boxes take
// the focus. Outside learning only the macro bit leads to select. While learning, macro with mode
// 2 or a nonzero visibility does; for example, macro with mode 1 and visibility 0 still takes the
// focus.
void kyvoutils_dsp_focusgained(t_object *x, t_object *view) {
  t_kyvoutils_common *common = common_of(x);
  long visibility = info_long(x, KYVO_INFO_VISIBILITY, 0);
  bool keymode = info_long(x, KYVO_INFO_LEARNINGMODE, 0) == 2;
  bool macro = common->automationstate & KYVO_AUTO_MACRO;
  if (!object_parameter_is_plugged(x)) {
    object_parameter_wants_focus(x);
  } else if (!common->learning) {
    if (macro) view_message(view, _kyvo_sym_select);
    else object_parameter_wants_focus(x);
  } else if (macro && keymode) {
    view_message(view, _kyvo_sym_select);
  } else if (visibility == 0) {
    object_parameter_wants_focus(x);
  } else {
    view_message(view, _kyvo_sym_select);
  }
}

void kyvoutils_dsp_focuslost(t_object *x, t_object *) {
  // A plugged parameter reports focus changes through kyvoutils_notify, which sets the attribute
  // there.
  if (!object_parameter_is_plugged(x)) object_attr_setchar(x, _kyvo_sym_hasfocus, 0);
}

long kyvoutils_dsp_key(t_object *x, t_object *view, long keycode, long modifiers, long textcharacter) {
  t_kyvoutils_common *common = common_of(x);
  bool arrow = keycode == KYVO_KEY_UP || keycode == KYVO_KEY_DOWN || keycode == KYVO_KEY_LEFT ||
               keycode == KYVO_KEY_RIGHT;
  // Tested first, so a box with the macro bit accepts no key, not even an arrow.
  if (common->automationstate & KYVO_AUTO_MACRO) {
    view_message(view, _kyvo_sym_endeditbox);
    return 0;
  }
  if (common->learning) {
    if (!arrow) return 0;
    kyvotutils_arrowskey(x, common, keycode);
    return 1;
  }
  // Must come before the key filter, which would accept backspace as an editing key. Here it
  // restores the initial value.
  if (keycode == KYVO_KEY_BACKSPACE) {
    kyvoutils_apply(x, common, kyvoutils_getinitial(x));
    kyvoutils_output(x, common, 0);
    jbox_redraw((t_jbox *)x);
    return 1;
  }
  if (arrow) {
    kyvotutils_arrowskey(x, common, keycode);
    return 1;
  }
  long k = keycode, m = modifiers, c = textcharacter;
  if (!kyvoutils_dsp_keyfilter(x, view, &k, &m, &c)) return 0;
  // Only a nonzero 7-bit character is inserted. Other keys the filter accepts still count as
  // handled.
  if (c > 0 && c < 128) {
    char text[2] = {(char)c, 0};
    if (view) object_method(view, _kyvo_sym_insertboxtext, x, text);
  }
  jbox_redraw((t_jbox *)x);
  return 1;
}

long kyvoutils_dsp_keyfilter(t_object *x, t_object *view, long *keycode, long *, long *textcharacter) {
  t_kyvoutils_common *common = common_of(x);
  long k = keycode ? *keycode : 0, c = textcharacter ? *textcharacter : 0;
  if (!common->shownumber) return 0;
  if (k == KYVO_KEY_TAB || k == KYVO_KEY_RETURN) {
    view_message(view, _kyvo_sym_endeditbox);
    return 0;
  }
  // Minus, point, erase keys and, at the end, digits are let through, so -12.5 can be typed but
  // 1e5 cannot.
  if (c == '-' || c == '.' || k == KYVO_KEY_BACKSPACE || k == KYVO_KEY_DELETE) return 1;
  if (k == KYVO_KEY_ESCAPE) {
    char buffer[256];
    buffer[0] = 0;
    // The text is put back to the parameter's value before editing ends, so what was typed is
    // discarded.
    kyvoutils_dsp_tostring(x, buffer, 256);
    settext(x, buffer);
    view_message(view, _kyvo_sym_endeditbox);
    jbox_redraw((t_jbox *)x);
    return 0;
  }
  return c >= '0' && c <= '9';
}

void kyvoutils_dsp_tostring(t_object *x, char *buffer, long size) {
  if (!buffer || size <= 0) return;
  char *text = nullptr;
  // On failure the buffer is not touched, so callers empty it beforehand.
  if (object_parameter_string_get(x, kyvoutils_param_value(x, 1, 1), &text) == 0 && text) {
    strncpy(buffer, text, (size_t)size - 1);
    // strncpy writes no terminator when the text fills the space.
    buffer[size - 1] = 0;
  }
  if (text) sysmem_freeptr(text);
}

void kyvoutils_dsp_enter(t_object *x) {
  t_kyvoutils_common *common = common_of(x);
  t_object *tf = jbox_get_textfield(x);
  char *text = nullptr;
  if (tf) object_method(tf, _kyvo_sym_getptr, &text);
  if (text && text[0]) {
    double v = 0;
    // Leading digits are enough: "12.5 dB" gives 12.5, while text with no number at the front
    // gives 0.
    if (sscanf(text, "%lf", &v) != 1 || std::isnan(v)) v = 0;
    kyvoutils_apply(x, common, v);
    kyvoutils_output(x, common, 0);
    jbox_redraw((t_jbox *)x);
  } else {
    // An emptied field changes no value; the number is written back.
    queue_number(common);
  }
}

void kyvoutils_color_from_atoms(t_jrgba &c, long ac, t_atom *av) {
  if (ac < 1 || !av) return;
  c.red = atom_getfloat(av);
  c.green = ac > 1 ? atom_getfloat(av + 1) : 0;
  c.blue = ac > 2 ? atom_getfloat(av + 2) : 0;
  c.alpha = ac > 3 ? atom_getfloat(av + 3) : 1;
}

t_zek_err kyvoutils_dsp_focusbordercolor_setattr(t_object *x, void *, long ac, t_atom *av) {
  kyvoutils_color_from_atoms(common_of(x)->focusbordercolor, ac, av);
  return 0;
}

/* replaced by the box's own; kept so that the class's first entry exists */
void kyvoutils_assist(t_object *, void *, long, long, char *text) {
  if (text) text[0] = 0;
}

// Catches up on changes made while the device was off. If the value was 3 when the state went from
// 0 to 1 and is 5 when it returns to 0, then 5 is cached and sent; if it is still 3, nothing is
// sent.
static void setdevicestate_and_output(t_object *x, t_kyvoutils_common *common, long s) {
  // A repeated notification must not go on to replace savedvalue.
  if (s == common->devicestate) return;
  if (common->devicestate == 0 && s == 1) common->savedvalue = kyvoutils_param_value(x, 1, 1);
  common->devicestate = (int32_t)s;
  // active is tested here because the forced output below skips that test.
  if (s == 0 && common->active) {
    double now = kyvoutils_param_value(x, 1, 1);
    if (now != common->savedvalue) {
      /* the change came from outside: the cache follows before it is sent */
      kyvo_store(common->value, now);
      kyvo_store(common->distance, kyvoutils_linear2normalized(x, now));
      kyvoutils_output(x, common, 1);
    }
  }
}

// Returns 1 when the message was a parameter change dealt with here, otherwise 0. The atoms in pnd
// are freed on both paths.
long kyvoutils_notify(t_object *x, t_kyvoutils_common *common, t_symbol *name, t_symbol *message, void *sender,
                      void *data) {
  t_parameter_notify_data pnd = {-1, 0, nullptr};
  if (!object_parameter_notify(x, name, message, sender, data, &pnd)) {
    if (pnd.av) sysmem_freeptr(pnd.av);
    return 0;
  }
  long handled = 1;
  bool number = pnd.ac > 0 && pnd.av && (atom_gettype(pnd.av) == ATOM_LONG || atom_gettype(pnd.av) == ATOM_FLOAT);
  long first = number ? (long)atom_getlong(pnd.av) : 0;
  switch (pnd.type) {
    case KYVO_INFO_FOCUS:
      object_attr_setchar(x, _kyvo_sym_hasfocus, (char)first);
      break;
    case KYVO_INFO_TYPE:
    case KYVO_INFO_UNITSTYLE:
    case KYVO_INFO_UNITS:
      // The value is unchanged, but its text depends on these settings.
      queue_number(common);
      break;
    case KYVO_INFO_AUTOMATIONSTATE:
      // Read afresh from the parameter instead of from the notification's atoms.
      common->automationstate = (int32_t)info_long(x, KYVO_INFO_AUTOMATIONSTATE, 0);
      break;
    case KYVO_INFO_DEVICESTATE:
      setdevicestate_and_output(x, common, number ? first : info_long(x, KYVO_INFO_DEVICESTATE, 0));
      break;
    default:
      handled = 0;
      break;
  }
  if (handled) jbox_redraw((t_jbox *)x);
  if (pnd.av) sysmem_freeptr(pnd.av);
  return handled;
}

// The macro bit always refuses. While learning, a nonzero visibility is required; otherwise the
// answer is yes.
long kyvoutils_common_can_change_state(t_object *x, t_kyvoutils_common *common) {
  if (common->automationstate & KYVO_AUTO_MACRO) return 0;
  if (!common->learning) return 1;
  return info_long(x, KYVO_INFO_VISIBILITY, 0) != 0;
}
