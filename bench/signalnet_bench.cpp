/* Signal networks of the shipped signal boxes, made through the C API in
   one patcher and run on the engine's offline device (64-sample vectors
   at 44.1 kHz, two output channels):
   - engine: dcval~ 0.5 into outdev~ 1;
   - chain: dcval~ 0.5 into 50 stages of "/~ 1.0001", each stage's left
     inlet fed by the stage before and by the source, the last into
     snapshot~ and outdev~ 1;
   - fan: dcval~ 0.5 into 100 "/~ 2", all summed into outdev~ 1;
   - kyvofan: dcval~ 0.5 into 100 kyvo.gain~, all summed into outdev~ 1;
   - limora: two sines over its threshold (-12 dB, neutral gains) into
     limora, into outdev~ 1 2;
   - kyvost: two sines into one kyvo.gain~ at a steady -6 dB, into
     outdev~ 1 2.
   Beside limora and kyvost, their plain C loops of the same arithmetic
   over the same samples: limora_plain (the limiter's steps and the
   meter for both channels) and kyvost_plain (multiply and peak, both
   channels).

   Run with "--count=<network> <vectors>" it runs that many vectors and
   exits, for instruction counts under callgrind (bench/signal_instr.sh);
   without, the same networks are timed per vector. */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/objects/classic.h"
#include "zek/zek.h"
#include "zek/zek_dsp.h"

namespace {

constexpr long VS = 64;
constexpr double SR = 44100;

/* ---- a sine source, the only signal class of the benchmark's own ---- */

/* One table a sine, read round and round: the source costs a copy, not a
   sine a sample.  Vector sizes divide its length. */
constexpr long SINE_TABLE = 4096;

std::vector<float> sine_samples(double step, float amplitude, long n) {
  std::vector<float> v((size_t)n);
  for (long i = 0; i < n; i++) v[(size_t)i] = amplitude * (float)std::sin(step * (double)(i % SINE_TABLE));
  return v;
}

struct Sine {
  t_pxobject ob;
  std::vector<float> *table;
  long at;
};
t_class *s_sine_class;

intptr_t *sine_perform(intptr_t *w) {
  Sine *x = (Sine *)w[1];
  float *out = (float *)w[2];
  long n = (long)w[3];
  std::memcpy(out, x->table->data() + x->at, sizeof(float) * (size_t)n);
  x->at = (x->at + n) % SINE_TABLE;
  return w + 4;
}
void sine_dsp(Sine *x, t_signal **sp, short *) {
  x->at = 0;
  dsp_add(sine_perform, 3, x, sp[0]->s_vec, (intptr_t)sp[0]->s_n);
}
/* "benchsine~ step amplitude": step in radians a sample */
void *sine_new(t_symbol *, long ac, t_atom *av) {
  Sine *x = (Sine *)object_alloc(s_sine_class);
  z_dsp_setup(&x->ob, 0);
  outlet_new(x, "signal");
  double step = ac > 0 ? atom_getfloat(av) : 0.03;
  float amplitude = ac > 1 ? (float)atom_getfloat(av + 1) : 1.0f;
  x->table = new std::vector<float>(sine_samples(step, amplitude, SINE_TABLE));
  x->at = 0;
  return x;
}
void sine_free(Sine *x) {
  z_dsp_free(&x->ob);
  delete x->table;
}

constexpr double SINE_STEP[2] = {0.031, 0.047};
constexpr float SINE_AMPLITUDE = 0.5f;
/* kyvost's steady value, and its gain */
constexpr double KYVOST_DB = -6;
const float KYVOST_GAIN = (float)std::pow(10.0, KYVOST_DB * 0.05);

void start() {
  static bool done = [] {
    zek_kernel_init();
    dsp_engine();
    for (const char *b : {"dcval~", "quot~", "outdev~", "snapshot~", "kyvo.gain~", "limora"})
      if (install_bundle(ZEK_PLUGIN_DIR, (std::string(b) + ".qzo").c_str(), 0, gensym(b)) != 0) {
        std::fprintf(stderr, "no bundle %s in %s\n", b, ZEK_PLUGIN_DIR);
        std::exit(2);
      }
    s_sine_class = class_new("benchsine~", (method)sine_new, (method)sine_free, (long)sizeof(Sine), nullptr,
                             ATOM_VARIABLE, 0);
    class_addmethod(s_sine_class, (method)sine_dsp, "dsp", ATOM_UNTYPED, 0);
    class_dspinit(s_sine_class);
    class_register(gensym("box"), s_sine_class);
    return true;
  }();
  (void)done;
}

/* ---- the networks ---- */

struct Network {
  t_object *patcher = nullptr;

  t_object *box(const char *text) {
    t_object *b = newobject_sprintf(patcher, "@zekclass newobj @text \"%s\"", text);
    if (!b || jbox_get_object(b) == b) {
      std::fprintf(stderr, "no box \"%s\"\n", text);
      std::exit(2);
    }
    return b;
  }
  t_object *gain_box() {
    t_object *b = newobject_sprintf(patcher, "@zekclass kyvo.gain~ @patching_rect 0 0 48 136");
    if (!b) {
      std::fprintf(stderr, "no kyvo.gain~ box\n");
      std::exit(2);
    }
    return b;
  }
  static void send(t_object *x, const char *text) {
    t_atom a[2];
    char sel[32];
    long v = 0;
    std::sscanf(text, "%31s %ld", sel, &v);
    atom_setlong(a, v);
    typedmess(x, gensym(sel), 1, a);
  }
  void cord(t_object *from, long outlet, t_object *to, long inlet) {
    t_atom av[5];
    atom_setobj(av, patcher);
    atom_setobj(av + 1, from);
    atom_setlong(av + 2, outlet);
    atom_setobj(av + 3, to);
    atom_setlong(av + 4, inlet);
    if (!object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av)) {
      std::fprintf(stderr, "no cord\n");
      std::exit(2);
    }
  }

  explicit Network(const std::string &name) {
    start();
    patcher = (t_object *)object_new(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    if (name == "engine") {
      cord(box("dcval~ 0.5"), 0, box("outdev~ 1"), 0);
    } else if (name == "chain") {
      t_object *src = box("dcval~ 0.5"), *prev = src;
      for (int i = 0; i < 50; i++) {
        t_object *q = box("/~ 1.0001");
        cord(prev, 0, q, 0);
        if (prev != src) cord(src, 0, q, 0);
        prev = q;
      }
      cord(prev, 0, box("snapshot~"), 0);
      cord(prev, 0, box("outdev~ 1"), 0);
    } else if (name == "fan" || name == "kyvofan") {
      t_object *src = box("dcval~ 0.5"), *out = box("outdev~ 1");
      for (int i = 0; i < 100; i++) {
        t_object *x = name == "fan" ? box("/~ 2") : gain_box();
        cord(src, 0, x, 0);
        cord(x, 0, out, 0);
      }
    } else if (name == "limora" || name == "kyvost") {
      char text[64];
      t_object *src[2];
      for (int c = 0; c < 2; c++) {
        std::snprintf(text, sizeof text, "benchsine~ %g %g", SINE_STEP[c], (double)SINE_AMPLITUDE);
        src[c] = box(text);
      }
      t_object *x = name == "limora" ? box("limora") : gain_box();
      if (name == "limora")
        for (const char *m : {"ingain 50", "outgain 50", "threshold 25"}) send(jbox_get_object(x), m);
      else
        object_method_float(x, gensym("float"), KYVOST_DB, nullptr);
      t_object *out = box("outdev~ 1 2");
      for (int c = 0; c < 2; c++) {
        cord(src[c], 0, x, c);
        cord(x, c, out, c);
      }
    } else {
      std::fprintf(stderr, "unknown network %s\n", name.c_str());
      std::exit(2);
    }
    if (dsp_offline_startwindow(patcher, SR, VS, 2) != 0) {
      std::fprintf(stderr, "%s: the engine did not start\n", name.c_str());
      std::exit(1);
    }
  }
  ~Network() {
    dsp_offline_stop();
    object_free(patcher);
  }
};

/* ---- the plain loops ---- */

/* The limiter's steps for one channel of one vector (and, below, the
   meter of each block), with the look-ahead type the network uses (hold
   11, coefficient 0.25, delay 9, release 1 + 2^-9) and its threshold.
   s points at the input; the D samples before it are the delayed ones. */
struct PlainLimiter {
  float g = 1, u = 1, f = 1, sl = 1;
  int32_t h = 0;
  int32_t D = 9, H = 11;
  float c = 0.25f, R = 1.001953125f;
  /* the network's threshold setting 25 (-12 dB) with neutral gains */
  float T = (float)(0.0625 * std::pow(1.05701804056138, 25));
};
constexpr long PLAIN_D = 9;

void plain_limiter_channel(PlainLimiter &st, const float *s, float *out, long n) {
  float g = st.g, u = st.u, f = st.f, sl = st.sl;
  int32_t h = st.h;
  const float T = st.T, c = st.c, R = st.R;
  const int32_t H = st.H;
  const float *delayed = s - st.D;
  for (long i = 0; i < n; i++) {
    if (h > 0) {
      h--;
    } else if (g < 1.0f) {
      g = g * R;
      if (g > 1.0f) g = 1.0f;
    }
    f = f + (g - f) * c;
    sl = sl + (f - sl) * 0.0009765625f;
    const float a = sl < f ? sl : f;
    const float y = a * delayed[i];
    out[i] = y < -T ? -T : y > T ? T : y;
    if (a < u) u = a;
    const float x = s[i];
    if (g * x > T) {
      g = T / x;
      if (g > 1.0f) g = 1.0f;
      h = H;
    } else if (g * x < -T) {
      g = T / -x;
      if (g > 1.0f) g = 1.0f;
      h = H;
    }
  }
  st.g = g;
  st.u = u;
  st.f = f;
  st.sl = sl;
  st.h = h;
}

/* the meter of a block: its lowest gain in steps of 1/830 decade, 0..255 */
float plain_meter(PlainLimiter &st) {
  double m = std::trunc(-830.0 * std::log10(std::max((double)st.u, 1e-6)));
  st.u = 1;
  return m < 0 ? 0.0f : m > 255 ? 255.0f : (float)m;
}

/* noipa: the loops know no more of n, the gain or the settings than a
   perform routine does */
__attribute__((noipa)) void plain_limiter_vector(PlainLimiter *st, const float *const *s, float *const *out,
                                                 long n, float *meters) {
  plain_limiter_channel(st[0], s[0], out[0], n);
  plain_limiter_channel(st[1], s[1], out[1], n);
  meters[0] = plain_meter(st[0]);
  meters[1] = plain_meter(st[1]);
}

/* out = in × g and the largest magnitude, one channel */
float plain_gain_peak_channel(const float *__restrict in, float *__restrict out, long n, float g) {
  float pk = 0;
#pragma omp simd reduction(max : pk)
  for (long i = 0; i < n; i++) {
    float o = in[i] * g;
    out[i] = o;
    float a = std::fabs(o);
    pk = a > pk ? a : pk;
  }
  return pk;
}

__attribute__((noipa)) void plain_gain_peak_vector(const float *const *in, float *const *out, long n, float g,
                                                   float *peaks) {
  peaks[0] = plain_gain_peak_channel(in[0], out[0], n, g);
  peaks[1] = plain_gain_peak_channel(in[1], out[1], n, g);
}

/* The inputs of the plain loops: both sines of the networks over the
   whole run, after D zeros (the limiter's empty delay line). */
struct PlainInputs {
  std::vector<float> s[2];
  explicit PlainInputs(long vectors) {
    for (int c = 0; c < 2; c++) {
      s[c] = std::vector<float>(PLAIN_D, 0.0f);
      std::vector<float> v = sine_samples(SINE_STEP[c], SINE_AMPLITUDE, vectors * VS);
      s[c].insert(s[c].end(), v.begin(), v.end());
    }
  }
  const float *at(int c, long vector) const { return s[c].data() + PLAIN_D + vector * VS; }
};

int run_plain(const std::string &name, long vectors) {
  PlainInputs in(vectors);
  std::vector<float> lo(VS), ro(VS);
  float *out[2] = {lo.data(), ro.data()};
  float check = 0;
  if (name == "limora_plain") {
    PlainLimiter st[2];
    float meters[2];
    for (long v = 0; v < vectors; v++) {
      const float *s[2] = {in.at(0, v), in.at(1, v)};
      plain_limiter_vector(st, s, out, VS, meters);
      check += lo[0] + meters[0];
    }
  } else {
    float peaks[2];
    for (long v = 0; v < vectors; v++) {
      const float *s[2] = {in.at(0, v), in.at(1, v)};
      plain_gain_peak_vector(s, out, VS, KYVOST_GAIN, peaks);
      check += peaks[0];
    }
  }
  return std::isfinite(check) ? 0 : 1;
}

/* what reached the output channels after the last vector */
bool sane(const std::string &name) {
  const float *l = dsp_output(0);
  if (!l) return false;
  if (name == "engine") return l[0] == 0.5f && l[VS - 1] == 0.5f;
  double sum = 0;
  for (long i = 0; i < VS; i++) sum += std::fabs(l[i]);
  return std::isfinite(sum) && sum > 0;
}

int count_main(const std::string &name, long vectors) {
  if (name == "limora_plain" || name == "kyvost_plain") return run_plain(name, vectors);
  Network net(name);
  if (dsp_offline_run(vectors) != vectors) return 1;
  if (!sane(name)) {
    std::fprintf(stderr, "%s: the output is not what the network makes\n", name.c_str());
    return 1;
  }
  return 0;
}

/* ---- timed: one vector of each network, and one of each plain loop ---- */

void run_network(benchmark::State &state, const char *name) {
  Network net(name);
  for (auto _ : state) dsp_offline_run(1);
  state.SetItemsProcessed(state.iterations() * VS);
}
void BM_Engine(benchmark::State &state) { run_network(state, "engine"); }
void BM_Chain(benchmark::State &state) { run_network(state, "chain"); }
void BM_Fan(benchmark::State &state) { run_network(state, "fan"); }
void BM_KyvoFan(benchmark::State &state) { run_network(state, "kyvofan"); }
void BM_Limora(benchmark::State &state) { run_network(state, "limora"); }
void BM_KyvoStereo(benchmark::State &state) { run_network(state, "kyvost"); }

void BM_PlainLimiter(benchmark::State &state) {
  PlainInputs in(1);
  std::vector<float> lo(VS), ro(VS);
  float *out[2] = {lo.data(), ro.data()};
  const float *s[2] = {in.at(0, 0), in.at(1, 0)};
  PlainLimiter st[2];
  float meters[2];
  for (auto _ : state) {
    plain_limiter_vector(st, s, out, VS, meters);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * VS);
}
void BM_PlainGainPeak(benchmark::State &state) {
  PlainInputs in(1);
  std::vector<float> lo(VS), ro(VS);
  float *out[2] = {lo.data(), ro.data()}, peaks[2];
  const float *s[2] = {in.at(0, 0), in.at(1, 0)};
  for (auto _ : state) {
    plain_gain_peak_vector(s, out, VS, KYVOST_GAIN, peaks);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * VS);
}

BENCHMARK(BM_Engine);
BENCHMARK(BM_Chain);
BENCHMARK(BM_Fan);
BENCHMARK(BM_KyvoFan);
BENCHMARK(BM_Limora);
BENCHMARK(BM_PlainLimiter);
BENCHMARK(BM_KyvoStereo);
BENCHMARK(BM_PlainGainPeak);

}  // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::strncmp(argv[1], "--count=", 8) == 0) return count_main(argv[1] + 8, std::atol(argv[2]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
