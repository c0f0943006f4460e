/* The MIDI packet dispatch: status kinds, running status, channel offset,
   real-time bytes, system exclusive, short packets, and stale stamps
   in the poll. */
#include <deque>
#include <string>
#include <vector>

#include "tests/scheduling/sched_fixture.h"

namespace {
// Raw MIDI bytes go into the dispatcher, and fake callbacks turn each message that comes out into
// one of these records for comparison. Most tests hand packets over directly through send; the
// poll test supplies them through a fake driver instead. Parse state stays in the port between
// packets, so the order of the sends matters and each case needs a fresh port. The time is
// recorded but left out of the comparison, and the poll test checks it separately.
struct Out {
  std::string what;
  long a, b, ch;
  double time = 0; /* not compared */
  bool operator==(const Out &o) const {
    return what == o.what && a == o.a && b == o.b && ch == o.ch;
  }
};
std::vector<Out> g_out;
bool g_sysex_objects;
// Indexed by the kind number the dispatcher passes, 0 for noteoff up to 6 for bend, so the order
// must follow that numbering.
const char *kKinds[] = {"noteoff", "noteon", "poly", "ctl", "pgm", "touch", "bend"};

sched_midiio test_io() {
  sched_midiio io{};
  // The callbacks capture nothing, so what they share with the tests lives in globals.
  io.channel = [](int kind, t_midiportinfo *, long d1, long d2, long ch) {
    g_out.push_back({kKinds[kind], d1, d2, ch, clock_gettime_ms()});
  };
  io.realtime = [](t_midiportinfo *, unsigned char *b) { g_out.push_back({"rt", *b, 0, 0, 0}); };
  io.hasraw = []() -> long { return 0; };
  io.hassysex = []() -> long { return g_sysex_objects; };
  io.sysex = [](t_midiportinfo *, unsigned char *, long len) { g_out.push_back({"sysex", len, 0, 0, 0}); };
  return io;
}

class Midi : public SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    g_out.clear();
    g_sysex_objects = false;
    port_ = t_midiportinfo{};
    // The line above leaves this field at 0, while the tests start from -1.
    port_.p_parse.p_minus1 = -1;
    sched_midiio io = test_io();
    sched_setmidiio(&io);
  }
  void send(std::vector<unsigned char> bytes) {
    packets_.push_back(bytes);
    sched_midipacket(&port_, packets_.back().data(), 0, (long)packets_.back().size());
  }
  t_midiportinfo port_;
  // Keeps the bytes of each packet for the life of the fixture, so the pointer given to the
  // dispatcher stays valid after send returns.
  std::deque<std::vector<unsigned char>> packets_;
};

TEST_F(Midi, DecodeTable) {
  struct Case {
    std::vector<std::vector<unsigned char>> packets;
    short offset;
    std::vector<Out> out;
  };
  // Channels are reported from 1 with the port offset added: 0x83 with offset 16 gives 3 + 1 + 16
  // = 20. {0x3E, 0x50} has no status byte and reuses the 0x90 before it. For bend the second data
  // byte is reported first.
  const Case cases[] = {
      {{{0x90, 0x3C, 0x64}, {0x3E, 0x50}}, 0, {{"noteon", 60, 100, 1}, {"noteon", 62, 80, 1}}},
      {{{0xE0, 0x00, 0x40}}, 0, {{"bend", 64, 0, 1}}},
      {{{0x83, 0x40, 0x10}}, 16, {{"noteoff", 64, 0, 20}}},
      {{{0xB1, 0x07, 0x7F}, {0xC1, 0x05}, {0xD1, 0x33}}, 0,
       {{"ctl", 7, 127, 2}, {"pgm", 5, 0, 2}, {"touch", 51, 0, 2}}},
      {{{0xA0, 0x3C, 0x22}}, 32, {{"poly", 60, 34, 33}}},
      {{{0xF8}, {0x90, 0x3C, 0x64}, {0xFE}}, 0, {{"rt", 0xF8, 0, 0}, {"noteon", 60, 100, 1}, {"rt", 0xFE, 0, 0}}},
      /* shorter than the status needs: dropped */
      {{{0x90, 0x3C}, {0xE0, 0x00}, {0xC0}, {0x90}}, 0, {}},
      {{{}}, 0, {}},
  };
  for (const Case &c : cases) {
    // The framework calls this once per test, not per case. Without it the output and running
    // status of one case would leak into the next. The offset is set afterwards because this
    // replaces the port.
    SetUp();
    port_.p_offset = c.offset;
    for (const auto &p : c.packets) send(p);
    EXPECT_EQ(g_out, c.out) << "case starting " << (c.packets[0].empty() ? -1 : (int)c.packets[0][0]);
  }
}

TEST_F(Midi, SysexGoesWholeToTheSysexObjectsUntilItsEnd) {
  g_sysex_objects = true;
  send({0xF0, 0x7E, 0x01});
  send({0x02, 0x03});
  send({0x04, 0xF7});
  // The message ended with 0xF7 and no channel status came before it, so these bytes are dropped
  // and the count stays at three.
  send({0x05, 0x06});
  ASSERT_EQ(g_out.size(), 3u);
  EXPECT_EQ(g_out[0], (Out{"sysex", 3, 0, 0}));
  EXPECT_EQ(g_out[2], (Out{"sysex", 2, 0, 0}));
  EXPECT_EQ(port_.p_parse.p_sysex, 0);
}

TEST_F(Midi, PollReplacesStaleStampsWithNow) {
  static std::deque<std::pair<double, std::vector<unsigned char>>> in;
  static t_midiportinfo *port;
  port = &port_;
  in.clear();
  // This stamp is -500, 1500 ms behind the tick, and is replaced by 1000. The next one is 100,
  // only 900 ms behind, and is kept.
  in.push_back({1000 - 1500, {0x90, 0x3C, 0x64}});
  in.push_back({1000 - 900, {0x90, 0x3D, 0x64}});
  sched_midiio io = test_io();
  io.usingdriver = []() -> long { return 1; };
  io.rcvpacket = [](t_midiportinfo **p, unsigned char **d, double *s, long *l) -> long {
    if (in.empty()) return -1;
    // Static, because the scheduler reads the bytes through a pointer after this callback has
    // returned.
    static std::vector<unsigned char> held;
    held = in.front().second;
    *s = in.front().first;
    in.pop_front();
    *p = port;
    *d = held.data();
    *l = (long)held.size();
    return 0;
  };
  sched_setmidiio(&io);
  tick_at(1000);
  ASSERT_EQ(g_out.size(), 2u);
  EXPECT_EQ(g_out[0].time, 1000);
  EXPECT_EQ(g_out[1].time, 100);
  // Dispatching the packet stamped 100 must not leave the clock at that time.
  EXPECT_EQ(clock_gettime_ms(), 1000);
}

TEST_F(Midi, NoDriverMeansNoPacketIsRead) {
  sched_setmidiio(nullptr);
  tick_at(10); /* the default answers "no driver" */
  EXPECT_TRUE(g_out.empty());
}
}  // namespace
