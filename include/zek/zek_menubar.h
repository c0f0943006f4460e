/* The menubar box: a patcher's own menu bar from a script stored with the
   box.
   Defined in libzekhost. */
#ifndef ZEK_MENUBAR_H
#define ZEK_MENUBAR_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

ZEK_API void menubar_initclass(void);
/* the box's script as its editor shows it (sysmem_freeptr), or null */
ZEK_API char *menubar_scripttext(t_object *menubar);
/* evaluates an edited script in place of the box's menus; 0, or -1 when it does not parse */
ZEK_API long menubar_evalscript(t_object *menubar, const char *text);

ZEK_EXTERN_C_END

#endif
