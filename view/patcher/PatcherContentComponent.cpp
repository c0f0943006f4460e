/* The content component: passes its mouse and key events to the
   patcher component, and keeps the picture of the visible canvas.  Main
   thread. */
#include "view/patcher/PatcherContentComponent.h"

#include "view/patcher/PatcherComponent.h"
#include "view/patcher/PatcherKeyboardFocusTraverser.h"
#include "view/ViewKeys.h"

namespace zek::view {

/* Every repaint inside the content (a box, a cord, a layer, the content
   itself) comes through here on its way to the screen. */
class PatcherContentComponent::CanvasImage : public juce::CachedComponentImage {
public:
  explicit CanvasImage(PatcherContentComponent &c) : content(c) {}
  void paint(juce::Graphics &g) override {
    auto paintCanvas = [this](juce::Graphics &ig) {
      juce::ScopedValueSetter<bool> s(content.paintingCanvasImage, true);
      content.paintEntireComponent(ig, true);
    };
    if (!content.canvas.paint(g, content, *content.owner, content.paintsOpaqueBackground(), 1.0f, paintCanvas)) {
      content.paintEntireComponent(g, false);
      return;
    }
    juce::Graphics::ScopedSaveState s(g);
    content.paintOverChildren(g);
  }
  /* true: the repaint still goes on to the screen */
  bool invalidateAll() override {
    if (content.quietRepaints) return false;
    if (content.paintingCanvasImage) content.repaintsWhilePainting++;
    /* The toolkit reports a new size of the content (and off screen each
       move, so every scroll) as a repaint of all of it.  The picture
       follows both by itself: its painting is not clipped to the
       content's bounds, so what it holds stays true when they change. */
    if (content.getBounds() != content.knownBounds) return true;
    content.canvas.invalidateAll();
    return true;
  }
  bool invalidate(const juce::Rectangle<int> &area) override {
    if (content.quietRepaints) return false;
    if (content.paintingCanvasImage) content.repaintsWhilePainting++;
    juce::Component *world = content.owner->getWorldComponent();
    if (!world) content.canvas.invalidateAll();
    else if (!(content.movingWorld && area.contains(content.getLocalBounds())))
      content.canvas.invalidate(world->getLocalArea(&content, area));
    return true;
  }
  void releaseResources() override { content.canvas.reset(); }

private:
  PatcherContentComponent &content;
};

PatcherContentComponent::PatcherContentComponent(PatcherComponent *o) : juce::Component("content"), owner(o) {
  setWantsKeyboardFocus(true);
  setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
  setBufferedToCanvasImage(true);
}

PatcherContentComponent::~PatcherContentComponent() {
  setBufferedToCanvasImage(false);
  deleteAllChildren();
}

void PatcherContentComponent::setBufferedToCanvasImage(bool b) {
  if (b == (canvasImage != nullptr)) return;
  canvas.reset();
  canvas.invalidateAll();
  canvasImage = b ? new CanvasImage(*this) : nullptr;
  setCachedComponentImage(canvasImage);
}

void PatcherContentComponent::moveWorld(juce::Component *world, int x, int y) {
  juce::ScopedValueSetter<bool> s(movingWorld, true);
  world->setTopLeftPosition(x, y);
}

void PatcherContentComponent::moved() { knownBounds = getBounds(); }
void PatcherContentComponent::resized() { knownBounds = getBounds(); }

void PatcherContentComponent::mouseMove(const juce::MouseEvent &e) { owner->mouseMove(e); }
void PatcherContentComponent::mouseEnter(const juce::MouseEvent &e) { owner->mouseEnter(e); }
void PatcherContentComponent::mouseExit(const juce::MouseEvent &e) { owner->mouseExit(e); }
void PatcherContentComponent::mouseDown(const juce::MouseEvent &e) { owner->mouseDown(e); }
void PatcherContentComponent::mouseDrag(const juce::MouseEvent &e) { owner->mouseDrag(e); }
void PatcherContentComponent::mouseUp(const juce::MouseEvent &e) { owner->mouseUp(e); }
void PatcherContentComponent::mouseDoubleClick(const juce::MouseEvent &e) { owner->mouseDoubleClick(e); }

std::unique_ptr<juce::ComponentTraverser> PatcherContentComponent::createKeyboardFocusTraverser() {
  return std::make_unique<PatcherKeyboardFocusTraverser>(owner);
}

/* a holder that paints the background (a bpatcher) is left to do so,
   except in a snapshot */
bool PatcherContentComponent::holderPaintsBackground() const {
  t_object *holder = nullptr;
  if (t_object *view = owner->getPatcherView()) object_method(view, gensym("getholder"), &holder);
  return !owner->getForcePaintBackground() && holder && zgetfn(holder, gensym("paintsbackground")) &&
         object_method(holder, gensym("paintsbackground"));
}

bool PatcherContentComponent::paintsOpaqueBackground() const {
  return !holderPaintsBackground() && owner->getCurrentBackgroundColour().isOpaque();
}

void PatcherContentComponent::paint(juce::Graphics &g) {
  /* the cords are children painted after this */
  if (owner->lineComponentsPending()) {
    QuietRepaints quiet(this);
    owner->makePendingLineComponents(true);
  }
  if (holderPaintsBackground()) return;
  g.fillAll(owner->getCurrentBackgroundColour());
}

void PatcherContentComponent::paintOverChildren(juce::Graphics &g) {
  if (paintingCanvasImage || !owner->getDragAndDropActive()) return;
  juce::Rectangle<int> area = getLocalBounds();
  if (auto *vp = owner->getViewport())
    area = juce::Rectangle<int>(vp->getViewPositionX(), vp->getViewPositionY(), vp->getViewWidth(), vp->getViewHeight());
  g.setColour(juce::Colour(0, 0, 205).withAlpha(0.25f));
  g.drawRect(area, 6);
}

bool PatcherContentComponent::keyPressed(const juce::KeyPress &k) { return owner->keyPressedFromContentComponent(k); }
bool PatcherContentComponent::keyStateChanged(bool) { return owner->keyStateChangedFromContentComponent(); }
void PatcherContentComponent::focusLost(FocusChangeType) { keyFocusLost(); }

}  // namespace zek::view
