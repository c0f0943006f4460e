/* Signal plug-in tests: a patcher to put boxes in, cords between them, and
   two test-only signal classes, a source and a capture.
     tsig~ v [step]  outputs v + step * k, k counting the samples it has
                     made (step 0: a constant)
     tcap~           keeps the last vector of its input
   The plug-in bundles load from the build's plug-in folder. */
#ifndef ZEK_TESTS_PLUGINS_SENDSIG_FIXTURE_H
#define ZEK_TESTS_PLUGINS_SENDSIG_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/paths/pathcache_private.h"
#include "plugins/common/commonsyms.cpp"
#include "plugins/common/ext_test.cpp"
#include "tests/builtins/box_fixture.h"
#include "zek/zek.h"
#include "zek/zek_dsp.h"

namespace sigtest {

struct TSig {
  t_pxobject ob;
  float value, step;
  double k;
};

struct TCap {
  t_pxobject ob;
  float last[4096];
  long n;
  long vectors;
};

inline intptr_t *tsig_perform(intptr_t *w) {
  TSig *x = (TSig *)w[1];
  float *out = (float *)w[2];
  long n = (long)w[3];
  if (x->ob.z_disabled) return w + 4;
  for (long i = 0; i < n; i++) out[i] = x->value + x->step * (float)(x->k + (double)i);
  x->k += (double)n;
  return w + 4;
}
inline void tsig_dsp(TSig *x, t_signal **sp, short *) {
  dsp_add(tsig_perform, 3, x, sp[1]->s_vec, (intptr_t)sp[1]->s_n);
}
inline void *tsig_new(t_symbol *, long ac, t_atom *av) {
  TSig *x = (TSig *)object_alloc(class_findbyname(gensym("box"), gensym("tsig~")));
  z_dsp_setup(&x->ob, 1);
  outlet_new(x, "signal");
  x->value = ac > 0 ? (float)atom_getfloat(av) : 0.f;
  x->step = ac > 1 ? (float)atom_getfloat(av + 1) : 0.f;
  x->k = 0;
  return x;
}
inline void tsig_float(TSig *x, double f) { x->value = (float)f; }
inline void tsig_int(TSig *x, t_atom_long n) { x->value = (float)n; }
inline void tsig_free(TSig *x) { z_dsp_free(&x->ob); }

inline intptr_t *tcap_perform(intptr_t *w) {
  TCap *x = (TCap *)w[1];
  const float *in = (const float *)w[2];
  long n = (long)w[3];
  memcpy(x->last, in, (size_t)n * sizeof(float));
  x->n = n;
  x->vectors++;
  return w + 4;
}
inline void tcap_dsp(TCap *x, t_signal **sp, short *) {
  dsp_add(tcap_perform, 3, x, sp[0]->s_vec, (intptr_t)sp[0]->s_n);
}
inline void *tcap_new(t_symbol *, long, t_atom *) {
  TCap *x = (TCap *)object_alloc(class_findbyname(gensym("box"), gensym("tcap~")));
  z_dsp_setup(&x->ob, 1);
  x->n = 0;
  x->vectors = 0;
  return x;
}
inline void tcap_free(TCap *x) { z_dsp_free(&x->ob); }

struct Logger {
  t_object ob;
};
inline void logger_log(Logger *, const char *) {}

/* Kernel, classes, the plug-in folder on the search path. */
inline void prepare() {
  static bool done = [] {
    zek_kernel_init();
    t_class *c = class_new("tsig~", (method)tsig_new, (method)tsig_free, (long)sizeof(TSig),
                           nullptr, ATOM_VARIABLE, 0);
    class_addmethod(c, (method)tsig_dsp, "dsp", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)tsig_float, "float", ATOM_FLOAT, 0);
    class_addmethod(c, (method)tsig_int, "int", ATOM_LONG, 0);
    class_dspinit(c);
    class_register(gensym("box"), c);
    c = class_new("tcap~", (method)tcap_new, (method)tcap_free, (long)sizeof(TCap), nullptr,
                  ATOM_VARIABLE, 0);
    class_addmethod(c, (method)tcap_dsp, "dsp", ATOM_UNTYPED, 0);
    class_dspinit(c);
    class_register(gensym("box"), c);
    c = class_new("sigtestlogger", nullptr, nullptr, (long)sizeof(Logger), nullptr, 0);
    class_addmethod(c, (method)logger_log, "log", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), c);
    t_pathobject *p = pathobject_newfromstring(ZEK_PLUGIN_DIR);
    short id = p ? pathobject_genpath(p) : 0;
    pathobject_free(p);
    path_addpath(id, 0, 0);
    path_freecache();
    path_buildcache();
    return true;
  }();
  (void)done;
}

/* A patcher of boxes made from text, joined by cords. */
class Patch {
 public:
  Patch() {
    prepare();
    log_ = object_alloc(class_findbyname(gensym("nobox"), gensym("sigtestlogger")));
    p = ext::test_patcher_create((t_object *)log_);
  }
  ~Patch() {
    if (p) object_free(p);
    object_free(log_);
  }
  t_object *add(const char *text) { return ext::test_patcher_object_add((t_object *)log_, p, text); }
  bool cord(t_object *a, long out, t_object *b, long in) {
    return ext::test_patcher_object_connect((t_object *)log_, p, a, out, b, in) != nullptr;
  }
  /* Frees the box holding o. */
  void remove(t_object *o) {
    t_object *box = nullptr;
    object_obex_lookup(o, gensym("#B"), &box);
    if (box) jpatcher_deleteobj((t_jpatcher *)p, (t_jbox *)box);
  }
  t_object *p = nullptr;

 private:
  void *log_;
};

inline TCap *cap(t_object *o) { return (TCap *)o; }

}  // namespace sigtest

#endif
