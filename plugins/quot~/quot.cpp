/* "/~" (file quot~): divides the left input by the right, sample by
   sample; either side may be a number instead.  Division by zero gives 0. */
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>

#include "plugins/common/sigloops.h"
#include "zek/zek.h"
#include "zek/zek_dsp.h"

namespace {

struct t_quot {
  t_pxobject ob;
  float scalar; /* set on the main thread, read on the audio thread */
};

t_messlist *s_quot_class;

bool disabled(const t_quot *x) { return __atomic_load_n(&x->ob.z_disabled, __ATOMIC_RELAXED) != 0; }
float scalar(t_quot *x) { return std::atomic_ref<float>(x->scalar).load(std::memory_order_relaxed); }
void set_scalar(t_quot *x, float f) { std::atomic_ref<float>(x->scalar).store(f, std::memory_order_relaxed); }

/* The three routines: each output sample depends on its own inputs only.
   Every quotient is worked out and a zero divisor's masked to 0 after,
   so that a block divides as a whole with no branch a sample. */
inline float unless_zero(float r, float q) {
  const uint32_t keep = r == 0.0f ? 0u : ~0u;
  return std::bit_cast<float>(std::bit_cast<uint32_t>(q) & keep);
}
inline float scalar_over(float s, float r) { return unless_zero(r, s / r); }

/* w: object, left, right, output, n */
EXT_SIGNAL_LOOP intptr_t *quot_scalar_over_signal(intptr_t *w) {
  t_quot *x = (t_quot *)w[1];
  if (!disabled(x)) {
    const float *right = (const float *)w[3];
    float *out = (float *)w[4];
    long n = (long)w[5];
    float s = scalar(x);
    const long whole = ext::whole_blocks(n);
#pragma GCC ivdep
    for (long i = 0; i < whole; i += ext::SIGNAL_BLOCK)
#pragma GCC unroll 32
      for (long j = i; j < i + ext::SIGNAL_BLOCK; j++) out[j] = scalar_over(s, right[j]);
#pragma GCC ivdep
    for (long j = whole; j < n; j++) out[j] = scalar_over(s, right[j]);
  }
  return w + 6;
}

/* One reciprocal a divisor, as a run of one divisor would share it: the
   same bits as keeping the last one, without the dependence from sample
   to sample. */
inline float signal_over(float l, float r) { return unless_zero(r, l * (1.0f / r)); }

EXT_SIGNAL_LOOP intptr_t *quot_signal_over_signal(intptr_t *w) {
  t_quot *x = (t_quot *)w[1];
  if (!disabled(x)) {
    const float *left = (const float *)w[2], *right = (const float *)w[3];
    float *out = (float *)w[4];
    long n = (long)w[5];
    const long whole = ext::whole_blocks(n);
#pragma GCC ivdep
    for (long i = 0; i < whole; i += ext::SIGNAL_BLOCK)
#pragma GCC unroll 32
      for (long j = i; j < i + ext::SIGNAL_BLOCK; j++) out[j] = signal_over(left[j], right[j]);
#pragma GCC ivdep
    for (long j = whole; j < n; j++) out[j] = signal_over(left[j], right[j]);
  }
  return w + 6;
}

EXT_SIGNAL_LOOP intptr_t *quot_signal_over_scalar(intptr_t *w) {
  t_quot *x = (t_quot *)w[1];
  if (!disabled(x)) {
    const float *left = (const float *)w[2];
    float *out = (float *)w[4];
    long n = (long)w[5];
    float s = scalar(x);
    float reciprocal = s == 0.0f ? 0.0f : 1.0f / s;
    const long whole = ext::whole_blocks(n);
#pragma GCC ivdep
    for (long i = 0; i < whole; i += ext::SIGNAL_BLOCK)
#pragma GCC unroll 32
      for (long j = i; j < i + ext::SIGNAL_BLOCK; j++) out[j] = left[j] * reciprocal;
#pragma GCC ivdep
    for (long j = whole; j < n; j++) out[j] = left[j] * reciprocal;
  }
  return w + 6;
}

void quot_float(t_quot *x, double f) { set_scalar(x, (float)f); }
void quot_int(t_quot *x, long n) { set_scalar(x, (float)n); }

void quot_dsp(t_quot *x, t_signal **sp, short *count) {
  t_perfroutine f = !count[1] ? quot_signal_over_scalar : count[0] ? quot_signal_over_signal : quot_scalar_over_signal;
  dsp_add(f, 5, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, (intptr_t)sp[0]->s_n);
}

void quot_assist(t_quot *, void *, long kind, long index, char *dst) {
  if (!dst) return;
  const char *text = kind != 1     ? "(signal) Division Result"
                     : index == 0 ? "(signal/float) This / Right Inlet"
                                  : "(signal/float) Left Inlet / This";
  snprintf(dst, 512, "%s", text);
}

void *quot_new(double f) {
  t_quot *x = (t_quot *)newobject(s_quot_class);
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 2);
  outlet_new(x, "signal");
  x->scalar = (float)f;
  return x;
}

}  // namespace

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  setup(&s_quot_class, (method)quot_new, (method)z_dsp_free, (short)sizeof(t_quot), nullptr, ATOM_FLOAT_DEFAULT, 0);
  addfloat((method)quot_float);
  addint((method)quot_int);
  addmess((method)quot_dsp, "dsp", ATOM_UNTYPED, 0);
  addmess((method)quot_assist, "assist", ATOM_UNTYPED, 0);
  z_add_signalmethod();
  class_setname("/~", "quot~");
  return 0;
}
