/* Invariants a wrong call breaks silently, asserted where they are
   stated: ZEK_ASSERT(cond) ends the process, naming the function and the
   condition, when cond is false.  Active in the sanitizer builds and
   nothing at all elsewhere, as the main-thread check.  Only for a
   programmer's fault: what outside input (a document, a message, a
   plug-in's published call) can reach keeps its one-line error. */
#ifndef ZEK_KERNEL_THREADS_INVARIANT_H
#define ZEK_KERNEL_THREADS_INVARIANT_H

#include "kernel/threads/main_thread.h"

#ifdef __cplusplus
extern "C" {
#endif
/* Posts "<where>: <what> does not hold" to standard error and aborts. */
ZEK_API void zek_invariant_broken(const char *where, const char *what);
#ifdef __cplusplus
}
#endif

#ifdef ZEK_THREAD_CHECKS
#define ZEK_ASSERT(cond) \
  do { \
    if (!(cond)) zek_invariant_broken(__func__, #cond); \
  } while (0)
#else
#define ZEK_ASSERT(cond) ((void)0)
#endif

#endif
