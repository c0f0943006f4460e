/* Clocks: timed callbacks, function(owner) at a time in milliseconds.
   A pending clock sits in exactly one list sorted by due time (equal
   times in the order set): its scheduler's, or the global one.
   Defined in libzekhost. */
#ifndef ZEK_CLOCK_H
#define ZEK_CLOCK_H

#include "zek_types.h"
#include "zek_systhread.h"

ZEK_EXTERN_C_BEGIN

struct _scheduler;

/* Levels of the index over a pending-clock list (a skip list whose
   lowest level is the sorted list): set and unset stay logarithmic. */
#define ZEK_CLOCK_LEVELS 12

typedef struct clock {
  t_small_object c_ob;           /* classic object "clock", small header */
  struct clock *c_next;          /* link in its scheduler's sorted list */
  void *c_owner;                 /* passed to c_fn; also finds the scheduler */
  method c_fn;                   /* called as c_fn(c_owner) */
  int32_t c_spare;               /* 0; shown by the scheduler dump only */
  /* -1 not pending, 0 pending in a list, otherwise the setclock object
     holding the clock (pointer-sized: it may hold a pointer). */
  t_ptr_int c_state;
  double c_due;                  /* time + offset: sort key and firing test */
  double c_logical;              /* the time asked for: what the callback sees */
  struct _scheduler *c_scheduler; /* per-object scheduler, or null (global) */
  t_object *c_purgeowner;        /* freeing this object removes the clock */
  /* Private to the clock list: the upper levels of its index (the list
     itself, through c_next, is level 0), its height and the order in
     which it was set, which ranks equal due times. */
  struct clock *c_up[ZEK_CLOCK_LEVELS - 1];
  uint64_t c_order;
  int32_t c_height;
} t_clock;

ZEK_API t_clock *clock_new(void *owner, method fn);
ZEK_API void clock_free(t_clock *c);
ZEK_API void clock_set(t_clock *c, long time);
ZEK_API void clock_fset(t_clock *c, double time);
ZEK_API void clock_fset2(t_clock *c, double time, double offset);
ZEK_API void clock_delay(t_clock *c, long ms);
ZEK_API void clock_fdelay(t_clock *c, double ms);
ZEK_API void clock_fdelay2(t_clock *c, double ms, double offset);
ZEK_API void clock_unset(t_clock *c);

/* The time of the calling thread's current scheduler, else the global
   scheduler time.  (Named with "_ms" so that it cannot collide with the
   C library's clock_gettime.) */
ZEK_API double clock_gettime_ms(void);
ZEK_API void clock_getftime(double *out);

/* Internal to the scheduler, not published to plug-ins. */
ZEK_API void clock_setowner(t_clock *c, t_object *owner);
ZEK_API void clock_execute(t_clock *c);
ZEK_API t_critical clock_getcritical(t_clock *c);
ZEK_API void clock_insert(t_clock *c, double time);
ZEK_API void clock_insert2(t_clock *c, double time, double offset);
ZEK_API void clock_unset_nolock(t_clock *c);

ZEK_EXTERN_C_END

#endif
