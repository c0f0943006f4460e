/* One drawing layer of the world: box components, cord components or
   overlays.  Deletes its children with itself.  A layer can keep its
   painting in an image of the viewport's visible area that survives
   scrolling: the image collects the rectangles repainted inside the layer
   (its clip region), moves its pixels by a scroll and paints only what
   was exposed or invalidated.  Main thread. */
#ifndef ZEK_VIEW_PATCHERLAYERCOMPONENT_H
#define ZEK_VIEW_PATCHERLAYERCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

namespace zek::view {

class PatcherComponent;

/* past this many rectangles the region is cleared as its bounding box */
enum { MAX_CLIP_RECTANGLES = 19 };

class PatcherLayerComponent : public juce::Component {
public:
  explicit PatcherLayerComponent(const juce::String &name, PatcherComponent *owner = nullptr);
  ~PatcherLayerComponent() override;

  bool getBufferComponentAndChildrenToImage() const { return bufferComponentAndChildrenToImage; }
  void setBufferComponentAndChildrenToImage(bool b);
  void invalidateBufferedImage();
  /* the buffered picture, or an invalid image */
  const juce::Image &getBufferedImage() const { return bufferedImage; }
  /* how many times the image was brought up to date, and how many
     rectangles of it were painted the last time */
  int getImageUpdates() const { return imageUpdates; }

private:
  class LayerImage;
  friend class LayerImage;
  void paintBuffered(juce::Graphics &g);

  PatcherComponent *owner;
  bool bufferComponentAndChildrenToImage = false;
  juce::Image bufferedImage;
  int lastViewX = 0, lastViewY = 0, lastOriginX = 0, lastOriginY = 0;
  double lastZoomFactor = 0;
  bool imageDirty = false;
  float imageOpacity = 1.0f;
  juce::RectangleList<int> invalidated; /* layer coordinates */
  int imageUpdates = 0;
};

}  // namespace zek::view

#endif
