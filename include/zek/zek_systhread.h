/* Threads, mutexes, conditions, keys and critical regions over POSIX
   threads, and the 64-slot table of polling-thread stacks.
   Defined in libzekhost. */
#ifndef ZEK_SYSTHREAD_H
#define ZEK_SYSTHREAD_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

typedef struct _critical *t_critical;   /* a recursive region */
typedef struct _systhread *t_systhread;
typedef struct _systhread_mutex *t_systhread_mutex;
typedef struct _systhread_cond *t_systhread_cond;
typedef unsigned long t_systhread_key;

/* Mutex kinds for systhread_mutex_new's flags. */
enum { SYSTHREAD_MUTEX_ERRORCHECK = 1, SYSTHREAD_MUTEX_RECURSIVE = 2 };
/* Slots of the polling-thread table; slot 0 is the main thread. */
enum { SYSTHREAD_MAX_SLOTS = 64 };

ZEK_API void systhread_init(void);
ZEK_API long systhread_ismainthread(void);
ZEK_API long systhread_istimerthread(void);

ZEK_API long systhread_create(method fn, void *arg, long stacksize, long priority, long flags,
                              t_systhread *out);
ZEK_API long systhread_terminate(t_systhread t);
ZEK_API long systhread_join(t_systhread t, unsigned int *result);
ZEK_API long systhread_detach(t_systhread t);
ZEK_API void systhread_sleep(long ms);
ZEK_API void systhread_exit(long result);
ZEK_API t_systhread systhread_self(void);
ZEK_API void systhread_setpriority(t_systhread t, long priority);
ZEK_API long systhread_getpriority(t_systhread t);

ZEK_API void *systhread_getstackbase(void);
ZEK_API long systhread_timerstacksetup(void);
ZEK_API void systhread_timerstackcleanup(long slot);
ZEK_API long systhread_stackcheckfast(void);
ZEK_API long systhread_stackcheck(void);

ZEK_API long systhread_mutex_new(t_systhread_mutex *out, long flags);
ZEK_API long systhread_mutex_free(t_systhread_mutex m);
ZEK_API long systhread_mutex_lock(t_systhread_mutex m);
ZEK_API long systhread_mutex_unlock(t_systhread_mutex m);
ZEK_API long systhread_mutex_trylock(t_systhread_mutex m);
/* Locks *slot, creating the mutex first when the slot is empty; safe
   when several threads find the slot empty at once. */
ZEK_API long systhread_mutex_newlock(t_systhread_mutex *slot, long flags);

ZEK_API long systhread_cond_new(t_systhread_cond *out, long flags);
ZEK_API long systhread_cond_free(t_systhread_cond c);
ZEK_API long systhread_cond_wait(t_systhread_cond c, t_systhread_mutex m);
ZEK_API long systhread_cond_signal(t_systhread_cond c);
ZEK_API long systhread_cond_broadcast(t_systhread_cond c);

ZEK_API long systhread_key_create(t_systhread_key *out, void (*destructor)(void *));
ZEK_API long systhread_key_delete(t_systhread_key key);
ZEK_API void *systhread_getspecific(t_systhread_key key);
ZEK_API long systhread_setspecific(t_systhread_key key, const void *value);

ZEK_API void critical_new(t_critical *out);
ZEK_API void critical_enter(t_critical r); /* null or -1: the global timer region */
ZEK_API void critical_exit(t_critical r);
ZEK_API long critical_tryenter(t_critical r);
ZEK_API void critical_free(t_critical r);
ZEK_API void critical_debug_enter(t_critical r);
ZEK_API void critical_debug_exit(t_critical r);
ZEK_API void critical_print(void);

ZEK_API void sysexception_set(void);
ZEK_API long sysexception_save(void);
ZEK_API void sysexception_restore(void);
ZEK_API void *sysexception_currentthreadbuf(void);

/* The two global regions made at start-up. */
ZEK_API extern t_critical g_critical_timer;
ZEK_API extern t_critical g_critical_clock;

ZEK_EXTERN_C_END

#endif
