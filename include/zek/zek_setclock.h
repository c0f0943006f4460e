/* setclock: a named time base of its own.  Clients schedule clocks on it
   with setclock_fdelay; they fire when the setclock's time, not the
   system time, reaches them.  A null setclock (or a pointer that is not
   a setclock) means the system scheduler.  Lists are changed and run on
   the scheduler's thread.
   Defined in libzekhost. */
#ifndef ZEK_SETCLOCK_H
#define ZEK_SETCLOCK_H

#include "zek_types.h"
#include "zek_clock.h"

ZEK_EXTERN_C_BEGIN

typedef struct setclock {
  t_object s_ob;
  t_clock *s_tick;        /* own clock, calling the tick; null until set-up */
  t_clock *s_pending;     /* client clocks, sorted by time, chained by c_next */
  t_symbol *s_name;
  int32_t s_mode;
  double s_time;
  double s_last;
  double s_multiplier;
  double s_interval;      /* ms between ticks, 0.001 .. 50000 */
  double s_quotient;
  double s_remainder;
  double s_accum;
  double s_step;
  double s_base;
  struct setclock *s_parent; /* drives the tick clock; null: system scheduler */
  struct setclock *s_next;   /* list of all setclocks, head in "_clox" */
  struct setclock *s_owner;  /* non-null: a shadow of that setclock */
  t_symbol *s_modesym;
  t_outlet *s_out;
  t_clock *s_running;     /* clocks due in the dequeue under way */
} t_setclock;

/* Set by an outside synchronisation source; nothing in the system sets
   them, so they read 0. */
ZEK_API extern double g_setclock_exttime;
ZEK_API extern double g_setclock_smptetime;

ZEK_API void setclock_fdelay(t_setclock *s, t_clock *c, double delta);
ZEK_API void setclock_delay(t_setclock *s, t_clock *c, long delta);
ZEK_API void setclock_unset(t_setclock *s, t_clock *c);
ZEK_API double setclock_fgettime(t_setclock *s);
ZEK_API void setclock_getftime(t_setclock *s, double *t);
ZEK_API long setclock_gettime(t_setclock *s);
ZEK_API void *setclock_new(t_symbol *s, long ac, t_atom *av);

ZEK_EXTERN_C_END

#endif
