/* System services: wall-clock time and dates, date text, named semaphores,
   named shared memory, and launching and watching other programs.
   Defined in libzekhost. */
#ifndef ZEK_SYSTIME_H
#define ZEK_SYSTIME_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

/* A calendar date and time.  Every function here that fills one sets the
   millisecond to 0. */
typedef struct _datetime {
  long datetime_year;        /* four digits */
  long datetime_month;       /* 1..12 */
  long datetime_day;         /* 1..31 */
  long datetime_hour;        /* 0..23 */
  long datetime_minute;      /* 0..59 */
  long datetime_second;      /* 0..59 */
  long datetime_millisecond; /* 0..999 */
} t_datetime;

/* System seconds count from 1 January 1904, local time, in an unsigned
   32-bit word: they wrap on 6 February 2040, and dates past that cannot be
   expressed. */
typedef uint32_t t_systime_seconds;

ZEK_API long systime_ticks(void);   /* 1/60 s since start-up */
ZEK_API long systime_ms(void);      /* milliseconds at tick resolution */
ZEK_API t_systime_seconds systime_seconds(void);
ZEK_API void systime_datetime(t_datetime *out);
ZEK_API void systime_secondstodate(t_systime_seconds secs, t_datetime *out);
ZEK_API t_systime_seconds systime_datetoseconds(const t_datetime *in);

/* Date text.  Flag bit 0x10 of the formatter shows today and yesterday
   as "Today " and "Yesterday " followed by the time. */
enum { SYSDATEFORMAT_RELATIVE = 0x10 };
ZEK_API void sysdateformat_strftimetodatetime(const char *text, t_datetime *out);
ZEK_API void sysdateformat_formatdatetime(const t_datetime *in, long flags, long reserved,
                                          char *out, long size);

/* Named semaphores, made 0600 (owner only). */
typedef void *t_syssem;
ZEK_API long syssem_create(t_syssem *out, const char *name, long flags, long value);
ZEK_API long syssem_open(t_syssem *out, const char *name, long flags);
ZEK_API long syssem_close(t_syssem sem);
ZEK_API long syssem_wait(t_syssem sem);
ZEK_API long syssem_trywait(t_syssem sem);
ZEK_API long syssem_post(t_syssem sem);

/* Named shared memory, made 0600 (owner only).  Flag bit 1: read-only. */
enum { SYSSHMEM_READONLY = 1 };
typedef struct _sysshmem {
  long size;     /* the mapped length */
  void *address; /* the mapping */
  int fd;        /* the open shared-memory descriptor */
} *t_sysshmem;
ZEK_API long sysshmem_alloc(t_sysshmem *out, const char *name, long size, long flags);
ZEK_API long sysshmem_open(t_sysshmem *out, const char *name, long flags);
ZEK_API long sysshmem_close(t_sysshmem h);
ZEK_API long sysshmem_getsize(t_sysshmem h);
ZEK_API void *sysshmem_getptr(t_sysshmem h);

/* Processes.  The document, when given, is the program's one argument,
   passed as it stands (no shell sees it). */
ZEK_API long sysprocess_launch(const char *path, const char *document);
ZEK_API long sysprocess_isrunning(long pid);
ZEK_API long sysprocess_activate(long pid);
ZEK_API long sysprocess_getcurrentid(void);
ZEK_API long sysprocess_getpath(long pid, char **out);
ZEK_API long sysprocess_getid(const char *path);

/* Calls fn(arg) once, on the watcher's own thread, after the process
   ends.  Free the watcher with object_free. */
typedef struct _sysprocesswatcher t_sysprocesswatcher;
ZEK_API t_sysprocesswatcher *sysprocesswatcher_new(long pid, method fn, void *arg);

ZEK_EXTERN_C_END

#endif
