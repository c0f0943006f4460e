/* Test helpers for transports: a fresh transport per test on the
   scheduler's simulated clock, 1 ms ticks, and owners that record when
   their itmclocks fire. */
#ifndef ZEK_TESTS_ITM_FIXTURE_H
#define ZEK_TESTS_ITM_FIXTURE_H

#include <string>
#include <vector>

#include "scheduling/itm_internal.h"
#include "tests/scheduling/sched_fixture.h"

struct Firing {
  double ms;
  double ticks;
  int tag;
};

/* An owner object whose itmclock callbacks record the time, the position
   and which clock fired. */
struct Recorder {
  t_object ob;
  int tag;
  std::vector<Firing> *log;
  t_itm *transport;
};

inline t_class *recorder_class() {
  static t_class *c =
      class_new("itmtestowner", nullptr, nullptr, (long)sizeof(Recorder), nullptr, 0);
  return c;
}

inline void *recorder_fire(Recorder *r) {
  double now = 0;
  clock_getftime(&now);
  r->log->push_back({now, itm_getticks(r->transport), r->tag});
  return nullptr;
}

class ItmTest : public SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    itm_initclass();
    static int serial = 0;
    t = itm_getnamed(gensym(("itmtest" + std::to_string(++serial)).c_str()), nullptr, nullptr, 1);
    itm_reference(t);
  }
  void TearDown() override {
    for (auto &c : clocks) object_free(c);
    for (auto &o : owners) object_free(o);
    itm_dereference(t);
    SchedTest::TearDown();
  }
  /* Runs 1 ms ticks up to and including ms. */
  void run_to(double ms) {
    for (double at = now + 1; at <= ms; at += 1) tick_at(at);
    if (ms > now) now = ms;
  }
  t_itmclock *new_clock(int tag, long permanent = 0, t_itm *on = nullptr) {
    Recorder *r = (Recorder *)object_alloc(recorder_class());
    r->tag = tag;
    r->log = &log;
    r->transport = on ? on : t;
    owners.push_back((t_object *)r);
    t_itmclock *c = itmclock_new((t_object *)r, nullptr, (method)(void *)recorder_fire, nullptr,
                                 permanent);
    clocks.push_back(c);
    return c;
  }
  std::vector<int> tags() const {
    std::vector<int> out;
    for (const Firing &f : log) out.push_back(f.tag);
    return out;
  }
  t_itm *t = nullptr;
  double now = 0;
  std::vector<Firing> log;
  std::vector<t_itmclock *> clocks;
  std::vector<t_object *> owners;
};

#endif
