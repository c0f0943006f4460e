/* The ALSA sequencer driver: start-up skips it cleanly where there is no
   sequencer (as in CI); where /dev/snd/seq exists a note sent to a port of
   our own comes back through the input thread. */
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "builtins/midi/drivers/alsamidi.h"
#include "tests/builtins/midi/midi_fixture.h"

namespace {

bool have_sequencer() {
  struct stat st;
  return stat("/dev/snd/seq", &st) == 0;
}

void start_alsa() {
  zek_kernel_init();
  sched_reset();
  timesource_simulate(0.0);
  sysmidi_reset();
  sysmidi_setbuiltins(1);
  loopback_configure(0, 0);
  sysmidi_init();
}

TEST(AlsaMidi, StartsOrIsSkippedQuietly) {
  ConsoleCapture cap;
  start_alsa();
  if (have_sequencer()) {
    EXPECT_EQ(alsamidi_active(), 1);
    EXPECT_EQ(sysmidi_usingdriver(), 1);
  } else {
    /* skipped without a word of its own: only the no-driver line */
    EXPECT_EQ(alsamidi_active(), 0);
    EXPECT_EQ(sysmidi_usingdriver(), 0);
    EXPECT_EQ(cap.texts(), std::vector<std::string>{"No midi driver folder or default driver"});
  }
  miditest::stop();
}

TEST(AlsaMidi, NoteToAPortOfOurOwnComesBack) {
  if (!have_sequencer()) GTEST_SKIP() << "no /dev/snd/seq on this machine: the ALSA round trip is not run";
  ConsoleCapture cap;
  start_alsa();
  ASSERT_EQ(alsamidi_active(), 1);
  /* the driver is named as the default, so no driver name is needed */
  miditest::sm_send("createoutport zekroundout");
  miditest::sm_send("createinport zekroundin");
  t_midiportinfo *out = sysmidi_nametoport(nullptr, gensym("zekroundout"), 0);
  t_midiportinfo *in = sysmidi_nametoport(nullptr, gensym("zekroundin"), 1);
  ASSERT_TRUE(out && in);
  ASSERT_EQ(alsamidi_connect(out, in), 0);
  {
    boxtest::Box n("notein zekroundin"), o("noteout zekroundout 1");
    ASSERT_TRUE(n.x && o.x);
    boxtest::log().clear();
    o.send("100", 1);
    o.send("60");
    /* the input thread is real: wait for the packet, bounded */
    for (int i = 0; i < 200 && sysmidi_queue_used() == 0; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    miditest::poll();
    EXPECT_EQ(miditest::got(), "2:int 1; 1:int 100; 0:int 60");
  }
  miditest::sm_send("deleteinport zekroundin");
  miditest::sm_send("deleteoutport zekroundout");
  EXPECT_EQ(sysmidi_nametoport(nullptr, gensym("zekroundin"), 1), nullptr);
  miditest::stop();
}

}  // namespace
