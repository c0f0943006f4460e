/* dcval~: a constant signal, every sample the value last set by a number.
   A signal into the inlet does not change the output. */
#include <atomic>
#include <cstddef>

#include "plugins/common/sigloops.h"
#include "zek/zek.h"
#include "zek/zek_dsp.h"

namespace {

struct t_dcval {
  t_pxobject ob;
  float value; /* set on the main thread, read on the audio thread */
};

t_class *s_dcval_class;

void set_value(t_dcval *x, float v) { std::atomic_ref<float>(x->value).store(v, std::memory_order_relaxed); }

EXT_SIGNAL_LOOP intptr_t *dcval_perform(intptr_t *w) {
  float *value = (float *)w[1];
  float *out = (float *)w[2];
  long n = (long)w[3];
  float v = std::atomic_ref<float>(*value).load(std::memory_order_relaxed);
  const long whole = ext::whole_blocks(n);
#pragma GCC ivdep
  for (long i = 0; i < whole; i += ext::SIGNAL_BLOCK)
#pragma GCC unroll 32
    for (long j = i; j < i + ext::SIGNAL_BLOCK; j++) out[j] = v;
#pragma GCC ivdep
  for (long j = whole; j < n; j++) out[j] = v;
  return w + 4;
}

void dcval_dsp(t_dcval *x, t_signal **sp, short *) {
  dsp_add(dcval_perform, 3, &x->value, sp[1]->s_vec, (intptr_t)sp[1]->s_n);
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
