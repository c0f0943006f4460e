/* Parameter values on the simulated clock: the rate limit holds outputs
   back and lets the latest win; ramps end exactly on their target however
   often they are ticked; a deferred output from the scheduler thread
   arrives through the main-thread queue; the "valueof_setting" states. */
#include <thread>

#include "tests/support/param_fixture.h"

namespace {

// Sends values into a record and watches both ends: the record's fields, and the value and set
// count of the owner box. A value set through the owner's "valueof" goes out at once, waits for
// the rate limit, waits in the main-thread queue or is ignored, depending on the clock, the thread
// and the record's state. The clock moves only where a test says so, which makes the exact times
// below repeatable. The ramp tests fill the automation fields by hand and tick the record
// directly.
t_symbol *S(const char *s) { return gensym(s); }

void dset(void *box, const char *attr, double v) {
  t_atom a;
  atom_setfloat(&a, (float)v);
  object_attr_setvalueof(box, S(attr), 1, &a);
}

void setvalue(void *box, double v) { object_attr_setfloat(box, S("valueof"), (float)v); }

class ParamValues : public ParamTest {};

TEST_F(ParamValues, RateLimitHoldsBackAndTheLatestWins) {
  tick_at(0);
  ParamBox *b = live("rate");
  dset(b, "_parameter_tempogate", 50);
  setvalue(b, 10);
  EXPECT_EQ(b->value, 10) << "the first value goes out at once";
  // Counted from here, since setting up the box may already have reached the owner.
  long outputs = b->setcount;

  tick_at(10);
  setvalue(b, 20);
  EXPECT_EQ(b->value, 10) << "held back";
  tick_at(20);
  setvalue(b, 30);
  // One before the limit ends, so an output that comes too early is caught.
  tick_at(49);
  EXPECT_EQ(b->value, 10);
  EXPECT_EQ(b->setcount, outputs);
  tick_at(50);
  EXPECT_EQ(b->value, 30) << "out at 50, the latest value";
  EXPECT_EQ(b->setcount, outputs + 1) << "once, not once per value";
  // A much later tick shows that nothing was left waiting and the last value isn't sent twice.
  tick_at(200);
  EXPECT_EQ(b->setcount, outputs + 1);
}

TEST_F(ParamValues, TwoValuesTenApartOutputFortyLater) {
  tick_at(0);
  ParamBox *b = live("apart");
  dset(b, "_parameter_tempogate", 50);
  tick_at(100);
  setvalue(b, 1);
  EXPECT_EQ(b->value, 1);
  tick_at(110);
  setvalue(b, 2);
  // The limit runs from the last output at 100, not from the value that came at 110, so the output
  // is due at 150 and not at 160.
  tick_at(149);
  EXPECT_EQ(b->value, 1);
  tick_at(150);
  EXPECT_EQ(b->value, 2);
}

/* Mended: a tick with no time elapsed added a whole slope. */
TEST_F(ParamValues, RampTickedTwiceAtOneTimeEndsExactlyOnItsTarget) {
  tick_at(0);
  ParamBox *b = live("ramp");
  // No rate limit, so each tick can reach the owner and none hides an overshoot.
  dset(b, "_parameter_tempogate", 0);
  t_param_object *r = rec(b);
  r->automation = {0, 10.0, 0, 10}; /* 0 -> 100 over 10 ms */
  double seen_max = 0;
  // Each time up to 10 comes twice, and the second tick must add nothing. The target 100 lies
  // below the default maximum 127, so a slope of 10 too many would show as 110 instead of being
  // clipped away.
  for (double t : {0.0, 0.0, 5.0, 5.0, 10.0, 10.0, 20.0}) {
    param_object_tick(r, t, 0);
    if (r->automation.value > seen_max) seen_max = r->automation.value;
    EXPECT_LE(b->value, 100) << "at " << t;
  }
  EXPECT_EQ(r->automation.value, 100);
  // The highest value seen on the way, which catches a ramp that overshoots and then falls back.
  EXPECT_EQ(seen_max, 100);
  EXPECT_EQ(r->automation.slope, 0) << "the ramp ended";
  EXPECT_EQ(b->value, 100);
}

TEST_F(ParamValues, RampOfNoDurationJumpsAtOnce) {
  tick_at(0);
  ParamBox *b = live("jump");
  dset(b, "_parameter_tempogate", 0);
  t_param_object *r = rec(b);
  // With a duration of 0 the slope counts as the whole distance: 10 + 60 gives 70 in one tick.
  r->automation = {10, 60, 5, 0};
  param_object_tick(r, 5, 0);
  EXPECT_EQ(r->automation.value, 70);
  EXPECT_EQ(b->value, 70);
}

TEST_F(ParamValues, DeferredOutputOfTheSchedulerThreadArrivesThroughTheQueue) {
  tick_at(0);
  ParamBox *b = live("deferred");
  dset(b, "_parameter_defer", 1);
  tick_at(10);
  long before = b->setcount;
  std::thread scheduler([b] {
    // Makes Max treat this plain thread as its scheduler thread; the cleanup below has to run on
    // the same thread.
    long slot = systhread_timerstacksetup();
    setvalue(b, 42);
    systhread_timerstackcleanup(slot);
  });
  // The thread is joined before anything is read, so the checks don't race with it.
  scheduler.join();
  EXPECT_EQ(b->setcount, before) << "nothing reached the owner on the scheduler thread";
  // The record already has the value; only the delivery to the owner waits.
  EXPECT_EQ(rec(b)->automation.value, 42);
  run_queue();
  EXPECT_EQ(b->value, 42) << "the main thread delivered it";
  EXPECT_EQ(b->setcount, before + 1);

  tick_at(20);
  setvalue(b, 7);
  EXPECT_EQ(b->value, 7) << "on the main thread nothing waits";
}

TEST_F(ParamValues, ValueofSettingStatesGuardTheChain) {
  tick_at(0);
  ParamBox *b = live("states");
  t_param_object *r = rec(b);
  setvalue(b, 12);
  EXPECT_EQ(zek_params::valueof_state(r), VALUEOF_IDLE) << "every path ends at 0";
  EXPECT_EQ(b->value, 12);

  /* state 3: the owner's echo is ignored */
  zek_params::set_valueof_state(r, VALUEOF_TO_OWNER);
  // Moves past the rate limit, so that only the state can explain why the value is ignored.
  tick_at(10);
  setvalue(b, 50);
  EXPECT_EQ(b->value, 12);
  EXPECT_EQ(r->parameter_lval, 12);
  /* state 1: a value travelling through automation passes nothing */
  zek_params::set_valueof_state(r, VALUEOF_AUTOMATING);
  setvalue(b, 60);
  EXPECT_EQ(b->value, 12);
  // The state was forced by hand, so the test puts it back before it checks that values flow
  // again.
  zek_params::set_valueof_state(r, VALUEOF_IDLE);
  tick_at(20);
  setvalue(b, 70);
  EXPECT_EQ(b->value, 70);
  EXPECT_EQ(zek_params::valueof_state(r), VALUEOF_IDLE);
}

TEST_F(ParamValues, NoNotifyFormsSetWithoutWritingBack) {
  tick_at(0);
  ParamBox *b = live("quiet");
  long before = b->setcount;
  t_atom a;
  atom_setfloat(&a, 33);
  // The record takes the value, but the owner's setter isn't called. The flag that holds back the
  // write must be 0 again afterwards.
  object_parameter_value_setvalueof_nonotify((t_object *)b, 1, &a, 0);
  EXPECT_EQ(b->setcount, before) << "the owner is not told";
  EXPECT_EQ(rec(b)->parameter_lval, 33);
  EXPECT_EQ(rec(b)->no_writeback, 0);
  tick_at(10);
  b->value = 44; /* the owner changed by itself */
  // The other direction: the record fetches the owner's new value.
  object_parameter_value_changed((t_object *)b, 1);
  EXPECT_EQ(rec(b)->parameter_lval, 44);
  EXPECT_EQ(rec(b)->report_change, 0) << "the report flag lasts one call";
  double out = 0;
  object_parameter_value_get((t_object *)b, 1, 1, &out);
  EXPECT_EQ(out, 44) << "the automation value";
}

TEST_F(ParamValues, ValuesNeedAHub) {
  t_object *alone = (t_object *)object_new(S("nobox"), S("param_object"), nullptr);
  ASSERT_NE(alone, nullptr);
  // The record has no box, so it has no hub, and the call leaves the automation value at 0.
  param_object_set_automation_value((t_param_object *)alone, 5);
  EXPECT_EQ(((t_param_object *)alone)->automation.value, 0);
  object_free(alone);
  EXPECT_EQ(param_hub_is_restoring(nullptr), 0);
}

}  // namespace
