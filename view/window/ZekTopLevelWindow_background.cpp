/* The window's own background in the server (X11): what a window shows
   from its mapping until its first frame is drawn. */
#include <X11/Xlib.h>

#include "graphics/desktop/jdesktop_internal.h"
#include "view/window/ZekTopLevelWindow.h"

namespace zek::view {

namespace {

/* a colour channel of 0..1 into the bits of mask */
unsigned long channel(double v, unsigned long mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) shift++;
  unsigned long top = mask >> shift;
  return ((unsigned long)(v * (double)top + 0.5) << shift) & mask;
}

}  // namespace

void set_window_background(juce::ComponentPeer *peer, juce::Colour c) {
  auto *dpy = (Display *)zek::desktop_x_display();
  ::Window w = peer ? (::Window)(uintptr_t)peer->getNativeHandle() : 0;
  if (!dpy || !w) return;
  XWindowAttributes wa;
  if (!XGetWindowAttributes(dpy, w, &wa) || !wa.visual) return;
  const Visual *v = wa.visual;
  /* the toolkit draws premultiplied: so does the server's fill */
  const double a = c.getFloatAlpha();
  unsigned long pixel = channel(c.getFloatRed() * a, v->red_mask) | channel(c.getFloatGreen() * a, v->green_mask) |
                        channel(c.getFloatBlue() * a, v->blue_mask);
  const unsigned long all = wa.depth >= 32 ? 0xffffffffUL : ((1UL << wa.depth) - 1);
  pixel |= channel(a, all & ~(v->red_mask | v->green_mask | v->blue_mask));
  XSetWindowBackground(dpy, w, pixel);
  XFlush(dpy);
}

}  // namespace zek::view
