/* Scheduler core: the tunables, the poll over the global clock list and
   the MIDI input, stopping with Command-period, suspend and resume, and
   the purge bit.  The poll allocates nothing and runs no callback while
   holding a region. */
#include "scheduling/sched_internal.h"
#include "kernel/objects/upcalls.h"

#include <mutex>
#include <unordered_set>


// Where suspend and resume report. sched_init publishes this variable's address through a symbol,
// so an outlet can be stored here from elsewhere; while it is null, nothing is sent.
struct outlet *g_sched_suspendoutlet;

namespace {
std::atomic<long> g_pollthrottle{SCHED_POLL_THROTTLE};
std::atomic<long> g_queuethrottle{SCHED_QUEUE_THROTTLE};
std::atomic<double> g_slop{SCHED_SLOP};
std::atomic<char> g_inpoll{0};
// Stays up for 1000 ms after g_alertinprogress has dropped, so the keys that dismiss an alert are
// not taken for a stop.
std::atomic<char> g_ignorecancel{0};
std::atomic<char> g_alertinprogress{0};
// While set, each poll empties the global clock list instead of running it.
std::atomic<long> g_stopped{0};
std::atomic<char> g_suspended{0};
std::atomic<char> g_disablestop{0};
std::atomic<long (*)(void)> g_cmdperiodprobe{nullptr};

bool debugging() { return g_zek_debug != 0; }

bool cmdperiod_down() {
  // Loaded once, so a probe replaced by null on another thread cannot come between the test and
  // the call.
  long (*probe)(void) = g_cmdperiodprobe.load();
  if (probe) return probe() != 0;
  return zek::up::cmdperiod_down() != 0;
}
}  // namespace

std::atomic<char> g_sched_inqueue{0};
long sched_queuethrottle() { return g_queuethrottle.load(); }

extern "C" void sched_init(void) {
  gensym("##suspend##")->s_thing = (t_object *)(void *)&g_sched_suspendoutlet;
  // A plain 1 stored in the pointer field, not an address: it must not be dereferenced.
  gensym("##_initialenable_##")->s_thing = (t_object *)(intptr_t)1;
  gensym("sched_start")->s_thing = (t_object *)(void *)systimer_start;
  gensym("sched_midipacket_scheduler")->s_thing = (t_object *)(void *)sched_midipacket_scheduler;
  takeover_init();
  qelem_init();
  sysqelem_initclass();
  /* the first clock defines the "clock" class; making it here, on the main
     thread, keeps that definition away from a plug-in being installed */
  clock_free(clock_new(nullptr, nullptr));
}

extern "C" void sched_midiinit(void) {
  zek::up::about_post();
  zek::up::sysmidi_init();
}

extern "C" void sched_start(void) { systimer_start(); }

extern "C" void sched_close(void) {
  systimer_stop();
  zek::up::sysmidi_stop();
}

// The event number advances in every case, but in overdrive the time itself is left as it is.
extern "C" void sched_settime(void) {
  sched_evnum_incr();
  if (!sched_overdrive()) sched_settime_to(systimer_currenttime());
}

// -1 means "leave unchanged", so passing it with a non-null old is a pure read. Any other negative
// value is stored, and the poll then runs no cycles.
extern "C" void sched_setpollthrottle(long n, long *old) {
  if (old) *old = g_pollthrottle.load();
  if (n != -1) g_pollthrottle.store(n);
}

/* The service reads the throttle as a 16-bit count: a larger value would
   wrap (65536 would stop the queue for good), so it is clamped. */
extern "C" void sched_setqueuethrottle(long n, long *old) {
  if (old) *old = g_queuethrottle.load();
  if (n == -1) return;
  if (n > 32767) n = 32767;
  if (n < -32768) n = -32768;
  g_queuethrottle.store(n);
}

extern "C" void sched_setslop(double ms, double *old) {
  if (old) *old = g_slop.load();
  if (ms != -1.0) g_slop.store(ms);
}

extern "C" void sched_setdisablestop(short flag) { g_disablestop.store(flag ? 1 : 0); }

// The flag goes up before the list is emptied, so a clock set in between is dropped here or by the
// next poll. Dropped clocks never run, and sched_restart does not bring them back.
extern "C" void sched_stop(void) {
  short old = sched_lockout_on();
  g_stopped.store(1);
  critical_enter(g_critical_clock);
  clock_dropall(&g_sched_clocks);
  critical_exit(g_critical_clock);
  sched_lockout_restore(old);
}

extern "C" void sched_restart(void) { g_stopped.store(0); }
extern "C" long sched_isstopped(void) { return g_stopped.load(); }

static void suspend_send(t_object *, t_symbol *, short argc, t_atom *argv) {
  // Read again here because the outlet may have been cleared between the deferral and this call.
  struct outlet *o = g_sched_suspendoutlet;
  if (o && argc > 0) outlet_int(o, argv[0].a_w.w_long);
}

static void suspend_notify(long v) {
  if (!g_sched_suspendoutlet) return;
  t_atom a;
  a.a_type = ATOM_LONG;
  a.a_w.w_long = (t_atom_long)v;
  defer_low(nullptr, as_method(suspend_send), nullptr, 1, &a);
}

// The poll goes on running clocks and MIDI while suspended; the flag only keeps it from testing
// for Command-period. The outlet gets 0 here and 1 on resume.
extern "C" void sched_suspend(void) {
  g_suspended.store(1);
  if (debugging()) post("sched_suspend");
  suspend_notify(0);
}

extern "C" void sched_resume(void) {
  g_suspended.store(0);
  if (debugging()) post("sched_resume");
  suspend_notify(1);
}

static void ignorecancel_clear(t_object *, t_symbol *, short, t_atom *) { g_ignorecancel.store(0); }

// Answers the previous alert flag. Passing nonzero blocks Command-period at once; passing 0
// unblocks it only later: a call at time 7000 lets the poll look at the keys again from about
// 8000.
extern "C" short sched_ignorecancel(short flag) {
  short prev = g_alertinprogress.exchange(flag ? 1 : 0);
  if (flag) {
    g_ignorecancel.store(1);
  } else {
    // The caller may be inside scheduler_run, whose private time moves only when it is run; the
    // delay has to count on global time. The caller's scheduler is put back afterwards.
    t_scheduler *cur = scheduler_set(nullptr); /* the global scheduler */
    schedule_delay(nullptr, as_method(ignorecancel_clear), 1000, nullptr, 0, nullptr);
    scheduler_set(cur);
  }
  return prev;
}

static void abort_ouch(t_object *, t_symbol *, short, t_atom *) {
  // A weak function that nobody defines has a null address, so it must be tested before the call.
  if (stackouch) stackouch();
}

extern "C" void sched_abort(void) {
  lockout_set(0);
  defer(nullptr, as_method(abort_ouch), nullptr, 0, nullptr);
}

// In overdrive the poll belongs to the timer thread, so another thread gets 0 even while the flag
// is up. Without overdrive the flag alone decides.
extern "C" long sched_isinpoll(void) {
  return g_inpoll.load() && (!sched_overdrive() || sched_istimerthread());
}

extern "C" long sched_isinqueue(void) {
  return g_sched_inqueue.load() && (!sched_overdrive() || systhread_ismainthread());
}

extern "C" short sched_overdrive_set(short flag) {
  return sched_flag(g_sched_overdrive_flag).exchange(flag ? 1 : 0);
}
extern "C" short sched_overdrive_get(void) { return sched_flag(g_sched_overdrive_flag).load(); }

/* ---- the poll ---------------------------------------------------------- */

namespace {
long default_usingdriver(void) { return zek::up::sysmidi_usingdriver(); }
long default_rcvpacket(t_midiportinfo **p, unsigned char **d, double *s, long *l) {
  return zek::up::sysmidi_rcvpacket(p, d, s, l);
}
}  // namespace

extern const sched_midiio *sched_midiio_current();

// The time is set first because sched_takepoll reads its "now" from it. The queue flag is lowered
// for the duration, so a clock callback asking sched_isinqueue gets 0 even if this poll was
// started from the queue, and then it is put back.
extern "C" void sched_poll(void) {
  char inqueue = g_sched_inqueue.exchange(0);
  sched_settime_to(systimer_currenttime());
  sched_evnum_incr();
  sched_takepoll();
  g_sched_inqueue.store(inqueue);
}

// Each cycle takes at most one MIDI packet and one due clock, so neither can starve the other.
// What the throttle leaves over waits for the next poll.
extern "C" void sched_takepoll(void) {
  if (g_stopped.load()) {
    critical_enter(g_critical_clock);
    clock_dropall(&g_sched_clocks);
    critical_exit(g_critical_clock);
    return;
  }
  // The cheap flags come first, so the keyboard is not probed while one of them forbids stopping.
  if (!g_suspended.load() && !g_ignorecancel.load() && !g_disablestop.load() && cmdperiod_down()) {
    ouchstring("%s", "Choose Resume to restart the scheduler.");
    sched_stop();
    return;
  }
  long slot = -1;
  if (sched_overdrive()) slot = systhread_timerstacksetup();

  g_inpoll.store(1);
  short oldlockout = sched_lockout_on();
  const sched_midiio *io = sched_midiio_current();
  // Each entry falls back separately, so a table may replace one function and leave the other
  // null.
  long (*usingdriver)(void) = io && io->usingdriver ? io->usingdriver : default_usingdriver;
  auto rcvpacket = io && io->rcvpacket ? io->rcvpacket : default_rcvpacket;
  bool midi = usingdriver() != 0;
  sched_exception_save();
  // Fixed for the whole pass: clocks that come due while callbacks run are left to a later poll.
  double now = sched_time();
  long throttle = g_pollthrottle.load();
  double slop = g_slop.load();
  if (throttle < 0) throttle = 0;

  for (long cycle = 0; cycle < throttle; cycle++) {
    // The previous cycle's clock may have left the time at its own logical time.
    sched_settime_to(now);
    bool took = false;
    if (midi) {
      t_midiportinfo *port;
      unsigned char *data;
      double stamp;
      long len;
      if (rcvpacket(&port, &data, &stamp, &len) == 0) {
        took = true;
        // A stamp too far in the past would drag the scheduler's time back with it, so such a
        // packet counts as arriving now.
        if (stamp < now - SCHED_STALE_STAMP) stamp = now;
        sched_midipacket(port, data, stamp, len);
        // sched_midipacket set the time to the stamp; a clock later than the slop would otherwise
        // run at the packet's time.
        sched_settime_to(now);
      }
    }
    critical_enter(g_critical_clock);
    t_clock *c = g_sched_clocks;
    // The list is kept in order of due time, so if its head is not due, nothing behind it is.
    if (c && c->c_due <= now) {
      // A slightly late clock sees the time it was meant for, which keeps repeated delays from
      // drifting. With a slop of 10 and now at 1003, a clock due at 1000 runs at its logical time,
      // but one due at 900 runs at 1003.
      if (now - c->c_due < slop) sched_settime_to(c->c_logical);
      // Unlinked before the region is left, so the callback can set the same clock again.
      clock_pophead(&g_sched_clocks);
      critical_exit(g_critical_clock);
      clock_execute(c);
    } else {
      critical_exit(g_critical_clock);
      // A packet was taken, so more may be waiting; the pass ends early only when a cycle finds
      // neither packet nor clock.
      if (!took) break;
    }
  }

  sched_settime_to(now);
  sched_lockout_restore(oldlockout);
  g_inpoll.store(0);
  if (slot >= 0) systhread_timerstackcleanup(slot);
}

/* ---- purge --------------------------------------------------------------- */

extern "C" void sched_purge_set(t_object *x) {
  if (!x) return;
  if (!sched_isobject(x)) {
    error("trying to set purgebit on non object");
    return;
  }
  // The bit belongs to the class, so marking one object covers all its instances. The atomic OR
  // keeps changes other threads make to the other flags.
  if (t_class *c = object_class(x)) std::atomic_ref<int32_t>(c->c_flags).fetch_or(SCHED_PURGE_BIT);
}

namespace {
/* The class is looked up first, so a live object costs one validity test:
   this runs twice for every object freed. */
long purge_bit(t_object *x, t_class *c) {
  // An object that is valid but has no class answers 0 without an error.
  if (!c) {
    if (x && !sched_isobject(x)) object_error(nullptr, "trying to get purgebit on non object");
    return 0;
  }
  return (std::atomic_ref<int32_t>(c->c_flags).load() & SCHED_PURGE_BIT) ? 1 : 0;
}
}  // namespace

extern "C" long sched_purge_get(t_object *x) {
  if (!x) return 0;
  return purge_bit(x, object_class(x));
}

static void purge_clock_lists(t_object *x);

extern "C" void sched_purgeclocks(t_object *x) {
  t_class *c = x ? object_class(x) : nullptr;
  // Comes before the purge bit is tested, because x may itself be a clock that has to leave its
  // scheduler, whatever its class says.
  clock_forget_class(x, c);
  if (!x || !purge_bit(x, c)) return;
  purge_clock_lists(x);
}

static void purge_clock_lists(t_object *x) {
  short old = sched_lockout_on();
  critical_enter(g_critical_clock);
  clock_purgelist(&g_sched_clocks, x);
  // The global region is already released here, so it is never held while the registry lock is
  // taken.
  critical_exit(g_critical_clock);
  /* Clocks on per-object schedulers would otherwise call a freed owner. */
  scheduler_purgeclocks(x);
  sched_lockout_restore(old);
}

/* The object allocator's call for each object it frees, with the class it
   has found: the same work as the two purges, without finding the class
   twice more.  Most classes own no clocks or elements. */
void sched_purge_for_free(t_object *x, t_class *c) {
  clock_forget_class(x, c);
  if (!x || !purge_bit(x, c)) return;
  purge_clock_lists(x);
  // Only the free path also purges queue elements; sched_purgeclocks leaves them alone.
  sched_purgeqelems(x);
}

/* ---- diagnostics and reset ---------------------------------------------- */

extern "C" void sched_takedump(void) {
  post("time %.4f", sched_time());
  // Held for the whole walk, so no clock can be unlinked while its c_next is being followed.
  critical_enter(g_critical_clock);
  long i = 1;
  for (t_clock *c = g_sched_clocks; c; c = c->c_next, i++)
    post("%3ld: t %8.2f %8.2f %5ld", i, c->c_due, c->c_logical, (long)c->c_spare);
  critical_exit(g_critical_clock);
}

extern "C" void sched_printthreads(void) {}
extern "C" void sched_ouch(void) {}

// Null goes back to the system's own key test.
extern "C" void sched_setcmdperiodprobe(long (*probe)(void)) { g_cmdperiodprobe.store(probe); }

extern "C" void sched_reset(void) {
  critical_enter(g_critical_clock);
  clock_dropall(&g_sched_clocks);
  critical_exit(g_critical_clock);
  qelem_reset();
  sysqelem_reset();
  systimer_resetstate();
  midi_resetstate();
  g_pollthrottle.store(SCHED_POLL_THROTTLE);
  g_queuethrottle.store(SCHED_QUEUE_THROTTLE);
  g_slop.store(SCHED_SLOP);
  g_inpoll.store(0);
  g_sched_inqueue.store(0);
  g_ignorecancel.store(0);
  g_alertinprogress.store(0);
  g_stopped.store(0);
  g_suspended.store(0);
  g_disablestop.store(0);
  g_cmdperiodprobe.store(nullptr);
  g_sched_suspendoutlet = nullptr;
  sched_settime_to(0.0);
  // Lowered directly, not through sched_wake, so a reset does not run the wake hook.
  g_sched_resting.store(0);
}
