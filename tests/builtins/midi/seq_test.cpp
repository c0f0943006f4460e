/*
 * Exercises the sequencer box: recording timed MIDI bytes into events of up to four bytes, editing
 * their deltas, and playing them back by clock or by outside ticks. Bytes go in as single numbers,
 * and the store is then read as text or the outlets are logged, with 0 for bytes and 1 for the
 * bang at the end. Time is simulated and moves only through tick_at, so a test sets the clock
 * before each group of bytes it feeds.
 */
#include <gtest/gtest.h>

#include "tests/builtins/midi/seq_helpers.h"
#include "tests/builtins/box_fixture.h"
#include "tests/scheduling/sched_fixture.h"

using boxtest::Box;
using boxtest::run;

namespace {

class Seq : public SchedTest {};

t_midiseq *seq_of(const Box &b) { return (t_midiseq *)b.x; }

std::string events(const Box &b) { return describe(&seq_of(b)->store); }

// Sends the bytes one message at a time, as the box has to assemble them itself. All bytes of a
// call carry the same clock time.
void feed(const Box &b, std::initializer_list<long> bytes) {
  for (long v : bytes) {
    t_atom a;
    atom_setlong(&a, v);
    typedmess(b.x, ps_int, 1, &a);
  }
}

std::string take_log() {
  std::string out;
  for (const std::string &l : boxtest::log()) out += (out.empty() ? "" : "; ") + l;
  boxtest::log().clear();
  return out;
}

/* Advances the simulated clock one millisecond at a time and notes when
   each output arrived. */
std::string play_until(double until, double from = 0) {
  std::string out;
  // Both ends are included. Anything already due before `from` is noted at `from`, because that is
  // the first tick made here.
  for (double t = from; t <= until; t += 1) {
    tick_at(t);
    for (const std::string &l : boxtest::log()) out += (out.empty() ? "" : "; ") + std::to_string((long)t) + "=" + l;
    boxtest::log().clear();
  }
  return out;
}

}  // namespace

TEST_F(Seq, RecordsMessagesWithTheirDeltasAndRunningStatus) {
  Box s("seq");
  tick_at(0);
  run(s, "record");
  feed(s, {0x90, 0x3C, 0x64});
  tick_at(500);
  feed(s, {0x3E, 0x00});
  tick_at(600);
  feed(s, {0xC0, 5, 0xFE});
  // The pair 0x3E 0x00 came without a status and is stored with 144 filled in, so each event can
  // be played by itself. The deltas are 500 - 0 and 600 - 500. The byte 0xFE leaves no event
  // behind.
  EXPECT_EQ(events(s), "0:144 60 100 0, 500:144 62 0 0, 100:192 5 0 0");
  run(s, "stop");
  boxtest::log().clear();
  run(s, "start");
  // Playback starts at 600, so the second event is due at 1100, outside this range.
  EXPECT_EQ(play_until(700, 600), "600=0:int 144; 600=0:int 60; 600=0:int 100");
}

TEST_F(Seq, LongGapsBecomeFillersAndPlayBackSilently) {
  Box s("seq");
  tick_at(0);
  run(s, "record");
  feed(s, {0x90, 60, 100});
  tick_at(70000);
  feed(s, {0x80, 60, 0});
  // A delta goes up to 65535, so the gap of 70000 ms is split into a filler of 65535 and a
  // remaining 4465 on the real event.
  EXPECT_EQ(events(s), "0:144 60 100 0, 65535:254 0 0 0, 4465:128 60 0 0");
  run(s, "start");
  tick_at(70000);
  take_log();
  EXPECT_EQ(play_until(70001, 70000), "");
  std::string heard;
  for (double t = 70001; t <= 140001 && heard.empty(); t += 1) {
    tick_at(t);
    if (!boxtest::log().empty()) heard = std::to_string((long)t) + "=" + take_log();
  }
  // Started at 70000, the last event is due 70000 ms later. The filler's own byte, 254, must not
  // be heard on the way.
  EXPECT_EQ(heard, "140000=0:int 128; 0:int 60; 0:int 0; 1:bang");
}

TEST_F(Seq, SysexIsStoredFourBytesAnEventAndPlayedWhole) {
  Box s("seq");
  tick_at(0);
  run(s, "record");
  feed(s, {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 0xF7});
  // Ten bytes fill two events of four and one of two. The later pieces have delta 0, so playback
  // runs them together without a gap.
  EXPECT_EQ(events(s), "0:240 1 2 3, 0:4 5 6 7, 0:8 247 0 0");
  run(s, "start");
  tick_at(0);
  EXPECT_EQ(take_log(), "0:int 240; 0:int 1; 0:int 2; 0:int 3; 0:int 4; 0:int 5; 0:int 6; 0:int 7; "
                        "0:int 8; 0:int 247; 1:bang");
  /* a status byte inside a sysex ends it */
  ConsoleCapture cap;
  run(s, "record");
  feed(s, {0xF0, 1, 0x90, 60, 70});
  // The missing end byte 247 is added to the stored sysex, and the status that cut it short starts
  // an event of its own with its data intact.
  EXPECT_EQ(events(s), "0:240 1 247 0, 0:144 60 70 0");
  ASSERT_FALSE(cap.texts().empty());
  EXPECT_EQ(cap.texts()[0], "unterminated sysex");
}

TEST_F(Seq, DataAfterAOneByteStatusIsBounded) {
  Box s("seq");
  tick_at(0);
  run(s, "record");
  feed(s, {0xF6, 1, 2, 3, 4, 5, 6, 0xF8, 9, 9, 9, 9, 9});
  // Neither status takes data, so the loose bytes behind them are dropped and do not spill into
  // the four-byte event.
  EXPECT_EQ(events(s), "0:246 0 0 0, 0:248 0 0 0");
  /* before any status, data is ignored */
  run(s, "record");
  feed(s, {5, 6, 7});
  EXPECT_EQ(events(s), "");
}

TEST_F(Seq, RateChangesTheWaitAndTheEndBangsOnce) {
  Box s("seq");
  tick_at(0);
  run(s, "record");
  feed(s, {0x90, 60, 100});
  tick_at(100);
  feed(s, {0x90, 60, 0});
  // 1024 is normal speed, so 2048 halves the wait: 100 ms becomes 50, and the second event falls
  // at 150. At 512 it doubles to 200, counted from the new start at 400.
  run(s, "start 2048");
  EXPECT_EQ(play_until(160, 100), "100=0:int 144; 100=0:int 60; 100=0:int 100; 150=0:int 144; "
                                 "150=0:int 60; 150=0:int 0; 150=1:bang");
  EXPECT_EQ(play_until(400, 161), "");
  run(s, "start 512");
  EXPECT_EQ(play_until(598, 400), "400=0:int 144; 400=0:int 60; 400=0:int 100");
  // The tick just before the due time has to be silent; together with the next one it pins the
  // event to 600 exactly.
  tick_at(599);
  EXPECT_EQ(take_log(), "");
  tick_at(600);
  EXPECT_EQ(take_log(), "0:int 144; 0:int 60; 0:int 0; 1:bang");
}

TEST_F(Seq, ASlowRateDoesNotOverflowTheWait) {
  Box s("seq");
  tick_at(0);
  run(s, "record");
  feed(s, {0x90, 60, 100});
  tick_at(1000);
  feed(s, {0x90, 61, 100});
  run(s, "stop");
  run(s, "start 1");
  // This tick plays the first event and sets the clock for the second, whose due time is then read
  // from the clock itself instead of ticking through a million milliseconds.
  tick_at(1000);
  take_log();
  /* 1000 ms at 1/1024 speed: 1,024,000 ms */
  t_clock *c = seq_of(s)->clock;
  EXPECT_EQ(c->c_state, 0);
  EXPECT_DOUBLE_EQ(c->c_due, 1000 + 1024000);
}

TEST_F(Seq, DelayAndHook) {
  ConsoleCapture cap;
  Box s("seq");
  // There is no sequence yet, so this changes nothing and posts "empty".
  run(s, "delay 10");
  tick_at(0);
  run(s, "record");
  feed(s, {0xF0, 0, 0, 0, 0, 0xF7});
  tick_at(40000);
  feed(s, {0x90, 1, 2});
  run(s, "stop");
  run(s, "delay 65536");
  // The delay of 65536 is one above the limit, so the first delta keeps its 0 and a console line
  // is posted.
  EXPECT_EQ(events(s), "0:240 0 0 0, 0:0 247 0 0, 40000:144 1 2 0");
  run(s, "delay 7");
  EXPECT_EQ(events(s), "7:240 0 0 0, 0:0 247 0 0, 40000:144 1 2 0");
  run(s, "hook 0.5");
  // "hook" multiplies each delta and drops the fraction: 7 * 0.5 = 3.5 gives 3. "delay", by
  // contrast, touched the first delta only.
  EXPECT_EQ(events(s), "3:240 0 0 0, 0:0 247 0 0, 20000:144 1 2 0");
  run(s, "hook 4");
  // 3 * 4 = 12, and 20000 * 4 = 80000 no longer fits one delta, so a filler of 65535 is put in and
  // 14465 remains.
  EXPECT_EQ(events(s), "12:240 0 0 0, 0:0 247 0 0, 65535:254 0 0 0, 14465:144 1 2 0");
  std::vector<std::string> t = cap.texts();
  EXPECT_NE(std::find(t.begin(), t.end(), "empty"), t.end());
  EXPECT_NE(std::find(t.begin(), t.end(), "delay limited to 65535"), t.end());
}

TEST_F(Seq, ExternalTicksHoldThePositionToTheirCount) {
  Box s("seq");
  tick_at(0);
  run(s, "record");
  feed(s, {0x90, 60, 100});
  tick_at(1000);
  feed(s, {0x90, 61, 100});
  // The rate -1 hands the timing to "tick" messages: starting sends nothing by itself.
  run(s, "start -1");
  EXPECT_EQ(take_log(), "");
  std::string heard;
  /* 48 ticks a second at the normal rate */
  for (int k = 0; k < 60; k++) {
    double t = 1000 + k * 1000.0 / 48;
    tick_at(t);
    s.send("tick");
    // The clock also moves between ticks, which lie about 20.8 ms apart, so an event due between
    // two of them can sound.
    for (double u = t; u < t + 20; u += 1) tick_at(u);
    if (!boxtest::log().empty()) heard += std::to_string(k) + "=" + take_log() + "|";
  }
  /* nothing plays before the ticks begin; the second event comes when
     the ticks have counted about a second */
  EXPECT_NE(heard.find("=0:int 144; 0:int 61; 0:int 100; 1:bang|"), std::string::npos) << heard;
  // Finds the tick number of the last entry: the search begins before the closing bar, and with
  // only one entry it finds none, which makes the offset 0, the start of the text.
  long k = std::strtol(heard.c_str() + heard.rfind('|', heard.size() - 2) + 1, nullptr, 10);
  EXPECT_GE(k, 47);
  EXPECT_LE(k, 50);
}

TEST_F(Seq, PrintPostsTheFirstBlock) {
  ConsoleCapture cap;
  Box s("seq");
  run(s, "print");
  tick_at(0);
  run(s, "record");
  feed(s, {0xC1, 3, 0xB0, 7, 100, 0xF0, 1, 0xF7});
  // Each event is printed with its delta and just the bytes it uses, so the program change shows
  // two numbers and not the padding.
  run(s, "print");
  std::vector<std::string> t = cap.texts();
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0], "no sequence");
  EXPECT_EQ(t[1], "midiseq:");
  EXPECT_EQ(t[2], "(0) 193 3");
  EXPECT_EQ(t[3], "(0) 176 7 100");
  EXPECT_EQ(t[4], "(0) 240 1 247");
}

TEST_F(Seq, ReplacingTheSequenceStopsPlayback) {
  Box s("seq");
  tick_at(0);
  run(s, "record");
  for (int i = 0; i < 40; i++) {
    tick_at(i * 10);
    feed(s, {0x90, i, 1});
  }
  run(s, "start");
  play_until(395, 390);
  seq_store fresh;
  seqstore_init(&fresh);
  seq_event *e = seqstore_append_timed(&fresh, 5);
  e->bytes[0] = 0xC0;
  midiseq_replace(seq_of(s), &fresh);
  // The old sequence had events due until 780 ms, so silence from 500 to 700 shows that it was
  // stopped. The new one is not started by being put in.
  EXPECT_EQ(play_until(700, 500), "");
  EXPECT_EQ(events(s), "5:192 0 0 0");
}

TEST_F(Seq, WaitsAtAnotherRateDoNotDrift) {
  Box s("seq");
  t_midiseq *x = seq_of(s);
  // The first delta is 0, so twenty events give nineteen waits.
  for (int i = 0; i < 20; i++) {
    seq_event *e = seqstore_append_timed(&x->store, i == 0 ? 0 : 3);
    e->bytes[0] = 0xC0;
  }
  tick_at(0);
  run(s, "start 2048");
  double last = -1;
  for (double t = 0; t <= 60; t += 1) {
    tick_at(t);
    if (!boxtest::log().empty()) last = t;
    boxtest::log().clear();
  }
  /* 19 deltas of 3 ms at double speed end at 28.5 ms, not 19 */
  EXPECT_EQ(last, 28);
}
