/* Calls from the shell into modules still to come (the preferences
   window, the file browser): declared weak so the library links
   without them; callers test the address and do nothing meanwhile. */
#ifndef ZEK_APP_APP_WEAK_DEPS_H
#define ZEK_APP_APP_WEAK_DEPS_H

#include "zek/zek.h"
#include "zek/zek_dialogs.h"

extern "C" {
}

#endif
