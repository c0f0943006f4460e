/* Private: what the new-object table reaches in higher layers, which
   register it, and its creator's set-up, which the shell's start-up runs.
   Until the preset box registers its legacy collector, "#N vpreset" makes
   nothing.  Main thread. */
#ifndef ZEK_BUILTINS_NEWOBJ_HOOKS_H
#define ZEK_BUILTINS_NEWOBJ_HOOKS_H

#include "zek/zek.h"

extern "C" {
ZEK_API void newobj_setvpreset(void *(*make)(long n));
}

namespace zek {
/* The creator: one instance of "#N" lends its header to g_zek_qnewobj,
   which every box made from text is made by. */
void creator_init();
}  // namespace zek

#endif
