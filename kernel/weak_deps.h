/* Calls from the kernel into modules still to come (reference pages):
   declared weak so the library links without them;
   callers test the address first and do without meanwhile. */
#ifndef ZEK_KERNEL_WEAK_DEPS_H
#define ZEK_KERNEL_WEAK_DEPS_H

#include "zek/zek.h"

extern "C" {
/* reference pages */
void object_refpage_messlist(t_class *c, void *x, t_messlist *header, long count, t_linklist **out,
                             long flags) __attribute__((weak));
void object_refpage_get_class_info_fromclassname(t_symbol *name) __attribute__((weak));
}

#endif
