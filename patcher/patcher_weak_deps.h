/* Calls from the patcher into modules still to come (the parameter
   system, cord taps, presets, the clue window, the views) and
   the jpatcher handlers those modules will own: declared weak so the
   library links without them; callers test the address first. */
#ifndef ZEK_PATCHER_PATCHER_WEAK_DEPS_H
#define ZEK_PATCHER_PATCHER_WEAK_DEPS_H

#include "zek/zek.h"
#include "zek/zek_jbox.h"

extern "C" {
extern t_linklist *g_preset_capture __attribute__((weak));
/* clue window and dialogs */
t_zek_err jclue_getmessage(t_symbol *table, t_symbol *element, t_symbol **head, t_symbol **text) __attribute__((weak));
void jclue_writetext(long usertext, const char *head, const char *text) __attribute__((weak));
void jclue_clear(void) __attribute__((weak));
char *jdialog_showtext(const char *prompt, const char *text, long flags, char **out) __attribute__((weak));
/* reference pages */
t_symbol *object_refpage_objname2objname(t_symbol *classname) __attribute__((weak));
/* parameters */
void class_parameter_register_default_color(t_class *c, t_symbol *attrname, t_symbol *colorname)
    __attribute__((weak));
t_zek_err object_parameter_getcontextmenuitems(t_object *box, long *count, char **names, long *values,
                                               long *checks) __attribute__((weak));
void object_parameter_contextaction(t_object *box, long item) __attribute__((weak));
long object_parameter_color_get(t_object *box, t_symbol *name, t_jrgba *out) __attribute__((weak));
/* cord taps */
t_object *wiretap_new(t_outlet *o, t_object *src, t_object *dst, t_inlet *in, t_jpatcher *p, t_jpatchline *l,
                      long id, long flags) __attribute__((weak));
void wiretap_remove(t_object *w) __attribute__((weak));
/* jpatcher messages of the conflict module: (name, handler, type) in the class's tables */
void resolveconflicts_show(void) __attribute__((weak));
}

#endif
