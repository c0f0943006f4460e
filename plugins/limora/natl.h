/* One channel of a look-ahead peak limiter: the signal is delayed by a few
   samples while a detector looks at the samples still to come and lowers
   the gain before a peak arrives, so that the output stays within
   -threshold..threshold.  A plain record: no allocation, no locks, no
   calls into the host.  Time constants count samples, whatever the rate. */
#ifndef ZEK_PLUGINS_LIMORA_NATL_H
#define ZEK_PLUGINS_LIMORA_NATL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { NATL_DELAY_MAX = 500, NATL_DELAY_CLEARED = 80 };

typedef struct NatlState {
  float gain;         /* limiting gain set by the detector, 0 < gain <= 1 */
  float mingain;      /* lowest applied gain since the caller reset it to 1 */
  int32_t hold;       /* samples before the release may raise the gain */
  float fastgain;     /* limiting gain after the fast smoothing */
  float release;      /* per-sample factor (> 1) of the gain in release */
  int32_t holdlength; /* loaded into hold when a peak is caught */
  float fastcoef;     /* smoothing coefficient of the fast gain */
  int32_t delaybytes; /* look-ahead delay D, 4 bytes a sample */
  float delay[NATL_DELAY_MAX]; /* first D entries: the previous block's last D inputs */
  float threshold;    /* linear threshold T > 0 */
  float slowgain;     /* the fast gain after a slow smoothing by 2^-10 */
} NatlState;

/* type 1..4 sets hold length, fast coefficient and delay; another type
   keeps them.  The hold counter keeps its value. */
void NatlinitializeFloat(NatlState *s, int32_t type, float release, float threshold);
/* Replaces the threshold only: gains, hold and delay line carry on. */
void NatlSetThresholdFloat(NatlState *s, float threshold);
/* Silences the start of the delay line. */
void NatlBufferInitFloat(NatlState *s);
/* Limits n samples from in into out; the arrays must not overlap. */
void NatlexecuteFloat_imd_red_SeparateOut(NatlState *s, const float *in, float *out, int32_t n);

#ifdef __cplusplus
}
#endif

#endif
