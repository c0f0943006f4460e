/*
 * Builds small patchers from box text, runs their signal chain and checks samples, routine order,
 * vector sharing and object lifetime. The usual path is to make boxes, connect them, start the
 * engine, run a number of vectors and then read an output channel, a probe or the order log. With
 * the offline device vectors advance only when a test asks for them, so values can be compared
 * exactly. With the null device a separate thread runs the chain, so those tests poll with a
 * bounded wait. The engine, its device and its logs are shared by the tests, which is why the
 * fixture resets the device and logs before each one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/audio/engine_support.h"
#include "tests/support/box_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek_dsp.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchline.h"

using namespace audiotest;

namespace {

// Gives each test a fresh patcher but the same engine, so settings a test changes on the engine
// outlive it unless it puts them back. The logs are cleared last in the setup, so a test sees only
// its own entries.
struct Engine : ::testing::Test {
  t_object *p = nullptr;
  void SetUp() override {
    p = test_patcher();
    register_classes();
    dsp_engine();
    dsp_setdevice(DSP_DEVICE_OFFLINE);
    clear_order_log();
    dspstate_log().clear();
  }
  void TearDown() override {
    // Stopping comes before freeing the patcher, so no chain is still running over its objects.
    // Tests that have already stopped the engine pass through here again.
    dsp_offline_stop();
    object_free(p);
  }
  // Channels count from 0 here but from 1 in the text of "tout~", so "tout~ 1" is read back with
  // out(0).
  float out(long ch, long i = 0) { return dsp_output(ch)[i]; }
  template <typename F>
  void call(const char *name, F *&fn) {
    // The looked-up method goes through a plain void function pointer before taking the caller's
    // type. F is deduced from the pointer passed in, so the declaration at the call site must
    // match the method's real signature.
    fn = (F *)(void (*)(void))zgetfn(dsp_engine(), gensym(name));
  }
};

TEST_F(Engine, ConstantReachesItsOutputChannelOnly) {
  t_jbox *c = box(p, "tconst~ 0.5"), *o = box(p, "tout~ 1");
  ASSERT_TRUE(obj(c) && obj(o));
  connect(p, c, 0, o, 0);
  ASSERT_EQ(dsp_offline_start(44100, 64, 2), 0);
  EXPECT_EQ(sys_getdspstate(), 1);
  EXPECT_GE(dsp_chainsize, 2); /* a routine of each, besides the engine's own */
  EXPECT_EQ(dsp_offline_run(1), 1);
  for (long i = 0; i < 64; ++i) ASSERT_EQ(out(0, i), 0.5f) << i;
  EXPECT_EQ(out(1), 0.f);
  /* outputs are cleared every vector: nothing accumulates */
  dsp_offline_run(3);
  EXPECT_EQ(out(0, 63), 0.5f);
}

TEST_F(Engine, FanInIsSummedAndOrderFollowsCords) {
  /* made downstream first, so creation order alone would be wrong */
  t_jbox *o = box(p, "tout~ 2"), *g = box(p, "tgain~ 2"), *a = box(p, "tconst~ 0.25"), *b = box(p, "tconst~ 0.5");
  connect(p, a, 0, g, 0);
  connect(p, b, 0, g, 0);
  connect(p, g, 0, o, 0);
  ASSERT_EQ(dsp_offline_start(48000, 32, 2), 0);
  clear_order_log();
  dsp_offline_run(1);
  // (0.25 + 0.5) * 2 = 1.5, read at the last sample of the 32-sample vector.
  EXPECT_EQ(out(1, 31), 1.5f);
  EXPECT_EQ(out(0), 0.f);
  // Both constants must run before the gain that sums them, and the gain before the output. The
  // two constants log the same letter, so their order between themselves is not checked.
  EXPECT_EQ(order_log(), "ccgo");
}

Probe *probe(t_jbox *b) { return (Probe *)obj(b); }

/* One cord: the source's own vector, no copy.  No cord: the one shared
   silence.  Several: a vector of the inlet's own.  And no outlet is ever
   a vector that an inlet reads, nor the silence. */
TEST_F(Engine, InletsReadTheirSourcesAndOutletsAreTheirOwn) {
  t_jbox *a = box(p, "tprobe~ 0 1 0.25"), *b = box(p, "tprobe~ 0 2 0.5");
  t_jbox *q = box(p, "tprobe~ 4 2 1"), *r = box(p, "tprobe~ 1 1 2");
  connect(p, a, 0, q, 0);
  connect(p, a, 0, q, 2);
  connect(p, b, 0, q, 2);
  connect(p, b, 1, q, 2);
  connect(p, b, 1, q, 3);
  connect(p, q, 1, r, 0);
  ASSERT_EQ(dsp_offline_start(44100, 64, 2), 0);
  Probe *pa = probe(a), *pb = probe(b), *pq = probe(q), *pr = probe(r);
  EXPECT_EQ(pq->in[0], pa->out[0]);
  EXPECT_EQ(pq->in[3], pb->out[1]);
  EXPECT_EQ(pr->in[0], pq->out[1]);
  // One count for each inlet of q, equal to its number of cords: one from a, none, three, and one
  // from b.
  EXPECT_EQ((std::vector<short>(pq->count, pq->count + 4)), (std::vector<short>{1, 0, 3, 1}));
  const float *silence = pq->in[1];
  std::vector<const float *> outlets = {pa->out[0], pb->out[0], pb->out[1], pq->out[0], pq->out[1], pr->out[0]};
  for (size_t i = 0; i < outlets.size(); ++i) {
    EXPECT_NE(outlets[i], silence) << i;
    EXPECT_NE(outlets[i], pq->in[2]) << i;
    for (size_t j = i + 1; j < outlets.size(); ++j) EXPECT_NE(outlets[i], outlets[j]) << i << " " << j;
  }
  EXPECT_NE(pq->out[0], pq->in[0]);
  EXPECT_NE(pq->out[1], pq->in[3]);
  EXPECT_NE(pr->out[0], pr->in[0]);
  dsp_offline_run(3);
  EXPECT_EQ(pq->heard[0], 0.25f);
  EXPECT_EQ(pq->heard[1], 0.f);
  // The three cords into inlet 2 carry a's 0.25, b's first outlet at 0.5 and b's second at 0.5 +
  // 1.
  EXPECT_EQ(pq->heard[2], 0.25f + 0.5f + 1.5f);
  EXPECT_EQ(pr->heard[0], 2.f);
  // Still zero after three vectors, so no routine has written into the vector that unconnected
  // inlets share.
  for (long i = 0; i < 64; ++i) ASSERT_EQ(silence[i], 0.f) << i;
  // the next chain hands out the same silence
  t_jbox *s2 = box(p, "tprobe~ 1 0");
  dsp_rechain();
  EXPECT_EQ(probe(s2)->in[0], silence);
}

/* Sums go in cord order (the patcher's order of its cords), one sample
   after the other: ((a + b) + c) + d, then each further group of four
   added to that.  The values are such that another grouping or order
   gives other bits. */
TEST_F(Engine, FanInAddsInCordOrderUpToFourAPass) {
  // Floats near 1e8 are 8 apart, so 1e8 + 1 stays 1e8. In the order listed, the first four give
  // ((1e8 + 1) - 1e8) + 1 = 1, while adding them in pairs, (1e8 + 1) + (-1e8 + 1), gives 0.
  const float kValues[] = {1e8f, 1.f, -1e8f, 1.f, 0.375f, 3e7f, -3e7f, 0.0625f, 1e-3f};
  // Cord counts below, at and just past one group of four, then at and just past two groups.
  for (size_t k : {2, 3, 4, 5, 8, 9}) {
    SCOPED_TRACE(k);
    t_object *q = test_patcher();
    t_jbox *sink = box(q, "tprobe~ 1 0");
    for (size_t i = 0; i < k; ++i) {
      char text[64];
      // Nine significant digits bring a float back to the same bits, so the probe's value is the
      // one in the table.
      snprintf(text, sizeof text, "tprobe~ 0 1 %.9g", (double)kValues[i]);
      connect(q, box(q, text), 0, sink, 0);
    }
    float expected = 0;
    bool first = true;
    // The expected sum follows the patcher's own list of cords, not the order in which the loop
    // made them, because the engine's order is defined by that list.
    for (t_object *l = jpatcher_get_firstline(q); l; l = jpatchline_get_nextline(l)) {
      float v = ((Probe *)jbox_get_object(jpatchline_get_box1(l)))->value;
      expected = first ? v : expected + v;
      first = false;
    }
    ASSERT_EQ(dsp_offline_startwindow(q, 44100, 64, 1), 0);
    dsp_offline_run(1);
    EXPECT_EQ(probe(sink)->heard[0], expected);
    dsp_offline_stop();
    object_free(q);
  }
}

TEST_F(Engine, RunLastObjectsFollowTheRest) {
  // Made before the others, so its place at the end of the log cannot come from creation order.
  box(p, "tlast~");
  t_jbox *c = box(p, "tconst~ 1"), *o = box(p, "tout~ 1");
  connect(p, c, 0, o, 0);
  ASSERT_EQ(dsp_offline_start(44100, 64, 1), 0);
  clear_order_log();
  dsp_offline_run(1);
  EXPECT_EQ(order_log(), "col");
}

TEST_F(Engine, LoopIsRefusedWithOneLine) {
  t_jbox *a = box(p, "tgain~"), *b = box(p, "tgain~");
  connect(p, a, 0, b, 0);
  connect(p, b, 0, a, 0);
  ConsoleCapture cap;
  EXPECT_EQ(dsp_offline_start(44100, 64, 2), -1);
  EXPECT_EQ(sys_getdspstate(), 0);
  long lines = 0;
  for (const std::string &t : cap.texts())
    if (t.find("signal loop through tgain~") != std::string::npos) lines++;
  EXPECT_EQ(lines, 1);
}

TEST_F(Engine, StartAndStopTellEverySignalObject) {
  t_jbox *c = box(p, "tconst~ 1");
  ASSERT_EQ(dsp_offline_start(44100, 64, 2), 0);
  EXPECT_EQ(sys_getdspobjdspstate(obj(c)), 1);
  dsp_offline_stop();
  EXPECT_EQ(sys_getdspobjdspstate(obj(c)), 0);
  // The log was emptied in the setup, so the exact match also shows that the object was told once
  // of each change and not repeatedly.
  EXPECT_EQ(dspstate_log(), (std::vector<std::string>{"1", "0"}));
}

TEST_F(Engine, StartWindowCoversThatPatcherOnly) {
  t_object *q = test_patcher();
  t_jbox *c = box(p, "tconst~ 1"), *o = box(p, "tout~ 1");
  connect(p, c, 0, o, 0);
  t_jbox *c2 = box(q, "tconst~ 0.25"), *o2 = box(q, "tout~ 1");
  connect(q, c2, 0, o2, 0);
  ASSERT_EQ(dsp_offline_startwindow(q, 44100, 64, 1), 0);
  dsp_offline_run(1);
  // Both patchers feed channel 1, so a chain that also took in p would give 1.25 here.
  EXPECT_EQ(out(0), 0.25f);
  EXPECT_EQ(sys_getdspobjdspstate(obj(c)), 0);
  dsp_offline_stop();
  object_free(q);
}

TEST_F(Engine, FreeWhileRunningLeavesTheChain) {
  t_jbox *a = box(p, "tconst~ 0.25"), *b = box(p, "tconst~ 0.5"), *o = box(p, "tout~ 1");
  connect(p, a, 0, o, 0);
  connect(p, b, 0, o, 0);
  ASSERT_EQ(dsp_offline_start(44100, 64, 1), 0);
  dsp_offline_run(1);
  EXPECT_EQ(out(0), 0.75f);
  object_free((t_object *)b);  // the box and its object
  dsp_offline_run(1);           // the freed one is never reached
  EXPECT_EQ(out(0), 0.25f);
}

TEST_F(Engine, RechainIsTakenAtTheNextVector) {
  t_jbox *a = box(p, "tconst~ 0.25"), *o = box(p, "tout~ 1");
  connect(p, a, 0, o, 0);
  ASSERT_EQ(dsp_offline_start(44100, 64, 1), 0);
  dsp_offline_run(1);
  t_jbox *b = box(p, "tconst~ 0.5");
  connect(p, b, 0, o, 0);
  // The new cord cannot be heard yet: no vector has run since it was made, and the chain has not
  // been rebuilt.
  EXPECT_EQ(out(0), 0.25f);
  dsp_rechain();
  dsp_offline_run(1);
  EXPECT_EQ(out(0), 0.75f);
  dsp_rechain();  // the one never taken is freed by the next
  dsp_rechain();
  dsp_offline_run(2);
  EXPECT_EQ(out(0), 0.75f);
}

TEST_F(Engine, NothingIsAllocatedOnTheAudioThread) {
  t_jbox *a = box(p, "tconst~ 0.25"), *g = box(p, "tgain~ 3"), *b = box(p, "tconst~ 0.5"), *o = box(p, "tout~ 1 2");
  box(p, "ttick~");
  connect(p, a, 0, g, 0);
  connect(p, b, 0, g, 0);
  connect(p, g, 0, o, 0);
  connect(p, g, 0, o, 1);
  ASSERT_EQ(dsp_offline_start(44100, 64, 2), 0);
  dsp_rechain();  // the swap happens on the audio thread too
  // Counting starts only after the start and the rechain, so what they allocate while building a
  // chain is not held against the vectors that follow.
  start_counting_allocations();
  dsp_offline_run(16);
  stop_counting_allocations();
  EXPECT_EQ(audio_thread_allocations(), 0);
  // (0.25 + 0.5) * 3 = 2.25, which shows that the counted vectors really ran the rebuilt chain.
  EXPECT_EQ(out(1), 2.25f);
  if (allocation_hooks_present()) {
    // the counter does see an allocation on this (now audio) thread
    start_counting_allocations();
    sysmem_freeptr(sysmem_newptr(65536));  // past the small-block heap
    stop_counting_allocations();
    EXPECT_GE(audio_thread_allocations(), 1);
  }
}

TEST_F(Engine, EngineMethodsAndTheirRefusals) {
  void (*sigvs)(t_object *, long);
  void (*sr)(t_object *, long);
  void (*outremap)(t_object *, long, long);
  t_dsp_outputbuffers_fn buffers;
  call("sigvs", sigvs);
  call("sr", sr);
  call("outremap", outremap);
  buffers = (t_dsp_outputbuffers_fn)(void (*)(void))zgetfn(dsp_engine(), gensym("outputbuffers"));
  ASSERT_TRUE(sigvs && sr && outremap && buffers);
  ConsoleCapture cap;
  sigvs(dsp_engine(), 48);
  sr(dsp_engine(), 0);
  // One console line for each of the two refused values.
  EXPECT_EQ(cap.texts().size(), 2u);
  sigvs(dsp_engine(), 128);
  sr(dsp_engine(), 48000);
  EXPECT_EQ(sys_getblksize(), 128);
  EXPECT_EQ(sys_getsr(), 48000.f);
  t_dspstatus *st = (t_dspstatus *)dsp_engine();
  EXPECT_EQ(st->s_sigvs, 128);
  EXPECT_EQ(st->s_sr, 48000);
  outremap(dsp_engine(), 3, 2);   // logical 3 -> physical channel 2 (index 1)
  outremap(dsp_engine(), 1, 0);   // logical 1 off
  outremap(dsp_engine(), 600, 1); // no such logical channel: ignored
  float **bufs = nullptr;
  short *map = nullptr;
  long count = 0, vs = 0, word = 0, rate = 0;
  buffers(dsp_engine(), &bufs, &map, &count, &vs, &word, &rate);
  // The map is indexed by logical channel from 0 and holds physical indices from 0, so logical 3
  // to physical 2 reads as map[2] == 1. A channel that is off holds -1.
  EXPECT_EQ(map[2], 1);
  EXPECT_EQ(map[0], -1);
  EXPECT_EQ(vs, 128);
  EXPECT_EQ(rate, 48000);
  EXPECT_TRUE(bufs && bufs[0]);
  // The status struct and the method must hand out the same array, not two copies that could drift
  // apart.
  EXPECT_EQ(st->s_outmap, map);
  ASSERT_EQ(dsp_setformat(44100, 64, 2), 0);  // the next tests' format
}

/* status boxes stand in for devstate: a list of "next"-linked objects */
struct Status {
  // Has to stay the first member, because a Status pointer is also used as a plain object pointer
  // by the allocator, the method calls and the free.
  t_object ob;
  Status *next;
  long resets;
};
void *status_next(Status *x) { return x->next; }
void status_reset(Status *x) { x->resets++; }

TEST_F(Engine, ChoiceChangesResetEveryStatusBox) {
  // A function-local static, so the class is registered once even if the test is repeated in one
  // process.
  static t_class *c = [] {
    t_class *k = class_new("tstatus", nullptr, nullptr, sizeof(Status), nullptr, 0);
    class_addmethod(k, (method)status_next, "next", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)status_reset, "reset", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  Status *a = (Status *)object_alloc(c), *b = (Status *)object_alloc(c);
  a->next = b;
  static Status *head;
  head = a;
  // The symbol holds the address of the head pointer, not the first object, hence the cast. The
  // head is static so that this address stays valid.
  gensym(DSPSTATUS_SYM_LISTHEAD)->s_thing = (t_object *)&head;
  void (*sr)(t_object *, long);
  call("sr", sr);
  sr(dsp_engine(), 44100);
  EXPECT_EQ(a->resets, 1);
  EXPECT_EQ(b->resets, 1);
  // The list is unhooked before its objects are freed, so a later setting change cannot walk into
  // them.
  gensym(DSPSTATUS_SYM_LISTHEAD)->s_thing = nullptr;
  object_free(a);
  object_free(b);
}

TEST_F(Engine, TakeoverDrivesSchedulerTimeFromTheVectors) {
  void (*takeover)(t_object *, long);
  call("takeover", takeover);
  ASSERT_TRUE(takeover);
  takeover(dsp_engine(), 1);
  ASSERT_EQ(dsp_offline_start(44100, 64, 2), 0);
  double t0 = g_takeover.t_schedtime;
  dsp_offline_run(441);
  // 441 vectors of 64 samples are 28224 samples, which at 44.1 samples per millisecond is 640 ms.
  EXPECT_NEAR(g_takeover.t_schedtime - t0, 441 * 64 / 44.1, 1e-6);
  dsp_offline_stop();
  // Takeover is a setting of the shared engine, so it is switched off again for the tests that
  // follow.
  takeover(dsp_engine(), 0);
}

TEST_F(Engine, NullDeviceRunsOnItsOwnThread) {
  t_jbox *c = box(p, "tconst~ 0.5"), *o = box(p, "tout~ 1");
  connect(p, c, 0, o, 0);
  ASSERT_EQ(dsp_setdevice(DSP_DEVICE_NULL), 0);
  ASSERT_EQ(dsp_setformat(44100, 64, 2), 0);
  void (*start)(t_object *, long);
  void (*stop)(t_object *);
  call("start", start);
  call("stop", stop);
  z_patcher_for_dsp(nullptr);
  start(dsp_engine(), 0);
  ASSERT_EQ(sys_getdspstate(), 1);
  EXPECT_EQ(dsp_offline_run(5), 0) << "offline runs are refused while a device runs";
  // progress only, no timing: a period is 1.45 ms
  for (int i = 0; i < 2000 && dsp_vectorcount() < 20; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(dsp_vectorcount(), 20);
  stop(dsp_engine());
  EXPECT_EQ(sys_getdspstate(), 0);
  dsp_setdevice(DSP_DEVICE_OFFLINE);
}

TEST_F(Engine, FreeReturnsOnlyOnceTheAudioThreadLetGo) {
  t_jbox *s = box(p, "tslow~");
  ASSERT_EQ(dsp_setdevice(DSP_DEVICE_NULL), 0);
  ASSERT_EQ(dsp_setformat(44100, 64, 2), 0);
  void (*start)(t_object *, long);
  call("start", start);
  z_patcher_for_dsp(nullptr);
  start(dsp_engine(), 0);
  // catch the audio thread inside the routine, then free the object
  for (int i = 0; i < 5000 && !slow_inside(); ++i) std::this_thread::sleep_for(std::chrono::microseconds(200));
  ASSERT_EQ(slow_inside(), 1);
  long before = slow_runs();
  object_free((t_object *)s);
  // The free began while the 20 ms routine was running, so finding the thread outside it right
  // after the return shows that the free waited.
  EXPECT_EQ(slow_inside(), 0);
  // Longer than one 20 ms pass, which leaves time for a wrongly kept routine to be called again
  // and change the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(slow_runs(), before) << "a freed object's routine ran again";
  dsp_offline_stop();
  dsp_setdevice(DSP_DEVICE_OFFLINE);
}

TEST_F(Engine, RechainSendsDspOnlyOnceTheRunningChainSitsOut) {
  // objects may remake the buffers their routines use in "dsp"
  box(p, "tslow~");
  ASSERT_EQ(dsp_setdevice(DSP_DEVICE_NULL), 0);
  ASSERT_EQ(dsp_setformat(44100, 64, 2), 0);
  void (*start)(t_object *, long);
  call("start", start);
  z_patcher_for_dsp(nullptr);
  start(dsp_engine(), 0);
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 5000 && !slow_inside(); ++i) std::this_thread::sleep_for(std::chrono::microseconds(200));
    // Each round must catch the thread inside the routine, since a rechain made between two passes
    // would not test the wait.
    ASSERT_EQ(slow_inside(), 1);
    dsp_rechain();
  }
  // The flag records whether this ever happened, so one check after the loop covers all three
  // rounds.
  EXPECT_FALSE(slow_dsp_met_routine());
  long before = slow_runs();
  for (int i = 0; i < 2000 && slow_runs() == before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GT(slow_runs(), before) << "the new chain runs";
  dsp_offline_stop();
  dsp_setdevice(DSP_DEVICE_OFFLINE);
}

TEST_F(Engine, FrameworkHelpers) {
  t_atom av[3];
  atom_setlong(av, 7);
  atom_setfloat(av + 1, -2.75);
  atom_setsym(av + 2, gensym("x"));
  EXPECT_EQ(atom_getintarg(0, 3, av), 7);
  // Conversion drops the fraction towards zero: -2.75 gives -2, where rounding down would give -3.
  // A symbol, and an index past the last atom, both give 0.
  EXPECT_EQ(atom_getintarg(1, 3, av), -2);
  EXPECT_EQ(atom_getintarg(2, 3, av), 0);
  EXPECT_EQ(atom_getintarg(3, 3, av), 0);
  float v[4] = {1, 2, 3, 4};
  set_zero(v, 3);
  EXPECT_EQ(v[2], 0.f);
  // The fourth sample is a guard: clearing three must leave it alone.
  EXPECT_EQ(v[3], 4.f);
  void *b = t_getbytes(100);
  ASSERT_TRUE(b);
  // The block comes back zeroed, checked at its last byte.
  EXPECT_EQ(((char *)b)[99], 0);
  t_freebytes(b, 100);
  EXPECT_EQ(dspchain_get(), nullptr) << "no chain is being built outside dsp";
  EXPECT_EQ(gensym("dsp")->s_thing, dsp_engine());
  EXPECT_EQ(dsp_engine_load(), dsp_engine());
}

}  // namespace
