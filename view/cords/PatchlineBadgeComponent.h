/* The round numbered badge of a cord that carries a watchpoint: sits on
   the cord's first long segment in the patching tools layer and follows
   the cord's component.  Takes no clicks.  Main thread. */
#ifndef ZEK_VIEW_PATCHLINEBADGECOMPONENT_H
#define ZEK_VIEW_PATCHLINEBADGECOMPONENT_H

#include "view/patcher/ZoomableComponent.h"

namespace zek::view {

class PatchlineComponent;

class PatchlineBadgeComponent : public ZoomableComponent, public juce::ComponentListener {
public:
  explicit PatchlineBadgeComponent(PatchlineComponent *line);
  ~PatchlineBadgeComponent() override;

  static juce::Colour monitorColour, breakColour, disabledColour;

  void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override;
  void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
  void componentMovedOrResized(juce::Component &, bool, bool) override { updateComponentBounds(); }

  /* what paint draws: the watchpoint's id ("" for none) and its height */
  juce::String getLabel() const;
  float getFontHeight() const { return getLabel().length() > 1 ? 12.0f : 14.0f; }
  /* the centre of the segment the badge sits on, in canvas units */
  bool segSearch(double &cx, double &cy) const;

private:
  int size = 16;
  PatchlineComponent *line;
  juce::DropShadowEffect shadow;
};

}  // namespace zek::view

#endif
