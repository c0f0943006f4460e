/* The setclock calls of transports and time values: a null setclock
   means the system scheduler. */
#ifndef ZEK_SCHEDULING_ITM_PENDING_H
#define ZEK_SCHEDULING_ITM_PENDING_H

#include "zek/zek.h"
#include "zek/zek_setclock.h"

#endif
