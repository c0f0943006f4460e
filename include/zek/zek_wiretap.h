/* Watchpoints on patch cords and the Watchpoints window.
   Defined in libzekhost. */
#ifndef ZEK_WIRETAP_H
#define ZEK_WIRETAP_H

#include "zek/zek_types.h"

ZEK_EXTERN_C_BEGIN

struct outlet;
struct inlet;
struct _jpatcher;
struct _jpatchline;

/* Made by the cord when a watchpoint is added; the id asked for is used
   when free (1..1000), else the lowest free one, 0 when none is. */
ZEK_API t_object *wiretap_new(struct outlet *o, t_object *src, t_object *dst, struct inlet *in,
                              struct _jpatcher *p, struct _jpatchline *l, long id, long flags);
/* Takes the watchpoint off its cord's connection; the cord frees it after. */
ZEK_API void wiretap_remove(t_object *w);
ZEK_API long wiretap_count(void);
/* Every watchpoint's cord and every row of the window redrawn. */
ZEK_API void wiretap_redraw(void);
ZEK_API void tapcontroller_show(void);
ZEK_API void wiretap_initclass(void);

ZEK_EXTERN_C_END

#endif
