/* Zoom and coordinate conversions of one patcher component.  Main thread. */
#include "view/patcher/ZoomController.h"

#include "view/patcher/ZoomableComponent.h"

namespace zek::view {

ZoomController::ZoomController(juce::Component *root, juce::Component *world, int ox, int oy)
    : rootComponent(root), worldComponent(world), offsetX(ox), offsetY(oy) {}

void ZoomController::ZoomTo(double zoom) {
  zoomFactor = zoom;
  transformForPaint = juce::AffineTransform::scale((float)zoom, (float)zoom);
  inverseTransform = transformForPaint.inverted();
  notifyZoom(rootComponent);
}

void ZoomController::notifyZoom(juce::Component *c) {
  if (!c) return;
  if (auto *z = dynamic_cast<ZoomableComponent *>(c)) z->updateComponentBounds();
  for (int i = c->getNumChildComponents(); --i >= 0;) notifyZoom(c->getChildComponent(i));
}

void ZoomController::getOffset(int *x, int *y) const {
  if (x) *x = offsetX;
  if (y) *y = offsetY;
}

juce::ComponentAnimator &ZoomController::getComponentAnimator() { return juce::Desktop::getInstance().getAnimator(); }

/* the transforms are kept in floats by the toolkit; the arithmetic is done
   in doubles with the same factor so that large canvas values stay exact */
void ZoomController::canvasToWorld(double cx, double cy, int &wx, int &wy) const {
  wx = roundCoordinate(cx * zoomFactor) + offsetX;
  wy = roundCoordinate(cy * zoomFactor) + offsetY;
}

void ZoomController::worldToCanvas(int wx, int wy, double &cx, double &cy) const {
  cx = (double)(wx - offsetX) / zoomFactor;
  cy = (double)(wy - offsetY) / zoomFactor;
}

void ZoomController::componentPositionToCanvas(juce::Component *c, int x, int y, double &cx, double &cy) const {
  juce::Point<int> w = c && worldComponent ? worldComponent->getLocalPoint(c, juce::Point<int>(x, y))
                                           : juce::Point<int>(x, y);
  worldToCanvas(w.x, w.y, cx, cy);
}

void ZoomController::canvasToComponentPosition(juce::Component *c, double cx, double cy, int &x, int &y) const {
  int wx, wy;
  canvasToWorld(cx, cy, wx, wy);
  juce::Point<int> p(wx, wy);
  /* a layer, the world's plain child, is only offset from it: the toolkit's
     walk up both parent chains would find that offset */
  if (c && worldComponent && c->getParentComponent() == worldComponent && !c->isTransformed() && !c->isOnDesktop())
    p -= c->getPosition();
  else if (c && worldComponent)
    p = c->getLocalPoint(worldComponent, p);
  x = p.x;
  y = p.y;
}

}  // namespace zek::view
