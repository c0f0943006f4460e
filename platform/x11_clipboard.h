/* The system clipboard on X11: the CLIPBOARD selection only (never
   PRIMARY), through an owner and reader of our own on a display
   connection of its own.  It holds one kind at a time: UTF-8 text (offered
   as UTF8_STRING and STRING) or a PNG picture ("image/png").  Without a
   display it is an in-process clipboard.  Any thread; one lock guards the
   connection and the data we own. */
#ifndef ZEK_PLATFORM_X11_CLIPBOARD_H
#define ZEK_PLATFORM_X11_CLIPBOARD_H

#include <string>

namespace zek::platform {

enum class ClipKind { Empty, Text, Png };

/* Opens the connection now rather than at first use.  Xlib ends the
   process when a server goes away while a connection is being opened,
   before its loss can be handled, so it is opened before any window
   shows, never while a dying server could still accept it. */
void sysclip_open();
/* whether the X selection is in use (else the in-process clipboard) */
bool sysclip_isnative();
/* replaces the clipboard contents by one kind */
void sysclip_set(ClipKind kind, const std::string &bytes);
/* false when the clipboard holds no such kind */
bool sysclip_get(ClipKind kind, std::string &out);
bool sysclip_has(ClipKind kind);
void sysclip_clear();
/* for tests: drop the display and use the in-process clipboard */
void sysclip_use_inprocess();

}  // namespace zek::platform

#endif
