/* dcval~: a constant signal, every sample the value last set by a number.
   A signal into the inlet does not change the output.  The outlet's
   vector is this object's alone and read-only for the rest of the chain,
   so a vector whose value has not changed is left as the last one wrote
   it; the bits last written live in the routine's own word, which a new
   chain starts afresh. */
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "plugins/common/sigloops.h"
#include "zek/zek.h"
#include "zek/zek_dsp.h"

namespace {

struct t_dcval {
  t_pxobject ob;
  float value; /* set on the main thread, read on the audio thread */
};

t_class *s_dcval_class;

/* no float's bits: the vector has not been filled in this chain */
constexpr intptr_t NOT_FILLED = -1;

void set_value(t_dcval *x, float v) { std::atomic_ref<float>(x->value).store(v, std::memory_order_relaxed); }

EXT_SIGNAL_LOOP __attribute__((noinline)) void fill(float *out, long n, float v) {
  const long whole = ext::whole_blocks(n);
#pragma GCC ivdep
  for (long i = 0; i < whole; i += ext::SIGNAL_BLOCK)
#pragma GCC unroll 32
    for (long j = i; j < i + ext::SIGNAL_BLOCK; j++) out[j] = v;
#pragma GCC ivdep
  for (long j = whole; j < n; j++) out[j] = v;
}

intptr_t *dcval_perform(intptr_t *w) {
  float v = std::atomic_ref<float>(*(float *)w[1]).load(std::memory_order_relaxed);
  const intptr_t bits = (intptr_t)std::bit_cast<uint32_t>(v);
  if (bits != w[4]) [[unlikely]] {
    w[4] = bits;
    fill((float *)w[2], (long)w[3], v);
  }
  return w + 5;
}

/* (&value, output, n, bits last written) */
void dcval_dsp(t_dcval *x, t_signal **sp, short *) {
  dsp_add(dcval_perform, 4, &x->value, sp[1]->s_vec, (intptr_t)sp[1]->s_n, NOT_FILLED);
}

void dcval_float(t_dcval *x, double f) { set_value(x, (float)f); }
void dcval_int(t_dcval *x, t_atom_long n) { set_value(x, (float)n); }
void dcval_bang(t_dcval *) {}

void dcval_assist(t_dcval *, void *, long kind, long, char *dst) {
  if (dst) strncpy_zero(dst, kind == 1 ? "(signal) float Sets Value" : "(signal) Output", 512);
}

void *dcval_new(t_symbol *, long ac, t_atom *av) {
  t_dcval *x = (t_dcval *)object_alloc(s_dcval_class);
  if (!x) return nullptr;
  set_value(x, 0);
  if (ac > 0 && av) {
    short t = atom_gettype(av);
    if (t == ATOM_LONG || t == ATOM_FLOAT) set_value(x, (float)atom_getfloat(av));
    else object_error((t_object *)x, "bad argument.");
  }
  z_dsp_setup(&x->ob, 1);
  outlet_new(x, "signal");
  return x;
}

}  // namespace

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  t_class *c = class_new("dcval~", (method)dcval_new, (method)z_dsp_free, (long)sizeof(t_dcval), nullptr,
                         ATOM_VARIABLE, 0);
  class_addmethod(c, (method)dcval_float, "float", ATOM_FLOAT, 0);
  class_addmethod(c, (method)dcval_int, "int", ATOM_LONG, 0);
  t_symbol *sticky = gensym("sticky_method"), *undoc = gensym("undocumented");
  class_sticky(c, sticky, undoc, attribute_new_parse("undocumented", gensym("long"), 0, "1"));
  class_addmethod(c, (method)dcval_bang, "bang", 0);
  class_sticky_clear(c, sticky, undoc);
  class_addmethod(c, (method)dcval_dsp, "dsp", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)dcval_assist, "assist", ATOM_UNTYPED, 0);
  class_dspinit(c);
  class_register(gensym("box"), c);
  s_dcval_class = c;
  return 0;
}
