/* The slider cell: every value the slider takes is written at once,
   without a gesture.  Main thread. */
#include "toolwindows/DataViewComponent.h"
#include "toolwindows/cells/CellComponents.h"

namespace zek {

// Keeps a horizontal slider and a numeric cell in step: setState loads the cell's value, and
// sliderValueChanged writes the slider's value back through the data view.
SliderCustomComponent::SliderCustomComponent(DataViewComponent *owner, long options)
    : DataTableCellComponent(owner, options) {
  slider_.setSliderStyle(juce::Slider::LinearHorizontal);
  addAndMakeVisible(slider_);
  slider_.addListener(this);
  slider_.setWantsKeyboardFocus(false);
  if (options & CELL_SLIDER_NOTEXT) slider_.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
  if (options & CELL_SLIDER_UNIT) slider_.setRange(0, 1, 0);
}

SliderCustomComponent::~SliderCustomComponent() { slider_.removeListener(this); }

void SliderCustomComponent::resized() { slider_.setBounds(getLocalBounds().reduced(2)); }

// The notification is asynchronous, so a value that changes the slider reaches sliderValueChanged
// later, from the message loop, and is written to the cell there.
void SliderCustomComponent::setState() {
  if (DataViewComponent *o = owner())
    slider_.setValue(o->getCellDoubleValue(row_, column_), juce::sendNotificationAsync);
}

void SliderCustomComponent::sliderValueChanged(juce::Slider *) {
  if (DataViewComponent *o = owner()) o->setCellDoubleValue(row_, column_, slider_.getValue());
}

}  // namespace zek
