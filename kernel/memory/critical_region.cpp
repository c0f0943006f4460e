/* The sleeping side of a critical region and region 0's boot record.  The
   kernel frees objects and keeps its registry inside regions, so they
   live here rather than with the thread layer that makes the others. */
#include "kernel/memory/critical_region.h"
#include "kernel/memory/wordlock.h"

/* Until start-up makes the real one, region 0 is this static region, so
   that a region entered before start-up still excludes other threads. */
constinit _critical zek::g_timer_boot_region = {};

t_critical g_critical_timer = &zek::g_timer_boot_region;

/* The state goes to 2 whenever a thread may sleep, so the holder's unlock
   knows to wake one. */
void zek::critical_wait(_critical *r) { word_lock_wait(word_of(&r->state)); }

void zek::critical_wake(_critical *r) { word_unlock_wake(word_of(&r->state)); }
