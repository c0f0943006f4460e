/* Signal plug-in tests: boxes made from their text in a patcher, joined by
   cords, a "tap~" box that keeps every sample reaching its inlet, a
   "pattern~" box that repeats a given list of samples, and the
   engine's offline device running the patcher's chain vector by vector. */
#ifndef ZEK_TESTS_PLUGINS_SIGNAL_FIXTURE_H
#define ZEK_TESTS_PLUGINS_SIGNAL_FIXTURE_H

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "tests/plugins/plugin_fixture.h"
#include "tests/support/patcher_fixture.h"
#include "zek/zek.h"
#include "zek/zek_dsp.h"

namespace sigtest {

/* The samples of every vector reaching the inlet, in order. */
struct Tap {
  t_pxobject ob;
  std::vector<float> *samples;
};

inline intptr_t *tap_perform(intptr_t *w) {
  Tap *x = (Tap *)w[1];
  const float *in = (const float *)w[2];
  long n = (long)w[3];
  if (x->samples) x->samples->insert(x->samples->end(), in, in + n);
  return w + 4;
}
inline void tap_dsp(Tap *x, t_signal **sp, short *) { dsp_add(tap_perform, 3, x, sp[0]->s_vec, (intptr_t)sp[0]->s_n); }
inline void *tap_new(t_symbol *, long, t_atom *) {
  Tap *x = (Tap *)object_alloc(class_findbyname(gensym("box"), gensym("tap~")));
  if (!x) return nullptr;
  x->samples = new std::vector<float>;
  z_dsp_setup(&x->ob, 1);
  return x;
}
inline void tap_free(Tap *x) {
  z_dsp_free(&x->ob);
  delete x->samples;
}

/* Puts out its pattern over and over, sample by sample. */
struct Pattern {
  t_pxobject ob;
  std::vector<float> *pattern;
  size_t at;
};

inline intptr_t *pattern_perform(intptr_t *w) {
  Pattern *x = (Pattern *)w[1];
  float *out = (float *)w[2];
  long n = (long)w[3];
  for (long i = 0; i < n; i++) out[i] = x->pattern->empty() ? 0 : (*x->pattern)[x->at++ % x->pattern->size()];
  return w + 4;
}
inline void pattern_dsp(Pattern *x, t_signal **sp, short *) {
  dsp_add(pattern_perform, 3, x, sp[1]->s_vec, (intptr_t)sp[1]->s_n);
}
inline void *pattern_new(t_symbol *, long, t_atom *) {
  Pattern *x = (Pattern *)object_alloc(class_findbyname(gensym("box"), gensym("pattern~")));
  if (!x) return nullptr;
  x->pattern = new std::vector<float>;
  x->at = 0;
  z_dsp_setup(&x->ob, 1);
  outlet_new(x, "signal");
  return x;
}
inline void pattern_free(Pattern *x) {
  z_dsp_free(&x->ob);
  delete x->pattern;
}

inline void prepare() {
  static bool done = [] {
    plugtest::prepare();
    nametab_add(gensym("/~"), gensym("quot~"), gensym(""));
    t_class *c = class_new("tap~", (method)tap_new, (method)tap_free, (long)sizeof(Tap), nullptr, ATOM_VARIABLE, 0);
    class_addmethod(c, (method)tap_dsp, "dsp", ATOM_UNTYPED, 0);
    class_dspinit(c);
    class_register(gensym("box"), c);
    c = class_new("pattern~", (method)pattern_new, (method)pattern_free, (long)sizeof(Pattern), nullptr,
                  ATOM_VARIABLE, 0);
    class_addmethod(c, (method)pattern_dsp, "dsp", ATOM_UNTYPED, 0);
    class_dspinit(c);
    class_register(gensym("box"), c);
    return true;
  }();
  (void)done;
}

/* A patcher of boxes made from text; freed with the fixture. */
class Patch {
 public:
  Patch() {
    prepare();
    patcher_ = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  }
  ~Patch() {
    dsp_offline_stop();
    if (patcher_) object_free(patcher_);
  }
  Patch(const Patch &) = delete;
  Patch &operator=(const Patch &) = delete;

  /* The object of a box made from text, or null. */
  t_object *add(const char *text) {
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("zekclass"), gensym("newobj"));
    dictionary_appendsym(d, gensym("id"), symbol_unique());
    dictionary_appendstring(d, gensym("text"), text);
    t_atom rect[4];
    for (int i = 0; i < 4; i++) atom_setfloat(rect + i, i < 2 ? 0 : 60);
    dictionary_appendatoms(d, gensym("patching_rect"), 4, rect);
    t_dictionary *wrapper = dictionary_new();
    dictionary_appenddictionary(wrapper, gensym("box"), (t_object *)d);
    t_object *box = newobject_fromdictionary(patcher_, wrapper);
    object_free(wrapper);
    t_object *o = box ? jbox_get_object(box) : nullptr;
    return o == box ? nullptr : o;
  }
  Tap *tap() { return (Tap *)add("tap~"); }
  Pattern *pattern(std::vector<float> samples) {
    Pattern *x = (Pattern *)add("pattern~");
    if (x) *x->pattern = std::move(samples);
    return x;
  }

  bool connect(t_object *from, long outlet, t_object *to, long inlet) {
    return cord(patcher_, box_of(from), outlet, box_of(to), inlet) != nullptr;
  }

  /* Starts the offline device on this patcher (64-sample vectors unless
     given) and runs n vectors. */
  void start(long vectorsize = 64) { ASSERT_EQ(dsp_offline_startwindow(patcher_, 44100, vectorsize, 2), 0); }
  void run(long n) { ASSERT_EQ(dsp_offline_run(n), n); }

  t_object *patcher() const { return patcher_; }

 private:
  static t_jbox *box_of(t_object *o) {
    t_object *b = nullptr;
    object_obex_lookup(o, gensym("#B"), &b);
    return (t_jbox *)b;
  }
  t_object *patcher_ = nullptr;
};

/* Every sample equals v. */
inline ::testing::AssertionResult all_equal(const std::vector<float> &s, float v, size_t from = 0,
                                            size_t to = (size_t)-1) {
  if (to > s.size()) to = s.size();
  if (from >= to) return ::testing::AssertionFailure() << "no samples in " << from << ".." << to;
  for (size_t i = from; i < to; i++)
    if (!(s[i] == v)) return ::testing::AssertionFailure() << "sample " << i << " is " << s[i] << ", not " << v;
  return ::testing::AssertionSuccess();
}

/* Sends a message written as text to inlet n of an object. */
inline void send(t_object *x, const char *text, long inlet = 0) {
  boxtest::send_text(inlet == 0 ? x : (t_object *)inlet_nth(x, inlet), text);
}

inline std::string assist(t_object *x, long kind, long index) {
  char text[ZEK_ASSIST_MAX];
  text[0] = 0;
  object_method(x, gensym("assist"), nullptr, kind, index, text);
  return text;
}

}  // namespace sigtest

#endif
