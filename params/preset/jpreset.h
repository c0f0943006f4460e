/* The preset box's entry points for the patcher library: its classes,
   the legacy collector of the new-object table, and the slot list a store
   in progress holds (null otherwise). */
#ifndef ZEK_PARAMS_PRESET_JPRESET_H
#define ZEK_PARAMS_PRESET_JPRESET_H

#include "zek/zek.h"

extern "C" {
ZEK_API void jpreset_initclass(void);
/* jpreset_initclass's two halves: the classes, and the presets file
   format with the new-object table's legacy collector (registered once) */
void jpreset_makeclasses(void);
void jpreset_registerfileformat(void);
ZEK_API void *vpreset_new(long n);
ZEK_API extern t_linklist *g_preset_capture;
}

#endif
