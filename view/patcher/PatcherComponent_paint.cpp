/* What a view paints around its boxes and cords: the grey surround, the
   background, the drop frame, the cords layer's buffering rule, cached
   pictures and snapshots.  Main thread. */
#include "graphics/drawing/jgraphics_internal.h"
#include "view/box/BoxComponent.h"
#include "view/patcher/PatcherComponent.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchline.h"

namespace zek::view {

namespace {
/* The patcher component paints as the toolkit would; only a repaint of
   all of it is noticed, and passed down to the content's picture. */
class WholeRepaintRelay : public juce::CachedComponentImage {
public:
  explicit WholeRepaintRelay(PatcherComponent &c) : pc(c) {}
  void paint(juce::Graphics &g) override { pc.paintEntireComponent(g, false); }
  bool invalidateAll() override {
    if (auto *content = pc.getPatcherContentComponent()) content->invalidateCanvasImage();
    return true;
  }
  bool invalidate(const juce::Rectangle<int> &) override { return true; }
  void releaseResources() override {}

private:
  PatcherComponent &pc;
};
}  // namespace

void PatcherComponent::passWholeRepaintsToCanvas() { setCachedComponentImage(new WholeRepaintRelay(*this)); }

void PatcherComponent::paint(juce::Graphics &g) {
  juce::Graphics::ScopedSaveState s(g);
  if (viewport) g.excludeClipRegion(viewport->getBounds());
  g.fillAll(juce::Colours::lightgrey);
}

juce::Colour PatcherComponent::getCurrentBackgroundColour() const {
  t_jrgba c = {0, 0, 0, 0};
  /* a colour never set (no defaults gave one) is no colour: white */
  if (!patcher || jpatcher_get_bgcolor(patcher, &c) != 0 || (!c.red && !c.green && !c.blue && !c.alpha))
    c = {1, 1, 1, 1};
  return juce_color_from_jrgba(&c);
}

void PatcherComponent::updateWhetherCordsLayerIsBufferedToImage() {
  bool buffer = false;
  if (linesPending) {
    /* the components still to be made are the patcher's cords */
    if (!getPresentation() && patcher)
      for (t_object *l = jpatcher_get_firstline(patcher); l && !buffer; l = jpatchline_get_nextline(l))
        buffer = !jpatchline_get_hidden(l);
  } else if (!getPresentation())
    for (SelectableComponent *c : lineComponents)
      if (!jpatchline_get_hidden(c->getObject())) {
        buffer = true;
        break;
      }
  cordsLayer->setBufferComponentAndChildrenToImage(buffer);
}

void PatcherComponent::freeCachedImages() {
  for (SelectableComponent *c : boxComponents)
    if (auto *b = dynamic_cast<BoxComponent *>(c))
      if ((object_attr_getlong(b->getBox(), gensym("useimagebuffer")) & 0xff) && b->getCachedComponentImage()) {
        b->setBufferedToPicture(false);
        b->setBufferedToPicture(true);
      }
  cordsLayer->invalidateBufferedImage();
  contentComponent->freeCanvasImage();
}

juce::Image PatcherComponent::createPatcherSnapshot(const t_rect *r) {
  juce::Rectangle<int> area = contentComponent->getLocalBounds();
  if (r && r->width > 0 && r->height > 0) {
    int x0, y0, x1, y1;
    canvasToComponentPosition(contentComponent, r->x, r->y, x0, y0);
    canvasToComponentPosition(contentComponent, r->x + r->width, r->y + r->height, x1, y1);
    area = juce::Rectangle<int>(x0, y0, x1 - x0, y1 - y0);
  }
  forcePaintBackground = true;
  bool buffered = cordsLayer->getBufferComponentAndChildrenToImage();
  cordsLayer->setBufferComponentAndChildrenToImage(false);
  juce::Image image = area.isEmpty() ? juce::Image() : contentComponent->createComponentSnapshot(area, true);
  cordsLayer->setBufferComponentAndChildrenToImage(buffered);
  forcePaintBackground = false;
  return image;
}

void PatcherComponent::setDragAndDropActive(bool b) {
  if (b == dragAndDropActive) return;
  dragAndDropActive = b;
  contentComponent->repaint();
}

}  // namespace zek::view
