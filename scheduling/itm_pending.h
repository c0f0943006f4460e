/* Calls into modules that may not be in this build yet: setclocks and
   attributes.  Declared as their owners name them, weak, so that the
   library links either way and the callers can test for them. */
#ifndef ZEK_SCHEDULING_ITM_PENDING_H
#define ZEK_SCHEDULING_ITM_PENDING_H

#include "zek/zek.h"
#include "zek/zek_attr.h"

extern "C" {
/* a null setclock means the system scheduler */
void setclock_fdelay(void *setclock, t_clock *c, double delta) __attribute__((weak));
void setclock_unset(void *setclock, t_clock *c) __attribute__((weak));
}

#pragma weak attr_offset_new
#pragma weak attribute_new
#pragma weak class_attr_addattr_atoms
#pragma weak object_attr_getsym
#pragma weak object_attr_setdisabled
#pragma weak object_attr_setfloat

#endif
