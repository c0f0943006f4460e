/* The look-ahead limiter.  Built with -ffp-contract=off: every step rounds
   as written, so a block gives the same bits on every build.  The order of
   the steps inside one sample fixes the timing (a peak is seen D samples
   before it is output), so it must not be rearranged. */
#include "plugins/limora/natl.h"

#include <string.h>

static const float SLOW_COEF = 0.0009765625f; /* 2^-10 */

void NatlBufferInitFloat(NatlState *s) { memset(s->delay, 0, sizeof(float) * NATL_DELAY_CLEARED); }

void NatlSetThresholdFloat(NatlState *s, float threshold) { s->threshold = threshold; }

void NatlinitializeFloat(NatlState *s, int32_t type, float release, float threshold) {
  static const struct {
    int32_t hold;
    float coef;
    int32_t delay;
  } kTypes[4] = {{11, 0.25f, 9}, {41, 0.125f, 39}, {81, 0.0625f, 79}, {161, 0.0625f, 79}};
  s->threshold = threshold;
  if (type >= 1 && type <= 4) {
    s->holdlength = kTypes[type - 1].hold;
    s->fastcoef = kTypes[type - 1].coef;
    s->delaybytes = kTypes[type - 1].delay * 4;
  }
  s->gain = 1.0f;
  s->fastgain = 1.0f;
  s->mingain = 1.0f;
  s->slowgain = 1.0f;
  s->release = release;
  NatlBufferInitFloat(s);
}

/* The running values of one call, kept in registers. */
typedef struct {
  float g, u, f, sl;
  int32_t h;
} Run;

/* One sample: hold or release, both smoothings, the output from the
   delayed sample xd, then the look-ahead sample x caught. */
static inline float run_sample(Run *r, float xd, float x, float T, float c, float R, int32_t H) {
  if (r->h > 0) {
    r->h--;
  } else if (r->g < 1.0f) {
    r->g = r->g * R;
    if (r->g > 1.0f) r->g = 1.0f;
  }
  r->f = r->f + (r->g - r->f) * c;
  r->sl = r->sl + (r->f - r->sl) * SLOW_COEF;
  const float a = r->sl < r->f ? r->sl : r->f;
  const float y = a * xd;
  if (a < r->u) r->u = a;
  int caught = 0;
  if (r->g * x > T) {
    r->g = T / x;
    caught = 1;
  } else if (r->g * x < -T) {
    r->g = T / -x;
    caught = 1;
  }
  if (caught) {
    if (r->g > 1.0f) r->g = 1.0f;
    r->h = H;
  }
  return y < -T ? -T : y > T ? T : y;
}

void NatlexecuteFloat_imd_red_SeparateOut(NatlState *s, const float *in, float *out, int32_t n) {
  Run r;
  r.g = s->gain < 0.0f ? 0.0f : s->gain;
  if (r.g == 0.0f) r.g = 1.0f;
  r.u = s->mingain == 0.0f ? 1.0f : s->mingain;
  r.h = s->hold;
  r.f = s->fastgain;
  r.sl = s->slowgain;
  const float T = s->threshold, c = s->fastcoef, R = s->release;
  const int32_t H = s->holdlength;
  int32_t D = s->delaybytes / 4;
  if (D < 0) D = 0;
  if (D > NATL_DELAY_MAX) D = NATL_DELAY_MAX;
  if (n < 0) n = 0;

  /* the first D outputs come from the delay line, the rest from the input
     D samples back: two runs, no test a sample */
  const int32_t head = n < D ? n : D;
  for (int32_t i = 0; i < head; i++) out[i] = run_sample(&r, s->delay[i], in[i], T, c, R, H);
  for (int32_t i = head, j = 0; i < n; i++, j++) out[i] = run_sample(&r, in[j], in[i], T, c, R, H);

  if (n >= D) {
    memcpy(s->delay, in + (n - D), sizeof(float) * (size_t)D);
  } else {
    /* a block shorter than the delay: the line moves on by n samples */
    memmove(s->delay, s->delay + n, sizeof(float) * (size_t)(D - n));
    memcpy(s->delay + (D - n), in, sizeof(float) * (size_t)n);
  }
  s->gain = r.g;
  s->fastgain = r.f;
  s->slowgain = r.sl;
  s->mingain = r.u;
  s->hold = r.h;
}
