/* The base of every component that places itself by a canvas rectangle
   and paints in canvas coordinates whatever the zoom.  Main thread. */
#ifndef ZEK_VIEW_ZOOMABLECOMPONENT_H
#define ZEK_VIEW_ZOOMABLECOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "view/patcher/ZoomController.h"

namespace zek::view {

extern const juce::Identifier PROP_ZOOMABLECOMPONENT;

class ZoomableComponent : public juce::Component {
public:
  /* marked: carries the "ZoomableComponent" property; the selectable
     components and the boxes' text fields, one or two for every box and
     cord, go without it */
  explicit ZoomableComponent(ZoomController *zc, bool marked = true);
  ~ZoomableComponent() override;

  ZoomController *getZoomController() const { return zoomController; }
  /* Places the component from its canvas rectangle, each corner rounded
     on its own; animated when the controller asks for a duration, unless
     mayAnimate is false (a component made late, standing where it would
     have stood all along). */
  void updateComponentBounds(bool mayAnimate = true);

  void paint(juce::Graphics &g) override;
  void paintOverChildren(juce::Graphics &g) override;
  virtual void paint(juce::Graphics &, const juce::AffineTransform &) {}
  virtual void paintOverChildren(juce::Graphics &, const juce::AffineTransform &) {}
  virtual void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) = 0;

private:
  ZoomController *zoomController;
};

}  // namespace zek::view

#endif
