/* send~ and receive~ on the offline device: the lists under a name, the sum
   at a receiver, renames and clears, the buffer's wrap, hold or skip
   between sample rates (with reads held inside the buffer) and the
   receiver's 1024 connections. */
#include <memory>
#include <string>
#include <vector>

#include "plugins/send~/sendsig.h"
#include "tests/plugins/sendsig_fixture.h"
#include "tests/scheduling/sched_fixture.h"

using sendsig::t_sigsend;
using sigtest::Patch;
using sigtest::cap;

namespace {

class SendReceive : public SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    sigtest::prepare();
    sendsig::class_symbol() = gensym("send~");
  }
  void TearDown() override {
    dsp_offline_stop();
    SchedTest::TearDown();
  }
  /* Every sample of the capture's last vector equals v. */
  static ::testing::AssertionResult all(t_object *c, float v) {
    sigtest::TCap *t = cap(c);
    if (t->n <= 0) return ::testing::AssertionFailure() << "nothing captured";
    for (long i = 0; i < t->n; i++)
      if (t->last[i] != v)
        return ::testing::AssertionFailure() << "sample " << i << " is " << t->last[i] << ", not " << v;
    return ::testing::AssertionSuccess();
  }
  static t_sigsend *rec(t_object *o) { return (t_sigsend *)o; }
};

TEST_F(SendReceive, ANameIsRequired) {
  struct Row {
    const char *text, *cls, *line;
  };
  const Row kRows[] = {{"send~", "send~", "send~: requires name argument"},
                       {"send~ 5", "send~", "send~: requires name argument"},
                       {"receive~", "receive~", "requires name argument"},
                       {"receive~ 2.5", "receive~", "requires name argument"}};
  Patch p;
  for (const Row &r : kRows) {
    ConsoleCapture console;
    t_object *o = p.add(r.text); /* at most the patcher's placeholder */
    EXPECT_TRUE(!o || object_classname(o) != gensym(r.cls)) << r.text;
    bool posted = false;
    for (const std::string &t : console.texts()) posted |= t.find(r.line) != std::string::npos;
    EXPECT_TRUE(posted) << r.text;
  }
}

TEST_F(SendReceive, TwoSendsAreSummedNewestFirst) {
  Patch p;
  t_object *a = p.add("tsig~ 0.25"), *b = p.add("tsig~ 0.5");
  t_object *s1 = p.add("send~ bus"), *s2 = p.add("send~ bus");
  t_object *r = p.add("receive~ bus"), *c = p.add("tcap~");
  ASSERT_TRUE(a && b && s1 && s2 && r && c);
  ASSERT_TRUE(p.cord(a, 0, s1, 0) && p.cord(b, 0, s2, 0) && p.cord(r, 0, c, 0));
  EXPECT_EQ(gensym("bus")->s_thing, nullptr); /* linked only at the first dsp */
  ASSERT_EQ(dsp_offline_startwindow(p.p, 44100, 64, 2), 0);
  ASSERT_GE(dsp_offline_run(2), 2);
  EXPECT_TRUE(all(c, 0.75f));
  /* both linked, the one set up last at the head, each tagged */
  t_sigsend *head = sendsig::head_of(gensym("bus"));
  ASSERT_TRUE(head);
  t_sigsend *other = head == rec(s1) ? rec(s2) : rec(s1);
  EXPECT_EQ(head->next, other);
  EXPECT_EQ(other->next, nullptr);
  EXPECT_EQ(head->tag, (int32_t)0x73656D67);
  EXPECT_EQ(other->tag, (int32_t)0x73656D67);
  dsp_offline_stop();

  /* freeing the head leaves the other heard, freeing both frees the name */
  bool first_was_s1 = head == rec(s1);
  p.remove(first_was_s1 ? s1 : s2);
  ASSERT_EQ(dsp_offline_startwindow(p.p, 44100, 64, 2), 0);
  dsp_offline_run(1);
  EXPECT_TRUE(all(c, first_was_s1 ? 0.5f : 0.25f));
  dsp_offline_stop();
  p.remove(first_was_s1 ? s2 : s1);
  EXPECT_EQ(gensym("bus")->s_thing, nullptr);
  ASSERT_EQ(dsp_offline_startwindow(p.p, 44100, 64, 2), 0);
  dsp_offline_run(1);
  EXPECT_TRUE(all(c, 0.f));
}

TEST_F(SendReceive, SilenceWithoutASendList) {
  /* a name bound by another kind of object is in use: the send~ stays out */
  t_object *other = (t_object *)boxtest::recorder_new(0);
  gensym("taken")->s_thing = other;
  Patch p;
  t_object *a = p.add("tsig~ 1"), *s = p.add("send~ taken");
  t_object *r1 = p.add("receive~ taken"), *c1 = p.add("tcap~");
  t_object *r2 = p.add("receive~ nobody"), *c2 = p.add("tcap~");
  ASSERT_TRUE(a && s && r1 && c1 && r2 && c2);
  ASSERT_TRUE(p.cord(a, 0, s, 0) && p.cord(r1, 0, c1, 0) && p.cord(r2, 0, c2, 0));
  ConsoleCapture console;
  ASSERT_EQ(dsp_offline_startwindow(p.p, 44100, 64, 1), 0);
  dsp_offline_run(1);
  EXPECT_TRUE(all(c1, 0.f));
  EXPECT_TRUE(all(c2, 0.f));
  EXPECT_EQ(gensym("taken")->s_thing, other);
  EXPECT_EQ(rec(s)->tag, 0);
  bool posted = false;
  for (const std::string &t : console.texts()) posted |= t.find("taken: symbol in use") != std::string::npos;
  EXPECT_TRUE(posted);
  dsp_offline_stop();
  gensym("taken")->s_thing = nullptr;
  freeobject(other);
}

TEST_F(SendReceive, RenamesWaitAndCanBeCancelled) {
  Patch p;
  t_object *a = p.add("tsig~ 1"), *s = p.add("send~ one");
  t_object *r1 = p.add("receive~ one"), *c1 = p.add("tcap~");
  t_object *r2 = p.add("receive~ two"), *c2 = p.add("tcap~");
  ASSERT_TRUE(a && s && r1 && c1 && r2 && c2);
  ASSERT_TRUE(p.cord(a, 0, s, 0) && p.cord(r1, 0, c1, 0) && p.cord(r2, 0, c2, 0));
  auto heard = [&] {
    return std::to_string((int)cap(c1)->last[0]) + std::to_string((int)cap(c2)->last[0]);
  };
  ASSERT_EQ(dsp_offline_startwindow(p.p, 44100, 64, 1), 0);
  dsp_offline_run(1);
  EXPECT_EQ(heard(), "10");
  dsp_offline_stop();

  /* with audio off a new name waits for the next dsp; the old name
     given again cancels it */
  boxtest::send_text(s, "set two");
  EXPECT_EQ(rec(s)->name, gensym("one"));
  boxtest::send_text(s, "set one");
  ASSERT_EQ(dsp_offline_startwindow(p.p, 44100, 64, 1), 0);
  dsp_offline_run(1);
  EXPECT_EQ(heard(), "10");
  dsp_offline_stop();
  boxtest::send_text(s, "set two");
  ASSERT_EQ(dsp_offline_startwindow(p.p, 44100, 64, 1), 0);
  dsp_offline_run(1);
  EXPECT_EQ(heard(), "01");
  EXPECT_EQ(gensym("one")->s_thing, nullptr);

  /* while running, the change is made on the main thread's next pass */
  boxtest::send_text(s, "set one");
  dsp_offline_run(1);
  EXPECT_EQ(heard(), "01");
  test_tick();
  dsp_offline_run(1);
  EXPECT_EQ(heard(), "10");
  EXPECT_EQ(gensym("two")->s_thing, nullptr);
}

TEST_F(SendReceive, ClearZerosTheListAndTheBufferWraps) {
  Patch p;
  t_object *a = p.add("tsig~ 1 1"), *s1 = p.add("send~ w"), *s2 = p.add("send~ w");
  ASSERT_TRUE(a && s1 && s2);
  ASSERT_TRUE(p.cord(a, 0, s1, 0) && p.cord(a, 0, s2, 0));
  ASSERT_EQ(dsp_offline_startwindow(p.p, 44100, 64, 1), 0);
  t_sigsend *x = rec(s1);
  int32_t size = x->buffersize;
  ASSERT_EQ(size, sys_getmaxblksize());
  ASSERT_GT(size, 64);
  /* vectors of 64 advance through the buffer and wrap to 0 when the
     next would not fit */
  long fit = size / 64;
  dsp_offline_run(fit);
  EXPECT_EQ(x->writepos, fit * 64);
  EXPECT_EQ(x->buffer[0], 1.f);
  dsp_offline_run(1);
  EXPECT_EQ(x->writepos, 64);
  EXPECT_EQ(x->buffer[0], 1.f + (float)(fit * 64));
  dsp_offline_stop();

  boxtest::send_text(s1, "clear");
  for (t_sigsend *r : {rec(s1), rec(s2)}) {
    EXPECT_EQ(r->zeroed, 1);
    bool zero = true;
    for (int32_t i = 0; i < r->buffersize; i++) zero &= r->buffer[i] == 0.f;
    EXPECT_TRUE(zero);
  }
  EXPECT_EQ(x->pendingclear, 0);
}

/* The send~ record's rate set by hand after the dsp: the receiver at
   44100 holds each sample of a slower sender and skips through a faster
   one; a rate far above its own never reads outside the sender's buffer. */
TEST_F(SendReceive, RatesAreHeldOrSkipped) {
  struct Row {
    int32_t sendrate;
    float first, second, last; /* output samples 0, 1 and 63 */
  };
  /* after two vectors of a ramp 0, 1, 2 ... the buffer holds 0..127 */
  const Row kRows[] = {
      {44100, 64, 65, 127},
      {22050, 96, 96, 127},           /* the last 32 samples, each twice */
      {88200, 0, 2, 126},             /* the last 128, every second one */
      {44100 * 8192, 0, 0, 0},        /* 8192 × 64 held to the 4096 the buffer has */
  };
  for (const Row &row : kRows) {
    Patch p;
    t_object *a = p.add("tsig~ 0 1"), *s = p.add("send~ rates"), *r = p.add("receive~ rates");
    t_object *c = p.add("tcap~");
    ASSERT_TRUE(a && s && r && c);
    ASSERT_TRUE(p.cord(a, 0, s, 0) && p.cord(r, 0, c, 0));
    ASSERT_EQ(dsp_offline_startwindow(p.p, 44100, 64, 1), 0);
    rec(s)->samplerate = row.sendrate;
    dsp_offline_run(2);
    const float *out = cap(c)->last;
    EXPECT_EQ(out[0], row.first) << row.sendrate;
    EXPECT_EQ(out[1], row.second) << row.sendrate;
    EXPECT_EQ(out[63], row.last) << row.sendrate;
    dsp_offline_stop();
  }
}

TEST_F(SendReceive, SendsBeyondTheTableAreNotHeard) {
  /* 1025 senders, spread over five patchers to keep each patcher small */
  std::vector<std::unique_ptr<Patch>> patches;
  t_object *c = nullptr;
  for (int k = 0; k < 5; k++) {
    patches.push_back(std::make_unique<Patch>());
    Patch &p = *patches.back();
    t_object *a = p.add("tsig~ 1");
    ASSERT_TRUE(a);
    if (k == 0) {
      t_object *r = p.add("receive~ many");
      c = p.add("tcap~");
      ASSERT_TRUE(r && c && p.cord(r, 0, c, 0));
    }
    for (int i = 0; i < 205; i++) {
      t_object *s = p.add("send~ many");
      ASSERT_TRUE(s && p.cord(a, 0, s, 0));
    }
  }
  ASSERT_EQ(dsp_offline_start(44100, 64, 1), 0);
  dsp_offline_run(1);
  EXPECT_TRUE(all(c, 1024.f));
}

}  // namespace
