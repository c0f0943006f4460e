/* The presentation sizing handles.  Main thread. */
#include "view/box/BoxSizingComponent.h"

#include "view/box/BoxComponent.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jbox.h"
#include "zek/zek_preferences.h"

namespace zek::view {

// Draws one square handle on a box's border and turns the mouse on it into sizing or box gestures.
// The box's size, border thickness and zoom decide where the square lies, through static helpers
// that also work without a handle. Press, drag and release go to the box's PatcherComponent
// together with the box, so the handle keeps no gesture state of its own. The constructor
// registers the handle as a listener of the box and the destructor undoes it.
BoxSizingComponent::BoxSizingComponent(BoxComponent *box, SizingMode mode, int en)
    : ZoomableComponent(box->getZoomController()), boxComponent(box), handleMode(mode), enabled(en != 0) {
  setWantsKeyboardFocus(false);
  setMouseClickGrabsKeyboardFocus(false);
  if (enabled) {
    switch (mode) {
      case SIZING_TOPLEFT:
      case SIZING_BOTTOMRIGHT: setMouseCursor(juce::MouseCursor::BottomRightCornerResizeCursor); break;
      case SIZING_TOPRIGHT:
      case SIZING_BOTTOMLEFT: setMouseCursor(juce::MouseCursor::BottomLeftCornerResizeCursor); break;
      case SIZING_RIGHT:
      case SIZING_LEFT: setMouseCursor(juce::MouseCursor::LeftEdgeResizeCursor); break;
      // SIZING_TOP and SIZING_BOTTOM end up here.
      default: setMouseCursor(juce::MouseCursor::TopEdgeResizeCursor); break;
    }
  }
  box->addComponentListener(this);
}

BoxSizingComponent::~BoxSizingComponent() {
  // The safe pointer turns null once the box component is deleted, so there is then no listener
  // list to leave.
  if (boxComponent) boxComponent->removeComponentListener(this);
}

double BoxSizingComponent::getSquareSizeForBox(BoxComponent *box) {
  ZoomController *zc = box->getZoomController();
  double z = zc ? zc->getZoomFactor() : 1.0;
  // 8 units are 8 * z pixels. At zoom 0.1 that is 0.8, below 2, so the side becomes 2 / 0.1 = 20
  // units, which is 2 pixels again.
  return 8 * z < 2 ? 2 / z : 8;
}

void BoxSizingComponent::getBoundsCanvasRelativeForBox(BoxComponent *box, SizingMode mode, double &x, double &y,
                                                       double &w, double &h) {
  const double s = getSquareSizeForBox(box);
  PatcherComponent *pc = box->getPatcherComponent();
  // The component is larger than the box by the margin on each side, so it is taken off before the
  // corners are converted.
  juce::Rectangle<int> r = box->getBounds().reduced((int)BoxComponent::getMargin());
  double left = 0, top = 0, right = 0, bottom = 0;
  if (pc) {
    pc->worldToCanvas(r.getX(), r.getY(), left, top);
    pc->worldToCanvas(r.getRight(), r.getBottom(), right, bottom);
  }
  const double cw = right - left, ch = bottom - top;
  t_jboxdrawparams params{};
  jbox_getdrawparams((t_jbox *)box->getBox(), pc ? pc->getPatcherView() : nullptr, &params);
  const double b = params.d_borderthickness;
  // With cw 100, b 2 and s 8, the left offset is 1 - 4 = -3 and the right one 100 - 1 - 4 = 95.
  // The squares are then centred at 1 and 99, the middle of each border line.
  double ox, oy;
  switch (mode) {
    case SIZING_TOPLEFT: case SIZING_BOTTOMLEFT: case SIZING_LEFT: ox = b / 2 - s / 2; break;
    case SIZING_TOP: case SIZING_BOTTOM: ox = cw / 2 - s / 2; break;
    default: ox = cw - b / 2 - s / 2; break;
  }
  switch (mode) {
    case SIZING_TOPLEFT: case SIZING_TOP: case SIZING_TOPRIGHT: oy = b / 2 - s / 2; break;
    case SIZING_RIGHT: case SIZING_LEFT: oy = ch / 2 - s / 2; break;
    default: oy = ch - b / 2 - s / 2; break;
  }
  x = left + ox;
  y = top + oy;
  w = h = s;
}

void BoxSizingComponent::getBoundsCanvasRelative(double &x, double &y, double &w, double &h) {
  x = y = w = h = 0;
  if (boxComponent) getBoundsCanvasRelativeForBox(boxComponent, handleMode, x, y, w, h);
}

void BoxSizingComponent::paint(juce::Graphics &g, const juce::AffineTransform &t) {
  if (!boxComponent) return;
  const float s = (float)getSquareSizeForBox(boxComponent);
  juce::Path p;
  // The half unit inset keeps a one unit outline inside the square. The stroke is made after the
  // transform, so its width does not grow with the zoom.
  p.addRectangle(0.5f, 0.5f, s - 1, s - 1);
  p.applyTransform(t);
  g.setColour(juce::Colours::white.withAlpha(0.35f));
  g.fillPath(p);
  g.setColour(enabled ? juce::Colours::black : juce::Colours::lightgrey);
  g.strokePath(p, juce::PathStrokeType(1.0f));
}

void BoxSizingComponent::mouseEnter(const juce::MouseEvent &) {
  if (preferences_getlong("layoutbubbles")) jclue_writemessage("jpatcher", "growbox");
}

void BoxSizingComponent::mouseExit(const juce::MouseEvent &) {
  jclue_clear();
}

void BoxSizingComponent::mouseDown(const juce::MouseEvent &e) {
  PatcherComponent *pc = boxComponent ? boxComponent->getPatcherComponent() : nullptr;
  if (!pc) return;
  if (enabled) pc->mouseDown(e, boxComponent, HITTEST_SIZING, handleMode, false);
  else pc->mouseDown(e, boxComponent, HITTEST_BOX, 0, false);
}

void BoxSizingComponent::mouseDrag(const juce::MouseEvent &e) {
  if (PatcherComponent *pc = boxComponent ? boxComponent->getPatcherComponent() : nullptr) pc->mouseDrag(e, boxComponent);
}

void BoxSizingComponent::mouseUp(const juce::MouseEvent &e) {
  if (PatcherComponent *pc = boxComponent ? boxComponent->getPatcherComponent() : nullptr) pc->mouseUp(e, boxComponent);
}

}  // namespace zek::view
