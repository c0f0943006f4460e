/* One drawing layer of the world: box components, cord components or
   overlays.  Deletes its children with itself.  A layer can keep its
   painting in an image of the viewport's visible area that survives
   scrolling: the image collects the rectangles repainted inside the layer
   (its clip region), moves its pixels by a scroll and paints only what
   was exposed or invalidated.  Main thread. */
#ifndef ZEK_VIEW_PATCHERLAYERCOMPONENT_H
#define ZEK_VIEW_PATCHERLAYERCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "view/patcher/VisibleAreaImage.h"

namespace zek::view {

class PatcherComponent;

class PatcherLayerComponent : public juce::Component {
public:
  explicit PatcherLayerComponent(const juce::String &name, PatcherComponent *owner = nullptr);
  ~PatcherLayerComponent() override;

  bool getBufferComponentAndChildrenToImage() const { return bufferComponentAndChildrenToImage; }
  void setBufferComponentAndChildrenToImage(bool b);
  void invalidateBufferedImage();
  /* the buffered picture, or an invalid image */
  const juce::Image &getBufferedImage() const { return buffered.getImage(); }
  /* how many times the image was brought up to date */
  int getImageUpdates() const { return buffered.getUpdates(); }
  const VisibleAreaImage &getVisibleAreaImage() const { return buffered; }

  /* Off screen the toolkit repaints nothing for a child moved, resized or
     removed, so no picture above hears of it: the whole layer is then
     taken as repainted. */
  void childBoundsChanged(juce::Component *child) override;
  void childrenChanged() override;
  /* While held, those whole-layer repaints fold into one, made when the
     hold ends: a view making all its boxes at once repaints each layer
     once instead of four times a box.  Nothing may move or show the
     layer or the components above it while repaints are held. */
  void holdRepaints(bool hold);
  /* forgets the repaint held so far: what was added is painted by the
     paint under way */
  void dropHeldRepaint() { repaintHeld = false; }

private:
  class LayerImage;
  friend class LayerImage;
  void repaintWhenOffScreen();

  PatcherComponent *owner;
  bool bufferComponentAndChildrenToImage = false;
  bool repaintsHeld = false, repaintHeld = false;
  /* the image, the view and origin it was last brought up to date at, the
     zoom then and the rectangles repainted since */
  VisibleAreaImage buffered;
  float imageOpacity = 1.0f;
};

}  // namespace zek::view

#endif
