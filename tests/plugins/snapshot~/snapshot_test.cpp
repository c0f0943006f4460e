/* snapshot~ on the offline device and the simulated clock: the kick at the
   start and the cadence after it, output only through the clock, the
   interval's minimums and units, the offset, active, and no backlog from
   an interval shorter than the vector. */
#include <string>
#include <vector>

#include "tests/plugins/sendsig_fixture.h"
#include "tests/scheduling/sched_fixture.h"

using sigtest::Patch;

namespace {

class Snapshot : public SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    sigtest::prepare();
    boxtest::log().clear();
  }
  void TearDown() override {
    dsp_offline_stop();
    for (boxtest::Recorder *r : recs_) freeobject(r);
    SchedTest::TearDown();
  }
  /* A ramp (0, 1, 2 ...) into a snapshot~ made from text, its outlet
     logged. */
  t_object *make(Patch &p, const char *text) {
    t_object *src = p.add("tsig~ 0 1"), *x = p.add(text);
    if (!src || !x || !p.cord(src, 0, x, 0)) return nullptr;
    boxtest::Recorder *r = boxtest::recorder_new(0);
    outlet_add(outlet_nth(x, 0), &r->ob);
    recs_.push_back(r);
    return x;
  }
  /* Runs n vectors, a scheduler pass after each, and answers the log. */
  std::vector<std::string> run(long n) {
    boxtest::log().clear();
    for (long i = 0; i < n; i++) {
      dsp_offline_run(1);
      test_tick();
    }
    std::vector<std::string> out = boxtest::log();
    boxtest::log().clear();
    return out;
  }
  static double ms(t_object *x) { return object_attr_getfloat(x, gensym("msinterval")); }
  std::vector<boxtest::Recorder *> recs_;
};

using Lines = std::vector<std::string>;

TEST_F(Snapshot, KickAtTheStartThenEveryVector) {
  Patch p;
  t_object *x = make(p, "snapshot~ 8"); /* 8 ms at 64 kHz: 512 samples, one vector */
  ASSERT_TRUE(x);
  ASSERT_EQ(dsp_offline_startwindow(p.p, 64000, 512, 1), 0);
  /* the perform only arms the clock: nothing is sent until it runs */
  boxtest::log().clear();
  dsp_offline_run(1);
  EXPECT_TRUE(boxtest::log().empty());
  test_tick();
  EXPECT_EQ(boxtest::log(), (Lines{"0:float 0"}));
  EXPECT_EQ(run(3), (Lines{"0:float 512", "0:float 1024", "0:float 1536"}));
}

TEST_F(Snapshot, IntervalUnitsAndMinimums) {
  struct Row {
    const char *box, *message;
    long inlet;
    double ms;
  };
  const Row kRows[] = {
      {"snapshot~", nullptr, 0, 0},
      {"snapshot~ 3", nullptr, 0, 5},          /* below 5 ms works as 5 */
      {"snapshot~ 20", nullptr, 0, 20},
      {"snapshot~", "12.7", 1, 12},            /* right inlet: whole ms */
      {"snapshot~ 20", "sampleinterval 0", 0, 0},
      {"snapshot~", "sampleinterval 100", 0, 5}, /* 200 samples, then the 5 ms floor */
      {"snapshot~", "sampleinterval 200", 0, 5},
      {"snapshot~", "sampleinterval 44100", 0, 1000},
      {"snapshot~", "interval 1 ms", 0, 5},
  };
  Patch p;
  for (const Row &r : kRows) {
    t_object *x = p.add(r.box);
    ASSERT_TRUE(x) << r.box;
    if (r.message) boxtest::send_text(r.inlet ? (t_object *)inlet_nth(x, r.inlet) : x, r.message);
    EXPECT_NEAR(ms(x), r.ms, 1e-3) << r.box << " / " << (r.message ? r.message : "");
  }
}

TEST_F(Snapshot, NothingPeriodicWithoutAnInterval) {
  Patch p;
  t_object *x = make(p, "snapshot~ 0 5000"); /* offset 5000: the vector's last sample */
  ASSERT_TRUE(x);
  ASSERT_EQ(dsp_offline_startwindow(p.p, 44100, 64, 1), 0);
  EXPECT_TRUE(run(4).empty());
  boxtest::send_text(x, "bang");
  EXPECT_EQ(boxtest::log(), (Lines{"0:float 255"}));
}

TEST_F(Snapshot, ActiveAndStop) {
  Patch p;
  t_object *x = make(p, "snapshot~ 8");
  ASSERT_TRUE(x);
  ASSERT_EQ(dsp_offline_startwindow(p.p, 64000, 512, 1), 0);
  run(2);
  boxtest::send_text(x, "stop");
  EXPECT_TRUE(run(3).empty());
  /* turned on while audio runs: the current value at once, then the cadence */
  boxtest::send_text(x, "active 1");
  test_tick();
  EXPECT_EQ(boxtest::log(), (Lines{"0:float 2048"}));
  boxtest::log().clear();
  boxtest::send_text(x, "active 1"); /* already on: nothing extra */
  test_tick();
  EXPECT_TRUE(boxtest::log().empty());
  /* a zero interval while running cancels the periodic output */
  boxtest::send_text(x, "sampleinterval 0");
  EXPECT_TRUE(run(3).empty());
}

TEST_F(Snapshot, AShortIntervalLeavesNoBacklog) {
  Patch p;
  t_object *x = make(p, "snapshot~ 5"); /* 320 samples, under the 512-sample vector */
  ASSERT_TRUE(x);
  ASSERT_EQ(dsp_offline_startwindow(p.p, 64000, 512, 1), 0);
  EXPECT_EQ(run(3).size(), 3u); /* the kick, then one per vector */
  dsp_offline_run(400);
  test_tick();
  /* a long interval now starts from a count below the old one, so nothing
     is due for 125 vectors */
  boxtest::send_text((t_object *)inlet_nth(x, 1), "1000");
  EXPECT_TRUE(run(20).empty());
}

}  // namespace
