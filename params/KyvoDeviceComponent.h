/* The visible part of a kyvowind: holds the patcher view's component as a
   child and is shown in an overlay window over the host's window; a timer
   re-places it every two seconds while shown.  Main thread. */
#ifndef ZEK_PARAMS_KYVODEVICECOMPONENT_H
#define ZEK_PARAMS_KYVODEVICECOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "params/kyvowind.h"
#include "params/overlay_window.h"

namespace zek {

class KyvoDeviceComponent : public juce::Component, private juce::Timer {
 public:
  enum { REPLACE_INTERVAL_MS = 2000 };
  KyvoDeviceComponent(t_kyvowind *owner, t_object *assoc);
  ~KyvoDeviceComponent() override;
  void makeVisible(void *parent);
  void makeInvisible();
  void updateDeviceRects();
  OverlayWindow *getOverlayWindow() const { return overlay; }
  juce::Colour getOwnerBackgroundColor() const;
  void paint(juce::Graphics &g) override;
  void focusOfChildComponentChanged(FocusChangeType cause) override;

 private:
  void timerCallback() override { updateDeviceRects(); }
  t_kyvowind *kyvowind;
  t_object *assoc;
  juce::Component *content = nullptr;
  OverlayWindow *overlay = nullptr;
  juce::Component *childWindow = nullptr;
};

}  // namespace zek

#endif
