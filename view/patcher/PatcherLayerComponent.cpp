/* Layer buffering: the layer's cached-image hook hands every repaint
   inside the layer to its visible-area picture and draws the picture in
   place of the layer.  Main thread. */
#include "view/patcher/PatcherLayerComponent.h"

#include "view/patcher/PatcherComponent.h"

namespace zek::view {

class PatcherLayerComponent::LayerImage : public juce::CachedComponentImage {
public:
  explicit LayerImage(PatcherLayerComponent &l) : layer(l) {}
  void paint(juce::Graphics &g) override {
    /* inside the canvas picture the cords' pixels are kept already: a
       second picture of them would only double every scroll's work */
    auto *content = layer.owner->getPatcherContentComponent();
    if (content && content->isPaintingCanvasImage()) {
      layer.buffered.reset();
      layer.paintEntireComponent(g, false);
      return;
    }
    auto paintLayer = [this](juce::Graphics &ig) { layer.paintEntireComponent(ig, true); };
    if (!layer.buffered.paint(g, layer, *layer.owner, layer.isOpaque(), layer.imageOpacity, paintLayer))
      layer.paintEntireComponent(g, false);
  }
  /* true: the repaint still goes on to the parent */
  bool invalidateAll() override {
    layer.buffered.invalidateAll();
    return true;
  }
  bool invalidate(const juce::Rectangle<int> &area) override {
    juce::Component *world = layer.owner->getWorldComponent();
    layer.buffered.invalidate(world ? world->getLocalArea(&layer, area) : area);
    return true;
  }
  void releaseResources() override { layer.invalidateBufferedImage(); }

private:
  PatcherLayerComponent &layer;
};

PatcherLayerComponent::PatcherLayerComponent(const juce::String &name, PatcherComponent *o)
    : juce::Component(name), owner(o) {
  setInterceptsMouseClicks(false, true);
}

PatcherLayerComponent::~PatcherLayerComponent() {
  deleteAllChildren();
  setBufferComponentAndChildrenToImage(false);
}

void PatcherLayerComponent::setBufferComponentAndChildrenToImage(bool b) {
  if (b == bufferComponentAndChildrenToImage) return;
  bufferComponentAndChildrenToImage = b;
  invalidateBufferedImage();
  setCachedComponentImage(b && owner ? new LayerImage(*this) : nullptr);
}

void PatcherLayerComponent::invalidateBufferedImage() { buffered.reset(); }

void PatcherLayerComponent::repaintWhenOffScreen() {
  if (isShowing()) return;
  if (repaintsHeld) repaintHeld = true;
  else repaint();
}

void PatcherLayerComponent::holdRepaints(bool hold) {
  repaintsHeld = hold;
  if (hold || !repaintHeld) return;
  repaintHeld = false;
  repaint();
}
void PatcherLayerComponent::childBoundsChanged(juce::Component *) { repaintWhenOffScreen(); }
void PatcherLayerComponent::childrenChanged() { repaintWhenOffScreen(); }

}  // namespace zek::view
