/* Document windows: the "jwind" class in "nobox" (one per owner object)
   and the window list, order and active window.  Main thread, except
   the "repaint" message, which any thread may send.
   Defined in libzekhost. */
#ifndef ZEK_JWIND_H
#define ZEK_JWIND_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

ZEK_API void jwind_initclass(void);

/* published to plug-ins */
ZEK_API t_object *jwind_getactive(void);
ZEK_API long jwind_getcount(void);
ZEK_API t_object *jwind_getat(long n);

ZEK_API t_object *jwind_fromsyswind(void *native);
ZEK_API t_object *jwind_getnext(t_object *w);
ZEK_API t_object *jwind_getprev(t_object *w);
ZEK_API t_object *jwind_gettopwindow(void);
ZEK_API t_object *jwind_getbottomwindow(void);
ZEK_API long jwind_canclose(t_object *w);
ZEK_API t_symbol *jwind_nextuntitled(void);
ZEK_API void jwind_close_temporaries(void);
ZEK_API void jwind_setactivelock(long flag);
ZEK_API void jwind_setlockactivewindow(long flag);

/* 0 when closed or hidden, -1 when the window stays */
ZEK_API long jwind_close(t_object *w);
ZEK_API long jwind_closeall(void);
/* 0 on success */
ZEK_API long jwind_save(t_object *w);
/* -1 when cancelled, else the owner's "saveto" result */
ZEK_API long jwind_saveas(t_object *w);

ZEK_EXTERN_C_END

#endif
