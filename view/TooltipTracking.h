/* Private: what the view asks of the tooltip window while the mouse
   moves over a patcher: to follow the component it names.  The window
   itself belongs to the dialogs, which implement this.  Main thread. */
#ifndef ZEK_VIEW_TOOLTIPTRACKING_H
#define ZEK_VIEW_TOOLTIPTRACKING_H

namespace juce {
class Component;
}

namespace zek::view {

class TooltipTracking {
 public:
  virtual ~TooltipTracking() = default;
  virtual void startTracking() = 0;
  virtual void stopTracking() = 0;
  virtual void setTracking(bool flag) = 0;
  virtual bool isTracking() const = 0;
  virtual void trackMouse(juce::Component *c) = 0;
};

}  // namespace zek::view

#endif
