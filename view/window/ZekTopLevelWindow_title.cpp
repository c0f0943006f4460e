/* The window title as window managers read it (X11). */
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

#include "graphics/desktop/jdesktop_internal.h"

namespace zek::view {

// Writes the title onto the peer's X window as a UTF-8 property, replacing any earlier value, and
// does nothing without a display or a native handle.
void set_net_wm_name(juce::ComponentPeer *peer, const juce::String &title) {
  auto *dpy = (Display *)zek::desktop_x_display();
  ::Window w = peer ? (::Window)(uintptr_t)peer->getNativeHandle() : 0;
  if (!dpy || !w) return;
  Atom name = XInternAtom(dpy, "_NET_WM_NAME", False), utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  const char *text = title.toRawUTF8();
  XChangeProperty(dpy, w, name, utf8, 8, PropModeReplace, (const unsigned char *)text, (int)strlen(text));
  // Xlib buffers requests, so the flush sends the title now.
  XFlush(dpy);
}

}  // namespace zek::view
