/* A picture of what the viewport shows of one component of a patcher view
   (the content component, or a layer of the world), kept across scrolls.
   The component's cached-image hook reports every repaint inside it; an
   update moves the pixels by the scroll since the last one and paints only
   the exposed strips and the repainted rectangles.  Repaints are kept in
   world coordinates, which neither a scroll nor a move of the world inside
   the content changes.  A zoom change, a new size or a repaint of the whole
   component paints all.  Main thread. */
#ifndef ZEK_VIEW_VISIBLEAREAIMAGE_H
#define ZEK_VIEW_VISIBLEAREAIMAGE_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zek::view {

class PatcherComponent;

/* past this many rectangles the region is cleared as its bounding box */
enum { MAX_CLIP_RECTANGLES = 19 };

class VisibleAreaImage {
public:
  /* area in world coordinates */
  void invalidate(const juce::Rectangle<int> &area);
  void invalidateAll();
  /* drops the picture: the next update paints all */
  void reset();

  /* Brings the picture of c up to date (paintInto paints c into a context
     whose origin is c's) and draws it into g where c shows it.  False,
     drawing nothing, where no picture can stand in (a scaled context, no
     visible area): the caller then paints as usual. */
  bool paint(juce::Graphics &g, juce::Component &c, PatcherComponent &owner, bool opaque, float opacity,
             const std::function<void(juce::Graphics &)> &paintInto);

  const juce::Image &getImage() const { return image; }
  /* how many times the picture was brought up to date, and what the last
     update painted (image coordinates) */
  int getUpdates() const { return updates; }
  const juce::RectangleList<int> &getLastRegion() const { return lastRegion; }

private:
  juce::Image image;
  int lastViewX = 0, lastViewY = 0, lastOriginX = 0, lastOriginY = 0;
  double lastZoomFactor = 0;
  bool imageDirty = false, everything = false;
  juce::RectangleList<int> invalidated;
  juce::RectangleList<int> lastRegion;
  int updates = 0;
};

}  // namespace zek::view

#endif
