/* Private: the one time source behind every clock reading of the
   scheduler and the timer.  Real time (CLOCK_MONOTONIC) by default; tests
   switch to a simulated time that they set and advance themselves. */
#ifndef ZEK_SCHEDULING_TIMESOURCE_H
#define ZEK_SCHEDULING_TIMESOURCE_H

#include "zek/zek.h"

extern "C" {
/* Milliseconds on the chosen source (real: since an arbitrary origin). */
ZEK_API double timesource_now(void);
/* From now on the source answers `ms` until set or advanced again. */
ZEK_API void timesource_simulate(double ms);
ZEK_API void timesource_advance(double ms);
ZEK_API void timesource_use_real(void);
ZEK_API long timesource_simulated(void);
}

#endif
