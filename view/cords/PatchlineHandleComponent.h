/* One of the two diamond markers at the ends of the one selected patch
   cord: green at the outlet end, red at the inlet end.  It sits in the
   tools layer, follows its cord component and hands the mouse to the
   view's canvas handlers; the one under the mouse is the view's active
   handle.  A handle without a cord covers nothing.  Main thread. */
#ifndef ZEK_VIEW_PATCHLINEHANDLECOMPONENT_H
#define ZEK_VIEW_PATCHLINEHANDLECOMPONENT_H

#include <memory>

#include "view/patcher/ZoomableComponent.h"
#include "zek/zek.h"

namespace zek::view {

class PatcherComponent;
class PatchlineComponent;

class PatchlineHandleComponent : public ZoomableComponent, public juce::ComponentListener {
public:
  PatchlineHandleComponent(PatcherComponent *pc, PatchlineComponent *line, int pointIndex);
  ~PatchlineHandleComponent() override;

  void mouseMove(const juce::MouseEvent &e) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  bool hitTest(int x, int y) override;
  void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
  void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override;
  void componentMovedOrResized(juce::Component &, bool, bool) override { update(); }

  void moveHandleToPatchline(PatchlineComponent *line);
  void update();
  void updatePath();
  PatchlineComponent *getLineComponent() const { return lineComponent.getComponent(); }
  t_object *getLine() const;
  int getPointIndex() const { return pointIndex; }
  juce::Point<double> getCentre() const { return centre; }
  juce::Line<double> getAxis() const { return line; }
  juce::Colour getFillColour() const { return fillColour; }

private:
  /* the cord component may go first when the whole view goes */
  juce::Component::SafePointer<PatchlineComponent> lineComponent;
  PatcherComponent *patcherComponent;
  int pointIndex;
  juce::Point<double> centre;
  juce::Line<double> line;
  std::unique_ptr<juce::Path> path;
  juce::Colour strokeColour, fillColour;
};

}  // namespace zek::view

#endif
