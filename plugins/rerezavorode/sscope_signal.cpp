/* rerezavorode~'s signal side: buffers made in "dsp", the perform routines
   (audio thread), the frame hand-off and the display clock.
   The perform routines allocate nothing and take no lock: frames pass
   through a triple buffer whose middle index is one atomic word, so the
   frame the display reads is never the one being written. */
#include <cmath>
#include <cstring>

#include "plugins/rerezavorode/fft.h"
#include "plugins/rerezavorode/sscope.h"

namespace {

float *alloc_floats(long n) {
  float *p = (float *)t_getbytes(n * (long)sizeof(float));
  if (p) memset(p, 0, (size_t)n * sizeof(float));
  return p;
}

void free_floats(float *&p, long n) {
  if (p) t_freebytes(p, n * (long)sizeof(float));
  p = nullptr;
}

/* frame buffers of 2F floats, write pointers on the writer's slot */
bool make_frames(t_sscope *x, long f) {
  x->framelen = (int32_t)(2 * f);
  for (float *&b : x->frames) {
    b = alloc_floats(2 * f);
    if (!b) return false;
  }
  x->writeslot = 0;
  x->sharedslot = 1;
  x->readslot = 2;
  x->writere = x->frames[0];
  x->writeim = x->frames[0] + f;
  return true;
}

/* Hands the frame just written to the display and takes the spare. */
void publish(t_sscope *x) {
  const int32_t prev = __atomic_exchange_n(&x->sharedslot, x->writeslot | SSCOPE_SLOT_FRESH, __ATOMIC_ACQ_REL);
  x->writeslot = prev & SSCOPE_SLOT_MASK;
  x->writere = x->frames[x->writeslot];
  x->writeim = x->writere + x->framelen / 2;
}

void announce(t_sscope *x) {
  __atomic_store_n(&x->fresh, 1, __ATOMIC_RELEASE);
  if (__atomic_exchange_n(&x->clockidle, 0, __ATOMIC_ACQ_REL)) clock_delay(x->clock, 0);
}

inline float condition(float v) {
  if (v != v) return 0;
  if (v < -10000.f) return -10000.f;
  if (v > 10000.f) return 10000.f;
  return v;
}

}  // namespace

intptr_t *sscope_perform(intptr_t *w) {
  t_sscope *x = (t_sscope *)w[1];
  const float *in = (const float *)w[2];
  const long n = (long)w[4];
  if (x->box.z_disabled) return w + 5;
  /* conditioned in the ring: the inlet's vector may be read by others */
  float *a = x->ring + x->writepos, *b = x->ringmirror + x->writepos;
  for (long i = 0; i < n; i++) a[i] = b[i] = condition(in[i]);
  const long big = x->fftsize;
  const long pos = (x->writepos + n) % big;
  if (pos % x->hop == 0) {
    float *re = x->writere, *im = x->writeim;
    const float *src = x->ring + (x->winphase + pos) % big;
    const float *win = x->window + x->winphase;
    for (long i = 0; i < big; i++) re[i] = src[i] * win[i];
    realfft(big, re);
    im[0] = 0;
    im[big / 2] = 0;
    for (long k = 1; k < big / 2; k++) {
      const float t = re[big - k];
      im[k] = -t;
      im[big - k] = t;
      re[big - k] = re[k];
    }
    publish(x);
  }
  x->writepos = (int32_t)pos;
  announce(x);
  return w + 5;
}

intptr_t *sscope_performpfft(intptr_t *w) {
  t_sscope *x = (t_sscope *)w[1];
  const float *re = (const float *)w[2], *im = (const float *)w[3];
  const long n = (long)w[4];
  if (x->box.z_disabled) return w + 5;
  memcpy(x->writere, re, (size_t)n * sizeof(float));
  memcpy(x->writeim, im, (size_t)n * sizeof(float));
  publish(x);
  announce(x);
  return w + 5;
}

void sscope_freebuffers(t_sscope *x) {
  free_floats(x->ring, x->ringlen);
  for (float *&b : x->frames) free_floats(b, x->framelen);
  free_floats(x->window, x->framelen);
  x->ringmirror = x->writere = x->writeim = nullptr;
  x->ringlen = x->g = x->framelen = 0;
}

void sscope_recompute_drawndomain(t_sscope *x) {
  const float nyquist = (float)(x->sr / 2);
  for (int i = 0; i < 2; i++) {
    const float v = x->domain[i];
    x->drawndomain[i] = !(v > 0) ? 0 : !(v < nyquist) ? nyquist : v;
  }
}

bool sscope_setup(t_sscope *x, long n, double sr) {
  sscope_freebuffers(x);
  if (sr > 0) x->sr = sr;
  sscope_recompute_drawndomain(x);
  if (x->framehost) {
    x->framesize = (int32_t)n;
    return n > 0 && make_frames(x, n);
  }
  const long big = x->fftsize;
  x->g = (int32_t)(n > big ? n : big);
  x->ringlen = 2 * x->g;
  x->ring = alloc_floats(x->ringlen);
  const bool made = x->ring && make_frames(x, big) && (x->window = alloc_floats(2 * big)) != nullptr;
  if (!made) {
    object_error((t_object *)x, "out of memory");
    sscope_freebuffers(x);
    return false;
  }
  window_hanning(x->window, big);
  memcpy(x->window + big, x->window, (size_t)big * sizeof(float));
  x->writepos = 0;
  x->ringmirror = x->ring + x->g;
  /* the mirror write stays inside the ring only when one size divides
     the other */
  if (n <= 0 || (big % n != 0 && n % big != 0)) {
    object_error((t_object *)x, "vector size %ld does not fit the %ld-point analysis", n, big);
    return false;
  }
  return true;
}

void sscope_dsp(t_sscope *x, t_signal **sp, short *count) {
  const long n = sp[0]->s_n;
  if (sscope_setup(x, n, sp[0]->s_sr)) {
    if (x->framehost && count[0] && count[1])
      dsp_add(sscope_performpfft, 4, x, sp[0]->s_vec, sp[1]->s_vec, n);
    else if (!x->framehost && count[0])
      dsp_add(sscope_perform, 4, x, sp[0]->s_vec, sp[1]->s_vec, n);
  }
  __atomic_store_n(&x->clockidle, 1, __ATOMIC_RELEASE);
  jbox_redraw(&x->box.z_box);
}

const float *sscope_takeframe(t_sscope *x) {
  if (!x->frames[0]) return nullptr;
  if (__atomic_load_n(&x->sharedslot, __ATOMIC_ACQUIRE) & SSCOPE_SLOT_FRESH) {
    const int32_t prev = __atomic_exchange_n(&x->sharedslot, x->readslot, __ATOMIC_ACQ_REL);
    x->readslot = prev & SSCOPE_SLOT_MASK;
  }
  return x->frames[x->readslot];
}

void sscope_tick(t_sscope *x) {
  if (sys_getdspobjdspstate((t_object *)x) && x->interval > 0) clock_delay(x->clock, x->interval);
  else clock_unset(x->clock);
  if (__atomic_exchange_n(&x->fresh, 0, __ATOMIC_ACQ_REL)) jbox_redraw(&x->box.z_box);
}
