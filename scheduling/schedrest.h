/* Private: the main loop's rest (what the application's timer and the
   MIDI input ask of the scheduler). */
#ifndef ZEK_SCHEDULING_SCHEDREST_H
#define ZEK_SCHEDULING_SCHEDREST_H

#include "zek/zek.h"

ZEK_EXTERN_C_BEGIN
/* Main thread, after a tick: with nothing due (and not in overdrive)
   the loop rests and answers 1; its timer may stop until the wake hook
   runs. */
ZEK_API long sched_rest(void);
ZEK_API long sched_isresting(void);
/* Any thread, after making something due: ends a rest (cheap otherwise). */
ZEK_API void sched_wake(void);
/* Runs once per end of a rest, on the waking thread. */
ZEK_API void sched_setwakehook(void (*fn)(void));
ZEK_EXTERN_C_END

#endif
