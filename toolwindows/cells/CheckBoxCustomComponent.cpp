/* The check box cell: writes on the button's state change (it triggers on
   mouse down) and closes the gesture only when the owner survived the
   write.  Main thread. */
#include "toolwindows/DataViewComponent.h"
#include "toolwindows/cells/CellComponents.h"

namespace zek {

CheckBoxCustomComponent::CheckBoxCustomComponent(DataViewComponent *owner, long options)
    : DataTableCellComponent(owner, options) {
  addAndMakeVisible(toggle_);
  toggle_.addListener(this);
  toggle_.setWantsKeyboardFocus(false);
  toggle_.setClickingTogglesState(true);
  toggle_.setTriggeredOnMouseDown(true);
}

CheckBoxCustomComponent::~CheckBoxCustomComponent() { toggle_.removeListener(this); }

void CheckBoxCustomComponent::resized() { toggle_.setBounds(getLocalBounds().reduced(2)); }

void CheckBoxCustomComponent::setState() {
  DataViewComponent *o = owner();
  lastValue_ = o ? o->getCellIntegerValue(row_, column_) : 0;
  toggle_.setToggleState(lastValue_ != 0, juce::dontSendNotification);
}

bool CheckBoxCustomComponent::returnKeyPressed() {
  toggle_.triggerClick();
  return true;
}

/* The write runs just after the toolkit's callback: the toolkit reads the
   button after telling its listeners, and the client may free the table
   (and this cell) while it takes the value. */
void CheckBoxCustomComponent::buttonStateChanged(juce::Button *) {
  bool on = toggle_.getToggleState();
  if (on == (lastValue_ != 0)) return;
  lastValue_ = on ? 1 : 0;
  juce::Component::SafePointer<CheckBoxCustomComponent> self(this);
  int value = lastValue_;
  juce::MessageManager::callAsync([self, value] {
    if (self) self->write(value);
  });
}

void CheckBoxCustomComponent::write(int value) {
  juce::Component::SafePointer<CheckBoxCustomComponent> self(this);
  beginChange();
  if (DataViewComponent *o = owner()) o->setCellIntegerValue(row_, column_, value);
  /* the client may have closed the window while it took the value */
  if (self && owner()) endChange();
}

}  // namespace zek
