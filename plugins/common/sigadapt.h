/* Output adapters shared by the objects that feed the engine's output
   channels: the choice of routine for an input of another rate or vector
   size, and the arithmetic that adds one input vector into an engine
   output vector.  Adders never overwrite (several objects may feed one
   channel) and count a NaN sample as 0.  Invariant kept by the plan: a
   chunk written at a position never passes the engine vector. */
#ifndef ZEK_PLUGINS_SIGADAPT_H
#define ZEK_PLUGINS_SIGADAPT_H

#include <cstdint>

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

/* out[k] += in[k], k < n */
void sigadapt_add_direct(const float *in, float *out, long n);
/* The adders below write at pos (0 when pos is at or past V) and answer
   the position after what they wrote; the caller keeps it. */
/* Every q-th input sample, n / q of them. */
int32_t sigadapt_add_down(const float *in, float *out, long n, long V, long q, int32_t pos);
/* Each input sample q times. */
int32_t sigadapt_add_up(const float *in, float *out, long n, long V, long q, int32_t pos);
/* The whole input. */
int32_t sigadapt_add_size(const float *in, float *out, long n, long V, int32_t pos);

/* Starts the engine bound to "dsp" for an output object: over every
   patcher, or (local) over the window's.  Without an engine nothing
   happens; with one, the object's current inlet is reset first. */
void sigadapt_start(int32_t *current_inlet, bool local, void *window);

}  // namespace ext

#endif
