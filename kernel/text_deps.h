/* Private: calls from the message-list and text modules into modules that
   are built beside them.  Each is declared as its owner names it and is
   weak, so the library links before the owner lands; callers test the
   address first. */
#ifndef ZEK_KERNEL_TEXT_DEPS_H
#define ZEK_KERNEL_TEXT_DEPS_H

#include "zek/zek.h"

extern "C" {
/* handles */
t_handle sysmem_newhandle(long size) __attribute__((weak));
t_zek_err sysmem_resizehandle(t_handle h, long size) __attribute__((weak));
long sysmem_handlesize(t_handle h) __attribute__((weak));
void sysmem_freehandle(t_handle h) __attribute__((weak));
long sysmem_lockhandle(t_handle h, long lock) __attribute__((weak));
void debug_printf(const char *fmt, ...) __attribute__((weak));

/* character sets */
long charset_isvalidutf8(const char *s, long len, long *isascii) __attribute__((weak));
char *charset_macromantoutf8(const char *s, long len, long *outlen) __attribute__((weak));
char *charset_utf8tomacroman(const char *s, long len, long *outlen) __attribute__((weak));

/* objects and dispatch */
void *typedmess(t_object *x, t_symbol *s, short argc, t_atom *argv) __attribute__((weak));
t_symbol *object_classname(void *x) __attribute__((weak));
void freeobject(t_object *x) __attribute__((weak));

/* string objects */
const char *string_getptr(t_object *x) __attribute__((weak));
t_object *string_new(const char *text) __attribute__((weak));

/* legacy support, loading and tables */
short lockout_set(short value) __attribute__((weak));
void loadbang_clearqueue(void) __attribute__((weak));
void loadbang_dequeue(void) __attribute__((weak));
void *tabfromhandle(void) __attribute__((weak));

/* scheduling: main-thread calls and the interrupt-level flags */
void *defer(void *owner, method fn, t_symbol *sel, short argc, t_atom *argv) __attribute__((weak));
short sched_ignorecancel(short flag) __attribute__((weak));
short isr(void) __attribute__((weak));
}

#endif
