/* The view's edit box, its keyboard focus and the clipboard commands that
   go to the edited text or to the focused box. */
#include "view/BoxComponent.h"
#include "view/PatcherComponent.h"

namespace zek::view {

void PatcherComponent::setCurrentEditBox(BoxComponent *c) { currentEditBox = c; }
/* the first box component of this view above the focused component */
BoxComponent *PatcherComponent::getFocusedChildBoxComponent() const {
  for (juce::Component *c = juce::Component::getCurrentlyFocusedComponent(); c; c = c->getParentComponent())
    if (auto *b = dynamic_cast<BoxComponent *>(c)) return b->getPatcherComponent() == this ? b : nullptr;
  return nullptr;
}

void PatcherComponent::menu_cut() {}
void PatcherComponent::menu_copy(bool) {}
void PatcherComponent::menu_paste(bool) {}
void PatcherComponent::menu_clear() {}
void PatcherComponent::menu_dup() {}

}  // namespace zek::view
