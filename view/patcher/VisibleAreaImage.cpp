/* The visible-area picture's update.  The toolkit gives no access to the
   destination's clip region, so the component's hook collects the
   repainted rectangles itself; they and the strips a scroll exposes are
   the only parts painted again.  Main thread. */
#include "view/patcher/VisibleAreaImage.h"

#include "graphics/drawing/direct_pixels.h"
#include "view/patcher/PatcherComponent.h"

namespace zek::view {

namespace {
/* rectangles kept between two updates before they fold into one */
enum { MAX_PENDING_RECTANGLES = 64 };
}  // namespace

void VisibleAreaImage::invalidate(const juce::Rectangle<int> &area) {
  imageDirty = true;
  if (everything || area.isEmpty()) return;
  invalidated.add(area);
  if (invalidated.getNumRectangles() > MAX_PENDING_RECTANGLES)
    invalidated = juce::RectangleList<int>(invalidated.getBounds());
}

void VisibleAreaImage::invalidateAll() {
  imageDirty = everything = true;
  invalidated.clear();
}

void VisibleAreaImage::reset() {
  /* a new picture is painted whole: what was repainted meanwhile is moot */
  invalidated.clear();
  if (!image.isValid()) return;
  image = juce::Image();
  lastViewX = lastViewY = lastOriginX = lastOriginY = 0;
}

bool VisibleAreaImage::paint(juce::Graphics &g, juce::Component &c, PatcherComponent &owner, bool opaque,
                             float opacity, const std::function<void(juce::Graphics &)> &paintInto) {
  juce::Component *content = owner.getPatcherContentComponent();
  juce::Component *world = owner.getWorldComponent();
  juce::Component *holder = content ? content->getParentComponent() : nullptr;
  /* a picture of logical pixels would blur in a scaled context */
  if (!holder || !world || g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f) {
    reset();
    return false;
  }
  /* where the content really is, the target of an animated scroll not
     yet reached included: the picture must cover what is shown */
  const int vx = -content->getX(), vy = -content->getY();
  const int vw = holder->getWidth(), vh = holder->getHeight();
  const juce::Point<int> l = c.getLocalPoint(content, juce::Point<int>());
  int cx0, cy0;
  owner.canvasToComponentPosition(content, 0, 0, cx0, cy0);
  const int dx = (vx - lastViewX) - (cx0 - lastOriginX), dy = (vy - lastViewY) - (cy0 - lastOriginY);
  lastViewX = vx;
  lastViewY = vy;
  lastOriginX = cx0;
  lastOriginY = cy0;
  bool clearAll = owner.getZoomFactor() != lastZoomFactor;
  lastZoomFactor = owner.getZoomFactor();
  const juce::Image::PixelFormat format = opaque ? juce::Image::RGB : juce::Image::ARGB;
  if (image.isValid() && (image.getWidth() != vw || image.getHeight() != vh || image.getFormat() != format))
    image = juce::Image();
  if (!image.isValid()) {
    if (vw <= 0 || vh <= 0) return false;
    image = juce::Image(format, vw, vh, false);
    imageDirty = clearAll = true;
  }
  const bool moved = dx != 0 || dy != 0;
  /* a zoom change repaints all even when no rectangle was invalidated */
  if (moved || imageDirty || clearAll) {
    /* taken before painting: a component that repaints itself while it
       paints leaves its rectangle for the next update, not lost */
    juce::RectangleList<int> pending;
    pending.swapWith(invalidated);
    const bool dirty = imageDirty, all = everything;
    imageDirty = everything = false;
    const juce::Rectangle<int> whole = image.getBounds();
    juce::RectangleList<int> region;
    if (clearAll || all) {
      region.add(whole);
    } else {
      region = pending;
      const juce::Point<int> w = content->getLocalPoint(world, juce::Point<int>());
      region.offsetAll(w.x - vx, w.y - vy);
      if (moved) {
        if (!dirty) region.clear();
        if (!region.containsRectangle(whole)) {
          image.moveImageSection(0, 0, dx, dy, vw, vh);
          juce::RectangleList<int> exposed(whole);
          exposed.subtract(whole.translated(-dx, -dy));
          region.add(exposed);
        }
      }
      region.clipTo(whole);
      if (region.getNumRectangles() > MAX_CLIP_RECTANGLES) region = juce::RectangleList<int>(region.getBounds());
      else region.consolidate();
    }
    for (const auto &r : region) graphics::direct_clear(image, r);
    if (!region.isEmpty()) {
      juce::Graphics ig(image);
      ig.reduceClipRegion(region);
      ig.setOrigin(-lastViewX - l.x, -lastViewY - l.y);
      paintInto(ig);
    }
    lastRegion = region;
    updates++;
  }
  g.setColour(juce::Colours::black.withAlpha(opacity));
  if (!graphics::direct_draw_image(g, image, lastViewX + l.x, lastViewY + l.y))
    g.drawImageAt(image, lastViewX + l.x, lastViewY + l.y);
  return true;
}

}  // namespace zek::view
