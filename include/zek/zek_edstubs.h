/* Entry points of an earlier text-editor window and offscreen-drawing
   API that older plug-ins may still call: they only report that they are
   gone (text editing and image surfaces replace them).
   Defined in libzekhost. */
#ifndef ZEK_EDSTUBS_H
#define ZEK_EDSTUBS_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

ZEK_API void *ed_new(t_object *owner);
ZEK_API void ed_settext(void *ed, char **text, long len);
ZEK_API void ed_vis(void *ed);
ZEK_API void off_tooff(void *off, void *port, void *rect);

ZEK_EXTERN_C_END

#endif
