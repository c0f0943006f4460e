#include "tests/audio/engine_support.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "tests/support/patcher_fixture.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// the sanitizer runtimes call these on every allocation
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void *, size_t),
                                                         void (*)(const volatile void *));
#define HAVE_MALLOC_HOOKS 1
#endif

namespace audiotest {

namespace {

thread_local bool t_audio = false;
std::atomic<long> s_allocs{0};
std::atomic<bool> s_counting{false};

#ifdef HAVE_MALLOC_HOOKS
void on_malloc(const volatile void *, size_t) {
  if (t_audio && s_counting.load(std::memory_order_relaxed)) s_allocs.fetch_add(1);
}
void on_free(const volatile void *) {}
#endif

char s_log[256];
std::atomic<int> s_log_n{0};
void log_char(char c) {
  t_audio = true;
  int k = s_log_n.load(std::memory_order_relaxed);
  if (k < 256) {
    s_log[k] = c;
    s_log_n.store(k + 1, std::memory_order_release);
  }
}

std::atomic<long> s_ticks{0};

struct Const {
  t_pxobject ob;
  float value;
};
struct Gain {
  t_pxobject ob;
  float gain;
};
struct Out {
  t_pxobject ob;
  long n;
  long ch[8];
  float **entry[8];
};
struct Tick {
  t_pxobject ob;
  t_clock *clock;
};

t_class *s_const, *s_gain, *s_out, *s_tick, *s_last, *s_slow;
std::atomic<int> s_slow_inside{0};
std::atomic<long> s_slow_runs{0};
std::atomic<int> s_slow_dsp_inside{0};  // a routine of it ran while its "dsp" was sent

void log_dspstate(t_object *, long on) { dspstate_log().push_back(std::to_string(on)); }

intptr_t *const_perform(intptr_t *w) {
  Const *x = (Const *)w[1];
  log_char('c');
  if (x->ob.z_disabled) return w + 4;
  float *out = (float *)w[2];
  for (long i = 0; i < (long)w[3]; ++i) out[i] = x->value;
  return w + 4;
}
void const_dsp(Const *, t_signal **, short *) {}
void const_dsp_real(Const *x, t_signal **sp, short *) { dsp_add(const_perform, 3, x, sp[0]->s_vec, (intptr_t)sp[0]->s_n); }
void *const_new(t_symbol *, long ac, t_atom *av) {
  Const *x = (Const *)object_alloc(s_const);
  z_dsp_setup(&x->ob, 0);
  outlet_new(x, "signal");
  x->value = ac > 0 ? atom_getfloat(av) : 0.f;
  return x;
}
void const_float(Const *x, double f) { x->value = (float)f; }
void sig_free(t_pxobject *x) { z_dsp_free(x); }

intptr_t *gain_perform(intptr_t *w) {
  Gain *x = (Gain *)w[1];
  log_char('g');
  if (x->ob.z_disabled) return w + 5;
  const float *in = (const float *)w[2];
  float *out = (float *)w[3];
  for (long i = 0; i < (long)w[4]; ++i) out[i] = in[i] * x->gain;
  return w + 5;
}
void gain_dsp(Gain *x, t_signal **sp, short *) { dsp_add(gain_perform, 4, x, sp[0]->s_vec, sp[1]->s_vec, (intptr_t)sp[0]->s_n); }
void *gain_new(t_symbol *, long ac, t_atom *av) {
  Gain *x = (Gain *)object_alloc(s_gain);
  z_dsp_setup(&x->ob, 1);
  outlet_new(x, "signal");
  x->gain = ac > 0 ? atom_getfloat(av) : 1.f;
  return x;
}

intptr_t *out_perform(intptr_t *w) {
  Out *x = (Out *)w[1];
  log_char('o');
  if (x->ob.z_disabled) return w + 5;
  float **entry = __atomic_load_n(&x->entry[w[3]], __ATOMIC_ACQUIRE);
  if (!entry) return w + 5;
  const float *in = (const float *)w[2];
  float *dst = *entry;
  for (long i = 0; i < (long)w[4]; ++i) dst[i] += in[i];
  return w + 5;
}
void out_dsp(Out *x, t_signal **sp, short *count) {
  t_object *engine = gensym("dsp")->s_thing;
  method ob = engine ? zgetfn(engine, gensym("outputbuffers")) : nullptr;
  if (!ob) return;
  float **buffers = nullptr;
  short *map = nullptr;
  long chans = 0, vs = 0, word = 0, sr = 0;
  ((t_dsp_outputbuffers_fn)(void (*)(void))ob)(engine, &buffers, &map, &chans, &vs, &word, &sr);
  for (long i = 0; i < x->n; ++i) {
    // the running chain reads the entries: one pointer store hands over
    __atomic_store_n(&x->entry[i], (float **)nullptr, __ATOMIC_RELEASE);
    if (!count[i]) continue;
    short p = map[x->ch[i] - 1];
    if (p < 0 || p >= chans) continue;
    __atomic_store_n(&x->entry[i], &buffers[p], __ATOMIC_RELEASE);
    dsp_add(out_perform, 4, x, sp[i]->s_vec, (intptr_t)i, (intptr_t)sp[i]->s_n);
  }
}
void *out_new(t_symbol *, long ac, t_atom *av) {
  Out *x = (Out *)object_alloc(s_out);
  x->n = ac > 0 ? (ac > 8 ? 8 : ac) : 1;
  for (long i = 0; i < x->n; ++i) x->ch[i] = ac > 0 ? atom_getlong(av + i) : 1;
  z_dsp_setup(&x->ob, x->n);
  return x;
}

void tick_fire(Tick *) { s_ticks.fetch_add(1); }
intptr_t *tick_perform(intptr_t *w) {
  Tick *x = (Tick *)w[1];
  log_char('t');
  if (!x->ob.z_disabled) clock_delay(x->clock, 0);
  return w + 2;
}
void tick_dsp(Tick *x, t_signal **, short *) { dsp_add(tick_perform, 1, x); }
void *tick_new(t_symbol *, long, t_atom *) {
  Tick *x = (Tick *)object_alloc(s_tick);
  z_dsp_setup(&x->ob, 0);
  x->clock = clock_new(x, (method)tick_fire);
  return x;
}
void tick_free(Tick *x) {
  z_dsp_free(&x->ob);
  clock_free(x->clock);
}

intptr_t *last_perform(intptr_t *w) {
  log_char('l');
  return w + 2;
}
void last_dsp(t_pxobject *x, t_signal **, short *) { dsp_add(last_perform, 1, x); }
void *last_new(t_symbol *, long, t_atom *) {
  t_pxobject *x = (t_pxobject *)object_alloc(s_last);
  z_dsp_setup(x, 0);
  x->z_misc = ZEK_DSP_PUTLAST;
  return x;
}

/* holds the audio thread inside its routine for a while */
intptr_t *slow_perform(intptr_t *w) {
  t_pxobject *x = (t_pxobject *)w[1];
  t_audio = true;
  if (x->z_disabled) return w + 2;
  s_slow_inside.store(1);
  s_slow_runs.fetch_add(1);
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
  while (std::chrono::steady_clock::now() < until) {
  }
  s_slow_inside.store(0);
  return w + 2;
}
void slow_dsp(t_pxobject *x, t_signal **, short *) {
  if (s_slow_inside.load()) s_slow_dsp_inside.store(1);
  dsp_add(slow_perform, 1, x);
}
void *slow_new(t_symbol *, long, t_atom *) {
  t_pxobject *x = (t_pxobject *)object_alloc(s_slow);
  z_dsp_setup(x, 0);
  return x;
}

t_class *s_probe;
enum { PROBE_IDS = 1 << 16 };
std::atomic<char> s_probe_freed[PROBE_IDS];
std::atomic<long> s_probe_ids{0}, s_probe_late{0};

/* w: object, id, n */
intptr_t *probe_perform(intptr_t *w) {
  t_audio = true;
  if (s_probe_freed[w[2]].load()) {
    s_probe_late.fetch_add(1);
    return w + 4;
  }
  Probe *x = (Probe *)w[1];
  const long n = (long)w[3];
  for (long j = 0; j < x->nout; ++j)
    for (long i = 0; i < n; ++i) x->out[j][i] = x->value + (float)j;
  for (long k = 0; k < x->nin; ++k) x->heard[k] = x->in[k][n - 1];
  return w + 4;
}
void probe_dsp(Probe *x, t_signal **sp, short *count) {
  for (long k = 0; k < x->nin; ++k) {
    x->in[k] = sp[k]->s_vec;
    x->count[k] = count[k];
  }
  for (long j = 0; j < x->nout; ++j) x->out[j] = sp[x->nin + j]->s_vec;
  dsp_add(probe_perform, 3, x, (intptr_t)x->id, (intptr_t)sys_getblksize());
}
void *probe_new(t_symbol *, long ac, t_atom *av) {
  Probe *x = (Probe *)object_alloc(s_probe);
  auto arg = [&](long i, long fallback) { return ac > i ? std::clamp<long>(atom_getlong(av + i), 0, 4) : fallback; };
  x->nin = arg(0, 1);
  x->nout = arg(1, 1);
  x->value = ac > 2 ? (float)atom_getfloat(av + 2) : 0.f;
  x->id = s_probe_ids.fetch_add(1) % PROBE_IDS;
  s_probe_freed[x->id].store(0);
  z_dsp_setup(&x->ob, x->nin);
  for (long j = 0; j < x->nout; ++j) outlet_new(x, "signal");
  return x;
}
void probe_free(Probe *x) {
  z_dsp_free(&x->ob);
  s_probe_freed[x->id].store(1);
}

t_class *make(const char *name, method mnew, method mfree, long size, method dsp) {
  t_class *c = class_new(name, mnew, mfree, size, nullptr, ATOM_VARIABLE, 0);
  class_addmethod(c, dsp, "dsp", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)log_dspstate, "dspstate", ATOM_UNTYPED, 0);
  class_dspinit(c);
  class_register(gensym("box"), c);
  return c;
}

}  // namespace

void register_classes() {
  static bool done = false;
  if (done) return;
  done = true;
  s_const = make("tconst~", (method)const_new, (method)sig_free, sizeof(Const), (method)const_dsp_real);
  class_addmethod(s_const, (method)const_float, "float", ATOM_FLOAT, 0);
  s_gain = make("tgain~", (method)gain_new, (method)sig_free, sizeof(Gain), (method)gain_dsp);
  s_out = make("tout~", (method)out_new, (method)sig_free, sizeof(Out), (method)out_dsp);
  s_tick = make("ttick~", (method)tick_new, (method)tick_free, sizeof(Tick), (method)tick_dsp);
  s_last = make("tlast~", (method)last_new, (method)sig_free, sizeof(t_pxobject), (method)last_dsp);
  s_slow = make("tslow~", (method)slow_new, (method)sig_free, sizeof(t_pxobject), (method)slow_dsp);
  s_probe = make("tprobe~", (method)probe_new, (method)probe_free, sizeof(Probe), (method)probe_dsp);
  (void)const_dsp;
#ifdef HAVE_MALLOC_HOOKS
  __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
#endif
}

t_jbox *box(t_object *patcher, const char *text) {
  return (t_jbox *)newobject_sprintf(patcher, "@zekclass newobj @text \"%s\" @patching_rect 0 0 40 20", text);
}
t_object *obj(t_jbox *b) { return b ? jbox_get_object((t_object *)b) : nullptr; }
t_jbox *box_if_class(t_object *patcher, const char *text) {
  t_jbox *b = box(patcher, text);
  if (!b) return nullptr;
  t_object *o = obj(b);
  t_symbol *name = o ? object_classname(o) : nullptr;
  if (!o || o == (t_object *)b || name == gensym("jbogus") || name == gensym("newobj")) {
    object_free((t_object *)b);
    return nullptr;
  }
  return b;
}
t_object *connect(t_object *patcher, t_jbox *a, long out, t_jbox *b, long in) {
  return (t_object *)cord(patcher, a, out, b, in);
}

std::string order_log() {
  int n = s_log_n.load(std::memory_order_acquire);
  return std::string(s_log, (size_t)n);
}
void clear_order_log() { s_log_n.store(0); }

std::vector<std::string> &dspstate_log() {
  static std::vector<std::string> log;
  return log;
}

void start_counting_allocations() {
  s_allocs.store(0);
  s_counting.store(true);
}
void stop_counting_allocations() { s_counting.store(false); }
long audio_thread_allocations() {
#ifdef HAVE_MALLOC_HOOKS
  return s_allocs.load();
#else
  return 0;
#endif
}

bool allocation_hooks_present() {
#ifdef HAVE_MALLOC_HOOKS
  return true;
#else
  return false;
#endif
}

long tick_fired() { return s_ticks.load(); }
int slow_inside() { return s_slow_inside.load(); }
long slow_runs() { return s_slow_runs.load(); }
bool slow_dsp_met_routine() { return s_slow_dsp_inside.load() != 0; }
long probe_late_calls() { return s_probe_late.load(); }

}  // namespace audiotest
