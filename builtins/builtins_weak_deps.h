/* Calls from the built-ins into modules still to come (presets, pictures,
   the console's row names, the MIDI set-up window): declared weak so the
   library links without them; callers test the address first. */
#ifndef ZEK_BUILTINS_BUILTINS_WEAK_DEPS_H
#define ZEK_BUILTINS_BUILTINS_WEAK_DEPS_H

#include "zek/zek.h"
#include "zek/zek_dialogs.h"

extern "C" {
/* box classes of later modules */
}

#endif
