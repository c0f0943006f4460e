/* The null device runs its chain on its own thread while the main thread
   makes, connects, frees and rechains signal objects.  The thread
   sanitizer build runs this file; it must report nothing. */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>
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

/* Objects freed while their chain runs: once the free has returned, none
   of their routines is called again, and the sums that read them go on. */
TEST(EngineThreads, FreedObjectsAreNeverCalledAgain) {
  t_object *p = test_patcher();
  register_classes();
  dsp_engine();
  ASSERT_EQ(dsp_setdevice(DSP_DEVICE_NULL), 0);
  ASSERT_EQ(dsp_setformat(44100, 64, 2), 0);
  t_jbox *sink = box(p, "tprobe~ 1 0");
  auto start = (void (*)(t_object *, long))(void (*)(void))zgetfn(dsp_engine(), gensym("start"));
  auto stop = (void (*)(t_object *))(void (*)(void))zgetfn(dsp_engine(), gensym("stop"));
  ASSERT_TRUE(start && stop);
  z_patcher_for_dsp(nullptr);
  start(dsp_engine(), 0);
  const long late = probe_late_calls();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  long freed = 0;
  while (std::chrono::steady_clock::now() < until) {
    std::vector<t_jbox *> live;
    for (int i = 0; i < 24; ++i) {
      t_jbox *x = box(p, "tprobe~ 1 1 0.5");
      if (!live.empty()) connect(p, live.back(), 0, x, 0);
      connect(p, x, 0, sink, 0);
      live.push_back(x);
    }
    dsp_rechain();
    // free from the far end of the row and from its start, a vector or so apart
    for (size_t i = 0; i < live.size(); ++i) {
      object_free((t_object *)live[i % 2 ? live.size() - 1 - i / 2 : i / 2]);
      ++freed;
      if (i % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(700));
    }
  }
  EXPECT_GT(freed, 0);
  EXPECT_GT(dsp_vectorcount(), 0);
  EXPECT_EQ(probe_late_calls() - late, 0) << "a freed object's routine ran";
  stop(dsp_engine());
  dsp_setdevice(DSP_DEVICE_OFFLINE);
  object_free(p);
}

}  // namespace
