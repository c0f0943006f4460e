/* barfield under two threads: another thread, as the scheduler would,
   sends lists of random length (each a resize) while the main thread
   paints and drags across the box; a receiver on the list outlet sends an
   indexed edit straight back.  The thread sanitizer build runs this file;
   it must report nothing, and every list that arrives must be whole. */
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "plugins/barfield/barfield.h"
#include "tests/plugins/uibox_fixture.h"

namespace {

/* counts lists and checks each is a plain run of numbers; every fourth
   one sends "set 1 0.5" back to the box that sent it */
struct Feedback {
  t_object ob;
  t_object *target;
  std::atomic<long> lists;
  std::atomic<long> bad;
};

void fb_anything(Feedback *x, t_symbol *, long ac, t_atom *av) {
  for (long i = 0; i < ac; i++)
    if (av[i].a_type != ATOM_FLOAT && av[i].a_type != ATOM_LONG) x->bad++;
  if (x->lists++ % 4 == 0 && x->target) {
    t_atom back[2];
    atom_setlong(back, 1);
    atom_setfloat(back + 1, 0.5f);
    typedmess(x->target, gensym("set"), 2, back);
  }
}
void fb_float(Feedback *x, double) { x->lists++; }

Feedback *feedback_new(t_object *target) {
  static t_class *c = [] {
    t_class *k = class_new("barfieldtsanfeedback", nullptr, nullptr, (long)sizeof(Feedback), nullptr, 0);
    class_addmethod(k, (method)fb_anything, "anything", ATOM_VARIABLE, 0);
    class_addmethod(k, (method)fb_anything, "list", ATOM_VARIABLE, 0);
    class_addmethod(k, (method)fb_float, "float", ATOM_FLOAT, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *x = (Feedback *)object_alloc(c);
  x->target = target;
  new (&x->lists) std::atomic<long>(0);
  new (&x->bad) std::atomic<long>(0);
  return x;
}

class BarfieldThreads : public uitest::UiBoxTest {};

TEST_F(BarfieldThreads, ListsFromAnotherThreadWhilePaintingAndDragging) {
  auto *x = (barfield::t_barfield *)newobject_sprintf(
      patcher, "@zekclass barfield @patching_rect 0 0 120 80 @setstyle 1 @setminmax 0 1 @drawpeaks 1");
  ASSERT_TRUE(x);
  Feedback *fb = feedback_new((t_object *)x);
  outlet_add(outlet_nth((t_object *)x, 0), &fb->ob);

  std::atomic<bool> stop{false};
  std::thread scheduler([&] {
    std::mt19937 rng(7);
    std::vector<t_atom> av;
    while (!stop.load()) {
      long n = 1 + (long)(rng() % 300);
      av.resize((size_t)n);
      for (auto &a : av) atom_setfloat(&a, (float)(rng() % 1000) / 999.0f);
      typedmess((t_object *)x, gensym("list"), n, av.data());
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 120, 80);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  long rounds = 0;
  while (std::chrono::steady_clock::now() < until) {
    t_jgraphics *g = jgraphics_create(s);
    uitest::context() = g;
    jbox_call_paint((t_object *)x, view);
    uitest::context() = nullptr;
    jgraphics_destroy(g);
    double px = (double)(rounds % 118) + 1;
    jbox_call_mouse((t_object *)x, "mousedown", view, {px, 40}, 0);
    jbox_call_mouse((t_object *)x, "mousedrag", view, {119 - px, 10}, 0);
    jbox_call_mouse((t_object *)x, "mouseup", view, {119 - px, 10}, 0);
    /* now and then in a scroll style as well */
    if (++rounds % 20 == 0) object_attr_setlong(x, gensym("setstyle"), rounds % 40 ? 1 : 3);
  }
  stop.store(true);
  scheduler.join();
  jgraphics_surface_destroy(s);
  EXPECT_GT(fb->lists.load(), 100);
  EXPECT_EQ(fb->bad.load(), 0);
  EXPECT_GT(rounds, 10);
  freeobject(&fb->ob);
}

}  // namespace
