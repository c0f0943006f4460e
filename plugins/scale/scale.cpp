/* scale: maps numbers from an input range onto an output range, linearly
   or along an exponential curve.  The exponential map adds the magnitude
   of the input minimum rather than subtracting the minimum (10..20 base 2
   sends 2^20 for 20); patches are built around that, so it stays. */
#include <cmath>
#include <cstddef>
#include <cstring>

#include "plugins/common/ext_common.h"

namespace {

// Six inlets feed one outlet: the left one takes the numbers to map, and the others replace the
// four range limits and the base. A new limit or base is stored and followed by a rescale, which
// derives the slope and the exponential coefficient once, so that little arithmetic is left for
// each number. Lists are mapped item by item through the same function. Whether results leave as
// floats or ints is settled by the creation arguments and stays fixed for the life of the box.
struct t_scale {
  t_object ob;
  t_outlet *out;
  double lastin;
  double lowin, highin, lowout, highout;
  double logbase;
  double slope;
  double expcoeff;
  double inmin;
  double span; /* as last stored by a rescale with a non-zero span */
  int32_t exponential;
  int32_t floatout;
  int32_t inletnum;
  void *proxies[5];
};

// Must run after a change to a limit or to logbase, as map relies on the values derived here. A
// zero span cannot be divided by, so both factors become 0 and the linear map gives lowout for
// finite input.
void rescale(t_scale *x) {
  double span = x->highin - x->lowin;
  if (span == 0) {
    x->slope = 0;
    x->expcoeff = 0;
    return;
  }
  x->span = span;
  x->slope = (x->highout - x->lowout) / span;
  x->inmin = x->lowin < x->highin ? x->lowin : x->highin;
  // This is the output range divided by the base to the power |span|. For 0..10 onto 0..1 with
  // base 2 it is 1/1024, so 10 gives 1024/1024 = 1 and 5 gives 32/1024 = 0.03125.
  x->expcoeff = (x->highout - x->lowout) * std::exp(-std::fabs(span) * x->logbase);
}

double map(t_scale *x, double v) {
  if (!x->exponential) return (v - x->lowin) * x->slope + x->lowout;
  // A negative minimum is shifted to zero: with -10..0, an input of -10 gives c = 0 and an input
  // of 0 gives c = 10.
  double c = v + std::fabs(x->inmin);
  // A reversed range counts from its other end: with 10..0 the span is -10, so 10 gives c = 0 and
  // 0 gives c = 10, which reaches highout.
  if (x->span < 0) c = -x->span - c;
  // At c == 0 the result is exactly lowout, where the power alone would still add expcoeff.
  return x->lowout + (c == 0 ? 0 : std::exp(c * x->logbase) * x->expcoeff);
}

void set_base(t_scale *x, double b) {
  if (b > 1 || std::isnan(b)) {
    x->exponential = 1;
  } else {
    x->exponential = 0;
    // The linear map does not use the base; 1 keeps logbase at 0, while the logarithm of 0 or a
    // negative number would not be finite.
    b = 1;
  }
  x->logbase = std::log(b);
}

void result_atom(t_scale *x, double y, t_atom *a) {
  if (x->floatout) atom_setfloat(a, y);
  else atom_setlong(a, ext::sat_int32(y));
}

void send(t_scale *x, double y) {
  if (x->floatout) outlet_float(x->out, y);
  else outlet_int(x->out, ext::sat_int32(y));
}

void scale_float(t_scale *x, double v) {
  switch (proxy_getinlet(&x->ob)) {
    case 0:
      // Kept so that a bang can map the number again with the limits in force by then. Lists leave
      // it alone.
      x->lastin = v;
      send(x, map(x, v));
      return;
    case 1: x->lowin = v; break;
    case 2: x->highin = v; break;
    case 3: x->lowout = v; break;
    case 4: x->highout = v; break;
    case 5: set_base(x, v); break;
    default: return;
  }
  rescale(x);
}

// This runs within the same message, so scale_float still sees the inlet the int came in by.
void scale_int(t_scale *x, t_atom_long n) { scale_float(x, (double)n); }

void scale_bang(t_scale *x) {
  if (proxy_getinlet(&x->ob) == 0) send(x, map(x, x->lastin));
}

void scale_list(t_scale *x, t_symbol *s, long ac, t_atom *av) {
  if (proxy_getinlet(&x->ob) != 0) {
    object_error(&x->ob, "accepts list only in the left inlet");
    return;
  }
  if (ac <= 0) return;
  t_atom fixed[256];
  // Up to 256 items fit the array on the stack, and longer lists get an allocated one, which
  // atom_dynamic_end tells apart by comparing the two pointers.
  t_atom *out = atom_dynamic_start(fixed, 256, ac);
  if (!out) return;
  for (long k = 0; k < ac; k++) {
    // Items that are not numbers are mapped as 0, so each input item has its output item.
    double v = 0;
    if (atom_gettype(av + k) == ATOM_LONG) v = (double)atom_getlong(av + k);
    else if (atom_gettype(av + k) == ATOM_FLOAT) v = atom_getfloat(av + k);
    result_atom(x, map(x, v), out + k);
  }
  outlet_list(x->out, s, (short)ac, out);
  atom_dynamic_end(fixed, out);
}

void scale_assist(t_scale *, void *, long kind, long index, char *dst) {
  static const char *kIn[] = {"Number to be scaled", "Low Input Value", "High Input Value",
                              "Low Output Value", "High Output Value", "Exponential Base Value"};
  if (!dst) return;
  const char *text = kind == 1 ? (index >= 0 && index < 6 ? kIn[index] : "") : "Scaled Output Value";
  strncpy_zero(dst, text, 512);
}

void scale_inletinfo(t_scale *, void *, long index, char *cold) {
  if (index >= 1 && cold) *cold = 1;
}

void *scale_new(t_symbol *s, long ac, t_atom *av) {
  // No class pointer is kept, so the class is found by the name the box was created with.
  t_class *c = class_findbyname(gensym("box"), s);
  t_scale *x = c ? (t_scale *)object_alloc(c) : nullptr;
  if (!x) return nullptr;
  long n = ac < 5 ? ac : 5;
  double values[5] = {0, 127, 0, 1, 1};
  // Without arguments the output range is 0..1, so floats are chosen. Otherwise one float among
  // the first five arguments is enough: "0 127 0 1" sends ints and "0 127 0 1." sends floats.
  x->floatout = n == 0;
  x->exponential = n == 5;
  for (long k = 0; k < n; k++) {
    if (atom_gettype(av + k) == ATOM_LONG) {
      values[k] = (float)atom_getlong(av + k); /* through a float, as stored files expect */
    } else if (atom_gettype(av + k) == ATOM_FLOAT) {
      values[k] = atom_getfloat(av + k);
      x->floatout = 1;
    }
  }
  x->lowin = values[0];
  x->highin = values[1];
  x->lowout = values[2];
  x->highout = values[3];
  double base = values[4];
  // Inlets are made from right to left, and each proxy carries the number that the switch in
  // scale_float tests.
  for (long k = 5; k >= 1; k--) x->proxies[k - 1] = proxy_new(x, k, &x->inletnum);
  x->out = outlet_new(x, nullptr);
  x->lastin = 0;
  // rescale leaves span and inmin untouched when the input limits are equal, so both need a value
  // first.
  x->span = 0;
  x->inmin = 0;
  // Five arguments alone do not select the curve; the base must also be above 1.
  if (x->exponential && !(base > 1)) {
    base = 1;
    x->exponential = 0;
  }
  x->logbase = std::log(base);
  rescale(x);
  return x;
}

void scale_free(t_scale *x) {
  for (void *p : x->proxies)
    if (p) object_free(p);
}

}  // namespace

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  t_class *c = class_new("scale", (method)scale_new, (method)scale_free, (long)sizeof(t_scale),
                         nullptr, ATOM_VARIABLE, 0);
  class_addmethod(c, (method)scale_float, "float", ATOM_FLOAT, 0);
  class_addmethod(c, (method)scale_int, "int", ATOM_LONG, 0);
  class_addmethod(c, (method)scale_bang, "bang", 0);
  class_addmethod(c, (method)scale_list, "list", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)scale_assist, "assist", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)scale_inletinfo, "inletinfo", ATOM_UNTYPED, 0);
  class_register(gensym("box"), c);
  return 0;
}
