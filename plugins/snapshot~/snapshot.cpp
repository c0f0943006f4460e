/* snapshot~: one sample of every signal vector, sent as a float on bang
   and, while active with an interval, from the scheduler.  The audio
   thread only samples and arms the clock; every output leaves through the
   clock callback, so nothing is sent from the audio thread. */
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "plugins/common/ext_common.h"
#include "zek/zek_dsp.h"

namespace {

// The perform routine copies one sample of each vector into value and counts samples; when an
// interval has passed it arms a clock, whose callback sends value out. A bang calls that same
// callback directly. The interval is held as a time object, as milliseconds and as a sample count,
// and both the msinterval setter and the dsp method renew the count. A count of 0 or an inactive
// box stops the periodic output but not the sampling. Settings pass from the main thread to the
// audio thread, while value and counter are updated as the audio runs.
struct t_snapshot {
  t_pxobject ob;
  t_outlet *out;
  float value;
  int32_t offset;
  int32_t active;
  int32_t vs;
  int32_t kick;
  int32_t intervalsamps;
  int32_t counter;
  t_timeobject *interval;
  double msinterval;
  double sampsperms;
  t_clock *clock;
};

t_class *s_snapshot_class;
t_symbol *ps_interval, *ps_msinterval, *ps_active;

/* Fields the audio thread shares with the main thread are word-sized and
   read or written whole. */
template <class T> T ld(const T &v) {
  // Relaxed access keeps a single field whole but gives no order between fields, so the perform
  // routine has to cope with a mix of old and new settings.
  T r;
  __atomic_load(&v, &r, __ATOMIC_RELAXED);
  return r;
}
template <class T> void st(T &v, T n) { __atomic_store(&v, &n, __ATOMIC_RELAXED); }

// At 48000 samples a second sampsperms is 48, so 10 ms gives 480 samples.
int32_t samples_of(double ms, double sampsperms) { return ext::sat_int32(ms * sampsperms); }

void snapshot_tick(t_snapshot *x) { outlet_float(x->out, ld(x->value)); }

// w[1] to w[5] are the five arguments given to dsp_add, and w[0] is the routine itself, so each
// path returns w + 6 to reach the next entry of the chain.
intptr_t *snapshot_perform(intptr_t *w) {
  t_snapshot *x = (t_snapshot *)w[1];
  const float *in = (const float *)w[2];
  float *value = (float *)w[3];
  const int32_t *offset = (const int32_t *)w[4];
  int32_t n = (int32_t)w[5];
  // While disabled, the box keeps its last value and its count stands still.
  if (ld(x->ob.z_disabled)) return w + 6;
  // The offset is checked again for each vector, since a creation argument is stored without a
  // range check.
  int32_t o = ld(*offset);
  if (o < 0) o = 0;
  if (o >= n) o = n - 1;
  st(*value, in[o]);
  // snapshot_dsp asks for this single report; it is made here so that it follows the first sample
  // taken in the new chain.
  if (ld(x->kick)) {
    clock_delay(x->clock, 0);
    st(x->kick, 0);
  }
  int32_t iv = ld(x->intervalsamps);
  if (iv > 0 && ld(x->active)) {
    /* the counter never passes the interval however small it is, so it
       cannot grow without bound, and a longer interval starts afresh */
    int32_t c = ld(x->counter);
    // After the interval is shortened the old count can be too large: a count of 400 with a new
    // interval of 240 goes on from 160.
    if (c > iv) c %= iv;
    // With an interval of 480 and vectors of 64, the eighth vector brings the count to 512, arms
    // the clock and leaves 32. Carrying the remainder keeps the average rate right although
    // reports fall on vector boundaries.
    c += n;
    if (c > iv) {
      clock_delay(x->clock, 0);
      c -= iv;
      // An interval shorter than a vector gives one report per vector: 1024 against 240 leaves
      // 784, which is folded to 64.
      if (c > iv) c %= iv;
    }
    st(x->counter, c);
  }
  return w + 6;
}

void snapshot_dsp(t_snapshot *x, t_signal **sp, short *) {
  st(x->vs, (int32_t)sp[0]->s_n);
  // The rate is stored before samples_of uses it below, so the count fits the sample rate of this
  // chain.
  x->sampsperms = sp[0]->s_sr / 1000.0;
  if (ld(x->offset) >= x->vs) st(x->offset, x->vs - 1);
  time_listen(x->interval, ps_msinterval, TIME_FLAGS_LISTENTICKS);
  st(x->intervalsamps, samples_of(time_getms(x->interval), x->sampsperms));
  st(x->counter, 0);
  dsp_add((t_perfroutine)snapshot_perform, 5, x, sp[0]->s_vec, &x->value, &x->offset,
          (intptr_t)sp[0]->s_n);
  // The first report is requested only when periodic output is on.
  st(x->kick, (int32_t)(x->intervalsamps != 0 && x->active == 1));
}

t_zek_err snapshot_msinterval_set(t_snapshot *x, void *, long ac, t_atom *av) {
  if (!ac || !av) return 0;
  float v = (float)atom_getfloat(av);
  if (v != v) v = 0; /* NaN: no periodic output */
  // 0 is let through because it means off; other values below 5, negative ones included, become 5.
  if (v != 0 && v < 5) v = 5;
  x->msinterval = v;
  // The old count is read before it is overwritten, because only a change between off and on
  // touches the clock: turning on reports at once, and turning off drops a report still waiting.
  int32_t old = ld(x->intervalsamps);
  st(x->intervalsamps, samples_of(v, x->sampsperms));
  if (sys_getdspobjdspstate((t_object *)x)) {
    if (old == 0 && v != 0 && x->active) clock_delay(x->clock, 0);
    else if (old != 0 && v == 0 && x->active) clock_unset(x->clock);
  }
  return 0;
}

t_zek_err snapshot_active_set(t_snapshot *x, void *, long ac, t_atom *av) {
  if (!ac || !av) return 0;
  if (atom_getlong(av) != 0) {
    // Setting active to 1 again does not send again. Switching it on while audio runs sends one
    // value even if the interval is 0.
    int32_t was = x->active;
    st(x->active, 1);
    if (sys_getdspobjdspstate((t_object *)x) && !was) clock_delay(x->clock, 0);
  } else {
    // Cleared before the clock is unset, so that later vectors stop arming it.
    st(x->active, 0);
    clock_unset(x->clock);
  }
  return 0;
}

// Sets the time object and the attribute together; storing the attribute runs
// snapshot_msinterval_set, which renews the sample count and the clock.
void set_interval_ms(t_snapshot *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  t_atom u[2];
  u[0] = a;
  atom_setsym(&u[1], gensym("ms"));
  time_setvalue(x->interval, nullptr, 2, u);
  object_attr_setfloat(x, ps_msinterval, (double)n);
}

void snapshot_int(t_snapshot *x, t_atom_long n) {
  if (proxy_getinlet((t_object *)x) == 0) object_attr_setlong(x, ps_active, n);
  else set_interval_ms(x, n);
}

// The value is made an int first, so a float in the right inlet sets whole milliseconds.
void snapshot_float(t_snapshot *x, double f) { snapshot_int(x, ext::sat_int32(f)); }

void snapshot_bang(t_snapshot *x) { snapshot_tick(x); }

void snapshot_list(t_snapshot *x, t_symbol *, long ac, t_atom *av) {
  time_setvalue(x->interval, nullptr, ac, av);
}

// A time value such as 4n arrives as the selector, so s has to be passed on with the arguments.
void snapshot_anything(t_snapshot *x, t_symbol *s, long ac, t_atom *av) {
  time_setvalue(x->interval, s, ac, av);
}

void snapshot_offset(t_snapshot *x, t_atom_long n) {
  int32_t vs = ld(x->vs);
  // The lower limit is applied last, so a vs of 0 still gives offset 0; with a vs of 64, 100
  // becomes 63. Clamping before the cast keeps large numbers from wrapping.
  if (n > vs - 1) n = vs - 1;
  if (n < 0) n = 0;
  st(x->offset, (int32_t)n);
}

void snapshot_start(t_snapshot *x) { object_attr_setlong(x, ps_active, 1); }

void snapshot_stop(t_snapshot *x) {
  st(x->active, 0);
  clock_unset(x->clock);
}

void snapshot_sampleinterval(t_snapshot *x, t_atom_long n) {
  // 0 stays 0, and anything else below 200, negative numbers included, becomes 200. At 48000
  // samples a second, 960 samples reach the attribute as 20 ms.
  if (n != 0 && n < 200) n = 200;
  t_atom u[2];
  atom_setlong(&u[0], n);
  atom_setsym(&u[1], gensym("samples"));
  time_setvalue(x->interval, nullptr, 2, u);
  object_attr_setfloat(x, ps_msinterval, time_getms(x->interval));
}

void snapshot_assist(t_snapshot *, void *, long kind, long index, char *dst) {
  if (!dst) return;
  const char *t = kind == 1 ? (index == 0 ? "(signal) In, bang Reports Signal Value"
                                          : "Internal Clock Interval in ms")
                            : "(float) Signal Values";
  strncpy_zero(dst, t, 512);
}

void snapshot_inletinfo(t_snapshot *, void *, long index, char *cold) {
  if (index == 1 && cold) *cold = 1;
}

void *snapshot_new(t_symbol *, long ac, t_atom *av) {
  long lead = attr_args_offset((short)ac, av);
  t_snapshot *x = (t_snapshot *)object_alloc(s_snapshot_class);
  if (!x) return nullptr;
  z_dsp_setup((t_pxobject *)x, 2);
  x->out = floatout((t_object *)x);
  x->value = 0;
  x->kick = 0;
  x->intervalsamps = 0;
  x->counter = 0;
  x->offset = 0;
  x->active = 1;
  // The global vector size and sample rate serve until the first dsp call brings those of the
  // signal.
  x->vs = (int32_t)sys_getblksize();
  x->sampsperms = sys_getsr() / 1000.0;
  x->clock = clock_new(x, (method)snapshot_tick);
  x->msinterval = 0;
  x->interval = time_new((t_object *)x, ps_interval, nullptr, 0);
  // Ties msinterval to the time object, so a new time value set by a list or a symbol also reaches
  // the attribute.
  time_listen(x->interval, ps_msinterval, TIME_FLAGS_LISTENTICKS);
  // The attribute setter run from here reads active, intervalsamps, sampsperms and the clock, so
  // all four are set above.
  set_interval_ms(x, 0);
  if (lead >= 1) {
    time_setvalue(x->interval, nullptr, 1, av);
    set_interval_ms(x, ext::sat_int32(time_getms(x->interval)));
  }
  if (lead >= 2) x->offset = (int32_t)atom_getlong(av + 1);
  // Typed attributes are applied last, so they win over the defaults and the positional arguments.
  attr_args_process(x, (short)ac, av);
  return x;
}

void snapshot_free(t_snapshot *x) {
  // Comes first, so that the object has left the audio chain before the clock its perform routine
  // arms is freed.
  z_dsp_free((t_pxobject *)x);
  if (x->clock) freeobject((t_object *)x->clock);
  if (x->interval) object_free(x->interval);
}

}  // namespace

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  ext::common_symbols_init();
  // The constructor and the handlers use these symbols, so they are made before the class is
  // registered.
  ps_interval = gensym("interval");
  ps_msinterval = gensym("msinterval");
  ps_active = gensym("active");
  t_class *c = class_new("snapshot~", (method)snapshot_new, (method)snapshot_free,
                         (long)sizeof(t_snapshot), nullptr, ATOM_VARIABLE, 0);
  class_addmethod(c, (method)snapshot_dsp, "dsp", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)snapshot_bang, "bang", 0);
  class_addmethod(c, (method)snapshot_int, "int", ATOM_LONG, 0);
  class_addmethod(c, (method)snapshot_float, "float", ATOM_FLOAT, 0);
  class_addmethod(c, (method)snapshot_list, "list", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)snapshot_anything, "anything", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)snapshot_offset, "offset", ATOM_LONG, 0);
  class_addmethod(c, (method)snapshot_start, "start", 0);
  class_addmethod(c, (method)snapshot_stop, "stop", 0);
  class_addmethod(c, (method)snapshot_sampleinterval, "sampleinterval", ATOM_LONG, 0);
  class_addmethod(c, (method)snapshot_assist, "assist", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)snapshot_inletinfo, "inletinfo", ATOM_UNTYPED, 0);
  class_time_addattr(c, "interval", "Sampling Interval", 0);
  class_addattr(c, attr_offset_new("msinterval", gensym("float64"), 512, nullptr,
                                   (method)snapshot_msinterval_set,
                                   (long)offsetof(t_snapshot, msinterval)));
  class_attr_addattr_parse(c, "msinterval", "invisible", gensym("long"), 0, "1");
  class_addattr(c, attr_offset_new("active", gensym("long"), 0, nullptr,
                                   (method)snapshot_active_set, (long)offsetof(t_snapshot, active)));
  attr_addfilter_clip(class_attr_get(c, ps_active), 0, 1, 1, 1);
  class_attr_addattr_parse(c, "active", "style", gensym("symbol"), 0, "onoff");
  class_attr_addattr_format(c, "active", "label", gensym("symbol"), 0, "s", gensym("Active"));
  class_dspinit(c);
  class_register(gensym("box"), c);
  s_snapshot_class = c;
  return 0;
}
