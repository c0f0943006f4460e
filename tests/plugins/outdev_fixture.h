/* Output-object tests without a running engine: a stand-in engine bound
   to "dsp" that answers "outputbuffers" from buffers the test owns and
   logs every request, hand-made signal records, and the perform routines
   a "dsp" adds, caught here so the test runs them vector by vector.  The
   test program exports dsp_add (and the view's drawing context), so the
   plug-ins' calls bind to these; include this header in one file only. */
#ifndef ZEK_TESTS_PLUGINS_OUTDEV_FIXTURE_H
#define ZEK_TESTS_PLUGINS_OUTDEV_FIXTURE_H

#include <cstdarg>
#include <string>
#include <vector>

#include "tests/plugins/plugin_fixture.h"
#include "zek/zek_dsp.h"

namespace sigtest {

struct Routine {
  t_perfroutine fn;
  std::vector<intptr_t> w; /* w[0] unused, then the words */
};

inline std::vector<Routine> &routines() {
  static std::vector<Routine> r;
  return r;
}

inline struct EngineState &state();

/* Silence in every physical channel, as the engine leaves them before a vector. */
inline void clear_outputs();

/* Runs every caught routine once, in order (one vector). */
inline void run_vector() {
  for (Routine &r : routines()) {
    intptr_t *end = r.fn(r.w.data());
    EXPECT_EQ(end, r.w.data() + r.w.size()) << "a routine returns past its words";
  }
}

/* The stand-in engine: physical channels with their buffers, the
   logical-to-physical map, vector size and rate. */
struct Engine {
  t_object ob;
};

struct EngineState {
  bool answers = true; /* has "outputbuffers" */
  long vectorsize = 64, samplerate = 44100;
  std::vector<std::vector<float>> channels;
  std::vector<float *> pointers;
  std::vector<short> map;
  std::vector<std::string> log;
};

inline EngineState &state() {
  static EngineState s;
  return s;
}

inline void clear_outputs() {
  for (auto &c : state().channels) std::fill(c.begin(), c.end(), 0.0f);
}

/* n physical channels of V samples, filled with fill; logical channel k
   maps to physical k - 1 for k <= n, unmapped (-1) above. */
inline void configure(long n, long V = 64, long R = 44100, float fill = 0.0f) {
  EngineState &s = state();
  s.vectorsize = V;
  s.samplerate = R;
  s.channels.assign((size_t)n, std::vector<float>((size_t)V, fill));
  s.pointers.clear();
  for (auto &c : s.channels) s.pointers.push_back(c.data());
  s.map.assign(512, (short)-1);
  for (long k = 0; k < n; k++) s.map[(size_t)k] = (short)k;
  s.log.clear();
  routines().clear();
}

inline void engine_outputbuffers(Engine *, float ***buffers, short **map, long *count, long *vs, long *word,
                                 long *sr) {
  EngineState &s = state();
  *buffers = s.pointers.data();
  *map = s.map.data();
  *count = (long)s.pointers.size();
  *vs = s.vectorsize;
  *word = 0;
  *sr = s.samplerate;
}
inline void engine_outdevused(Engine *, long ch) { state().log.push_back("outdevused " + std::to_string(ch)); }
inline void engine_start(Engine *, long n) { state().log.push_back("start " + std::to_string(n)); }
inline void engine_startwindow(Engine *, t_object *p) {
  state().log.push_back(std::string("startwindow ") + (p ? "patcher" : "null"));
}
inline void engine_stop(Engine *) { state().log.push_back("stop"); }
inline void engine_open(Engine *) { state().log.push_back("open"); }
inline void engine_wclose(Engine *) { state().log.push_back("wclose"); }

/* Two classes: with and without "outputbuffers". */
inline t_object *make_engine(bool answers) {
  static t_class *with, *without;
  t_class *&c = answers ? with : without;
  if (!c) {
    c = class_new(answers ? "sigtest_engine" : "sigtest_engine_plain", nullptr, nullptr, (long)sizeof(Engine),
                  nullptr, 0);
    if (answers) class_addmethod(c, (method)engine_outputbuffers, "outputbuffers", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)engine_outdevused, "outdevused", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)engine_start, "start", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)engine_startwindow, "startwindow", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)engine_stop, "stop", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)engine_open, "open", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)engine_wclose, "wclose", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), c);
  }
  return (t_object *)object_alloc(c);
}

/* Binds a stand-in engine to "dsp" for the life of the guard. */
struct EngineGuard {
  t_object *engine;
  t_object *before;
  explicit EngineGuard(bool answers = true) {
    engine = make_engine(answers);
    before = gensym("dsp")->s_thing;
    gensym("dsp")->s_thing = engine;
  }
  ~EngineGuard() {
    gensym("dsp")->s_thing = before;
    object_free(engine);
  }
};

/* Hand-made signal records for the inlets of one "dsp" call. */
struct Signals {
  std::vector<t_signal> records;
  std::vector<std::vector<float>> vectors;
  std::vector<short> counts;
  /* an inlet of n samples at rate sr, filled by k -> base + k; count 0 leaves it unconnected */
  void add(int32_t n, float sr, float base = 0, short count = 1) {
    vectors.emplace_back((size_t)n);
    for (int32_t k = 0; k < n; k++) vectors.back()[(size_t)k] = base + (float)k;
    records.push_back({n, nullptr, sr});
    counts.push_back(count);
  }
  /* sends "dsp" to x; answers the routines it added */
  size_t dsp(t_object *x) {
    std::vector<t_signal *> sp;
    for (size_t i = 0; i < records.size(); i++) {
      records[i].s_vec = vectors[i].data();
      sp.push_back(&records[i]);
    }
    routines().clear();
    object_method(x, gensym("dsp"), sp.data(), counts.data());
    return routines().size();
  }
};

}  // namespace sigtest

/* The plug-ins' dsp_add binds here. */
extern "C" void dsp_add(t_perfroutine f, long n, ...) {
  sigtest::Routine r{f, {0}};
  va_list ap;
  va_start(ap, n);
  for (long i = 0; i < n; i++) r.w.push_back(va_arg(ap, intptr_t));
  va_end(ap);
  sigtest::routines().push_back(r);
}

#endif
