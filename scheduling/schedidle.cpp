/* The main loop at rest.  A tick with nothing due (no clock, no queued
   call, no redraw, no MIDI waiting, no debugger stepping) lets the loop
   stop its timer and the system timer's task sleep; whatever makes
   something due wakes both.  At rest the scheduler's time follows the
   real clock, so a clock set from a mouse click after a long rest counts
   from now.  Overdrive never rests: there the timer thread (or an audio
   engine) owns the time.  Entering rest is the main thread's; waking is
   any thread's. */
#include "scheduling/sched_internal.h"

#include "kernel/objects/upcalls.h"

std::atomic<char> g_sched_resting{0};

namespace {
std::atomic<void (*)(void)> s_wakehook{nullptr};

bool anything_due() {
  critical_enter(g_critical_clock);
  bool clocks = g_sched_clocks != nullptr;
  critical_exit(g_critical_clock);
  return clocks || qelem_pending() || sysqelem_pending() || zek::up::midi_queue_used() > 0 ||
         msg_debug_intraceloop() != 0;
}
}  // namespace

extern "C" void sched_setwakehook(void (*fn)(void)) { s_wakehook.store(fn); }

extern "C" long sched_isresting(void) { return g_sched_resting.load(); }

extern "C" long sched_rest(void) {
  if (sched_overdrive() || takeover_isactive()) return 0;
  if (anything_due()) return 0;
  g_sched_resting.store(1);
  /* a producer that looked before the flag was up sees it now; one that
     added after our look is seen by this second look */
  if (anything_due()) {
    sched_wake();
    return 0;
  }
  return 1;
}

extern "C" void sched_wake(void) {
  if (!g_sched_resting.load()) return;
  systimer_resync(); /* before the flag drops, so no one reads the old time */
  if (!g_sched_resting.exchange(0)) return;
  systimer_resume();
  if (void (*fn)(void) = s_wakehook.load()) fn();
}
