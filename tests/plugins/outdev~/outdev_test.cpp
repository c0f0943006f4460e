/* outdev~ against a stand-in engine: channels at creation, the routines a
   "dsp" adds for hand-made signal records, "set" and "list" at the next
   vector without a new chain, mismatch refusals and the plug-in host. */
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "tests/plugins/outdev_fixture.h"

using boxtest::Box;
using sigtest::configure;
using sigtest::EngineGuard;
using sigtest::routines;
using sigtest::run_vector;
using sigtest::Signals;
using sigtest::state;

namespace {

class Outdev : public ::testing::Test {
 protected:
  // The last test binds "##vst##" to stand for a plug-in host; clearing it here makes the boxes of
  // the other tests start outside one.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(plugtest::prepare());
    gensym("##vst##")->s_thing = nullptr;
  }
};

// The channel index is physical and counts from 0, so logical channel 3 is read as ch(2, k).
// Nothing checks the range: both indexes must lie within what configure set up.
float ch(long physical, long k) { return state().channels[(size_t)physical][(size_t)k]; }

TEST_F(Outdev, ChannelsAtCreationAreHeldToTheRange) {
  struct Case {
    const char *text;
    std::vector<std::string> assist;
  };
  // Creation numbers are held to 1..512: 0 and -3 give 1, and 600 gives 512. The 0 that turns an
  // inlet off in "set" has no such meaning here. The closing empty string asks for the inlet after
  // the last one, which shows how many inlets the box has.
  const Case cases[] = {
      {"outdev~", {"(signal) Audio Out Ch 1, start (1) and stop (0)", "(signal) Audio Out Ch 2", ""}},
      {"outdev~ 0 -3 600", {"(signal) Audio Out Ch 1, start (1) and stop (0)", "(signal) Audio Out Ch 1",
                            "(signal) Audio Out Ch 512", ""}},
      {"outdev~ 7", {"(signal) Audio Out Ch 7, start (1) and stop (0)", ""}},
  };
  for (const Case &c : cases) {
    Box b(c.text);
    ASSERT_TRUE(b.x) << c.text;
    for (size_t i = 0; i < c.assist.size(); i++) EXPECT_EQ(b.assist(1, (long)i), c.assist[i]) << c.text << " " << i;
    EXPECT_EQ(b.assist(2, 0), "") << "no outlets";
  }
}

// The buffers start at 1 instead of 0, so adding can be told from overwriting. Inlet 2 carries 100
// + k for channel 3: sample 10 becomes 1 + 110 = 111, and 221 after a second run, since run_vector
// does not clear the buffers. The log shows channels counted from 0, so 1 and 3 arrive as 0 and 2.
TEST_F(Outdev, DirectRoutinesAddIntoTheirChannels) {
  EngineGuard engine;
  configure(4, 64, 44100, 1.0f);
  Box b("outdev~ 1 3");
  Signals s;
  s.add(64, 44100, 0);
  s.add(64, 44100, 100);
  s.vectors[0][5] = std::nanf("");
  ASSERT_EQ(s.dsp(b.x), 2u);
  EXPECT_EQ(state().log, (std::vector<std::string>{"outdevused 0", "outdevused 2"}));
  run_vector();
  EXPECT_EQ(ch(0, 0), 1.0f);
  EXPECT_EQ(ch(0, 5), 1.0f) << "NaN counts as 0";
  EXPECT_EQ(ch(0, 63), 64.0f);
  EXPECT_EQ(ch(1, 10), 1.0f) << "channel 2 untouched";
  EXPECT_EQ(ch(2, 10), 111.0f);
  run_vector();
  EXPECT_EQ(ch(2, 10), 221.0f) << "added, never overwritten";
}

// "dsp" is sent once, so whatever changes afterwards comes from the routines reading the new
// channel numbers. The second argument of send is the inlet, counted from 0. Both inlets start at
// 1, which makes sample 0 tell a fed channel from a silent one, and the buffers are cleared before
// each run because the routines add.
TEST_F(Outdev, SetAndListMoveInletsAtTheNextVector) {
  EngineGuard engine;
  configure(4);
  Box b("outdev~ 1 2");
  Signals s;
  s.add(64, 44100, 1);
  s.add(64, 44100, 1);
  ASSERT_EQ(s.dsp(b.x), 2u);
  b.send("set 0", 1);
  sigtest::clear_outputs();
  run_vector();
  EXPECT_EQ(ch(0, 0), 1.0f);
  EXPECT_EQ(ch(1, 0), 0.0f) << "set 0 silences inlet 2 at once";
  b.send("set 3", 1);
  sigtest::clear_outputs();
  run_vector();
  EXPECT_EQ(ch(2, 0), 1.0f) << "set 3 moves inlet 2 to channel 3 without a new chain";
  EXPECT_EQ(b.assist(1, 1), "(signal) Audio Out Ch 3");
  b.send("set 9", 1); /* logical 9 is unmapped: silent */
  sigtest::clear_outputs();
  run_vector();
  EXPECT_EQ(ch(2, 0), 0.0f) << "an unmapped channel is silent";
  b.send("4 2 1");    /* more numbers than inlets: the first two only */
  sigtest::clear_outputs();
  run_vector();
  EXPECT_EQ(b.assist(1, 0), "(signal) Audio Out Ch 4, start (1) and stop (0)");
  EXPECT_EQ(b.assist(1, 1), "(signal) Audio Out Ch 2");
  EXPECT_EQ(ch(3, 0), 1.0f);
  EXPECT_EQ(ch(1, 0), 1.0f);
  EXPECT_EQ(ch(0, 0), 0.0f) << "channel 1 no longer fed";
  b.send("set 700", 1);
  EXPECT_EQ(b.assist(1, 1), "(signal) Audio Out Ch 512");
}

// An inlet that is off still gets its routine, hence 2 routines but a single "outdevused" line.
// Without that routine "set 2" would have nothing to act on until the next "dsp". Channel 2 reads
// exactly 1 at the end because the first run added nothing to it.
TEST_F(Outdev, AChannelTurnedOffBeforeDspCanComeBackWithoutANewChain) {
  EngineGuard engine;
  configure(2);
  Box b("outdev~ 1 2");
  b.send("set 0", 1);
  Signals s;
  s.add(64, 44100, 1);
  s.add(64, 44100, 1);
  ASSERT_EQ(s.dsp(b.x), 2u);
  EXPECT_EQ(state().log, (std::vector<std::string>{"outdevused 0"}));
  run_vector();
  EXPECT_EQ(ch(1, 0), 0.0f);
  b.send("set 2", 1);
  run_vector();
  EXPECT_EQ(ch(1, 0), 1.0f);
}

// This engine class lacks the "outputbuffers" method, so the box has no buffers to write to. The
// channel number belongs to the box, so "set" still changes the inlet text.
TEST_F(Outdev, WithoutOutputBuffersTheEntryStaysAndNothingIsAdded) {
  EngineGuard engine(false);
  configure(2);
  Box b("outdev~ 1");
  Signals s;
  s.add(64, 44100, 1);
  EXPECT_EQ(s.dsp(b.x), 0u);
  b.send("set 2");
  EXPECT_EQ(b.assist(1, 0), "(signal) Audio Out Ch 2, start (1) and stop (0)");
}

TEST_F(Outdev, RateAndSizeAdapters) {
  EngineGuard engine;
  configure(2);
  {
    Box b("outdev~ 1");
    Signals s;
    // Twice the engine's rate with twice its vector size: 128 samples holding 0..127 become 64,
    // with output k taking input 2k, up to 126 at k = 63.
    s.add(128, 88200, 0);
    ASSERT_EQ(s.dsp(b.x), 1u);
    run_vector();
    for (int k = 0; k < 64; k++) ASSERT_EQ(ch(0, k), (float)(2 * k)) << "every second sample, at " << k;
  }
  configure(2);
  {
    Box b("outdev~ 1 2");
    Signals s;
    s.add(16, 44100, 0);
    s.add(16, 44100, 0);
    ASSERT_EQ(s.dsp(b.x), 2u);
    /* the routines keep separate positions: four runs fill 0, 16, 32, 48 on both */
    for (int run = 0; run < 4; run++) {
      // Raising the input by 1000 before each run marks which run wrote which quarter of the 64
      // samples. The last sample is then 4000 + 15 = 4015.
      for (auto &v : s.vectors)
        for (float &f : v) f += 1000;
      run_vector();
    }
    for (long c = 0; c < 2; c++) {
      EXPECT_EQ(ch(c, 0), 1000.0f) << c;
      EXPECT_EQ(ch(c, 16), 2000.0f) << c;
      EXPECT_EQ(ch(c, 32), 3000.0f) << c;
      EXPECT_EQ(ch(c, 48), 4000.0f) << c;
    }
    EXPECT_EQ(ch(0, 63), 4015.0f);
    /* one more run leaves the positions at 16; a new set-up starts them at 0 */
    run_vector();
    // configure brings fresh zeroed buffers, and the same records are sent again, still holding
    // 4000..4015. Had a position stayed at 16, the block would land at 16..31 and sample 0 would
    // be silent.
    configure(2);
    s.dsp(b.x);
    run_vector();
    EXPECT_EQ(ch(1, 0), 4000.0f);
    EXPECT_EQ(ch(1, 15), 4015.0f);
    EXPECT_EQ(ch(1, 16), 0.0f);
  }
}

TEST_F(Outdev, MismatchesAreRefusedAndLaterInletsStayUnconnected) {
  EngineGuard engine;
  struct Case {
    int32_t n;
    float sr;
    const char *line;
  };
  // The engine runs 64 samples at 44100. The first case has 2 times the rate but 4 times the size;
  // the second has 3 times the rate, and 128 / 3 is not whole. The third brings a full 64 samples
  // at half the rate, and the last has the right rate but too many samples.
  const Case cases[] = {
      {256, 88200, "vector size downsample mismatch"},
      {128, 132300, "vector size downsample mismatch"}, /* 42 per run would pass the vector at the wrap */
      {64, 22050, "vector size upsample mismatch"},
      {128, 44100, "vector size mismatch"},
  };
  for (const Case &c : cases) {
    configure(2);
    Box b("outdev~ 1 2 1");
    Signals s;
    s.add(64, 44100, 1); /* fits */
    s.add(c.n, c.sr, 1);
    s.add(64, 44100, 1); /* after the failure: left out */
    ConsoleCapture console;
    // One routine means that inlet 1 was kept and inlet 3 dropped, although its record is the same
    // as the first. The refusal ends the set-up at the inlet where it occurs.
    EXPECT_EQ(s.dsp(b.x), 1u) << c.line;
    bool posted = false;
    for (const PostedLine &l : console.lines())
      if (l.text.find(c.line) != std::string::npos && l.obj == b.x) posted = true;
    EXPECT_TRUE(posted) << c.line;
  }
}

// No "dsp" is sent here, since these messages go straight to the engine. The numbers 1 and 0 act
// as "start" and "stop", and a double click asks for "open".
TEST_F(Outdev, EngineRequests) {
  EngineGuard engine;
  configure(2);
  Box b("outdev~");
  b.send("1");
  b.send("0");
  b.send("start");
  b.send("stop");
  b.send("startwindow");
  object_method(b.x, gensym("dblclick"));
  EXPECT_EQ(state().log, (std::vector<std::string>{"start 0", "stop", "start 0", "stop", "startwindow null", "open"}));
  state().log.clear();
  b.send("open");
  b.send("wclose");
  EXPECT_EQ(state().log, (std::vector<std::string>{"open", "wclose"})) << "on the main thread at once";
  state().log.clear();
  std::thread other([&] { b.send("open"); });
  // Joining first means the send has finished before the log is read, so an empty log shows a
  // request put off and not one still on its way. test_tick then lets the main thread carry it
  // out.
  other.join();
  EXPECT_TRUE(state().log.empty()) << "another thread's request waits for the main thread";
  test_tick();
  EXPECT_EQ(state().log, (std::vector<std::string>{"open"}));
}

TEST_F(Outdev, InsideAPluginHostNothingIsAddedButStartAndStopStillReachTheEngine) {
  EngineGuard engine;
  configure(2);
  // Any non-null binding will do as the mark of a host, so the symbol is bound to itself. It is
  // cleared again before "dsp" is sent: the 0 routines below show that the box noted the host when
  // it was created.
  gensym("##vst##")->s_thing = (t_object *)gensym("##vst##");
  Box b("outdev~");
  gensym("##vst##")->s_thing = nullptr;
  Signals s;
  s.add(64, 44100, 1);
  s.add(64, 44100, 1);
  EXPECT_EQ(s.dsp(b.x), 0u);
  b.send("1");
  b.send("0");
  EXPECT_EQ(state().log, (std::vector<std::string>{"start 0", "stop"}));
}

}  // namespace
