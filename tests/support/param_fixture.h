/* Parameter test helpers: a user-interface box class in parameter mode
   ("parambox") that keeps the value handed to it and logs its methods, a
   patcher on the simulated clock, and the main tick. */
#ifndef ZEK_TESTS_SUPPORT_PARAM_FIXTURE_H
#define ZEK_TESTS_SUPPORT_PARAM_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/param_private.h"
#include "tests/scheduling/sched_fixture.h"
#include "tests/support/box_fixture.h"
#include "zek/zek.h"

struct ParamBox {
  t_jbox box;
  double value;     /* what the parameter handed over last */
  long setcount;    /* how often */
  long blobcount;
  t_atom blob[8];
};

/* The box class; type is the parameter type its constructor asks for. */
t_class *parambox_class();
/* Everything the boxes' methods and setvalueof did: "pre 5", "real 5", "set 40" ... */
std::vector<std::string> &parambox_log();
/* The type the next box asks for (0 Float by default). */
void parambox_next_type(long type);

/* A box of the class in p with an id and, optionally, more "@" text. */
ParamBox *parambox(t_object *p, const char *id, const char *extra = "");

/* The record of a box. */
inline t_param_object *rec(void *box) { return zek_params::record_of((t_object *)box); }

/* Runs queued main-thread work (registration, deferred outputs). */
inline void run_queue() { test_tick(); }

class ParamTest : public SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    parambox_class();
    parambox_log().clear();
    parambox_next_type(0);
    patcher = test_patcher();
  }
  void TearDown() override {
    if (patcher) object_free(patcher);
    patcher = nullptr;
    SchedTest::TearDown();
  }
  /* a box with parameter mode on and registered */
  ParamBox *live(const char *id, const char *extra = "") {
    ParamBox *b = parambox(patcher, id, extra);
    object_attr_setlong(b, gensym("parameter_enable"), 1);
    param_object_loadfn(rec(b));
    return b;
  }
  t_object *patcher = nullptr;
};

#endif
