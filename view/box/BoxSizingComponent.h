/* One of the eight small square handles around a box selected in a view
   that shows its presentation.  An enabled handle sizes the selected
   boxes; a press on a disabled one counts as a press on the box body.
   The handle sits in the tools layer, centred on the box's border line,
   and follows its box component.  Main thread. */
#ifndef ZEK_VIEW_BOXSIZINGCOMPONENT_H
#define ZEK_VIEW_BOXSIZINGCOMPONENT_H

#include "view/patcher/PatcherComponent.h"
#include "view/patcher/ZoomableComponent.h"

namespace zek::view {

class BoxComponent;

class BoxSizingComponent : public ZoomableComponent, public juce::ComponentListener {
public:
  BoxSizingComponent(BoxComponent *box, SizingMode mode, int enabled);
  ~BoxSizingComponent() override;

  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
  void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override;
  void componentMovedOrResized(juce::Component &, bool, bool) override { updateComponentBounds(); }

  BoxComponent *getBoxComponent() const { return boxComponent.getComponent(); }
  SizingMode getHandleMode() const { return handleMode; }
  bool isHandleEnabled() const { return enabled; }

  /* the handle's side in canvas units: never below 2 screen pixels */
  static double getSquareSizeForBox(BoxComponent *box);
  static void getBoundsCanvasRelativeForBox(BoxComponent *box, SizingMode mode, double &x, double &y, double &w,
                                            double &h);

private:
  /* the box component may go first when the whole view goes */
  juce::Component::SafePointer<BoxComponent> boxComponent;
  SizingMode handleMode;
  bool enabled;
};

}  // namespace zek::view

#endif
