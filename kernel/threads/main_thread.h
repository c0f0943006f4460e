/* The main-thread check: ZEK_ASSERT_MAIN_THREAD() at the entry of a module
   whose opening comment says "Main thread" ends the process, naming the
   function, when another thread calls it.  Active in the sanitizer builds,
   nothing at all elsewhere.  The main thread is the one start-up named;
   before start-up (a test that makes only the kernel) it is the process's
   first thread. */
#ifndef ZEK_KERNEL_THREADS_MAIN_THREAD_H
#define ZEK_KERNEL_THREADS_MAIN_THREAD_H

#include "zek/zek.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZEK_THREAD_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZEK_THREAD_CHECKS 1
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif
/* 1 on the main thread as the check defines it. */
ZEK_API long zek_thread_ismain(void);
/* Posts "<where>: called off the main thread" to standard error and aborts. */
ZEK_API void zek_thread_offmain(const char *where);
#ifdef __cplusplus
}
#endif

#ifdef ZEK_THREAD_CHECKS
#define ZEK_ASSERT_MAIN_THREAD() \
  do { \
    if (!zek_thread_ismain()) zek_thread_offmain(__func__); \
  } while (0)
#else
#define ZEK_ASSERT_MAIN_THREAD() ((void)0)
#endif

#endif
