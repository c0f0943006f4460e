/* Test helpers for the scheduler: a fresh scheduler state on a simulated
   clock, and the main tick in the shell's order. */
#ifndef ZEK_TESTS_SCHED_FIXTURE_H
#define ZEK_TESTS_SCHED_FIXTURE_H

#include <gtest/gtest.h>

#include "kernel/objects/msgstack.h"
#include "scheduling/sched_internal.h"
#include "scheduling/timesource.h"
#include "zek/zek.h"

extern "C" void utils_poll(void) __attribute__((weak));

/* The main tick as the shell runs it: time, queue, system queue, heaps,
   then the poll (unless overdrive or a trace loop owns it). */
inline void test_tick() {
  static std::atomic<bool> running{false};
  if (running.exchange(true)) return;
  bool tracing = msg_debug_intraceloop() != 0;
  if (!tracing) sched_settime();
  if (!tracing) sched_dequeue();
  sysqelem_dequeue();
  if (utils_poll) utils_poll();
  if (!sched_overdrive_get() && !tracing) sched_poll();
  if (tracing) msg_debug_pollautostep();
  running.store(false);
}

/* A tick at timer time t. */
inline void tick_at(double t) {
  systimer_settime(t);
  test_tick();
}

class SchedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zek_kernel_init();
    sched_reset();
    timesource_simulate(0.0);
  }
  void TearDown() override {
    sched_reset();
    timesource_use_real();
  }
};

/* An owner object of a small test class; free_now frees it for real, so
   the purge runs as it does for any object. */
struct FakeOwner {
  t_object *ob;
  FakeOwner() {
    static t_class *cls = class_new("schedtestowner", nullptr, nullptr, (long)sizeof(t_object), nullptr, 0);
    ob = (t_object *)object_alloc(cls);
  }
  void free_now() {
    object_free(ob);
    ob = nullptr;
  }
  ~FakeOwner() {
    if (ob) object_free(ob);
  }
};

#endif
