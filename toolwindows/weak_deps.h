/* Private: calls from the tool windows into modules not yet built
   (dragging rows).  Each is called
   only when linked in.  The clue window and the font panel are the
   dialogs' own header's. */
#ifndef ZEK_TOOLWINDOWS_WEAK_DEPS_H
#define ZEK_TOOLWINDOWS_WEAK_DEPS_H

#include "zek/zek_dialogs.h"
#include "zek/zek_types.h"

extern "C" {
}

#endif
