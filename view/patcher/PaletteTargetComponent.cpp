/* The palette target.  Main thread. */
#include "view/patcher/PaletteTargetComponent.h"

#include "view/patcher/PatcherComponent.h"

namespace zek::view {

// Draws a blinking marker of fixed canvas size: the constructor starts a repeating timer, every
// tick moves alpha by one step and asks for a repaint, and paint draws with the alpha it finds
// then.
PaletteTargetComponent::PaletteTargetComponent(PatcherComponent *pc, int px, int py)
    : ZoomableComponent(pc->getZoomController()), patcherComponent(pc), x(px), y(py) {
  setInterceptsMouseClicks(false, false);
  startTimer(BLINK_INTERVAL);
}

void PaletteTargetComponent::getBoundsCanvasRelative(double &bx, double &by, double &w, double &h) {
  bx = x;
  by = y;
  w = h = size;
}

void PaletteTargetComponent::timerCallback() {
  alpha += alphaStep;
  /* rounding: 0.2 + 0.1 steps never land exactly on the turning points */
  if (alpha > 0.75) alphaStep = -0.1;
  else if (alpha < 0.25) alphaStep = 0.1;
  repaint();
}

void PaletteTargetComponent::paint(juce::Graphics &g, const juce::AffineTransform &) {
  const int w = getWidth(), h = getHeight();
  g.setColour(juce::Colours::red.withAlpha((float)alpha));
  // The stroke is 4 wide and centred on its path, so the inset of 2 keeps all of it inside the
  // component.
  g.drawRoundedRectangle(2.0f, 2.0f, (float)(w - 4), (float)(h - 4), 6.0f, 4.0f);
  g.fillRoundedRectangle((float)(w / 2 - 3), (float)(h / 2 - 3), 6.0f, 6.0f, 2.0f);
}

}  // namespace zek::view
