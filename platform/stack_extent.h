/* The calling thread's stack as the system gives it.  Below the kernel:
   the send guard asks it before any thread layer exists.  Any thread. */
#ifndef ZEK_PLATFORM_STACK_EXTENT_H
#define ZEK_PLATFORM_STACK_EXTENT_H

#include <stddef.h>

#include "zek/zek_types.h"

ZEK_EXTERN_C_BEGIN
/* The calling thread's stack (lowest address and size; null and 0 when
   unknown).  Asked of the system once per thread: for the main thread
   that reads the process's memory map. */
ZEK_API void systhread_stackextent(void **base, size_t *size);
ZEK_EXTERN_C_END

#endif
