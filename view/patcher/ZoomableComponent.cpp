/* Canvas-following components.  Main thread. */
#include "view/patcher/ZoomableComponent.h"

#include "view/ViewClock.h"

namespace zek::view {

// Places a component by its canvas rectangle and hands each paint pass to the overload that takes
// the zoom transform. A zoom change reaches updateComponentBounds through
// ZoomController::notifyZoom, parents before children.
const juce::Identifier PROP_ZOOMABLECOMPONENT("ZoomableComponent");

ZoomableComponent::ZoomableComponent(ZoomController *zc, bool marked) : zoomController(zc) {
  if (marked) getProperties().set(PROP_ZOOMABLECOMPONENT, true);
}

// Children still attached are deleted here; one owned elsewhere must be removed first.
ZoomableComponent::~ZoomableComponent() { deleteAllChildren(); }

void ZoomableComponent::updateComponentBounds(bool mayAnimate) {
  juce::Component *parent = getParentComponent();
  if (!parent || !zoomController) return;
  double x, y, w, h;
  getBoundsCanvasRelative(x, y, w, h);
  int x1, y1, x2, y2;
  zoomController->canvasToComponentPosition(parent, x, y, x1, y1);
  // At zoom 1.5 with no offsets, x 1 and w 1 give pixels 2 and 3, so the width is 1; a neighbour
  // starting at canvas 2 starts at pixel 3.
  zoomController->canvasToComponentPosition(parent, x + w, y + h, x2, y2);
  juce::Rectangle<int> target(x1, y1, x2 - x1, y2 - y1);
  int ms = mayAnimate ? zoomController->getAnimationDuration() : 0;
  /* an animation would show a hidden component again */
  if (ms != 0 && isVisible()) {
    zoomController->getComponentAnimator().animateComponent(this, target, getAlpha(), ms, false, 1.0, 1.0);
  } else {
    setBounds(target);
  }
}

void ZoomableComponent::paint(juce::Graphics &g) { paint(g, zoomController->getTransformForPaint()); }
void ZoomableComponent::paintOverChildren(juce::Graphics &g) {
  paintOverChildren(g, zoomController->getTransformForPaint());
}

}  // namespace zek::view
