/* Calls from the patcher into modules still to come (the parameter
   system, cord taps, presets, the clue window, the views) and
   the jpatcher handlers those modules will own: declared weak so the
   library links without them; callers test the address first. */
#ifndef ZEK_PATCHER_PATCHER_WEAK_DEPS_H
#define ZEK_PATCHER_PATCHER_WEAK_DEPS_H

#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jbox.h"

extern "C" {
}

#endif
