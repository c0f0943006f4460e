/* Output adapters: see sigadapt.h.  The adders run on the audio thread
   and touch nothing but their arguments. */
#include "plugins/common/sigadapt.h"

#include "plugins/common/sigloops.h"

#include "zek/zek.h"
#include "zek/zek_dsp.h"

namespace ext {

namespace {

inline float finite_or_zero(float v) { return nan_as_zero(v); }

/* The position wraps before writing, so a plan whose chunk divides V
   always writes inside [0, V). */
inline int32_t wrap(int32_t pos, long V) { return pos < 0 || pos >= V ? 0 : pos; }

}  // namespace

// Chooses how a chain vector of n samples at rate s is written into an engine vector of V samples
// at rate R. Returns null when the pair can be adapted, otherwise the error text. The plan is
// filled in either way, so its fields count only after a null return. chunk is the number of
// output samples one adder call writes, and V / chunk calls fill the engine vector.
const char *sigadapt_plan(long n, double s, long V, double R, SigAdaptPlan *plan) {
  plan->kind = SIGADAPT_DIRECT;
  plan->q = 1;
  plan->chunk = n;
  // Comes first because n is a divisor further down.
  if (n <= 0 || V <= 0) return "vector size mismatch";
  if (n == V && s == R) return nullptr;
  // The chain is faster: with n = 128, s = 96000 and R = 48000, q is 2 and chunk is 64, so V = 256
  // takes four calls and V = 100 is refused. A rate R of zero gives chunk 0, which is refused
  // before the modulo can divide by it.
  if (s > R) {
    long q = R > 0 ? (long)(s / R) : 0;
    long chunk = q > 0 ? n / q : 0;
    plan->kind = SIGADAPT_DOWN;
    plan->q = q;
    plan->chunk = chunk;
    if (chunk <= 0 || V < chunk || V % chunk) return "vector size downsample mismatch";
    return nullptr;
  }
  // The chain is slower: with n = 64, s = 48000 and R = 96000, q is 2 and chunk is 128. A rate s
  // of zero gives q = 0 and is refused before the modulo.
  if (R > s) {
    long q = s > 0 ? (long)(R / s) : 0;
    long chunk = n * q;
    plan->kind = SIGADAPT_UP;
    plan->q = q;
    plan->chunk = chunk;
    if (q <= 0 || V < chunk || V % chunk) return "vector size upsample mismatch";
    return nullptr;
  }
  // Equal rates, different sizes. n = 64 into V = 512 takes eight calls; a chain vector longer
  // than the engine's is refused, as no adder splits its input over several engine vectors.
  plan->kind = SIGADAPT_SIZE;
  if (n > V || V % n) return "vector size mismatch";
  return nullptr;
}

/* in is a vector of the chain, out one of the engine's outputs */
template <bool FIRST>
inline void direct(const float *__restrict in, float *__restrict out, long n) {
  const long whole = whole_blocks(n);
#pragma GCC ivdep
  for (long i = 0; i < whole; i += SIGNAL_BLOCK)
#pragma GCC unroll 32
    for (long k = i; k < i + SIGNAL_BLOCK; k++) out[k] = FIRST ? zero_plus(in[k]) : out[k] + nan_as_zero(in[k]);
  sigadapt_samples<FIRST>(in + whole, out + whole, n - whole);
}

EXT_SIGNAL_LOOP void sigadapt_add_direct(const float *__restrict in, float *__restrict out, long n) {
  direct<false>(in, out, n);
}
// Overwrites out instead of adding, so whatever the buffer held before does not matter; later
// writers to the same output must use the adding form.
EXT_SIGNAL_LOOP void sigadapt_put_direct(const float *__restrict in, float *__restrict out, long n) {
  direct<true>(in, out, n);
}

// Keeps every q-th sample, without filtering, and returns the position for the next call. With n =
// 128, q = 2 and V = 256 the positions returned are 64, 128, 192 and 256; the last is outside the
// vector and becomes 0 when the next call wraps it.
int32_t sigadapt_add_down(const float *in, float *out, long n, long V, long q, int32_t pos) {
  long m = n / q;
  pos = wrap(pos, V);
  float *o = out + pos;
  for (long k = 0; k < m; k++) o[k] += finite_or_zero(in[k * q]);
  return pos + (int32_t)m;
}

// Repeats each input sample q times, without interpolation: n = 64 and q = 2 advance the position
// by 128.
int32_t sigadapt_add_up(const float *in, float *out, long n, long V, long q, int32_t pos) {
  pos = wrap(pos, V);
  float *o = out + pos;
  for (long k = 0; k < n; k++) {
    float v = finite_or_zero(in[k]);
    for (long j = 0; j < q; j++) *o++ += v;
  }
  return pos + (int32_t)(n * q);
}

int32_t sigadapt_add_size(const float *in, float *out, long n, long V, int32_t pos) {
  pos = wrap(pos, V);
  float *o = out + pos;
  for (long k = 0; k < n; k++) o[k] += finite_or_zero(in[k]);
  return pos + (int32_t)n;
}

// The result is never null: with no engine, no such method or a null answer, the caller gets one
// shared empty record. As all callers share it, it must not be written to.
t_dsp_outstate *sigadapt_outstates(t_object *engine) {
  static t_symbol *s = gensym("outputfresh");
  static t_dsp_outstate none = {nullptr, nullptr, 0};
  auto fn = engine ? (t_dsp_outputfresh_fn)zgetfn(engine, s) : nullptr;
  t_dsp_outstate *r = fn ? fn(engine) : nullptr;
  return r ? r : &none;
}

// Works on the object bound to the symbol dsp; with none bound it returns early and leaves
// current_inlet as it was. A local start passes the window to startwindow, any other calls start,
// and an engine lacking the method is left alone.
void sigadapt_start(int32_t *current_inlet, bool local, void *window) {
  t_object *e = gensym("dsp")->s_thing;
  if (!e) return;
  *current_inlet = 0;
  if (!local) {
    z_patcher_for_dsp(nullptr);
    if (method m = zgetfn(e, gensym("start"))) m(e, 0L);
  } else if (method m = zgetfn(e, gensym("startwindow"))) {
    m(e, window);
  }
}

}  // namespace ext
