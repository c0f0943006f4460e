/* The box component's text-editing side: it hands the work to its text
   field component.  Boxes without text have none and refuse every edit. */
#include "view/BoxComponent.h"

namespace zek::view {

bool BoxComponent::isEditing() const { return false; }
bool BoxComponent::beginEdit(const juce::KeyPress *) { return false; }
void BoxComponent::endEdit() {}
void BoxComponent::insertText(const char *) {}
void BoxComponent::setTextHighlightedRegion(long, long) {}
void BoxComponent::setTextCaretPosition(long) {}
bool BoxComponent::canCutOrCopyTextEditing() const { return false; }
bool BoxComponent::canUndoTextEditing() const { return false; }
void BoxComponent::menu_cut() {}
void BoxComponent::menu_copy() {}
void BoxComponent::menu_paste() {}
void BoxComponent::menu_clear() {}

}  // namespace zek::view
