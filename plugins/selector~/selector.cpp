/* selector~: routes one of k signal inputs (or none) to the outlet.  The
   choice is an int, or, with a signal in the left inlet, that signal read
   sample by sample.  Switching is immediate. */
#include <cstdio>
#include <cstring>

#include "zek/zek.h"
#include "zek/zek_dsp.h"

namespace {

constexpr long MAX_INPUTS = 500;

struct t_selector {
  t_pxobject ob;
  int32_t inputs;  /* k, 1..500 */
  int32_t open;    /* 0 (none) .. k; read on the audio thread */
  int32_t control; /* 1 when inlet 0 carried a signal at the last dsp */
};

t_messlist *s_selector_class;

bool disabled(const t_selector *x) { return __atomic_load_n(&x->ob.z_disabled, __ATOMIC_RELAXED) != 0; }

/* w: object, output, n, inlet 0 .. inlet k */
intptr_t *selector_perform_int(intptr_t *w) {
  t_selector *x = (t_selector *)w[1];
  long k = x->inputs;
  if (!disabled(x)) {
    float *out = (float *)w[2];
    long n = (long)w[3];
    int32_t open = __atomic_load_n(&x->open, __ATOMIC_RELAXED);
    if (open <= 0 || open > k) memset(out, 0, (size_t)n * sizeof(float));
    else memmove(out, (const float *)w[4 + open], (size_t)n * sizeof(float));
  }
  return w + k + 5;
}

intptr_t *selector_perform_signal(intptr_t *w) {
  t_selector *x = (t_selector *)w[1];
  long k = x->inputs;
  if (!disabled(x)) {
    float *out = (float *)w[2];
    long n = (long)w[3];
    const float *control = (const float *)w[4];
    for (long i = 0; i < n; i++) {
      float c = control[i];
      /* the truncated value must lie in 1..k; NaN and huge values fail the
         test instead of converting */
      out[i] = (c >= 1.0f && c < (float)(k + 1)) ? ((const float *)w[4 + (long)c])[i] : 0.0f;
    }
  }
  return w + k + 5;
}

void selector_int(t_selector *x, long n) {
  int32_t open = n < 0 ? 0 : n > x->inputs ? x->inputs : (int32_t)n;
  __atomic_store_n(&x->open, open, __ATOMIC_RELAXED);
}

void selector_dsp(t_selector *x, t_signal **sp, short *count) {
  long k = x->inputs;
  long words = k + 4;
  void **block = (void **)t_getbytes(words * (long)sizeof(void *));
  if (!block) return;
  block[0] = x;
  block[1] = sp[k + 1]->s_vec;
  block[2] = (void *)(intptr_t)sp[0]->s_n;
  for (long j = 0; j <= k; j++) block[3 + j] = sp[j]->s_vec;
  x->control = count[0] ? 1 : 0;
  dsp_addv(x->control ? selector_perform_signal : selector_perform_int, words, block);
  t_freebytes(block, words * (long)sizeof(void *));
}

void selector_assist(t_selector *x, void *, long kind, long index, char *dst) {
  if (!dst) return;
  if (kind != 1) snprintf(dst, 512, "(signal) Output");
  else if (index == 0) snprintf(dst, 512, "int/signal Turns Input Off or Routes to Output");
  else snprintf(dst, 512, "(signal) Input %ld (%s)", index, index == x->open ? "Open" : "Closed");
}

void *selector_new(long inputs, long open) {
  t_selector *x = (t_selector *)newobject(s_selector_class);
  if (!x) return nullptr;
  long k = inputs <= 0 ? 1 : inputs > MAX_INPUTS ? MAX_INPUTS : inputs;
  x->inputs = (int32_t)k;
  z_dsp_setup(&x->ob, k + 1);
  x->open = open < 0 ? 0 : open > k ? (int32_t)k : (int32_t)open;
  x->control = 0;
  outlet_new(x, "signal");
  return x;
}

void selector_free(t_selector *x) { z_dsp_free(&x->ob); }

}  // namespace

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  setup(&s_selector_class, (method)selector_new, (method)selector_free, (short)sizeof(t_selector), nullptr,
        ATOM_LONG_DEFAULT, ATOM_LONG_DEFAULT, 0);
  addint((method)selector_int);
  addmess((method)selector_dsp, "dsp", ATOM_UNTYPED, 0);
  addmess((method)selector_assist, "assist", ATOM_UNTYPED, 0);
  z_add_signalmethod();
  return 0;
}
