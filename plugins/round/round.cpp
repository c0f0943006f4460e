/* round: rounds numbers to a multiple of a factor, to the nearest one
   (halves away from zero) or toward zero.  Numbers always go out as
   floats; list and anything items that are not numbers pass unchanged.
   "test.list" and "test.anything" exercise it in a test patcher. */
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstring>

#include "plugins/common/ext_common.h"
#include "plugins/common/ext_test.h"

namespace {

// Each box keeps a factor, its reciprocal and a pointer to one of two rounding functions, and
// numbers that enter the left inlet go through that pointer. Single numbers leave one by one,
// while lists and other messages are rebuilt in a fresh array with their selector kept. Numbers in
// the right inlet only replace the factor and send nothing. The constructor sets both the pointer
// and the factor before it returns the box, so the handlers use them without a check. The two test
// methods build a temporary patcher and run a real box in it.
struct t_round {
  t_object ob;
  void *obex;
  t_outlet *out;
  void *proxy;
  int32_t inletnum;
  double factor; /* never 0 */
  double inverse;
  int32_t nearest;
  double (*fn)(const t_round *, double);
};

t_class *s_round_class;

/* through a 64-bit integer, saturating, as the conversion must not be
   undefined for NaN, infinities or huge values */
double trunc64(double v) { return (double)ext::sat_int64(v); }

// Adding or taking away half a step before the truncation sends halves away from zero. With factor
// 0.25 the inverse is 4, so 0.4 becomes 1.6, then 2.1, truncates to 2 and returns 0.5.
double round_nearest(const t_round *x, double v) {
  return (v >= 0 ? trunc64(v * x->inverse + 0.5) : trunc64(v * x->inverse - 0.5)) * x->factor;
}

// No half step is added here: with factor 0.25, 0.4 becomes 1.6, truncates to 1 and returns 0.25,
// and -0.4 returns -0.25.
double round_towardzero(const t_round *x, double v) { return trunc64(v * x->inverse) * x->factor; }

// Factor and inverse are written here and nowhere else, so the two stay reciprocal. A 0 is
// replaced by 1, which rounds to whole numbers and avoids dividing by zero.
void set_factor(t_round *x, double f) {
  if (f != 0) {
    x->factor = f;
    x->inverse = 1 / f;
  } else {
    x->factor = 1;
    x->inverse = 1;
  }
}

// Stores the flag as 0 or 1 and switches fn along with it; writing nearest directly would leave
// the old rounding in use. Empty input changes nothing and still returns 0.
t_zek_err round_nearest_set(t_round *x, void *, long ac, t_atom *av) {
  if (ac && av) {
    x->nearest = atom_getlong(av) != 0;
    x->fn = x->nearest ? round_nearest : round_towardzero;
  }
  return 0;
}

void round_int(t_round *x, t_atom_long n) {
  if (proxy_getinlet(&x->ob) == 0) outlet_float(x->out, x->fn(x, (double)n));
  else set_factor(x, (double)n);
}

void round_float(t_round *x, double f) {
  if (proxy_getinlet(&x->ob) == 0) outlet_float(x->out, x->fn(x, f));
  else set_factor(x, f);
}

void round_items(t_round *x, t_symbol *s, long ac, t_atom *av) {
  if (proxy_getinlet(&x->ob) != 0) return;
  // Results go into a separate array, so the caller's atoms stay as they were. With no arguments
  // out stays null and the selector goes out alone; after a failed allocation nothing is sent.
  t_atom *out = ac > 0 ? (t_atom *)sysmem_newptr(ac * (long)sizeof(t_atom)) : nullptr;
  if (ac > 0 && !out) return;
  for (long k = 0; k < ac; k++) {
    if (atom_gettype(av + k) == ATOM_LONG) atom_setfloat(out + k, x->fn(x, (double)atom_getlong(av + k)));
    else if (atom_gettype(av + k) == ATOM_FLOAT) atom_setfloat(out + k, x->fn(x, atom_getfloat(av + k)));
    else out[k] = av[k];
  }
  outlet_anything(x->out, s, (short)ac, out);
  if (out) sysmem_freeptr(out);
}

void round_assist(t_round *, void *, long kind, long index, char *dst) {
  if (!dst) return;
  const char *text = kind == 1 ? (index == 0 ? "(int/float/list) Value(s) to be Rounded"
                                             : "(int/float) Round to nearest this")
                               : "Rounded Value(s)";
  // The caller's dst must have room for 512 bytes.
  strncpy_zero(dst, text, 512);
}

/* Sends sel with the parsed text through a round box into a message box's
   right inlet, then compares what the message box holds. */
long self_test(t_object *test, t_symbol *sel, const char *text, const t_atom *expect, long n) {
  t_object *patcher = ext::test_patcher_create(test);
  if (!patcher) return -1;
  t_object *r = ext::test_patcher_object_add(test, patcher, "round");
  t_object *m = ext::test_patcher_object_add(test, patcher, "message");
  long result = -1;
  if (r && m) {
    ext::test_patcher_object_connect(test, patcher, r, 0, m, 1);
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    object_method_typed(r, sel, ac, av, nullptr);
    if (av) sysmem_freeptr(av);
    long count = 0;
    t_atom *got = nullptr;
    object_method(m, ext::commsym(ext::COMMSYM_GET), &count, &got);
    if (count && got) {
      char name[64];
      for (long k = 0; k < n; k++) {
        snprintf(name, sizeof name, "correctly rounded item %ld", k + 1);
        // The bound on k is tested first, so an answer shorter than n fails its missing items
        // without reading past the end of got.
        bool ok = k < count && atom_gettype(got + k) == atom_gettype(expect + k);
        if (ok && atom_gettype(expect + k) == ATOM_SYMBOL) ok = atom_getsym(got + k) == atom_getsym(expect + k);
        else if (ok) ok = atom_getfloat(got + k) == atom_getfloat(expect + k);
        ext::test_assert(test, name, ok);
      }
      result = 0;
    }
    if (got) sysmem_freeptr(got);
  }
  ext::test_patcher_destroy(test, patcher);
  return result;
}

long round_test_list(t_round *, t_object *test) {
  // With the default factor 1, 1.5 becomes 2.0 after the half step and gives 2, -200.3 becomes
  // -200.8 and gives -200, and -200.7 becomes -201.2 and gives -201. Whole numbers like these can
  // be compared exactly.
  static const float kItems[] = {2, -200, -201, 1, 3, 4};
  t_atom expect[6];
  for (int k = 0; k < 6; k++) atom_setfloat(expect + k, kItems[k]);
  return self_test(test, ext::commsym(ext::COMMSYM_LIST), "1.5 -200.3 -200.7 1.2 2.7 4", expect, 6);
}

long round_test_anything(t_round *, t_object *test) {
  t_atom expect[7];
  // The message box holds the selector as its first atom, so seven items are expected from a text
  // of six.
  atom_setsym(expect, ext::commsym(ext::COMMSYM_FOUR));
  atom_setsym(expect + 1, gensym("foo"));
  atom_setfloat(expect + 2, -200);
  atom_setfloat(expect + 3, -201);
  atom_setfloat(expect + 4, 1);
  atom_setfloat(expect + 5, 3);
  atom_setsym(expect + 6, gensym("bar"));
  return self_test(test, ext::commsym(ext::COMMSYM_FOUR), "foo -200.3 -200.7 1.2 2.7 bar", expect, 7);
}

void *round_new(t_symbol *, long ac, t_atom *av) {
  // Counts the arguments ahead of the first @attribute; of these only the first is read, as the
  // factor.
  short lead = attr_args_offset((short)ac, av);
  t_round *x = (t_round *)object_alloc(s_round_class);
  if (!x) return nullptr;
  x->proxy = proxy_new(x, 1, &x->inletnum);
  // The defaults go in before attr_args_process, so that a typed "@nearest 0" can replace them
  // through round_nearest_set.
  x->nearest = 1;
  x->fn = round_nearest;
  attr_args_process(x, (short)ac, av);
  double f = 1;
  if (lead > 0) {
    short t = atom_gettype(av);
    f = (t == ATOM_LONG || t == ATOM_FLOAT) ? (double)atom_getfloat(av) : 0; /* a symbol reads as 0 */
  }
  // An argument that is 0 or a symbol ends up as factor 1 here.
  set_factor(x, f);
  x->out = outlet_new(x, nullptr);
  return x;
}

void round_free(t_round *x) {
  if (x->proxy) object_free(x->proxy);
}

}  // namespace

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  ext::common_symbols_init();
  t_class *c = class_new("round", (method)round_new, (method)round_free, (long)sizeof(t_round),
                         nullptr, ATOM_VARIABLE, 0);
  class_obexoffset_set(c, (long)offsetof(t_round, obex));
  class_addmethod(c, (method)round_int, "int", ATOM_LONG, 0);
  class_addmethod(c, (method)round_float, "float", ATOM_FLOAT, 0);
  class_addmethod(c, (method)round_items, "list", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)round_items, "anything", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)round_assist, "assist", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)round_test_list, "test.list", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)round_test_anything, "test.anything", ATOM_UNTYPED, 0);
  // No getter is given, so reads come from the field at this offset; this is why the setter stores
  // the flag as well as fn.
  class_addattr(c, attr_offset_new("nearest", gensym("long"), 0, nullptr, (method)round_nearest_set,
                                   (long)offsetof(t_round, nearest)));
  class_attr_addattr_parse(c, "nearest", "style", gensym("symbol"), 0, "onoff");
  class_attr_addattr_parse(c, "nearest", "label", gensym("symbol"), 0,
                           "\"Round to the nearest Multiple\"");
  class_attr_addattr_parse(c, "nearest", "default", gensym("long"), 0, "1");
  class_register(gensym("box"), c);
  s_round_class = c;
  return 0;
}
