/* Time values on the master transport and a simulated clock: units and
   tempo, fixed values on clocks, quantised starts, rate limiting,
   signature changes and the companion attributes. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scheduling/itm_fixture.h"
#include "tests/support/atom_values.h"
#include "zek/zek_attr.h"

namespace {
// ob comes first because the owner is passed around as a t_object pointer. The class is given the
// offsets of obex and intervalms, so both are reached by position. fired points to the fixture's
// vector and is set after allocation, before a time value can run.
struct Owner {
  t_object ob;
  void *obex;
  double intervalms; /* mirrors the value in ms */
  std::vector<double> *fired;
};

// Runs when a time value comes due and records the scheduler's logical time, so the tests can
// compare exact milliseconds.
void *owner_tick(Owner *x, long defer) {
  (void)defer;
  double now = 0;
  clock_getftime(&now);
  x->fired->push_back(now);
  return nullptr;
}

// The class is built and registered on the first call, and later calls return the same one, so it
// is not registered twice.
t_class *owner_class() {
  static t_class *c = [] {
    t_class *k = class_new("timetestowner", nullptr, nullptr, (long)sizeof(Owner), nullptr, 0);
    class_obexoffset_set(k, (long)offsetof(Owner, obex));
    class_time_addattr(k, "interval", "Interval", TIME_FLAGS_TRANSPORT | TIME_FLAGS_TICKCALLBACK);
    class_addattr(k, attr_offset_new("intervalms", gensym("float64"), 0, nullptr, nullptr,
                                     (long)offsetof(Owner, intervalms)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}


class TimeValue : public ItmTest {
 protected:
  void SetUp() override {
    ItmTest::SetUp();
    // The global transport outlives a test. It is stopped and sent back to tick 0 on both sides of
    // a test, and TearDown also restores tempo and signature.
    m = itm_getglobal();
    itm_pause(m);
    itm_seek(m, itm_getticks(m), 0);
  }
  void TearDown() override {
    // The tests free their time values first, while the owner these refer to still exists.
    for (Owner *o : owners_) object_free(o);
    itm_pause(m);
    itm_seek(m, itm_getticks(m), 0);
    itm_settempo(m, 120);
    itm_settimesignature(m, 4, 4, 0);
    ItmTest::TearDown();
  }
  Owner *new_owner() {
    Owner *o = (Owner *)object_alloc(owner_class());
    o->fired = &fired;
    owners_.push_back(o);
    return o;
  }
  // The caller owns the returned value and has to free it before the fixture frees the owner.
  t_timeobject *value(Owner *o, long flags, const char *text) {
    t_timeobject *tv = time_new((t_object *)o, gensym("interval"), (method)(void *)owner_tick, flags);
    t_atom a = sym(text);
    time_setvalue(tv, nullptr, 1, &a);
    return tv;
  }
  t_itm *m = nullptr;
  std::vector<double> fired;
  std::vector<Owner *> owners_;
};
}  // namespace

TEST_F(TimeValue, NoteValueFollowsTheTempo) {
  Owner *o = new_owner();
  t_timeobject *tv = value(o, TIME_FLAGS_USECLOCK, "4n");
  EXPECT_DOUBLE_EQ(time_getticks(tv), 480);
  EXPECT_DOUBLE_EQ(time_getms(tv), 500);
  EXPECT_FALSE(time_isfixedunit(tv));
  EXPECT_EQ(time_getitm(tv), m);
  // Listening copies the length in ms into the named attribute at once and again when the tempo
  // changes, as the second check on intervalms shows.
  time_listen(tv, gensym("intervalms"), 0);
  EXPECT_DOUBLE_EQ(o->intervalms, 500);
  object_attr_setfloat(m, gensym("tempo"), 60);
  // 480 ticks are one beat, which at tempo 60 lasts 1000 ms.
  EXPECT_DOUBLE_EQ(time_getms(tv), 1000);
  EXPECT_DOUBLE_EQ(o->intervalms, 1000);
  object_free(tv);
}

TEST_F(TimeValue, FixedValueRunsOnAClock) {
  Owner *o = new_owner();
  t_timeobject *tv = time_new((t_object *)o, gensym("interval"), (method)(void *)owner_tick,
                              TIME_FLAGS_USECLOCK);
  t_atom av[2];
  atom_setlong(av, 250);
  av[1] = sym("ms");
  time_setvalue(tv, nullptr, 2, av);
  EXPECT_TRUE(time_isfixedunit(tv));
  double phase = -1, slope = -1, ticks = -1;
  time_getphase(tv, &phase, &slope, &ticks);
  EXPECT_EQ(phase, 0);
  time_schedule(tv, nullptr); /* the transport is stopped: a clock does not care */
  run_to(249);
  EXPECT_TRUE(fired.empty());
  run_to(250);
  EXPECT_EQ(fired, (std::vector<double>{250}));
  object_free(tv);
}

TEST_F(TimeValue, QuantisedNowWaitsForTheNextGridPoint) {
  // 125 beats of 480 ticks are 60000 ticks a minute, so ticks and milliseconds can be read as the
  // same number below.
  itm_settempo(m, 125); /* a tick a millisecond */
  itm_resume(m);
  Owner *o = new_owner();
  t_timeobject *tv = value(o, TIME_FLAGS_USECLOCK, "8n");
  Owner *q_owner = new_owner();
  t_timeobject *q = value(q_owner, 0, "4n");
  run_to(100);
  EXPECT_DOUBLE_EQ(time_calcquantize(tv, m, q), 380); /* 240 ticks from 100 is 340: to 480 */
  // The run is held back from 100 to the next multiple of 480 ticks, the grid that q's "4n" sets.
  time_now(tv, q);
  run_to(479);
  EXPECT_TRUE(fired.empty());
  run_to(480);
  EXPECT_EQ(fired, (std::vector<double>{480}));
  object_free(tv);
  object_free(q);
}

TEST_F(TimeValue, RateLimitRunsOncePerInterval) {
  itm_settempo(m, 125);
  itm_resume(m);
  Owner *o = new_owner();
  t_timeobject *tv =
      value(o, TIME_FLAGS_USECLOCK | TIME_FLAGS_TICKCALLBACK, "4n"); /* 480 ticks */
  // The request at 0 runs at once. Those at 100 to 400 fall within the 480 ticks after it and
  // share one run at 480, and those at 500 to 900 share the one at 960.
  for (double at = 0; at <= 1000; at += 100) {
    run_to(at);
    time_schedule_limit(tv, nullptr);
  }
  run_to(1000);
  EXPECT_EQ(fired, (std::vector<double>{0, 480, 960}));
  // The last request, at 1000, comes only 40 ticks after a run and can leave another one pending,
  // so the value is stopped before it is freed.
  time_stop(tv);
  object_free(tv);
}

TEST_F(TimeValue, PositionFollowsASignatureChange) {
  Owner *o = new_owner();
  t_timeobject *tv = value(o, TIME_FLAGS_POSITION, "3.1.0");
  // No attribute is named here, so nothing is mirrored; the value is listened to for the signature
  // change alone.
  time_listen(tv, nullptr, 0);
  EXPECT_DOUBLE_EQ(time_getticks(tv), 3840);
  itm_settimesignature(m, 3, 4, 0);
  // The value keeps its bars and beats and works out the ticks again: bar 3 is two bars in, 2 *
  // 1920 in 4/4 and 2 * 1440 in 3/4.
  EXPECT_DOUBLE_EQ(time_getticks(tv), 2880);
  object_free(tv);
}

TEST_F(TimeValue, AttributesReadAndWriteTheValue) {
  Owner *o = new_owner();
  t_timeobject *tv = time_new((t_object *)o, gensym("interval"), (method)(void *)owner_tick, 0);
  t_atom in[3] = {sym("1.2.0"), sym("bbu")};
  object_attr_setvalueof(o, gensym("interval"), 2, in);
  EXPECT_DOUBLE_EQ(time_getticks(tv), 1920 + 2 * 480); /* a length: one bar and two beats */
  long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(o, gensym("interval"), &ac, &av);
  // Bars, beats and units take three atoms and the unit name is the fourth, though the value was
  // set as one text atom and a unit.
  ASSERT_EQ(ac, 4);
  EXPECT_EQ(atom_getlong(av), 1);
  EXPECT_EQ(atom_getlong(av + 1), 2);
  EXPECT_EQ(atom_getsym(av + 3), gensym("bbu"));
  sysmem_freeptr(av);

  EXPECT_EQ(object_attr_getsym(o, gensym("transport")), gensym("<default>"));
  // Setting "<default>" leads back to the global transport, not to a new one of that name.
  object_attr_setsym(o, gensym("transport"), gensym("<default>"));
  EXPECT_EQ(time_getitm(tv), m);
  object_free(tv);

  Owner *p = new_owner();
  t_timeobject *bare = time_new((t_object *)p, gensym("interval"), (method)(void *)owner_tick,
                                TIME_FLAGS_NOUNITS);
  t_atom n;
  atom_setlong(&n, 250);
  time_setvalue(bare, nullptr, 1, &n);
  // The old array has been freed, so both are cleared before the next call fills them again.
  ac = 0;
  av = nullptr;
  object_attr_getvalueof(p, gensym("interval"), &ac, &av);
  ASSERT_EQ(ac, 1); /* no unit atom */
  EXPECT_FLOAT_EQ(atom_getfloat(av), 250);
  sysmem_freeptr(av);
  object_free(bare);
}
