/* The content component: passes its events to the patcher component.
   The mouse handlers of a locked view are not built yet;
   until then the owner's toolkit defaults answer.  Main thread. */
#include "view/PatcherContentComponent.h"

#include "view/PatcherComponent.h"
#include "view/PatcherKeyboardFocusTraverser.h"

namespace zek::view {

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
  t_jrgba c = {1, 1, 1, 1};
  if (owner->getPatcher()) jpatcher_get_bgcolor(owner->getPatcher(), &c);
  g.fillAll(juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha));
}

bool PatcherContentComponent::keyPressed(const juce::KeyPress &) { return false; }
bool PatcherContentComponent::keyStateChanged(bool) { return false; }

}  // namespace zek::view
