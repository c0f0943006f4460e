/* limora's signal side: the settings taken at a block's start, one block of
   both channels, and the direct and buffered perform routines.  Runs on
   the audio thread, takes no lock and calls nothing but the limiter and
   memory copies.  Built with -ffp-contract=off like the limiter. */
#include <atomic>
#include <cmath>
#include <cstring>

#include "plugins/common/sigloops.h"
#include "plugins/limora/limora.h"

namespace limora {

uint64_t settings_pack(const Settings &s) {
  uint64_t w = 0;
  for (int i = 0; i < P_COUNT; i++) w |= (uint64_t)((uint32_t)s.value[i] & 0x7f) << (7 * i);
  return w | (uint64_t)(s.reinit & 0xffffff) << 40; /* past the 35 bits of values */
}

Settings settings_unpack(uint64_t w) {
  Settings s;
  for (int i = 0; i < P_COUNT; i++) s.value[i] = settings_value(w, i);
  s.reinit = (uint32_t)(w >> 40);
  return s;
}

static double gain_of(int32_t v) { return 0.0625 * std::pow(GAIN_BASE, (double)v); }

/* The input gain is never applied to the signal: the threshold is divided
   by it and the output multiplied by it, which limits alike. */
Derived derive(const Settings &s) {
  Derived d;
  double k = 1.0;
  if (s.value[P_INGAIN] == 50 && s.value[P_OUTGAIN] == 50) {
    d.gainon = 0;
    d.multiplier = 1.0f;
  } else {
    float gi = (float)gain_of(s.value[P_INGAIN]);
    float go = (float)gain_of(s.value[P_OUTGAIN]);
    d.gainon = 1;
    d.multiplier = gi * go;
    k = 1.0 / (double)gi;
  }
  d.threshold = (float)(0.0625 * k * std::pow(GAIN_BASE, (double)s.value[P_THRESHOLD]));
  return d;
}

}  // namespace limora

using namespace limora;

/* the settings of word w, taken at a block's start */
static void apply_word(t_limora *x, uint64_t w) {
  Settings now = settings_unpack(w), before = settings_unpack(x->applied);
  Derived d = derive(now);
  x->gainon = d.gainon;
  x->multiplier = d.multiplier;
  if (now.reinit != before.reinit) {
    int32_t type = now.value[P_MODE] ? 2 : 1;
    float release = now.value[P_MODE] ? RELEASE_MODE1 : RELEASE_MODE0;
    NatlinitializeFloat(&x->left, type, release, d.threshold);
    NatlinitializeFloat(&x->right, type, release, d.threshold);
  } else {
    NatlSetThresholdFloat(&x->left, d.threshold);
    NatlSetThresholdFloat(&x->right, d.threshold);
  }
  x->applied = w;
}

void limora_apply_settings(t_limora *x) {
  uint64_t w = std::atomic_ref<uint64_t>(x->published).load(std::memory_order_acquire);
  if (w != x->applied) apply_word(x, w);
}

namespace {

/* A non-finite sample would slip past the clip (NaN) or drive the gain to
   0 (infinity): the limiter sees 0 instead. */
inline float finite_or_zero(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return (bits & 0x7f800000u) == 0x7f800000u ? 0.0f : v;
}

/* Both input copies in one pass; they are the record's own, never an
   engine vector. */
EXT_SIGNAL_LOOP void copy_finite(float *__restrict dl, float *__restrict dr, const float *__restrict l,
                                 const float *__restrict r, long n) {
  const long whole = ext::whole_blocks(n);
  for (long i = 0; i < whole; i += ext::SIGNAL_BLOCK)
#pragma GCC unroll 32
    for (long k = i; k < i + ext::SIGNAL_BLOCK; k++) {
      dl[k] = finite_or_zero(l[k]);
      dr[k] = finite_or_zero(r[k]);
    }
  for (long k = whole; k < n; k++) {
    dl[k] = finite_or_zero(l[k]);
    dr[k] = finite_or_zero(r[k]);
  }
}

float meter_of(NatlState *s) {
  double g = (double)s->mingain;
  if (!(g > 1e-6)) g = 1e-6;
  double m = std::trunc(-830.0 * std::log10(g));
  s->mingain = 1.0f;
  return m < 0 ? 0.0f : m > 255 ? 255.0f : (float)m;
}

void set_meter(t_limora *x, int ch, float v) {
  std::atomic_ref<float>(x->meters[ch]).store(v, std::memory_order_relaxed);
}

}  // namespace

void Process_DeInterleaved(t_limora *x, const float *left, const float *right, float *leftout, float *rightout,
                           long n) {
  uint64_t w = std::atomic_ref<uint64_t>(x->published).load(std::memory_order_acquire);
  if (w != x->applied) apply_word(x, w);
  if (settings_value(x->applied, P_BYPASS) || n < MIN_DIRECT || n > MAX_VECTOR) {
    set_meter(x, 0, 0);
    set_meter(x, 1, 0);
    /* sample by sample: the engine may give one vector as an input and an output */
    for (long i = 0; i < n; i++) {
      float l = left[i], r = right[i];
      leftout[i] = l;
      rightout[i] = r;
    }
    return;
  }
  /* both inputs first: either may be the vector an output is written to */
  copy_finite(x->leftcopy, x->rightcopy, left, right, n);
  NatlexecuteFloat_imd_red_SeparateOut(&x->left, x->leftcopy, leftout, (int32_t)n);
  NatlexecuteFloat_imd_red_SeparateOut(&x->right, x->rightcopy, rightout, (int32_t)n);
  if (x->gainon) {
    const float m = x->multiplier;
    for (long i = 0; i < n; i++) leftout[i] *= m;
    for (long i = 0; i < n; i++) rightout[i] *= m;
  }
  set_meter(x, 0, meter_of(&x->left));
  set_meter(x, 1, meter_of(&x->right));
}

/* w: left in, right in, left out, right out, n, object */
intptr_t *limora_perform(intptr_t *w) {
  Process_DeInterleaved((t_limora *)w[6], (const float *)w[1], (const float *)w[2], (float *)w[3], (float *)w[4],
                        (long)w[5]);
  return w + 7;
}

/* Short vectors are gathered into blocks, so the output is the input one
   block late.  A copy never crosses a block's end, whatever n is. */
intptr_t *limora_bufferedperform(intptr_t *w) {
  t_limora *x = (t_limora *)w[6];
  const float *left = (const float *)w[1], *right = (const float *)w[2];
  float *leftout = (float *)w[3], *rightout = (float *)w[4];
  long n = (long)w[5];
  uint32_t restart = std::atomic_ref<uint32_t>(x->restart).load(std::memory_order_acquire);
  if (restart != x->restarted) {
    std::memset(x->blocks[2], 0, sizeof x->blocks[2]);
    std::memset(x->blocks[3], 0, sizeof x->blocks[3]);
    x->blockpos = 0;
    x->restarted = restart;
  }
  for (long done = 0; done < n;) {
    if (x->blockpos >= BLOCK) {
      Process_DeInterleaved(x, x->blocks[0], x->blocks[1], x->blocks[2], x->blocks[3], BLOCK);
      x->blockpos = 0;
    }
    long k = n - done < BLOCK - x->blockpos ? n - done : BLOCK - x->blockpos;
    size_t bytes = sizeof(float) * (size_t)k;
    /* inputs before outputs: the engine may share a vector between them */
    std::memcpy(x->blocks[0] + x->blockpos, left + done, bytes);
    std::memcpy(x->blocks[1] + x->blockpos, right + done, bytes);
    std::memcpy(leftout + done, x->blocks[2] + x->blockpos, bytes);
    std::memcpy(rightout + done, x->blocks[3] + x->blockpos, bytes);
    x->blockpos += (int32_t)k;
    done += k;
  }
  return w + 7;
}
