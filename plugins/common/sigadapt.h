/* Output adapters shared by the objects that feed the engine's output
   channels: the choice of routine for an input of another rate or vector
   size, and the arithmetic that adds one input vector into an engine
   output vector.  Adders never overwrite (several objects may feed one
   channel) and count a NaN sample as 0; the first writer of a vector
   into a channel the engine has not cleared stores what 0 + x would be.
   Invariant kept by the plan: a chunk written at a position never passes
   the engine vector. */
#ifndef ZEK_PLUGINS_SIGADAPT_H
#define ZEK_PLUGINS_SIGADAPT_H

#include <atomic>
#include <cstdint>

#include "plugins/common/sigloops.h"
#include "zek/zek_dsp.h"

namespace ext {

enum SigAdaptKind { SIGADAPT_DIRECT = 0, SIGADAPT_DOWN = 1, SIGADAPT_UP = 2, SIGADAPT_SIZE = 3 };

struct SigAdaptPlan {
  SigAdaptKind kind;
  long q;     /* rate ratio (down and up), else 1 */
  long chunk; /* output samples written per run */
};

/* Chooses the routine for an input vector of n samples at rate s feeding
   an engine vector of V samples at rate R.  Answers null, or the line to
   post when the input cannot be fitted ("vector size downsample
   mismatch", "vector size upsample mismatch", "vector size mismatch").
   A chunk that does not divide V is refused too: it would run past the
   engine vector at the wrap. */
const char *sigadapt_plan(long n, double s, long V, double R, SigAdaptPlan *plan);

inline float nan_as_zero(float v) { return v != v ? 0.0f : v; }
/* 0 + v with NaN as 0: v, but +0 for -0 and NaN (one ordered compare) */
inline float zero_plus(float v) { return __builtin_islessgreater(v, 0.0f) ? v : 0.0f; }

/* out[k] += in[k] (FIRST: out[k] = 0 + in[k]), k < n, NaN as 0; inline,
   so that a routine built for wider vectors gets them here too */
template <bool FIRST>
inline void sigadapt_samples(const float *__restrict in, float *__restrict out, long n) {
  for (long k = 0; k < n; k++) out[k] = FIRST ? zero_plus(in[k]) : out[k] + nan_as_zero(in[k]);
}
/* The same for n a positive multiple of SIGNAL_WIDE. */
constexpr long SIGNAL_WIDE = 2 * SIGNAL_BLOCK; /* the literal of the unroll pragma */
template <bool FIRST>
inline void sigadapt_wide(const float *__restrict in, float *__restrict out, long n) {
  long i = 0;
  do {
#pragma GCC unroll 64
    for (long k = i; k < i + SIGNAL_WIDE; k++) out[k] = FIRST ? zero_plus(in[k]) : out[k] + nan_as_zero(in[k]);
  } while ((i += SIGNAL_WIDE) != n);
}

/* The engine's states of its output buffers, or, when it clears them
   itself, states of no buffer. */
t_dsp_outstate *sigadapt_outstates(t_object *engine);

/* True when this writer is the first of the vector into the buffer of
   entry (whose state it then marks written): it must write the whole
   vector.  False for an entry not among the states. */
inline bool sigadapt_first(t_dsp_outstate *s, float **entry) {
  uintptr_t k = ((uintptr_t)entry - (uintptr_t)s->buffers) / sizeof(float *);
  if (k >= (uintptr_t)s->count || s->state[k] == DSP_OUT_WRITTEN) return false;
  s->state[k] = DSP_OUT_WRITTEN;
  return true;
}

/* out[k] += in[k], k < n */
void sigadapt_add_direct(const float *in, float *out, long n);
/* out[k] = 0 + in[k], k < n */
void sigadapt_put_direct(const float *in, float *out, long n);
/* The adders below write at pos (0 when pos is at or past V) and answer
   the position after what they wrote; the caller keeps it. */
/* Every q-th input sample, n / q of them. */
int32_t sigadapt_add_down(const float *in, float *out, long n, long V, long q, int32_t pos);
/* Each input sample q times. */
int32_t sigadapt_add_up(const float *in, float *out, long n, long V, long q, int32_t pos);
/* The whole input. */
int32_t sigadapt_add_size(const float *in, float *out, long n, long V, int32_t pos);

/* The resampling routines of a box T that feeds outputs, on the arguments
   (object, input, output key, n, V, q, slot), without q for a change of
   size alone.  OUTPUT answers the box's output for the key, already
   cleared where this is the vector's first writer, or null to add nothing;
   SLOT the slot that keeps the routine's position between vectors. */
template <class T, float *(*OUTPUT)(T *, intptr_t, long), std::atomic<int32_t> &(*SLOT)(T *, intptr_t)>
struct SigAdaptRoutines {
  template <int32_t (*ADD)(const float *, float *, long, long, long, int32_t)>
  static intptr_t *resample(intptr_t *w) {
    T *x = (T *)w[1];
    if (float *out = OUTPUT(x, w[3], (long)w[5])) {
      std::atomic<int32_t> &pos = SLOT(x, w[7]);
      pos.store(ADD((const float *)w[2], out, (long)w[4], (long)w[5], (long)w[6], pos.load(std::memory_order_relaxed)),
                std::memory_order_relaxed);
    }
    return w + 8;
  }
  static intptr_t *down(intptr_t *w) { return resample<sigadapt_add_down>(w); }
  static intptr_t *up(intptr_t *w) { return resample<sigadapt_add_up>(w); }
  static intptr_t *size(intptr_t *w) {
    T *x = (T *)w[1];
    if (float *out = OUTPUT(x, w[3], (long)w[5])) {
      std::atomic<int32_t> &pos = SLOT(x, w[6]);
      pos.store(sigadapt_add_size((const float *)w[2], out, (long)w[4], (long)w[5], pos.load(std::memory_order_relaxed)),
                std::memory_order_relaxed);
    }
    return w + 7;
  }
};

/* Starts the engine bound to "dsp" for an output object: over every
   patcher, or (local) over the window's.  Without an engine nothing
   happens; with one, the object's current inlet is reset first. */
void sigadapt_start(int32_t *current_inlet, bool local, void *window);

}  // namespace ext

#endif
