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

void NatlexecuteFloat_imd_red_SeparateOut(NatlState *s, const float *in, float *out, int32_t n) {
  float g = s->gain < 0.0f ? 0.0f : s->gain;
  if (g == 0.0f) g = 1.0f;
  float u = s->mingain == 0.0f ? 1.0f : s->mingain;
  int32_t h = s->hold;
  float f = s->fastgain, sl = s->slowgain;
  const float T = s->threshold, c = s->fastcoef, R = s->release;
  const int32_t H = s->holdlength;
  int32_t D = s->delaybytes / 4;
  if (D < 0) D = 0;
  if (D > NATL_DELAY_MAX) D = NATL_DELAY_MAX;
  if (n < 0) n = 0;

  for (int32_t i = 0; i < n; i++) {
    if (h > 0) {
      h--;
    } else if (g < 1.0f) {
      g = g * R;
      if (g > 1.0f) g = 1.0f;
    }
    f = f + (g - f) * c;
    sl = sl + (f - sl) * SLOW_COEF;
    const float a = sl < f ? sl : f;
    const float xd = i < D ? s->delay[i] : in[i - D];
    const float y = a * xd;
    out[i] = y < -T ? -T : y > T ? T : y;
    if (a < u) u = a;
    const float x = in[i];
    int caught = 0;
    if (g * x > T) {
      g = T / x;
      caught = 1;
    } else if (g * x < -T) {
      g = T / -x;
      caught = 1;
    }
    if (caught) {
      if (g > 1.0f) g = 1.0f;
      h = H;
    }
  }

  if (n >= D) {
    memcpy(s->delay, in + (n - D), sizeof(float) * (size_t)D);
  } else {
    /* a block shorter than the delay: the line moves on by n samples */
    memmove(s->delay, s->delay + n, sizeof(float) * (size_t)(D - n));
    memcpy(s->delay + (D - n), in, sizeof(float) * (size_t)n);
  }
  s->gain = g;
  s->fastgain = f;
  s->slowgain = sl;
  s->mingain = u;
  s->hold = h;
}
