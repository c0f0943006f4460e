/* Private: what the new-object table reaches in higher layers, which
   register it.  Until the preset box registers its legacy collector,
   "#N vpreset" makes nothing.  Main thread. */
#ifndef ZEK_BUILTINS_NEWOBJ_HOOKS_H
#define ZEK_BUILTINS_NEWOBJ_HOOKS_H

#include "zek/zek.h"

extern "C" {
ZEK_API void newobj_setvpreset(void *(*make)(long n));
}

#endif
