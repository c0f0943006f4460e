/* The null device runs its chain on its own thread for 10 s while the main
   thread makes, connects, frees and rechains signal objects.  The thread
   sanitizer build runs this file; it must report nothing. */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "tests/audio/engine_support.h"
#include "tests/support/box_fixture.h"
#include "zek/zek_dsp.h"

using namespace audiotest;

namespace {

TEST(EngineThreads, NullDeviceRunsWhileObjectsComeAndGo) {
  t_object *p = test_patcher();
  register_classes();
  dsp_engine();
  ASSERT_EQ(dsp_setdevice(DSP_DEVICE_NULL), 0);
  ASSERT_EQ(dsp_setformat(44100, 64, 2), 0);
  t_jbox *out = box(p, "tout~ 1 2");
  t_jbox *src = box(p, "tconst~ 0.5");
  connect(p, src, 0, out, 0);
  void (*start)(t_object *, long) = (void (*)(t_object *, long))(void (*)(void))zgetfn(dsp_engine(), gensym("start"));
  void (*stop)(t_object *) = (void (*)(t_object *))(void (*)(void))zgetfn(dsp_engine(), gensym("stop"));
  ASSERT_TRUE(start && stop);
  z_patcher_for_dsp(nullptr);
  start(dsp_engine(), 0);
  ASSERT_EQ(sys_getdspstate(), 1);

  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::vector<t_jbox *> live;
  long round = 0, vectors = 0;
  bool have_send = true, have_receive = true;  // asked by name once
  while (std::chrono::steady_clock::now() < until) {
    ++round;
    char text[64];
    snprintf(text, sizeof text, "tgain~ %ld", round % 5);
    t_jbox *g = box(p, text);
    connect(p, src, 0, g, 0);
    connect(p, g, 0, out, 1);
    live.push_back(g);
    if (round % 3 == 0) live.push_back(box(p, "ttick~"));
    if (round % 7 == 0) {
      // the others' signal objects, where they are built: renamed while running
      t_jbox *s = have_send ? box_if_class(p, "send~ tsanbus") : nullptr;
      have_send = s != nullptr;
      if (s) {
        connect(p, g, 0, s, 0);
        live.push_back(s);
        object_method_typed(obj(s), gensym("set"), 0, nullptr, nullptr);
        t_atom a;
        atom_setsym(&a, gensym("tsanbus2"));
        object_method_typed(obj(s), gensym("set"), 1, &a, nullptr);
      }
      t_jbox *r = have_receive ? box_if_class(p, "receive~ tsanbus2") : nullptr;
      have_receive = r != nullptr;
      if (r) {
        connect(p, r, 0, out, 0);
        live.push_back(r);
      }
    }
    dsp_rechain();
    if (live.size() > 12) {
      // free the oldest while the chain that holds them may be running
      object_free((t_object *)live.front());
      live.erase(live.begin());
    }
    if (round % 50 == 0) {
      // a start counts vectors afresh: keep what ran before it
      vectors += dsp_vectorcount();
      stop(dsp_engine());
      start(dsp_engine(), 0);
    }
  }
  vectors += dsp_vectorcount();
  EXPECT_GT(vectors, 0);
  stop(dsp_engine());
  for (t_jbox *b : live) object_free((t_object *)b);
  dsp_setdevice(DSP_DEVICE_OFFLINE);
  object_free(p);
}

}  // namespace
