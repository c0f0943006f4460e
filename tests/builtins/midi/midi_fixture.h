/* Test fixture for MIDI: a fresh MIDI system on the loopback driver
   (ALSA left out so that results do not depend on the machine), a
   simulated clock, and helpers to inject packets, poll and read the
   output log. */
#ifndef ZEK_TESTS_MIDI_FIXTURE_H
#define ZEK_TESTS_MIDI_FIXTURE_H

#include <string>
#include <vector>

#include "builtins/midi/drivers/loopback.h"
#include "builtins/midi/sysmidi_internal.h"
#include "tests/builtins/box_fixture.h"
#include "tests/scheduling/sched_fixture.h"

namespace miditest {

inline void sm_send(const char *text) { boxtest::send_text(gensym("#SM")->s_thing, text); }

/* Starts MIDI with `ports` loopback ports each way (0: no driver at all). */
inline void start(long ports, bool autosetup = true, long echo = 0) {
  zek_kernel_init();
  sched_reset();
  timesource_simulate(0.0);
  sysmidi_reset();
  sysmidi_setbuiltins(0);
  loopback_configure(ports, echo);
  loopback_clearsent();
  sysmidi_init();
  if (autosetup && ports > 0) sm_send("autosetup");
}

inline void stop() {
  sysmidi_reset();
  loopback_configure(0, 0);
  loopback_clearsent();
  sysmidi_setbuiltins(1);
  sched_reset();
  timesource_use_real();
}

inline void inject(long port, std::vector<unsigned char> bytes) {
  ASSERT_EQ(loopback_inject(port, bytes.data(), (long)bytes.size()), 0);
}

/* One scheduler poll at the current simulated time. */
inline void poll() { sched_poll(); }

/* The output log as "count: b1 b2 b3" in hex, "; " between calls. */
inline std::string sent() {
  std::string out;
  for (long i = 0, n = loopback_sentcount(); i < n; i++) {
    t_loopback_sent s;
    loopback_sent(i, &s);
    char b[64];
    if (s.count == 1) snprintf(b, sizeof b, "%d: %02X", s.count, s.b1 & 0xFF);
    else if (s.count == 2) snprintf(b, sizeof b, "%d: %02X %02X", s.count, s.b1 & 0xFF, s.b2 & 0xFF);
    else snprintf(b, sizeof b, "%d: %02X %02X %02X", s.count, s.b1 & 0xFF, s.b2 & 0xFF, s.b3 & 0xFF);
    out += (out.empty() ? "" : "; ") + std::string(b);
  }
  loopback_clearsent();
  return out;
}

/* The boxes' log joined with "; ", cleared after. */
inline std::string got() {
  std::string out;
  for (const std::string &l : boxtest::log()) out += (out.empty() ? "" : "; ") + l;
  boxtest::log().clear();
  return out;
}

class MidiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start(2);
    boxtest::log().clear();
  }
  void TearDown() override { stop(); }
};

}  // namespace miditest

#endif
