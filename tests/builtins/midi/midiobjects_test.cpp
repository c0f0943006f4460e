/* The MIDI boxes end to end: packets injected on the loopback driver's
   ports, one scheduler poll, what the boxes send; and what the output
   boxes hand the driver. */
#include "tests/builtins/midi/midi_fixture.h"

using boxtest::Box;
using miditest::got;
using miditest::inject;
using miditest::MidiTest;
using miditest::poll;
using miditest::sent;

namespace {

TEST_F(MidiTest, OutletCountsFollowArgumentsAndPorts) {
  ConsoleCapture cap;
  // The fixture has two ports of 16 channels, so channels 1 to 32 exist. "notein 20" fixes its
  // channel and needs no outlet for it, while 40 lies outside and keeps the outlet. Fixing the
  // controller removes another one, so "ctlin 7 1" is left with the value alone; controller 0
  // counts as a choice too.
  const boxtest::Shape shapes[] = {
      {"notein", 1, 3, "notein"},   {"notein b 3", 1, 2},     {"notein 20", 1, 2},
      {"notein 40", 1, 3},          {"ctlin", 1, 3, "ctlin"}, {"ctlin 7", 1, 2},
      {"ctlin 7 1", 1, 1},          {"ctlin 0", 1, 2},        {"polyin 60 2", 1, 1},
      {"pgmin", 1, 2, "pgmin"},     {"pgmin 3", 1, 1},        {"touchin", 1, 2},
      {"bendin a 1", 1, 1},         {"midiin", 1, 1},         {"sysexin 1", 1, 1},
      {"rtin", 1, 1},               {"noteout", 3, 0},        {"ctlout", 3, 0},
      {"polyout", 3, 0},            {"pgmout", 2, 0},         {"touchout", 2, 0},
      {"bendout 2", 2, 0},          {"midiout b", 1, 0},
  };
  boxtest::check_shapes(shapes, sizeof shapes / sizeof shapes[0]);
}

TEST(MidiNoDriver, BoxesAreMadeAndStaySilent) {
  ConsoleCapture cap;
  // This test is outside the fixture class and has to start and stop MIDI itself. The inner block
  // makes sure the boxes are gone before stop() resets the system under them.
  miditest::start(0);
  {
    /* no input ports: even channel 1 lies outside, so a channel outlet */
    Box n("notein 1"), out("noteout"), raw("midiout");
    ASSERT_TRUE(n.x && out.x && raw.x);
    EXPECT_EQ(outlet_count(n.x), 3);
    out.send("60");
    raw.send("144 60 100");
    EXPECT_EQ(sent(), "");
  }
  miditest::stop();
}

TEST(MidiNoInstance, ChannelOneNeedsNoChannelOutlet) {
  ConsoleCapture cap;
  zek_kernel_init();
  // The system is reset and not started again. In that state channel 1 counts as within range and
  // loses its outlet, whereas a started system without ports, as in the test above, leaves all
  // three.
  sysmidi_reset();
  Box n("notein 1");
  ASSERT_TRUE(n.x);
  EXPECT_EQ(outlet_count(n.x), 2);
}

TEST_F(MidiTest, BadArgumentsMakeNoBox) {
  ConsoleCapture cap;
  // A fractional number, or a word after the numbers, refuses the whole box: the result is a null
  // object and a console line, not a box with defaults.
  Box a("notein 1.5"), b("ctlout b 7 x");
  EXPECT_EQ(a.x, nullptr);
  EXPECT_EQ(b.x, nullptr);
  std::vector<std::string> t = cap.texts();
  EXPECT_NE(std::find(t.begin(), t.end(), "notein: bad argument"), t.end());
  EXPECT_NE(std::find(t.begin(), t.end(), "ctlout: bad argument"), t.end());
  /* a pound-digit argument counts as 1; tcin is known but makes nothing */
  Box c("notein #1"), d("tcin");
  ASSERT_TRUE(c.x);
  EXPECT_EQ(outlet_count(c.x), 2);
  EXPECT_EQ(d.x, nullptr);
}

TEST_F(MidiTest, NoteOnPortBReachesTheBoxesOfItsChannel) {
  // Port b holds channels 17 to 32, so "b 1" and "17" are two spellings of one channel. Status
  // 0x90 on that port belongs to it, and the box on "b 3" has to stay silent.
  Box all("notein"), b3("notein b 3"), b1("notein b 1"), ch17("notein 17");
  inject(1, {0x90, 0x3C, 0x64});
  poll();
  /* right to left: channel, velocity, pitch; newest box first */
  std::string want_all = "2:int 17; 1:int 100; 0:int 60";
  EXPECT_EQ(got(), "1:int 100; 0:int 60; 1:int 100; 0:int 60; " + want_all);
  /* running status, then a note-off as velocity 0 */
  inject(1, {0x3E, 0x00});
  inject(1, {0x80, 0x3C, 0x40});
  poll();
  // The release velocity 0x40 is not passed on; a note-off is reported with velocity 0, just like
  // a note-on with velocity 0.
  EXPECT_EQ(got(),
            "1:int 0; 0:int 62; 1:int 0; 0:int 62; 2:int 17; 1:int 0; 0:int 62; "
            "1:int 0; 0:int 60; 1:int 0; 0:int 60; 2:int 17; 1:int 0; 0:int 60");
  (void)b3;
}

TEST_F(MidiTest, ChannelInputTable) {
  struct Case {
    const char *box;
    long port;
    std::vector<unsigned char> bytes;
    const char *out;
  };
  // Channel 20 is 16 + 4, the fourth channel of port b, hence status 0x93 on port 1. Programs are
  // reported from 1, so byte 127 comes out as 128. A bend reports its second data byte only: 0x40
  // gives 64. A controller argument of 128 listens for controller 0, while 200 selects none and
  // keeps the controller outlet.
  const Case cases[] = {
      {"notein b 3", 1, {0x92, 60, 1}, "1:int 1; 0:int 60"},
      {"notein b 3", 0, {0x92, 60, 1}, ""},
      {"notein 20", 1, {0x93, 61, 2}, "1:int 2; 0:int 61"},
      {"notein 20", 1, {0x92, 61, 2}, ""},
      {"notein a", 0, {0x95, 61, 2}, "2:int 6; 1:int 2; 0:int 61"},
      {"notein a", 1, {0x95, 61, 2}, ""},
      {"ctlin", 0, {0xB0, 7, 99}, "2:int 1; 1:int 7; 0:int 99"},
      {"ctlin 7", 0, {0xB0, 7, 99}, "1:int 1; 0:int 99"},
      {"ctlin 7", 0, {0xB0, 8, 99}, ""},
      {"ctlin 128", 0, {0xB0, 0, 5}, "1:int 1; 0:int 5"},
      {"ctlin 128", 0, {0xB0, 1, 5}, ""},
      {"ctlin 200", 1, {0xB1, 1, 5}, "2:int 18; 1:int 1; 0:int 5"},
      {"polyin 60 1", 0, {0xA0, 60, 33}, "0:int 33"},
      {"polyin", 0, {0xA0, 60, 33}, "2:int 1; 1:int 60; 0:int 33"},
      {"pgmin", 0, {0xC0, 0}, "1:int 1; 0:int 1"},
      {"pgmin 1", 0, {0xC0, 127}, "0:int 128"},
      {"touchin", 1, {0xD4, 9}, "1:int 21; 0:int 9"},
      {"bendin", 0, {0xE0, 0x12, 0x40}, "1:int 1; 0:int 64"},
      /* a packet shorter than its status needs is dropped */
      {"bendin", 0, {0xE0, 0x12}, ""},
      {"notein", 0, {0x90, 60}, ""},
  };
  for (const Case &c : cases) {
    Box b(c.box);
    ASSERT_TRUE(b.x) << c.box;
    // Empties the log, so that only what the injected packet causes is compared.
    got();
    inject(c.port, c.bytes);
    poll();
    EXPECT_EQ(got(), c.out) << c.box;
  }
}

TEST_F(MidiTest, EnableAndPortMessages) {
  Box n("notein 1");
  n.send("enable 0");
  inject(0, {0x90, 60, 1});
  poll();
  EXPECT_EQ(got(), "");
  n.send("enable 1");
  /* "port b" moves the box to port b: channel 1 of that port */
  n.send("port b");
  // Both ports get a note on the same channel number, so the result shows that the box left port a
  // and did not merely add port b.
  inject(0, {0x90, 60, 1});
  inject(1, {0x90, 61, 1});
  poll();
  EXPECT_EQ(got(), "1:int 1; 0:int 61");
  /* any other selector is a port name; an unknown one changes nothing */
  n.send("loop1");
  n.send("nosuchport");
  inject(0, {0x90, 62, 1});
  // A note on port a arrives, which shows that "loop1" moved the box back and that the unknown
  // name did not move it again.
  poll();
  EXPECT_EQ(got(), "1:int 1; 0:int 62");
}

TEST_F(MidiTest, RawInputs) {
  // The boxes share one log and all send from outlet 0, so the number of copies tells how many of
  // them heard a byte. A realtime byte shows once, although both midiin and rtin boxes exist: it
  // is not given to both kinds.
  Box in("midiin"), inb("midiin 1"), sx("sysexin"), rt("rtin"), rtb("rtin b");
  inject(0, {0xF8});
  poll();
  EXPECT_EQ(got(), "0:int 248");
  inject(1, {0xFA});
  poll();
  EXPECT_EQ(got(), "0:int 250");
  inject(1, {0x90, 1, 2});
  poll();
  EXPECT_EQ(got(), "0:int 144; 0:int 1; 0:int 2");
  /* a sysex split over three packets: whole and in order, and midiin sees it too */
  inject(0, {0xF0, 0x7D, 1});
  inject(0, {2, 3});
  inject(0, {4, 0xF7});
  poll();
  // Delivery goes packet by packet: both listening boxes finish 240 125 1 before either gets 2 3.
  // Sending the whole sysex to one box first would break this order.
  EXPECT_EQ(got(),
            "0:int 240; 0:int 125; 0:int 1; 0:int 240; 0:int 125; 0:int 1; "
            "0:int 2; 0:int 3; 0:int 2; 0:int 3; 0:int 4; 0:int 247; 0:int 4; 0:int 247");
  /* after the end byte, the sysex box is quiet again */
  inject(0, {0x90, 1, 2});
  poll();
  EXPECT_EQ(got(), "0:int 144; 0:int 1; 0:int 2");
}

TEST_F(MidiTest, LongSysexArrivesWholeInChunks) {
  Box sx("sysexin");
  // The repeated filler byte is a valid data byte, below 0x80, so only the first and last bytes
  // can start or end the sysex.
  std::vector<unsigned char> big(600, 0x11);
  big.front() = 0xF0;
  big.back() = 0xF7;
  inject(0, big);
  // One poll need not deliver all 600 bytes, so several are run before the log is read; the
  // comparison then covers every byte in order.
  for (int i = 0; i < 3; i++) poll();
  std::string want;
  for (unsigned char c : big) want += (want.empty() ? "" : "; ") + std::string("0:int ") + std::to_string(c);
  EXPECT_EQ(got(), want);
}

TEST_F(MidiTest, OutputBytes) {
  struct Case {
    const char *box;
    const char *inputs;
    const char *sent;
  };
  // Values are cut to whole numbers and held in range: pitch 200 becomes 0x7F, -5 becomes 0 and
  // 60.9 becomes 0x3C. Programs count from 1, so 2.7 gives 2 and is sent as 1, and 0 is raised to
  // 1 and sent as 0. Channel 18 is the second channel of port b, hence 0x91. A raw byte keeps its
  // low eight bits: 300 - 256 = 44, or 0x2C.
  const Case cases[] = {
      {"noteout", "@1 100; 60", "3: 90 3C 64"},
      {"noteout 3", "@1 0x64; 60", "3: 92 3C 64"},
      {"noteout", "@2 3; @1 100; 60", "3: 92 3C 64"},
      {"noteout 18", "60", "3: 91 3C 00"},
      {"noteout b 2", "61", "3: 91 3D 00"},
      {"noteout", "200; -5; 60.9", "3: 90 7F 00; 3: 90 00 00; 3: 90 3C 00"},
      {"bendout", "64", "3: E0 00 40"},
      {"pgmout", "0; 1; 129; 2.7", "2: C0 00; 2: C0 00; 2: C0 7F; 2: C0 01"},
      {"ctlout", "5", "3: B0 01 05"},
      {"ctlout 0", "5", "3: B0 00 05"},
      {"ctlout 7 2", "5; @1 10; 6", "3: B1 07 05; 3: B1 0A 06"},
      {"polyout", "9", "3: A0 00 09"},
      {"touchout 16", "9", "2: DF 09"},
      {"midiout", "144 60 100", "1: 90; 1: 3C; 1: 64"},
      {"midiout", "list 1 x 2", "1: 01; 1: 02"},
      {"midiout b", "300", "1: 2C"},
  };
  for (const Case &c : cases) {
    Box b(c.box);
    ASSERT_TRUE(b.x) << c.box;
    boxtest::run(b, c.inputs);
    EXPECT_EQ(sent(), c.sent) << c.box << " given " << c.inputs;
  }
}

TEST_F(MidiTest, OutputGoesToThePortOfTheChannel) {
  // Channels 1 and 17 send identical bytes, both with status 0x90, so only the port recorded with
  // each message can tell them apart.
  Box a("noteout 1"), b("noteout 17"), raw("midiout b");
  a.send("60");
  b.send("60");
  raw.send("1");
  std::vector<t_midiportinfo *> ports;
  for (long i = 0, n = loopback_sentcount(); i < n; i++) {
    t_loopback_sent s;
    loopback_sent(i, &s);
    ports.push_back(s.port);
  }
  // The second argument 0 asks for output ports. They come back as pointers, and comparing those
  // checks both the port and the order of sending.
  std::vector<t_midiportinfo *> want = {sysmidi_indextoport(0, 0), sysmidi_indextoport(1, 0),
                                        sysmidi_indextoport(1, 0)};
  EXPECT_EQ(ports, want);
  loopback_clearsent();
}

TEST_F(MidiTest, EchoedOutputComesBackAsInput) {
  // The fixture started without echo, so MIDI is started again with it. The boxes are made
  // afterwards, because starting resets the system.
  miditest::start(2, true, 1);
  Box out("noteout"), in("notein");
  // The velocity goes to a right inlet and is only stored; the pitch on the left sends the note,
  // so it has to come second.
  out.send("90", 1);
  out.send("64");
  poll();
  EXPECT_EQ(got(), "2:int 1; 1:int 90; 0:int 64");
}

TEST_F(MidiTest, DeletedPortIsDroppedEverywhere) {
  ConsoleCapture cap;
  miditest::sm_send("createinport extra loopback");
  miditest::sm_send("createoutport extraout loopback");
  // The number 3 gives the new ports the letter c, which the boxes below use to name them.
  miditest::sm_send("portabbrev innum extra 3");
  miditest::sm_send("portabbrev outnum extraout 3");
  Box n("notein c"), raw("midiin c"), out("noteout c 1"), rawout("midiout c");
  got();
  // These packets are left waiting, with no poll before the port is deleted, so that the test
  // covers a queue still holding data for a port that is going away.
  inject(2, {0x90, 1, 2});
  inject(2, {0x90, 3, 4});
  miditest::sm_send("deleteinport extra");
  miditest::sm_send("deleteoutport extraout");
  /* the queued packets of the port went with it */
  poll();
  EXPECT_EQ(got(), "");
  /* the boxes moved to the first port of their list */
  inject(0, {0x90, 5, 6});
  poll();
  EXPECT_EQ(got(), "0:int 144; 0:int 5; 0:int 6; 2:int 1; 1:int 6; 0:int 5");
  out.send("60");
  rawout.send("1");
  t_loopback_sent s;
  // The messages are read in the order of sending: the note box first, then the raw one.
  ASSERT_EQ(loopback_sent(0, &s), 0);
  EXPECT_EQ(s.port, sysmidi_indextoport(0, 0));
  ASSERT_EQ(loopback_sent(1, &s), 0);
  EXPECT_EQ(s.port, sysmidi_indextoport(0, 0));
  loopback_clearsent();
}

TEST_F(MidiTest, AssistTexts) {
  Box n("notein"), c("ctlin 7"), p("pgmin"), o("noteout"), m("midiout"), s("sysexin");
  EXPECT_EQ(n.assist(1, 0), " port Message Sets MIDI Input Port/Device");
  EXPECT_EQ(n.assist(2, 1), " Velocity");
  EXPECT_EQ(n.assist(2, 2), " MIDI Channel");
  // With the controller fixed, outlet 1 carries the channel, so the assistance text has to follow
  // the outlets the box really has and not a fixed table.
  EXPECT_EQ(c.assist(2, 1), " MIDI Channel");
  EXPECT_EQ(p.assist(2, 0), " Program Change");
  EXPECT_EQ(o.assist(1, 1), " Velocity (0 for Note-off)");
  EXPECT_EQ(m.assist(1, 0), " Raw MIDI Messages");
  EXPECT_EQ(s.assist(2, 0), " System-Exclusive Messages");
}

TEST_F(MidiTest, CtlinSetChangesTheSelection) {
  // The outlets are settled when the box is made: this one has value and channel. "set" changes
  // only which controller passes, so 8 is heard and 7 is dropped while the output keeps its two
  // parts.
  Box c("ctlin 7");
  c.send("set 8");
  inject(0, {0xB0, 8, 1});
  inject(0, {0xB0, 7, 1});
  poll();
  EXPECT_EQ(got(), "1:int 1; 0:int 1");
  /* every controller now, but there is no outlet for the number */
  c.send("set -1");
  inject(0, {0xB0, 9, 2});
  poll();
  EXPECT_EQ(got(), "1:int 1; 0:int 2");
}

TEST_F(MidiTest, TheCreatorKnowsTheMidiRows) {
  ConsoleCapture cap;
  const char *names[] = {"notein", "ctlin",  "polyin",   "pgmin",   "touchin", "bendin",
                         "midiin", "sysexin", "rtin",    "noteout", "ctlout",  "polyout",
                         "pgmout", "touchout", "bendout", "midiout"};
  for (const char *n : names) {
    Box b(n);
    EXPECT_TRUE(b.x) << n;
    // An EXPECT does not end the test, so a box that could not be made has to be skipped here
    // before its class name is read.
    if (b.x) EXPECT_STREQ(object_classname(b.x)->s_name, n);
  }
  EXPECT_TRUE(cap.texts().empty());
}

}  // namespace
