/* Private: calls from the message-list, text and alert modules into
   modules that are built beside them.  Each is declared as its owner
   names it and is weak, so the library links before the owner lands;
   callers test the address first. */
#ifndef ZEK_KERNEL_TEXT_DEPS_H
#define ZEK_KERNEL_TEXT_DEPS_H

#include "zek/zek.h"

extern "C" {
/* string objects */
const char *string_getptr(t_object *x) __attribute__((weak));
t_object *string_new(const char *text) __attribute__((weak));

/* legacy support, loading and tables */
short lockout_set(short value) __attribute__((weak));
void loadbang_clearqueue(void) __attribute__((weak));
void loadbang_dequeue(void) __attribute__((weak));
void *tabfromhandle(t_handle h, long count) __attribute__((weak));

}

#endif
