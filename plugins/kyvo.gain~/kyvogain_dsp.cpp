/* kyvo.gain~ signal side: the perform routines (audio thread; no lock, no
   allocation, a non-finite sample never reaches the envelope), the chain
   set-up and the meter clock (main thread). */
#include <cmath>

#include "plugins/kyvo.gain~/kyvogain.h"

namespace {

constexpr double KYVOGAIN_SILENT = -999;

template <class T> T aload(const T &v) { return kyvogain_load(v); }
template <class T> void astore(T &v, T n) { std::atomic_ref<T>(v).store(n, std::memory_order_relaxed); }

t_object *ob(t_kyvogain *x) { return (t_object *)x; }

/* one vector of the gain and the meters for channels in[0..nch) */
template <int NCH> void process(t_kyvogain *x, float *const *in, float *const *out, long n) {
  double db = kyvo_load(x->common.value);
  if (db != x->lastdb) astore<int16_t>(x->ramprequest, 1);
  x->lastdb = db;
  double target = (float)kyvogain_dbtoa(db);
  if (x->box.z_disabled) return;
  if (aload(x->ramprequest)) {
    long count = (long)(x->vectorsperms * aload(x->interp));
    if (count < 1) count = 1;
    x->rampcount = (int32_t)count;
    astore<int16_t>(x->ramprequest, 0);
    x->rampstep = (target - x->gain) / (double)count;
    x->rampsamplestep = x->rampstep * x->invvectorsize;
  }
  bool post = aload(x->metering) != 0;
  double peak[2] = {-1, -1};
  if (x->rampcount > 0) {
    for (int c = 0; c < NCH; c++) {
      double g = x->gain;
      for (long i = 0; i < n; i++) {
        float s = in[c][i];
        float o = (float)(s * g);
        g += x->rampsamplestep;
        float m = std::fabs(post ? o : s);
        if (m > peak[c] && std::isfinite(m)) peak[c] = m;
        out[c][i] = o;
      }
    }
    x->rampcount--;
    x->gain += x->rampstep;
  } else {
    x->gain = target;
    float g = (float)target;
    for (int c = 0; c < NCH; c++) {
      for (long i = 0; i < n; i++) {
        float s = in[c][i];
        float o = s * g;
        float m = std::fabs(post ? o : s);
        if (m > peak[c] && std::isfinite(m)) peak[c] = m;
        out[c][i] = o;
      }
    }
  }
  for (int c = 0; c < NCH; c++) {
    double e = aload(x->envelope[c]);
    double d = peak[c] - e;
    e += d > 0 ? d * 0.5 : d * 0.05;
    astore(x->envelope[c], e);
    int32_t hc = aload(x->holdcount[c]) - (int32_t)n;
    if (hc < 0) astore(x->held[c], KYVOGAIN_SILENT);
    if (e > aload(x->held[c])) {
      astore(x->held[c], e);
      hc = (int32_t)x->samplerate;
    }
    astore(x->holdcount[c], hc);
  }
  if (aload(x->clockkick)) {
    astore<int32_t>(x->clockkick, 0);
    clock_delay(x->meterclock, 0);
  }
}

}  // namespace

intptr_t *kyvogain_perform_st(intptr_t *w) {
  auto *x = (t_kyvogain *)w[1];
  float *in[2] = {(float *)w[2], (float *)w[3]};
  float *out[2] = {(float *)w[4], (float *)w[5]};
  process<2>(x, in, out, (long)w[6]);
  return w + 7;
}

intptr_t *kyvogain_perform_one_channel(intptr_t *w) {
  auto *x = (t_kyvogain *)w[1];
  float *in[1] = {(float *)w[2]};
  float *out[1] = {(float *)w[3]};
  auto *zero = (float *)w[4];
  long n = (long)w[5];
  if (!x->box.z_disabled)
    for (long i = 0; i < n; i++) zero[i] = 0;
  process<1>(x, in, out, n);
  return w + 6;
}

void kyvogain_dsp(t_kyvogain *x, t_signal **sp, short *connected) {
  long n = sp[0]->s_n;
  if (connected[0] && connected[1]) {
    dsp_add(kyvogain_perform_st, 6, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec, (intptr_t)n);
    x->channelmode = 0;
  } else if (connected[0]) {
    dsp_add(kyvogain_perform_one_channel, 5, x, sp[0]->s_vec, sp[2]->s_vec, sp[3]->s_vec, (intptr_t)n);
    x->channelmode = 1;
  } else {
    dsp_add(kyvogain_perform_one_channel, 5, x, sp[1]->s_vec, sp[3]->s_vec, sp[2]->s_vec, (intptr_t)n);
    x->channelmode = 2;
  }
  astore<int32_t>(x->clockkick, 1);
  x->samplerate = sp[0]->s_sr;
  x->invvectorsize = (float)(1.0 / (double)n);
  x->vectorsperms = (float)(x->samplerate / ((double)n * 1000.0));
  x->rampcount = 0;
  astore<int16_t>(x->ramprequest, 0);
}

void kyvogain_clock(t_kyvogain *x) {
  double env[2] = {aload(x->envelope[0]), aload(x->envelope[1])};
  double held[2] = {aload(x->held[0]), aload(x->held[1])};
  bool moved = false;
  for (int c = 0; c < 2; c++) {
    if (std::fabs(kyvogain_atodb(env[c]) - kyvogain_atodb(x->lastenvelope[c])) > 1.0) moved = true;
    if (std::fabs(kyvogain_atodb(held[c]) - kyvogain_atodb(x->lastheld[c])) > 1.0) moved = true;
  }
  if (moved) {
    t_atom list[2];
    for (int c = 0; c < 2; c++) {
      x->lastenvelope[c] = env[c];
      x->lastheld[c] = held[c];
      atom_setfloat(list + c, kyvogain_atodb(env[c]));
    }
    outlet_list(x->meteroutlet, nullptr, 2, list);
    jbox_redraw(&x->box.z_box);
  }
  if (sys_getdspobjdspstate(ob(x))) clock_delay(x->meterclock, x->interval);
}

double kyvogain_dbtoa(double db) { return db <= -70 ? 0 : std::pow(10.0, db * 0.05); }
double kyvogain_atodb(double amplitude) { return amplitude <= 1e-6 ? -999 : 20 * std::log10(amplitude); }
