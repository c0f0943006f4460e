/* Layer buffering.  The toolkit gives no access to the destination's clip
   region, so the layer's cached-image hook collects the repainted
   rectangles itself; they and the strips a scroll exposes are the only
   parts of the image painted again.  Main thread. */
#include "view/PatcherLayerComponent.h"

#include "view/PatcherComponent.h"

namespace zek::view {

// Paints a layer from an image the size of the viewport's visible area instead of painting its
// children anew each time. The toolkit hands a buffered layer's paints and repaints to LayerImage,
// which gathers the invalid rectangles and sets imageDirty; paintBuffered then shifts the old
// pixels by the scroll, paints the missing parts and draws the image. Dropping the image makes the
// next paint rebuild it whole.
class PatcherLayerComponent::LayerImage : public juce::CachedComponentImage {
public:
  explicit LayerImage(PatcherLayerComponent &l) : layer(l) {}
  void paint(juce::Graphics &g) override { layer.paintBuffered(g); }
  /* true: the repaint still goes on to the parent */
  bool invalidateAll() override {
    layer.imageDirty = true;
    layer.invalidated = juce::RectangleList<int>(layer.getLocalBounds());
    return true;
  }
  bool invalidate(const juce::Rectangle<int> &area) override {
    layer.imageDirty = true;
    layer.invalidated.add(area);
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
  // The hook goes here because the Component base, which owns it, outlives the members it refers
  // to.
  setBufferComponentAndChildrenToImage(false);
}

void PatcherLayerComponent::setBufferComponentAndChildrenToImage(bool b) {
  if (b == bufferComponentAndChildrenToImage) return;
  bufferComponentAndChildrenToImage = b;
  invalidateBufferedImage();
  // The component takes over the new hook and deletes the old one; without an owner there is no
  // viewport to follow, so painting stays direct.
  setCachedComponentImage(b && owner ? new LayerImage(*this) : nullptr);
}

void PatcherLayerComponent::invalidateBufferedImage() {
  if (!bufferedImage.isValid()) return;
  bufferedImage = juce::Image();
  lastViewX = lastViewY = lastOriginX = lastOriginY = 0;
}

void PatcherLayerComponent::paintBuffered(juce::Graphics &g) {
  PatcherViewport *vp = owner->getViewport();
  juce::Component *content = owner->getPatcherContentComponent();
  juce::Point<int> l = getLocalPoint(content, juce::Point<int>());
  const int vx = vp->getViewPositionX(), vy = vp->getViewPositionY();
  const int vw = vp->getViewWidth(), vh = vp->getViewHeight();
  int cx0, cy0;
  owner->canvasToComponentPosition(content, 0, 0, cx0, cy0);
  // The scroll less any shift of the canvas origin: if the view moves from 100 to 130 and the
  // origin from 0 to 30, dx is 0 and the pixels stay.
  const int dx = (vx - lastViewX) - (cx0 - lastOriginX), dy = (vy - lastViewY) - (cy0 - lastOriginY);
  lastViewX = vx;
  lastViewY = vy;
  lastOriginX = cx0;
  lastOriginY = cy0;
  bool clearAll = owner->getZoomFactor() != lastZoomFactor;
  lastZoomFactor = owner->getZoomFactor();
  if (bufferedImage.isValid() && (bufferedImage.getWidth() != vw || bufferedImage.getHeight() != vh))
    bufferedImage = juce::Image();
  if (!bufferedImage.isValid() && vw > 0 && vh > 0) {
    bufferedImage = juce::Image(isOpaque() ? juce::Image::RGB : juce::Image::ARGB, vw, vh, false);
    imageDirty = clearAll = true;
  }
  if (!bufferedImage.isValid()) return;
  const bool moved = dx != 0 || dy != 0;
  /* a zoom change repaints all even when no rectangle was invalidated */
  if (moved || imageDirty || clearAll) {
    const juce::Rectangle<int> whole = bufferedImage.getBounds();
    juce::RectangleList<int> region;
    if (clearAll) {
      bufferedImage.clear(whole);
      region.add(whole);
    } else {
      region = invalidated;
      // Maps layer to image coordinates at the new view position, so these rectangles must not
      // shift with the pixels: with vx 100 and l.x 0, layer x 120 becomes 20.
      region.offsetAll(-(vx + l.x), -(vy + l.y));
      if (moved) {
        if (!imageDirty) region.clear();
        if (!region.containsRectangle(whole)) {
          bufferedImage.moveImageSection(0, 0, dx, dy, vw, vh);
          juce::RectangleList<int> exposed(whole);
          // With dx 30 and vw 400 the kept pixels now cover 0 to 370, which leaves the strip from
          // 370 to 400 to paint.
          exposed.subtract(whole.translated(-dx, -dy));
          region.add(exposed);
        }
      }
      region.clipTo(whole);
      if (region.getNumRectangles() > MAX_CLIP_RECTANGLES) {
        juce::Rectangle<int> box = region.getBounds();
        region = juce::RectangleList<int>(box);
      } else {
        region.consolidate();
      }
      // Translucent painting would otherwise blend with the old pixels.
      for (const auto &r : region) bufferedImage.clear(r);
    }
    if (!region.isEmpty()) {
      juce::Graphics ig(bufferedImage);
      ig.reduceClipRegion(region);
      ig.setOrigin(-lastViewX - l.x, -lastViewY - l.y);
      // This call bypasses the cached-image hook, so it does not come back to paintBuffered.
      paintEntireComponent(ig, true);
    }
    invalidated.clear();
    imageDirty = false;
    imageUpdates++;
  }
  g.setColour(juce::Colours::black.withAlpha(imageOpacity));
  g.drawImageAt(bufferedImage, lastViewX + l.x, lastViewY + l.y);
}

}  // namespace zek::view
