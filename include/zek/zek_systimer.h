/* The system timer: the scheduler's 1 ms time base on a timer thread,
   overdrive (the timer thread polls) and takeover by an outside engine.
   Defined in libzekhost. */
#ifndef ZEK_SYSTIMER_H
#define ZEK_SYSTIMER_H

#include "zek_types.h"
#include "zek_takeover.h"

ZEK_EXTERN_C_BEGIN

ZEK_API void systimer_start(void);
ZEK_API void systimer_stop(void);
ZEK_API long systimer_started(void);
ZEK_API void systimer_settime(double ms);
ZEK_API void systimer_reset(void);
/* Real time in ms since the real-time source was initialised. */
ZEK_API double systimer_gettime(void);
ZEK_API void systimer_setinterval(double ms);
/* The interval between overdrive ticks in ms (0 before the timer starts). */
ZEK_API double systimer_getinterval(void);
ZEK_API void systimer_pollaction(void);
ZEK_API void systimer_takeaction(void);

ZEK_API short isr_set(short v);
ZEK_API short inisr_set(short v);
ZEK_API long isr(void);
ZEK_API long substack2(void);

ZEK_API void takeover_init(void);
ZEK_API void sched_set_takeover(short claim);
ZEK_API void sched_preempt(short oldval, short newval);

/* Real-time source and the periodic task behind the timer. */
ZEK_API void mactimer_init(void);
ZEK_API double mactimer_gettime(void);
ZEK_API void mactimer_start(void);
ZEK_API void mactimer_stop(void);
ZEK_API void mactimer_isr(void);
ZEK_API void mactimer_statsclear(void);
ZEK_API void mactimer_statsprint(void);

ZEK_EXTERN_C_END

#endif
