/* Threads, mutexes and critical regions over POSIX threads. */
#ifndef ZEK_SYSTHREAD_H
#define ZEK_SYSTHREAD_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

typedef struct _critical *t_critical;   /* a recursive region */
typedef struct _systhread *t_systhread;
typedef struct _systhread_mutex *t_systhread_mutex;
typedef struct _systhread_cond *t_systhread_cond;

ZEK_API void systhread_init(void);
ZEK_API long systhread_ismainthread(void);

ZEK_API void critical_new(t_critical *out);
ZEK_API void critical_enter(t_critical r); /* null or -1: the global timer region */
ZEK_API void critical_exit(t_critical r);
ZEK_API long critical_tryenter(t_critical r);
ZEK_API void critical_free(t_critical r);

ZEK_API long systhread_mutex_new(t_systhread_mutex *out, long flags);
ZEK_API long systhread_mutex_free(t_systhread_mutex m);
ZEK_API long systhread_mutex_lock(t_systhread_mutex m);
ZEK_API long systhread_mutex_unlock(t_systhread_mutex m);
ZEK_API long systhread_mutex_trylock(t_systhread_mutex m);

/* The two global regions made at start-up. */
ZEK_API extern t_critical g_critical_timer;
ZEK_API extern t_critical g_critical_clock;

ZEK_EXTERN_C_END

#endif
