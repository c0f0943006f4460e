/* The scheduler's entries in the kernel's table of upcalls: a freed
   object's clocks and queue elements go with it; the message stack's
   timing and overdrive; the alerts' way to the main thread and the
   overflow message's queue element.  Filled while the host library
   loads. */
#include "kernel/objects/upcalls.h"
#include "scheduling/sched_internal.h"
#include "zek/zek_qelem.h"
#include "zek/zek_sched.h"
#include "zek/zek_systimer.h"

namespace {
const bool s_filled = [] {
  zek::Upcalls &u = zek::g_upcalls;
  u.purge_for_free = sched_purge_for_free;
  u.systimer_gettime = systimer_gettime;
  u.sched_overdrive_get = sched_overdrive_get;
  u.isr = isr;
  u.sched_ignorecancel = sched_ignorecancel;
  u.defer = defer;
  u.qelem_new = qelem_new;
  u.qelem_set = qelem_set;
  u.qelem_free = qelem_free;
  return true;
}();
}  // namespace
