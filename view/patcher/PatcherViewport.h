/* The scrolling viewport of a patcher view: scrolls at once or animated
   (a 33 ms timer on the view clock), keeps the view position inside the
   content, and scrolls by itself while a drag runs past an edge.
   Main thread. */
#ifndef ZEK_VIEW_PATCHERVIEWPORT_H
#define ZEK_VIEW_PATCHERVIEWPORT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace zek::view {

class PatcherComponent;

enum { SCROLL_TIMER_INTERVAL = 33, DRAG_REPEAT_INTERVAL = 50, AUTOSCROLL_MAX_STEP = 100 };

class PatcherViewport : public juce::Viewport, public juce::Timer {
public:
  explicit PatcherViewport(PatcherComponent *owner);
  ~PatcherViewport() override;

  void setViewedComponent(juce::Component *c);

  /* the target while an animated scroll runs */
  int getViewPositionX() const;
  int getViewPositionY() const;
  /* during an animation only the target moves */
  void setViewPosition(int x, int y);
  /* animated over ms (at once for 0) */
  void setViewPosition(int x, int y, int milliseconds);
  bool isAnimating() const { return animationEndTime != 0; }

  void constrainVisibleArea();
  void setConstrainViewPosition(bool b) { constrainViewPosition = b; }
  void enableDragAutoScroll(bool b) { dragAutoScroll = b; }
  void notifyLocked() { repaint(); }

  void mouseDrag(const juce::MouseEvent &e) override;
  void visibleAreaChanged(const juce::Rectangle<int> &area) override;
  void timerCallback() override;
  void paint(juce::Graphics &g) override;

  /* one auto-scroll step for a drag at (ex, ey) relative to the viewport */
  void autoScrollFor(int ex, int ey);

private:
  void addMouseListenerDeep(juce::Component *c);
  void removeMouseListenerDeep(juce::Component *c);

  PatcherComponent *owner;
  bool dragAutoScroll = false;
  uint32_t animationEndTime = 0;
  int targetX = 0, targetY = 0;
  bool constrainViewPosition = true;
};

}  // namespace zek::view

#endif
