/* The takeover record and the claim by an outside engine.  The record is
   filled at compile time so its flag pointers are valid before start-up;
   takeover_init binds it to "__takeover". */
#include "scheduling/sched_internal.h"

#include <cstddef>

unsigned char g_sched_overdrive_flag;
unsigned char g_sched_timerpoll_flag;
static int32_t g_takeover_spare;

t_takeover g_takeover = {
    systimer_takeaction, sched_set_takeover, 0.0,   44.1, 1.0 / 44.1, 44.1, 1.0 / 44.1,
    &g_takeover_spare,   &g_sched_timerpoll_flag, &g_sched_overdrive_flag,
};

// The record is reached by fixed offsets, so a field that is moved or resized has to stop the
// build here.
static_assert(offsetof(t_takeover, t_poll) == TAKEOVER_OFFSET_POLL);
static_assert(offsetof(t_takeover, t_claim) == TAKEOVER_OFFSET_CLAIM);
static_assert(offsetof(t_takeover, t_schedtime) == TAKEOVER_OFFSET_SCHEDTIME);
static_assert(offsetof(t_takeover, t_rate) == TAKEOVER_OFFSET_RATE);
static_assert(offsetof(t_takeover, t_rate_recip) == TAKEOVER_OFFSET_RATE_RECIP);
static_assert(offsetof(t_takeover, t_rate2) == TAKEOVER_OFFSET_RATE2);
static_assert(offsetof(t_takeover, t_rate2_recip) == TAKEOVER_OFFSET_RATE2_RECIP);
static_assert(offsetof(t_takeover, t_spare) == TAKEOVER_OFFSET_SPARE);
static_assert(offsetof(t_takeover, t_timerpoll) == TAKEOVER_OFFSET_TIMERPOLL);
static_assert(offsetof(t_takeover, t_overdrive) == TAKEOVER_OFFSET_OVERDRIVE);
static_assert(sizeof(t_takeover) == TAKEOVER_SIZE);
// A lock inside atomic_ref would not hold back code that reaches the same bytes through the
// record's plain pointers, so both types must be lock-free.
static_assert(std::atomic_ref<double>::is_always_lock_free);
static_assert(std::atomic_ref<unsigned char>::is_always_lock_free);

namespace {
std::atomic<char> g_takeover_active{0};
}

extern "C" void takeover_init(void) {
  // t_schedtime is the one field not rewritten, so a time already stored there survives this call.
  g_takeover.t_poll = systimer_takeaction;
  g_takeover.t_claim = sched_set_takeover;
  g_takeover.t_rate = 44.1;
  g_takeover.t_rate_recip = 1.0 / 44.1;
  g_takeover.t_rate2 = 44.1;
  g_takeover.t_rate2_recip = 1.0 / 44.1;
  g_takeover.t_spare = &g_takeover_spare;
  g_takeover.t_timerpoll = &g_sched_timerpoll_flag;
  g_takeover.t_overdrive = &g_sched_overdrive_flag;
  gensym("__takeover")->s_thing = (t_object *)(void *)&g_takeover;
}

extern "C" long takeover_isactive(void) { return g_takeover_active.load(); }

extern "C" void sched_set_takeover(short claim) {
  short old = sched_lockout_on();
  // A repeated claim, or a release with no claim, changes nothing.
  if (claim && !g_takeover_active.load()) {
    if (sched_overdrive()) systimer_stop();
    g_takeover_active.store(1);
  } else if (!claim && g_takeover_active.load()) {
    // Read before the restart because systimer_start sets the timer's current time to 0;
    // systimer_settime then puts this time back, so the clock carries on from where the engine
    // left it.
    double t = sched_time();
    if (sched_overdrive()) systimer_start();
    systimer_settime(t);
    g_takeover_active.store(0);
  }
  sched_lockout_restore(old);
}

// Acts only while a claim is active and the value really changes: switching on stops the timer,
// switching off starts it. This agrees with sched_set_takeover, where a claim stops the timer only
// in overdrive.
extern "C" void sched_preempt(short oldval, short newval) {
  if (!g_takeover_active.load()) return;
  if (oldval && !newval) {
    systimer_start();
    systimer_settime(sched_time());
  } else if (!oldval && newval) {
    systimer_stop();
  }
}

void takeover_resetstate() { g_takeover_active.store(0); }
