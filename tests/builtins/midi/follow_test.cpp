/*
 * Checks a box that compares played pitches with a stored score and reports how far the player has
 * come. The cases write the score straight into the box's event store, then send pitches and
 * commands and read the log, where outlet 0 carries the position and outlet 1 a pitch. The last
 * test fills the store by recording instead and plays it back on the simulated clock.
 */
#include <gtest/gtest.h>

#include "builtins/midi/seq.h"
#include "tests/builtins/box_fixture.h"
#include "tests/scheduling/sched_fixture.h"

using boxtest::Box;
using boxtest::run;

namespace {

class Follow : public SchedTest {};

/* A score of note-ons, `gap` ms apart (velocity 0 marks a non-note). */
void score(const Box &b, std::initializer_list<int> pitches, long gap = 100, std::initializer_list<int> silent = {}) {
  t_midiseq *x = (t_midiseq *)b.x;
  seqstore_clear(&x->store);
  bool firstnote = true;
  for (int p : pitches) {
    // A delta counts from the event before it, so the first one is 0 and not the gap.
    seq_event *e = seqstore_append_timed(&x->store, firstnote ? 0 : gap);
    firstnote = false;
    e->bytes[0] = 0x90;
    e->bytes[1] = (uint8_t)p;
    e->bytes[2] = 64;
    for (int s : silent)
      if (s == p) e->bytes[2] = 0;
  }
}

}  // namespace

struct FollowCase {
  const char *box;
  std::initializer_list<int> pitches;
  const char *inputs;
  const char *expected;
};

TEST_F(Follow, MatchesAheadAndConsumesSkippedNotes) {
  ConsoleCapture cap;
  // In the first row "follow" reports 0 and 60 moves the position to 1. Then 64 matches the third
  // note and moves it to 3, which uses up 62 as well, so the late 62 finds nothing and sends
  // nothing. With -o, 72 matches 60 an octave below.
  const FollowCase kCases[] = {
      {"follow", {60, 62, 64, 65, 67}, "follow; 60; 64; 62", "0:int 0; 0:int 1; 0:int 2; 0:int 3"},
      /* only five notes ahead and 500 ms later: no match, the position stays */
      {"follow", {60, 61, 62, 63, 64, 70}, "follow; 70; 60", "0:int 0; 0:int 1"},
      {"follow -o", {60, 62}, "follow; 72", "0:int 0; 0:int 1"},
      {"follow", {60, 62, 64}, "follow 1; 64", "0:int 1; 0:int 2; 0:int 3"},
      {"follow", {60, 62}, "60; next", ""},
      /* "next" plays the current note out of the pitch outlet */
      {"follow", {60, 62}, "follow; next; next; next", "0:int 0; 1:int 60; 0:int 1; 1:int 62; 0:int 2; 0:int 2"},
      /* a played pitch that matches nothing changes nothing */
      {"follow", {60, 62}, "follow; 50; 62", "0:int 0; 0:int 1; 0:int 2"},
  };
  for (const FollowCase &c : kCases) {
    Box b(c.box);
    ASSERT_TRUE(b.x) << c.box;
    score(b, c.pitches);
    EXPECT_EQ(run(b, c.inputs), c.expected) << c.box << " given " << c.inputs;
  }
  bool warned = false;
  for (const std::string &t : cap.texts()) warned |= t == "next: need to turn on follow";
  EXPECT_TRUE(warned);
}

TEST_F(Follow, AVelocityZeroNoteIsNotInTheScore) {
  Box b("follow");
  // The muted 61 stays in the store but takes no position: 62 moves the count to 2, not 3.
  score(b, {60, 61, 62}, 100, {61});
  EXPECT_EQ(run(b, "follow; 60; 62"), "0:int 0; 0:int 1; 0:int 2");
}

TEST_F(Follow, RecordsPlayedPitchesAndPlaysThemBack) {
  Box b("follow");
  ASSERT_TRUE(b.x);
  tick_at(0);
  run(b, "record");
  run(b, "60");
  tick_at(100);
  // Only the low seven bits are kept as the pitch: 190 - 128 = 62, as the playback shows.
  run(b, "190");
  run(b, "stop");
  boxtest::log().clear();
  run(b, "start");
  // Playback starts at 100 ms and the pitches lie 100 ms apart, so the second is due at 200, well
  // inside this range.
  for (double t = 100; t <= 300; t += 1) tick_at(t);
  std::string out;
  for (const std::string &l : boxtest::log()) out += l + ";";
  EXPECT_EQ(out, "1:int 60;1:int 62;");
}
