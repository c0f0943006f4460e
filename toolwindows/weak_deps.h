/* Private: calls from the tool windows into modules not yet built (the
   clue window, the font panel, showing boxes, the attribute editor's
   stored symbols).  Each is called only when linked in. */
#ifndef ZEK_TOOLWINDOWS_WEAK_DEPS_H
#define ZEK_TOOLWINDOWS_WEAK_DEPS_H

#include "zek/zek_types.h"

extern "C" {
void jclue_clear(void) __attribute__((weak));
void jclue_writetext(long usertext, const char *head, const char *text) __attribute__((weak));
void jclue_writemessage(t_symbol *classname, t_symbol *message) __attribute__((weak));
t_object *fontpanel_getinstance(void) __attribute__((weak));
void fontpanel_clientwindow_setfontinfo(t_object *client, t_symbol *name, double size, long flags)
    __attribute__((weak));
void fontpanel_clientwindow_getfontinfo(t_object *client, t_symbol **name, double *size, long *flags)
    __attribute__((weak));
void object_obex_store_symbol(void *x, t_symbol *key, t_symbol *value) __attribute__((weak));
}

#endif
