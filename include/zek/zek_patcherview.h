/* Patcher views: the "patcherview" class (one on-screen view of one
   patcher), the drawing context boxes paint into, the view under a screen
   point, and the view's shared preference accessors.  Main thread.
   Defined in libzekhost. */
#ifndef ZEK_PATCHERVIEW_H
#define ZEK_PATCHERVIEW_H

#include "zek_types.h"
#include "zek_jgraphics.h"

ZEK_EXTERN_C_BEGIN

/* registers the class once (starting the toolkit's GUI); later calls do nothing */
ZEK_API void patcherview_initclass(void);
/* starts the toolkit's GUI once, also without a display */
ZEK_API void patcherview_initjuce(void);
ZEK_API void patcherview_uninitjuce(void);

ZEK_API t_jgraphics *patcherview_get_jgraphics(t_object *view);
/* 0, or -1 for a null view */
ZEK_API t_zek_err patcherview_set_jgraphics(t_object *view, t_jgraphics *g);
/* the view under a global screen point, or null */
ZEK_API t_object *patcherview_findpatcherview(int x, int y);

/* the number of views that exist */
ZEK_API long patcherview_instances(void);

/* shared settings of every view, as preference accessors */
ZEK_API t_zek_err patchercomponent_getboxselectioncolor(void *x, void *attr, long *ac, t_atom **av);
ZEK_API t_zek_err patchercomponent_setboxselectioncolor(void *x, void *attr, long ac, t_atom *av);
ZEK_API t_zek_err patchercomponent_getassistancebgcolor(void *x, void *attr, long *ac, t_atom **av);
ZEK_API t_zek_err patchercomponent_setassistancebgcolor(void *x, void *attr, long ac, t_atom *av);
ZEK_API t_zek_err patchercomponent_getassistancetextcolor(void *x, void *attr, long *ac, t_atom **av);
ZEK_API t_zek_err patchercomponent_setassistancetextcolor(void *x, void *attr, long ac, t_atom *av);
ZEK_API t_zek_err patchercomponent_getboxfadetime(void *x, void *attr, long *ac, t_atom **av);
ZEK_API t_zek_err patchercomponent_setboxfadetime(void *x, void *attr, long ac, t_atom *av);
ZEK_API t_zek_err patchercomponent_getscrollanimatetime(void *x, void *attr, long *ac, t_atom **av);
ZEK_API t_zek_err patchercomponent_setscrollanimatetime(void *x, void *attr, long ac, t_atom *av);

ZEK_EXTERN_C_END

#endif
