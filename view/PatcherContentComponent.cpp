/* The content component: passes its mouse and key events to the
   patcher component.  Main thread. */
#include "view/PatcherContentComponent.h"

#include "view/PatcherComponent.h"
#include "view/PatcherKeyboardFocusTraverser.h"
#include "view/ViewKeys.h"

namespace zek::view {

// Acts as the surface inside a patcher component: it paints the background and the drop frame, and
// hands mouse and key events to its owner. The owner is kept as a plain pointer and used
// unchecked, so it must outlive this component. Being a keyboard focus container, it supplies the
// traverser that decides how focus moves among the boxes within it.
PatcherContentComponent::PatcherContentComponent(PatcherComponent *o) : juce::Component("content"), owner(o) {
  setWantsKeyboardFocus(true);
  setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
}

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

void PatcherContentComponent::paint(juce::Graphics &g) {
  /* a holder that paints the background (a bpatcher) is left to do so,
     except in a snapshot */
  t_object *holder = nullptr;
  // With no patcher view, holder stays null and the background is filled here.
  if (t_object *view = owner->getPatcherView()) object_method(view, gensym("getholder"), &holder);
  // The fill is skipped only if a holder has the method and answers non-zero; a forced background
  // overrides that without asking.
  if (!owner->getForcePaintBackground() && holder && zgetfn(holder, gensym("paintsbackground")) &&
      object_method(holder, gensym("paintsbackground")))
    return;
  g.fillAll(owner->getCurrentBackgroundColour());
}

// Draws a translucent frame 6 pixels thick, over the boxes, while a drag is active. Inside a
// viewport it follows the visible part and not the whole content: scrolled to 100, 50 with a 400
// by 300 view, the frame is drawn at exactly that rectangle, so its edges stay on screen.
void PatcherContentComponent::paintOverChildren(juce::Graphics &g) {
  if (!owner->getDragAndDropActive()) return;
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
