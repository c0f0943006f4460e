/* Calls into modules that other parts of the kernel are still landing:
   declared weak so the library links either way; callers test the
   address before calling and degrade to "nothing read" or "nothing
   replaced" meanwhile. */
#ifndef ZEK_KERNEL_WEAK_DEPS_H
#define ZEK_KERNEL_WEAK_DEPS_H

#include "zek/zek.h"

extern "C" {
/* message text and atom text */
short readatom(char *buf, char **text, long *pos, long len, t_atom *a) __attribute__((weak));
long binbuf_countatoms(t_binbuf *b) __attribute__((weak));
long binbuf_getatom(t_binbuf *b, long *typeindex, long *dataoffset, t_atom *a) __attribute__((weak));
long atom_replacearg(t_atom *a, long ac, t_atom *av, char marker, char keep, long nofree) __attribute__((weak));
char *atom_string(const t_atom *a) __attribute__((weak));
/* boxes, patchers and reference pages */
long isnewex(t_object *x) __attribute__((weak));
t_object *jbox_get_object(t_object *box) __attribute__((weak));
void object_refpage_messlist(t_class *c, void *x, t_messlist *header, long count, t_linklist **out,
                             long flags) __attribute__((weak));
/* object defaults */
t_object *defaults_getinstance(void) __attribute__((weak));
t_zek_err defaults_getatom(t_object *defaults, t_symbol *classname, t_symbol *attrname, t_atom *out)
    __attribute__((weak));
/* the shell's debug values */
void zekdebug_setformat(t_symbol *name, const char *fmt, ...) __attribute__((weak));
}

#endif
