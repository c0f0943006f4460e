/* One pass of the main loop, from the event-loop timer (and zyqf_idle):
   scheduler time, main-thread queue, redraw queue, small-block heaps,
   scheduler poll.  Never nests: a firing during a pass returns at once.
   Main thread. */
#include "app/application.h"
#include "app/shell.h"
#include "zek/zek_loader.h"

long g_zek_serialno = 1;

namespace {

long real_overdrive() { return sched_overdrive_get(); }

const t_zek_tick_hooks kReal = {
    sched_settime, sysexception_save, sched_dequeue,         sysqelem_dequeue, utils_poll,
    sched_poll,    msg_debug_pollautostep, msg_debug_intraceloop, real_overdrive,
};

const t_zek_tick_hooks *s_hooks = &kReal;
char s_intick;

}  // namespace

extern "C" void zek_tick_sethooks(const t_zek_tick_hooks *h) { s_hooks = h ? h : &kReal; }

extern "C" long serialno(void) { return g_zek_serialno; }

extern "C" void zek_tick(void) {
  if (s_intick) return;
  s_intick = 1;
  const t_zek_tick_hooks &h = *s_hooks;
  g_zek_serialno++;
  const bool tracing = h.intraceloop() != 0;
  if (!tracing) h.settime();
  h.exception_save();
  if (!tracing) h.dequeue();
  h.sysqelem();
  h.utils_poll();
  /* in overdrive the timer thread polls instead */
  if (!h.overdrive() && !tracing) h.poll();
  if (tracing) h.autostep();
  s_intick = 0;
}

extern "C" void zyqf_idle(void) {
  sysexception_save();
  zek_tick();
}

extern "C" void zyqf_init(void) {}
