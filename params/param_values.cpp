/* Parameter values: clipping, stepping and the exponent and distance maps;
   the value chain through the owner's "valueof" (guarded by its
   "valueof_setting" word so that the owner's echo never loops); ramps, the
   rate limit and the move to the main thread; the published value
   functions.  Ticks run on the thread that sets the value or on the
   scheduler thread (rate_clock); they rely on the scheduler's regions and
   on one thread at a time reaching one record. */
#include <cfloat>
#include <cmath>
#include <cstring>

#include "params/hub_private.h"

using namespace zek_params;

namespace {

bool on_scheduler_thread() { return isr() || systhread_istimerthread(); }

double now_ms() {
  double t = 0;
  clock_getftime(&t);
  return t;
}

// The tests are negated so that a NaN, which fails every comparison, comes out as lo instead of
// passing through.
double clip(double v, double lo, double hi) {
  if (!(v > lo)) return lo;
  if (!(v < hi)) return hi;
  return v;
}

void notify_record_attr(t_param_object *x, t_symbol *name) {
  if (t_object *a = class_attr_get(object_class(x), name)) object_notify(x, syms().attr_modified, a);
}

void notify_valueof(t_param_object *x) {
  if (x->valueof_attribute) object_notify(x, syms().attr_modified, x->valueof_attribute);
}

}  // namespace

namespace zek_params {

// Casting a double outside the int32 range is undefined in C++, so the limits are tested first.
// NaN gives INT32_MIN.
int32_t sat_int32(double v) {
  if (std::isnan(v)) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return (int32_t)v;
}

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. A plain floor(v + 0.5)
// would give -2 for the latter.
double round_half_away(double v) {
  if (std::isnan(v) || std::isinf(v)) return v;
  return v >= 0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5);
}

// Depends on the order of the type constants: the numeric types must not lie above
// PARAM_TYPE_ENUM.
bool is_numeric(t_param_object *x) { return x->parameter_type <= PARAM_TYPE_ENUM; }

// An enumeration ignores the stored minimum and maximum. Its range is the item indices, so 4 items
// give 0 to 3.
double range_min(t_param_object *x) { return x->parameter_type == PARAM_TYPE_ENUM ? 0 : x->parameter_mmin; }
double range_max(t_param_object *x) {
  return x->parameter_type == PARAM_TYPE_ENUM ? (double)(x->enum_count - 1) : x->parameter_mmax;
}

void store_lval(t_param_object *x, double v) {
  if (!is_numeric(x)) return;
  // Stepping comes before rounding, so a whole-number type can land beside the exact step. Range 0
  // to 10 with 4 steps: 4 snaps to 3.33 and is stored as 3.
  double c = param_object_clip_and_step(x, v);
  if (x->parameter_type != PARAM_TYPE_FLOAT) {
    /* whole numbers that an atom's integer can hold */
    c = round_half_away(c);
    c = (double)sat_int32(c);
  }
  x->parameter_lval = c;
}

// Gives 0, the idle state, when the attribute or its guard word does not exist.
long valueof_state(t_param_object *x) {
  if (!x->valueof_attribute) return 0;
  t_object *meta = object_attr_get(x->valueof_attribute, syms().valueof_setting);
  if (!meta) return 0;
  /* read in place: the word is read several times for every value */
  static t_symbol *const ty_long = gensym("long");
  t_attr_simple *a = (t_attr_simple *)meta;
  if (a->attr.type == ty_long && a->count > 0 && a->value) return (long)*(t_atom_long *)a->value;
  return object_attr_getlong(x->valueof_attribute, syms().valueof_setting);
}
void set_valueof_state(t_param_object *x, long s) {
  if (!x->valueof_attribute) return;
  if (t_object *meta = object_attr_get(x->valueof_attribute, syms().valueof_setting)) {
    t_atom a;
    atom_setlong(&a, (t_atom_long)s);
    /* the guard word is no change anybody listens for: set without a notice */
    attribute_method_set(x->valueof_attribute, meta, 1, &a);
  }
}

void keep_stored_value(t_param_object *x, long ac, t_atom *av) {
  if (ac <= 0 || !av) return;
  bool keep = (x->parameter_type == PARAM_TYPE_BLOB && x->parameter_invisible != PARAM_VIS_HIDDEN) ||
              (is_numeric(x) && x->parameter_invisible == PARAM_VIS_STORED);
  if (!keep) return;
  t_atom *copy = (t_atom *)sysmem_newptr(ac * (long)sizeof(t_atom));
  if (!copy) return;
  // The new atoms are cloned before the old objects are freed, so av stays readable even if it
  // refers to the value being replaced.
  for (long i = 0; i < ac; i++) parameter_atom_fix_strings(av + i, copy + i, 0);
  /* the kept value owns the dictionaries cloned into it: readers clone
     them again, so the old ones go when a new value is kept */
  if (!x->stored_value) {
    x->stored_value = atomarray_new(0, nullptr);
    if (x->stored_value) atomarray_flags(x->stored_value, 1);
  } else {
    long n = 0;
    t_atom *old = nullptr;
    atomarray_getatoms(x->stored_value, &n, &old);
    for (long i = 0; i < n; i++)
      if (atom_gettype(old + i) == ATOM_OBJECT && atom_getobj(old + i)) object_free(atom_getobj(old + i));
  }
  if (x->stored_value) atomarray_setatoms(x->stored_value, ac, copy);
  // Only the temporary block goes. The objects its atoms point to now belong to stored_value and
  // are freed when the next value is kept.
  sysmem_freeptr(copy);
}

// Asks the owner through its attribute getter instead of using parameter_lval. The getter
// allocates the atoms, since ac and av start empty, and they are freed here. A failed or empty
// read gives 0.
double read_valueof(t_param_object *x) {
  long ac = 0;
  t_atom *av = nullptr;
  double v = 0;
  if (x->owner && object_attr_getvalueof(x->owner, syms().valueof, &ac, &av) == 0 && ac > 0 && av)
    v = atom_getfloat(av);
  if (av) sysmem_freeptr(av);
  return v;
}

}  // namespace zek_params

/* ---- value maths ---- */

extern "C" double param_object_clip_and_step(t_param_object *x, double v) {
  if (!is_numeric(x)) return v;
  double lo = range_min(x), hi = range_max(x);
  v = clip(v, lo, hi);
  // An enumeration is only clipped here and may keep a fraction; store_lval does the rounding.
  if (x->parameter_type == PARAM_TYPE_ENUM) return v;
  if (x->parameter_steps > 1) {
    // N steps include both ends, so they leave N - 1 gaps. Range 0 to 10 with 5 steps has a gap of
    // 2.5: 6 is 2.4 gaps up, rounds to 2 and gives 5.
    double step = (hi - lo) / (x->parameter_steps - 1);
    if (!(step > 0)) return lo;
    return lo + step * round_half_away((v - lo) / step);
  }
  return v;
}

// Scales the value to 0..1, raises it to e and scales it back. With range 0 to 100 and exponent 2,
// linear 50 becomes real 25, and the inverse with e = 0.5 turns 25 back into 50.
static double power_map(t_param_object *x, double v, double e) {
  double lo = range_min(x), hi = range_max(x);
  v = clip(v, lo, hi);
  // Testing the record's exponent serves both directions, because the inverse of 1 is also 1.
  if (x->parameter_exponent == 1.0) return v;
  /* a range of no width has one value */
  if (!(hi > lo)) return lo;
  return lo + (hi - lo) * std::pow((v - lo) / (hi - lo), e);
}

extern "C" double param_object_linear2real(t_param_object *x, double v) {
  return power_map(x, v, x->parameter_exponent);
}
extern "C" double param_object_real2linear(t_param_object *x, double v) {
  return power_map(x, v, 1.0 / x->parameter_exponent);
}

// Takes a distance of 0..1 along the linear range and gives the real value, rounded for types
// other than float. With range 0 to 10 and exponent 1, a distance of 0.33 gives 3.
extern "C" double param_object_distance2real(t_param_object *x, double d) {
  double lo = range_min(x), hi = range_max(x);
  d = clip(d, 0.0, 1.0);
  double r = param_object_linear2real(x, lo + d * (hi - lo));
  if (x->parameter_type != PARAM_TYPE_FLOAT) r = round_half_away(r);
  return r;
}

extern "C" double param_object_real2distance(t_param_object *x, double r) {
  double lo = range_min(x), hi = range_max(x);
  // A range of no width would divide by zero below, so its one value sits at distance 0.
  if (!(hi > lo)) return 0;
  double lin = param_object_real2linear(x, clip(r, lo, hi));
  return (lin - lo) / (hi - lo);
}

/* ---- output steps ---- */

static bool advance(t_param_ramp &r, double t) {
  // A slope of 0 marks a ramp at rest. This returns true for a running one even if no time has
  // passed, so the caller still sends output.
  if (r.slope == 0) return false;
  double elapsed = t - r.last_time;
  if (!(elapsed > 0)) elapsed = 0;
  // A late tick must not overshoot the target. With slope 0.5 and 100 ms remaining, a tick after
  // 150 ms adds 50, not 75.
  if (elapsed > r.remaining) elapsed = r.remaining;
  if (elapsed > 0) r.value += r.slope * elapsed;
  /* only a ramp of no duration jumps at once: its slope is the whole step */
  else if (r.remaining <= 0) r.value += r.slope;
  r.remaining -= elapsed;
  r.last_time = t;
  if (r.remaining <= 0) r.slope = 0;
  return true;
}

// Moves both ramps to time t, then either sends the combined value or postpones it. force only
// overrides the check that something moved; the rate limit and the deferral still apply.
extern "C" void param_object_tick(t_param_object *x, double t, long force) {
  if (!x) return;
  // This tick takes over from any delayed output still pending.
  if (x->rate_clock) clock_unset(x->rate_clock);
  bool moved = advance(x->automation, t);
  // advance stands on the left of the || so that the modulation ramp moves even when the
  // automation ramp already did. Swapped, it would be skipped.
  moved = advance(x->modulation, t) || moved;
  if (!force && !moved) return;
  // With no_writeback set, the output must happen within this call, because
  // object_parameter_value_set reads the result back and clears the flag before it returns.
  if (!x->no_writeback) {
    double since = t - x->last_output_time;
    if (x->parameter_tempogate > since) {
      // Waits only for the rest of the interval: with a gate of 20 ms and 5 ms since the last
      // output, the clock is set to 15 ms. The ramps keep their new values, so the later output
      // sends the latest one.
      if (x->rate_clock) clock_fdelay(x->rate_clock, x->parameter_tempogate - since);
      return;
    }
    if (x->parameter_defer && on_scheduler_thread()) {
      if (x->defer_task) qelem_set(x->defer_task);
      return;
    }
  }
  x->last_output_time = t;
  double v = x->automation.value, m = x->modulation.value;
  double lo = x->parameter_lmin, hi = x->parameter_lmax;
  double out = v;
  switch (x->parameter_modmode) {
    case 1:
      // Scales the distance from lo: m = 1 keeps v, m = 0 halves the distance and m = -1 gives lo.
      // With lo = 0 and v = 80, m = 0 gives 40.
      out = v * (0.5 * m + 0.5) + lo * (0.5 - 0.5 * m);
      break;
    case 2: {
      // The swing is limited by the nearer end. With a range of 0 to 100 and v = 80, d is 20, so m
      // = 0.5 gives 90.
      double d = (lo + hi) / 2 >= v ? v - lo : hi - v;
      out = clip(v + m * d, lo, hi);
      break;
    }
    case 3:
      // m counts in half ranges, whatever v is. With a range of 0 to 100 and v = 80, m = 0.5 adds
      // 25, and 105 is clipped to 100.
      out = clip(v + m * (hi - lo) / 2, lo, hi);
      break;
    case 4:
      out = clip(v + m, lo, hi);
      break;
    default:
      break;
  }
  x->in_output = 1;
  param_object_parameter_setlval(x, out);
  x->in_output = 0;
}

/* the deferred output meets the host's ramps under the bridge lock */
extern "C" void param_object_deferq(t_param_object *x) {
  zek_params::BridgeLock guard;
  // Forced, because the tick that queued this may have finished the ramp already, and an unforced
  // one would then send nothing.
  param_object_tick(x, now_ms(), 1);
}

extern "C" void param_object_slclock(t_param_object *x) {
  if (x->parameter_defer) {
    if (x->defer_task) qelem_set(x->defer_task);
  } else {
    param_object_deferq(x);
  }
}

// Stores the linear value and writes its real counterpart to the owner. In the WRITING and
// TO_OWNER states the write is skipped, as one is already under way, but the two notices at the
// end still go out.
extern "C" void param_object_parameter_setlval(t_param_object *x, double lval) {
  if (!x || !x->owner || !x->initialized) return;
  if (is_numeric(x) && x->valueof_attribute) {
    long state = valueof_state(x);
    if (state == VALUEOF_IDLE || state == VALUEOF_AUTOMATING) {
      store_lval(x, lval);
      // Tells valueof_set that the write on the next line is the output stage, so it passes the
      // value to the owner instead of starting a new automation.
      set_valueof_state(x, VALUEOF_WRITING);
      object_attr_setfloat(x->owner, syms().valueof, (float)param_object_linear2real(x, x->parameter_lval));
      /* every path through the setter leaves the word at 0; the caller's own state comes back */
      if (state == VALUEOF_AUTOMATING) set_valueof_state(x, VALUEOF_AUTOMATING);
    }
  }
  notify_record_attr(x, syms().parameter_lval);
  notify_record_attr(x, syms().parameter_mval);
}

// Entry point for a change made on the owner's side; lval is linear. While the hub restores,
// changes are ignored except for hidden parameters, so they cannot overwrite the values being
// restored.
extern "C" void param_object_set_automation_value(t_param_object *x, double lval) {
  if (!x || !x->owner) return;
  t_object *hub = object_parameter_get_hub(x->owner);
  if (!hub) return;
  if (param_hub_is_restoring(hub) && x->parameter_invisible != PARAM_VIS_HIDDEN) return;
  double v = param_object_clip_and_step(x, lval);
  double t = now_ms();
  if (x->parameter_index < 0) {
    // Without an index in the hub, the value is set directly. Clearing slope and remaining stops a
    // running ramp, which would otherwise carry on from the new value.
    x->automation.value = v;
    x->automation.slope = 0;
    x->automation.remaining = 0;
    param_object_tick(x, t, 1);
  } else {
    param_hub_automate_from_owner(hub, x, v, t);
  }
  /* every user change reaches the host */
  param_hub_record_change(hub, x);
}

/* ---- the owner's "valueof" attribute ---- */

namespace zek_params {

t_zek_err valueof_get(t_object *owner, void *, long *ac, t_atom **av) {
  if (!ac || !av) return 0;
  t_param_object *x = record_of(owner);
  if (!x || !is_numeric(x)) return object_getvalueof(owner, ac, av);
  double v = 0;
  if (x->no_writeback) {
    // Under no_writeback the owner has not been given the new value, so asking it would return the
    // old one.
    v = x->pending_value;
  } else {
    long n = 0;
    t_atom *own = nullptr;
    if (object_getvalueof(owner, &n, &own) == 0 && n > 0 && own) v = atom_getfloat(own);
    if (own) sysmem_freeptr(own);
  }
  float f = (float)v;
  // Whole-number types are rounded down, not to the nearest: 2.9 reads as 2 and -0.5 as -1.
  if (x->parameter_type != PARAM_TYPE_FLOAT) f = (float)sat_int32(std::floor((double)f));
  char alloc = 0;
  if (atom_alloc(ac, av, &alloc)) return -1;
  atom_setfloat(*av, f);
  *ac = 1;
  return 0;
}

// The guard word tells which stage a call belongs to. A write from outside finds IDLE, sets
// AUTOMATING and goes through clipping and the ramps to param_object_parameter_setlval. That sets
// WRITING and enters here again, and this inner call sets TO_OWNER and hands the value to the
// owner. Whatever the owner writes back meanwhile is dropped by the first state test. Each stage
// puts the word back as it unwinds.
t_zek_err valueof_set(t_object *owner, void *, long ac, t_atom *av) {
  t_param_object *x = record_of(owner);
  if (!x) return 0;
  long state = valueof_state(x);
  if (state == VALUEOF_TO_OWNER) return 0;
  if (is_numeric(x)) {
    if (ac <= 0 || !av) return 0;
    float v = atom_getfloat(av);
    if (state == VALUEOF_IDLE) {
      set_valueof_state(x, VALUEOF_AUTOMATING);
      param_object_set_automation_value(x, param_object_real2linear(x, (double)v));
      set_valueof_state(x, VALUEOF_IDLE);
      keep_stored_value(x, ac, av);
    } else if (state == VALUEOF_WRITING) {
      // Recorded even when the owner is not told, since valueof_get answers from it in that case.
      x->pending_value = v;
      if (!x->no_writeback) {
        set_valueof_state(x, VALUEOF_TO_OWNER);
        t_atom a;
        atom_setfloat(&a, v);
        object_setvalueof(owner, 1, &a);
      }
      set_valueof_state(x, VALUEOF_IDLE);
      keep_stored_value(x, ac, av);
    }
    return 0;
  }
  if (!x->initialized) return 0;
  keep_stored_value(x, ac, av);
  if (x->parameter_type == PARAM_TYPE_FILE) {
    if (ac <= 0 || !av || atom_gettype(av) != ATOM_SYMBOL) return 0;
    // A file parameter passes on only its first atom, which must be a symbol.
    ac = 1;
  }
  if (!x->no_writeback) {
    // Other types have no ramps, rate limit or clipping; the atoms go straight to the owner, with
    // the same guard against its echo.
    set_valueof_state(x, VALUEOF_TO_OWNER);
    object_setvalueof(owner, ac, av);
    set_valueof_state(x, VALUEOF_IDLE);
  }
  notify_valueof(x);
  return 0;
}

}  // namespace zek_params

/* ---- published value functions ---- */

namespace {

t_param_object *valued_record(t_object *x) {
  if (!x || !object_attr_get(x, syms().valueof)) return nullptr;
  t_param_object *r = record_of(x);
  return r && r->valueof_attribute ? r : nullptr;
}

// distance comes from the stored linear value and real from the owner's getter, so the two can
// differ in rounding.
void read_back(t_param_object *r, double *distance, double *real) {
  double lo = range_min(r), hi = range_max(r);
  if (real) *real = read_valueof(r);
  if (distance) *distance = hi > lo ? (r->parameter_lval - lo) / (hi - lo) : 0;
}

}  // namespace

// distance and real are both input and output. Codes 0 and 3 set by distance, 1 and 4 by real
// value, and 2 only reads. Codes 3 and 4 do the same as 0 and 1 but leave the owner untold.
extern "C" t_zek_err object_parameter_value_set(t_object *x, long code, double *distance, double *real,
                                                long report) {
  t_param_object *r = valued_record(x);
  if (!r) return 0;
  r->report_change = report ? 1 : 0;
  r->no_writeback = (code == 3 || code == 4) ? 1 : 0;
  long state = valueof_state(r);
  t_zek_err err = 0;
  if (is_numeric(r)) {
    switch (code) {
      case 0:
      case 3:
        if (!distance) break;
        // The owner is in the middle of receiving a value, so this only converts between the two
        // forms and starts no second write.
        if (state == VALUEOF_TO_OWNER) {
          if (real) *real = param_object_distance2real(r, *distance);
        } else {
          // Going through the real value applies the rounding of whole-number types first. With
          // range 0 to 10 and exponent 1, a distance of 0.33 sets 3 and reads back as 0.3.
          double v = param_object_distance2real(r, *distance);
          param_object_set_automation_value(r, param_object_real2linear(r, v));
          read_back(r, distance, real);
        }
        break;
      case 1:
      case 4:
        if (!real) break;
        if (state == VALUEOF_TO_OWNER) {
          if (distance) *distance = param_object_real2distance(r, *real);
        } else {
          param_object_set_automation_value(r, param_object_real2linear(r, *real));
          read_back(r, distance, real);
        }
        break;
      case 2:
        read_back(r, distance, real);
        break;
      default:
        break;
    }
  } else {
    if (code == 0 || code == 3) {
      // A value that is not numeric has no position in a range, so setting it by distance is
      // refused.
      err = -1;
    } else {
      if ((code == 1 || code == 4) && real && state != VALUEOF_TO_OWNER)
        object_attr_setfloat(x, syms().valueof, (float)*real);
      else if (code == 2 && real)
        *real = read_valueof(r);
      if (distance) *distance = 0;
    }
  }
  // Both flags hold for this one call only; left set, they would affect the next unrelated change.
  r->report_change = 0;
  r->no_writeback = 0;
  return err;
}

// source 1 reads the automation value before modulation, source 2 leaves out untouched, and other
// sources read the stored linear value. form 0 gives a distance, form 2 the real value, and other
// forms the linear one.
extern "C" t_zek_err object_parameter_value_get(t_object *x, long source, long form, double *out) {
  t_param_object *r = valued_record(x);
  if (!r) {
    if (out) *out = 0;
    return 0;
  }
  if (source == 2) return 0;
  double v = source == 1 ? r->automation.value : (double)(float)r->parameter_lval;
  double lo = range_min(r), hi = range_max(r);
  if (form == 0) v = hi > lo ? (v - lo) / (hi - lo) : 0;
  else if (form == 2) v = param_object_linear2real(r, v);
  if (out) *out = v;
  return 0;
}

extern "C" t_zek_err object_parameter_value_getvalueof(t_object *x, long *ac, t_atom **av) {
  if (!x || !ac || !av) return 0;
  return object_attr_getvalueof(x, syms().valueof, ac, av);
}

static t_zek_err setvalueof(t_object *x, long ac, t_atom *av, long report, bool nonotify) {
  t_param_object *r = valued_record(x);
  if (!r) return 0;
  char was = r->no_writeback;
  if (nonotify) r->no_writeback = 1;
  r->report_change = report ? 1 : 0;
  if (ac > 0 && av && is_numeric(r)) {
    double real = atom_getfloat(av), distance = 0;
    object_parameter_value_set(x, nonotify ? 4 : 1, &distance, &real, report);
  } else {
    object_attr_setvalueof(x, syms().valueof, ac, av);
  }
  r->report_change = 0;
  // object_parameter_value_set has cleared no_writeback by now. Restoring the earlier value lets a
  // call nested in a quiet one leave that outer call quiet.
  r->no_writeback = nonotify ? 0 : was;
  return 0;
}

extern "C" t_zek_err object_parameter_value_setvalueof(t_object *x, long ac, t_atom *av, long report) {
  return setvalueof(x, ac, av, report, false);
}
extern "C" t_zek_err object_parameter_value_setvalueof_nonotify(t_object *x, long ac, t_atom *av, long report) {
  return setvalueof(x, ac, av, report, true);
}

// For an owner that has already changed its own value: reads it and sends it through the normal
// set path, so it is clipped, recorded and announced. A file parameter only sends the notice.
static t_zek_err changed(t_object *x, long report, bool nonotify) {
  t_param_object *r = valued_record(x);
  if (!r) return 0;
  if (r->parameter_type == PARAM_TYPE_FILE) {
    r->report_change = report ? 1 : 0;
    notify_valueof(r);
    r->report_change = 0;
    return 0;
  }
  long ac = 0;
  t_atom *av = nullptr;
  if (object_attr_getvalueof(x, syms().valueof, &ac, &av) == 0 && ac > 0 && av)
    setvalueof(x, ac, av, report, nonotify);
  // The getter allocated these atoms for the caller, so they are freed here even when the read
  // failed.
  if (av) sysmem_freeptr(av);
  return 0;
}

extern "C" t_zek_err object_parameter_value_changed(t_object *x, long report) { return changed(x, report, false); }
extern "C" t_zek_err object_parameter_value_changed_nonotify(t_object *x, long report) {
  return changed(x, report, true);
}
