/* kyvo.gain~ signal side: the perform routines (audio thread; no lock, no
   allocation, a non-finite sample never reaches the envelope), the chain
   set-up and the meter clock (main thread). */
#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "plugins/kyvo.gain~/kyvogain.h"

namespace {

constexpr double KYVOGAIN_SILENT = -999;

template <class T> T aload(const T &v) { return kyvogain_load(v); }
template <class T> void astore(T &v, T n) { std::atomic_ref<T>(v).store(n, std::memory_order_relaxed); }

t_object *ob(t_kyvogain *x) { return (t_object *)x; }

/* the magnitude of a sample as ordered bits (non-negative floats order as
   their bit patterns); non-finite samples count as silence */
inline int32_t magnitude_bits(float v) {
  int32_t b = std::bit_cast<int32_t>(v) & 0x7fffffff;
  return b < 0x7f800000 ? b : 0;
}

/* the largest finite magnitude of v[0..n), as bits: the slow pass, taken
   only when the fast one met an infinity */
int32_t finite_peak(const float *v, long n) {
  int32_t pk = 0;
  for (long i = 0; i < n; i++) pk = std::max(pk, magnitude_bits(v[i]));
  return pk;
}

/* The channels of one vector in one pass, eight samples of each a step:
   each sample is read before its output is written.  The running maxima
   ignore NaN (MAXPS answers its second operand when one is NaN); an
   infinity sends its channel through the slow pass.  g0 and step: the
   gain of sample 0 and its change per sample, the same for every
   channel; a steady gain (step 0) adds nothing to it, which gives the
   same bits.  One channel alone has a second outlet, zero, to fill with
   silence on the way.  Leaves each channel's peak as bits. */
template <int NCH, bool POST, bool RAMP>
void scale(float *const *in, float *const *out, float *zero, long n, float g0, float step, int32_t *bits) {
  const __m128 absmask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  __m128 gain = RAMP ? _mm_setr_ps(g0, g0 + step, g0 + 2 * step, g0 + 3 * step) : _mm_set1_ps(g0);
  const __m128 advance = _mm_set1_ps(4 * step);
  const __m128 advance2 = _mm_set1_ps(8 * step);
  __m128 gain2 = RAMP ? _mm_add_ps(gain, advance) : gain;
  /* two chains of maxima a channel, so that one does not wait on the other */
  __m128 peak[NCH], peak2[NCH];
  for (int c = 0; c < NCH; c++) peak[c] = peak2[c] = _mm_setzero_ps();
  auto eight = [&](long i) {
    for (int c = 0; c < NCH; c++) {
      __m128 s = _mm_loadu_ps(in[c] + i), s2 = _mm_loadu_ps(in[c] + i + 4);
      __m128 r = _mm_mul_ps(s, gain), r2 = _mm_mul_ps(s2, gain2);
      _mm_storeu_ps(out[c] + i, r);
      _mm_storeu_ps(out[c] + i + 4, r2);
      peak[c] = _mm_max_ps(_mm_and_ps(POST ? r : s, absmask), peak[c]);
      peak2[c] = _mm_max_ps(_mm_and_ps(POST ? r2 : s2, absmask), peak2[c]);
    }
    if constexpr (NCH == 1) {
      _mm_storeu_ps(zero + i, _mm_setzero_ps());
      _mm_storeu_ps(zero + i + 4, _mm_setzero_ps());
    }
    if (RAMP) {
      gain = _mm_add_ps(gain, advance2);
      gain2 = _mm_add_ps(gain2, advance2);
    }
  };
  long i = 0;
  /* sixteen a turn: the loop costs less than the samples */
  for (; i + 16 <= n; i += 16) {
    eight(i);
    eight(i + 8);
  }
  if (i + 8 <= n) {
    eight(i);
    i += 8;
  }
  for (int c = 0; c < NCH; c++) {
    __m128 p = _mm_max_ps(peak[c], peak2[c]);
    p = _mm_max_ps(p, _mm_movehl_ps(p, p));
    p = _mm_max_ss(p, _mm_shuffle_ps(p, p, 1));
    float pk = _mm_cvtss_f32(p);
    bool infinite = std::isinf(pk);
    for (long k = i; k < n; k++) {
      float v = in[c][k];
      float r = v * (RAMP ? g0 + step * (float)k : g0);
      out[c][k] = r;
      float m = std::fabs(POST ? r : v);
      if (std::isinf(m)) infinite = true;
      else if (m > pk) pk = m;
    }
    /* the outputs are written: post fader reads them again */
    bits[c] = infinite ? finite_peak(POST ? out[c] : in[c], n) : std::bit_cast<int32_t>(pk);
  }
  if constexpr (NCH == 1)
    for (long k = i; k < n; k++) zero[k] = 0;
}

template <int NCH>
void scale_channels(bool post, float *const *in, float *const *out, float *zero, long n, float g0, float step,
                    int32_t *bits) {
  if (step == 0.0f) {
    if (post) scale<NCH, true, false>(in, out, zero, n, g0, 0, bits);
    else scale<NCH, false, false>(in, out, zero, n, g0, 0, bits);
  } else if (post) {
    scale<NCH, true, true>(in, out, zero, n, g0, step, bits);
  } else {
    scale<NCH, false, true>(in, out, zero, n, g0, step, bits);
  }
}

/* the envelope and the held peak of channel c after a vector whose peak
   is p (bits of a float; -1 for an empty vector) */
inline void meter(t_kyvogain *x, int c, int32_t bits, long n) {
  double p = n > 0 ? (double)std::bit_cast<float>(bits) : -1;
  double e = aload(x->envelope[c]);
  double d = p - e;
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

template <int NCH> void process(t_kyvogain *x, float *const *in, float *const *out, float *zero, long n) {
  double db = kyvo_load(x->common.value);
  if (db != x->lastdb) astore<int16_t>(x->ramprequest, 1);
  x->lastdb = db;
  if (x->box.z_disabled) return;
  /* a rampcount of -1 marks a gain already equal to the target of an
     unchanged value, so a steady signal costs no pow call */
  bool request = aload(x->ramprequest) != 0;
  bool settled = !request && x->rampcount < 0, ramping = !request && x->rampcount > 0;
  /* a running ramp needs no target until it ends */
  double target = settled || ramping ? x->gain : (double)(float)kyvogain_dbtoa(db);
  if (request) {
    long count = (long)(x->vectorsperms * aload(x->interp));
    if (count < 1) count = 1;
    x->rampcount = (int32_t)count;
    astore<int16_t>(x->ramprequest, 0);
    x->rampstep = (target - x->gain) / (double)count;
    x->rampsamplestep = x->rampstep * x->invvectorsize;
  }
  bool post = aload(x->metering) != 0;
  double g0 = target, step = 0;
  if (x->rampcount > 0) {
    g0 = x->gain;
    step = x->rampsamplestep;
    x->rampcount--;
    x->gain += x->rampstep;
  } else {
    x->gain = target;
    x->rampcount = -1;
  }
  /* the engine gives every outlet a block of its own */
  int32_t bits[NCH];
  scale_channels<NCH>(post, in, out, zero, n, (float)g0, (float)step, bits);
  for (int c = 0; c < NCH; c++) meter(x, c, bits[c], n);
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
  process<2>(x, in, out, nullptr, (long)w[6]);
  return w + 7;
}

intptr_t *kyvogain_perform_one_channel(intptr_t *w) {
  auto *x = (t_kyvogain *)w[1];
  float *in[1] = {(float *)w[2]};
  float *out[1] = {(float *)w[3]};
  process<1>(x, in, out, (float *)w[4], (long)w[5]);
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
