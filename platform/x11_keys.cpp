/* Repeats as presses (see x11_keys.h).  Otherwise each repeat comes as a
   release and a press with one time stamp, and the toolkit drops the pair
   only when the press is already read as it reads the release: a loaded
   machine splits them, and a held key reads as pressed twice. */
#include "platform/x11_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

/* the toolkit's window system, to reach its own connection */
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace zek::platform {

void x11_repeats_as_presses() {
  static bool done = false;
  if (done) return;
  auto *xs = juce::XWindowSystem::getInstanceWithoutCreating();
  ::Display *d = xs ? xs->getDisplay() : nullptr;
  if (!d) return;
  done = true;
  Bool supported = False;
  XkbSetDetectableAutoRepeat(d, True, &supported);
}

}  // namespace zek::platform
