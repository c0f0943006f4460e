/* Zoom factor and the conversions between canvas coordinates (the
   patcher's unzoomed doubles) and world coordinates (integer pixels of the
   world component, canvas (0, 0) at the offsets).  Canvas to world rounds
   each value separately (add 1.5e-8, then to nearest, halves up), so the
   shared edge of two touching boxes lands on one pixel at every zoom;
   world to canvas is not rounded.  Main thread. */
#ifndef ZEK_VIEW_ZOOMCONTROLLER_H
#define ZEK_VIEW_ZOOMCONTROLLER_H

#include <juce_gui_basics/juce_gui_basics.h>

namespace zek::view {

/* the rounding of every canvas-to-pixel step */
inline int roundCoordinate(double v) { return (int)std::floor(v + 1.5e-8 + 0.5); }

class ZoomController {
public:
  ZoomController(juce::Component *root, juce::Component *world, int offsetX, int offsetY);

  /* Stores z and announces it through the root's subtree.  z must be
     finite and above 0: the caller refuses anything else. */
  void ZoomTo(double zoom);
  void notifyZoom(juce::Component *c);

  double getZoomFactor() const { return zoomFactor; }
  const juce::AffineTransform &getTransformForPaint() const { return transformForPaint; }
  void getOffset(int *x, int *y) const;
  juce::ComponentAnimator &getComponentAnimator();
  int getAnimationDuration() const { return animationDuration; }
  void setAnimationDuration(int milliseconds) { animationDuration = milliseconds; }

  void worldToCanvas(int wx, int wy, double &cx, double &cy) const;
  void canvasToWorld(double cx, double cy, int &wx, int &wy) const;
  void componentPositionToCanvas(juce::Component *c, int x, int y, double &cx, double &cy) const;
  void canvasToComponentPosition(juce::Component *c, double cx, double cy, int &x, int &y) const;

  juce::Component *getWorldComponent() const { return worldComponent; }

private:
  juce::Component *rootComponent;
  juce::Component *worldComponent;
  double zoomFactor = 1.0;
  juce::AffineTransform transformForPaint;
  juce::AffineTransform inverseTransform;
  int offsetX, offsetY;
  int animationDuration = 0;
};

}  // namespace zek::view

#endif
