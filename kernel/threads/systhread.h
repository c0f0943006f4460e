/* Private: the priority scale of the thread layer, exposed for tests. */
#ifndef ZEK_KERNEL_THREADS_SYSTHREAD_H
#define ZEK_KERNEL_THREADS_SYSTHREAD_H

#include <stddef.h>

#include "platform/stack_extent.h"
#include "zek/zek.h"

extern "C" {
/* -30..+30 onto a policy's minimum..maximum, and back. */
ZEK_API long systhread_priority_toplatform(long p, long minimum, long maximum);
ZEK_API long systhread_priority_fromplatform(long prio, long minimum, long maximum);
}

#endif
