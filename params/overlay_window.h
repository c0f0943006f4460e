/* The overlay window of a device view: a borderless native window put
   inside a host window (an X11 window id) so that it moves and stacks with
   it.  The record lives as long as its window: closing frees both.  A
   window that grew paints its new strips once in the erase colour before
   anything else.  Main thread. */
#ifndef ZEK_PARAMS_OVERLAY_WINDOW_H
#define ZEK_PARAMS_OVERLAY_WINDOW_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

#include "zek/zek_types.h"

namespace zek {

class OverlayWindowComponent;

struct OverlayWindow {
  OverlayWindowComponent *window; /* null once closed */
  juce::Component *child;         /* what the caller closes it with (the window itself here) */
  int32_t x, y, width, height;    /* placement at creation, relative to the parent */
  void *parent;                   /* the host's native window */
  int32_t needsErase;
  uint16_t eraseColour[3];
  int32_t oldWidth, oldHeight;
  t_object *owner; /* told "repaint" when the window is shown */
};

class OverlayWindowComponent : public juce::Component {
 public:
  explicit OverlayWindowComponent(OverlayWindow *record);
  void paint(juce::Graphics &g) override;
  void visibilityChanged() override;
  OverlayWindow *record;
};

/* the overlay inside parent at (x, y) of its client area */
OverlayWindow *CreateOverlayWindow(void *parent, int x, int y, int width, int height, t_object *owner,
                                   juce::Component **child);
/* moves and sizes it; growing sets the erase colour from the patcher
   view's patcher ("bgcolor"), 48000 grey without a view */
void MoveOverlayWindow(t_object *patcherview, OverlayWindow *overlay, int x, int y, int width, int height);
/* closes the window and frees its record */
void CloseOverlayWindow(OverlayWindow *overlay);

}  // namespace zek

#endif
