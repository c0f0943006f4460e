/* Calls into the setclock, which a later part of the system builds.
   Declared as its owner names them, weak, so that the library links
   either way; without it a value's clock runs on the system scheduler,
   which is what a null setclock means. */
#ifndef ZEK_SCHEDULING_ITM_PENDING_H
#define ZEK_SCHEDULING_ITM_PENDING_H

#include "zek/zek.h"

extern "C" {
/* a null setclock means the system scheduler */
void setclock_fdelay(void *setclock, t_clock *c, double delta) __attribute__((weak));
void setclock_unset(void *setclock, t_clock *c) __attribute__((weak));
}


#endif
