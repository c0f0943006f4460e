/* Calls into modules that may not be in this build yet.  Declared as
   their owners name them, weak, so that the library links either way. */
#ifndef ZEK_SCHEDULING_ITM_PENDING_H
#define ZEK_SCHEDULING_ITM_PENDING_H

#include "zek/zek.h"

extern "C" {
/* setclocks: a null setclock means the system scheduler */
void setclock_fdelay(t_object *s, t_clock *c, double delta) __attribute__((weak));
void setclock_unset(t_object *s, t_clock *c) __attribute__((weak));
/* the quick map */
void *quickmap_new(void) __attribute__((weak));
void quickmap_add(void *map, void *key1, void *key2) __attribute__((weak));
long quickmap_lookup_key1(void *map, void *key1, void **key2) __attribute__((weak));
long quickmap_lookup_key2(void *map, void *key2, void **key1) __attribute__((weak));
void quickmap_readonly(void *map, long state) __attribute__((weak));
}

/* The object model, attributes and the scheduler, until they land here. */
#pragma weak attr_offset_new
#pragma weak attribute_new
#pragma weak class_addattr
#pragma weak class_addmethod
#pragma weak class_attr_addattr_atoms
#pragma weak class_attr_get
#pragma weak class_new
#pragma weak class_obexoffset_set
#pragma weak class_register
#pragma weak clock_fdelay
#pragma weak clock_getftime
#pragma weak clock_new
#pragma weak clock_unset
#pragma weak object_alloc
#pragma weak object_attach_byptr
#pragma weak object_attr_getsym
#pragma weak object_attr_setdisabled
#pragma weak object_attr_setfloat
#pragma weak object_classname
#pragma weak object_detach_byptr
#pragma weak object_free
#pragma weak object_method
#pragma weak object_notify
#pragma weak object_obex_lookup
#pragma weak object_obex_store
#pragma weak object_obex_storeflags
#pragma weak object_register_unique
#pragma weak object_valid
#pragma weak scheduler_fromobject
#pragma weak scheduler_get
#pragma weak symbol_unique
#pragma weak systimer_gettime

#endif
