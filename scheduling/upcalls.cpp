/* The scheduler's entry in the kernel's table of upcalls: a freed
   object's clocks and queue elements go with it.  Filled while the host
   library loads. */
#include "kernel/objects/upcalls.h"
#include "scheduling/sched_internal.h"

namespace {
const bool s_filled = (zek::g_upcalls.purge_for_free = sched_purge_for_free, true);
}  // namespace
