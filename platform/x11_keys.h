/* A held key's repeats, as the X server sends them to the toolkit.  Main
   thread. */
#ifndef ZEK_PLATFORM_X11_KEYS_H
#define ZEK_PLATFORM_X11_KEYS_H

namespace zek::platform {

/* Asks the server to send the toolkit's connection a held key's repeats
   as presses alone, with no release between them.  Once is enough; later
   calls and a start without a display do nothing. */
void x11_repeats_as_presses();

}  // namespace zek::platform

#endif
