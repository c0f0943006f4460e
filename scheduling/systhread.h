/* Private: the priority scale of the thread layer, exposed for tests. */
#ifndef ZEK_SCHEDULING_SYSTHREAD_H
#define ZEK_SCHEDULING_SYSTHREAD_H

#include <stddef.h>

#include "zek/zek.h"

extern "C" {
/* -30..+30 onto a policy's minimum..maximum, and back. */
ZEK_API long systhread_priority_toplatform(long p, long minimum, long maximum);
ZEK_API long systhread_priority_fromplatform(long prio, long minimum, long maximum);

/* The calling thread's stack as the system gives it (lowest address and
   size; null and 0 when unknown).  Asked of the system once per thread:
   for the main thread that reads the process's memory map. */
ZEK_API void systhread_stackextent(void **base, size_t *size);
}

#endif
