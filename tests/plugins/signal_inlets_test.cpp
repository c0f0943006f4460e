/* Every shipped signal box with no cord at all, run offline: its inlets
   read the one silence that all inlets without a cord share, and none of
   them writes it (in the sanitizer builds that memory is read-only, so a
   write faults). */
#include "tests/plugins/signal_fixture.h"

namespace {

/* keeps the vector its inlet was handed */
struct Listener {
  t_pxobject ob;
  const float *heard;
  long n;
};

void listener_dsp(Listener *x, t_signal **sp, short *) {
  x->heard = sp[0]->s_vec;
  x->n = sp[0]->s_n;
}
void *listener_new(t_symbol *, long, t_atom *) {
  Listener *x = (Listener *)object_alloc(class_findbyname(gensym("box"), gensym("tlisten~")));
  if (!x) return nullptr;
  x->heard = nullptr;
  z_dsp_setup(&x->ob, 1);
  return x;
}
void listener_free(Listener *x) { z_dsp_free(&x->ob); }

void register_listener() {
  static bool done = [] {
    t_class *c = class_new("tlisten~", (method)listener_new, (method)listener_free, (long)sizeof(Listener),
                           nullptr, ATOM_VARIABLE, 0);
    class_addmethod(c, (method)listener_dsp, "dsp", ATOM_UNTYPED, 0);
    class_dspinit(c);
    class_register(gensym("box"), c);
    return true;
  }();
  (void)done;
}

const char *const kTexts[] = {"dcval~ 1", "/~ 2",         "selector~ 3 1",   "outdev~ 1 2",
                              "snapshot~ 10", "send~ hush", "receive~ hush", "limora"};
const char *const kBoxClasses[] = {"kyvo.gain~", "onoffout~", "rerezavorode~"};

TEST(SignalInlets, NoBoxWritesTheSilenceItsInletsShare) {
  for (long vs : {8L, 64L}) {
    SCOPED_TRACE(vs);
    sigtest::Patch p;
    register_listener();
    for (const char *t : kTexts) ASSERT_TRUE(p.add(t)) << t;
    for (const char *c : kBoxClasses)
      ASSERT_TRUE(newobject_sprintf(p.patcher(), "@zekclass %s @patching_rect 0 0 60 60", c)) << c;
    Listener *l = (Listener *)p.add("tlisten~");
    ASSERT_TRUE(l);
    p.start(vs);
    p.run(4);
    ASSERT_TRUE(l->heard);
    ASSERT_EQ(l->n, vs);
    for (long i = 0; i < vs; i++) ASSERT_EQ(l->heard[i], 0.0f) << i;
  }
}

}  // namespace
