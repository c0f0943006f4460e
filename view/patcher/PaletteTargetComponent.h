/* The blinking red square that marks where the object palette will place
   an object: alpha runs 0.2 to 0.8 and back, one step of 0.1 every
   200 ms.  Sits in the tools layer.  Main thread. */
#ifndef ZEK_VIEW_PALETTETARGETCOMPONENT_H
#define ZEK_VIEW_PALETTETARGETCOMPONENT_H

#include "view/patcher/ZoomableComponent.h"

namespace zek::view {

class PatcherComponent;

class PaletteTargetComponent : public ZoomableComponent, public juce::Timer {
public:
  enum { BLINK_INTERVAL = 200 };
  PaletteTargetComponent(PatcherComponent *pc, int x, int y);
  ~PaletteTargetComponent() override { stopTimer(); }

  void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
  void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override;
  void timerCallback() override;
  double getAlpha() const { return alpha; }

private:
  PatcherComponent *patcherComponent;
  int size = 20, x, y;
  double alpha = 0.2, alphaStep = 0.1;
};

}  // namespace zek::view

#endif
