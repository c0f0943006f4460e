/* The base of the cell components: the cell it sits in, the separator at
   its right edge, the arrows of menus, hover passed to the owner, and the
   gesture calls that stop once the owner is gone.  Main thread. */
#include "toolwindows/DataViewComponent.h"
#include "toolwindows/cells/CellComponents.h"

namespace zek {

/* the cell hears its own events itself: only its children's are passed */
void DataTableMouseListener::mouseEnter(const juce::MouseEvent &e) {
  if (e.eventComponent != cell_) cell_->mouseEnter(e);
}
void DataTableMouseListener::mouseExit(const juce::MouseEvent &e) {
  if (e.eventComponent != cell_) cell_->mouseExit(e);
}

DataTableCellComponent::DataTableCellComponent(DataViewComponent *owner, long options)
    : owner_(owner), options_(options), mouseListener_(std::make_unique<DataTableMouseListener>(this)) {
  // The true asks for the events of nested children too. The cell's own events also reach this
  // listener, which is why it compares eventComponent: without that the owner would hear each
  // enter and exit of the cell twice.
  addMouseListener(mouseListener_.get(), true);
}

// The listener is taken off here while mouseListener_ still exists; members are destroyed after
// this body has run.
DataTableCellComponent::~DataTableCellComponent() { removeMouseListener(mouseListener_.get()); }

void DataTableCellComponent::mouseEnter(const juce::MouseEvent &e) {
  if (DataViewComponent *o = owner()) o->mouseEnteredCell(row_, column_, e);
}
void DataTableCellComponent::mouseExit(const juce::MouseEvent &e) {
  if (DataViewComponent *o = owner()) o->mouseExitedCell(row_, column_, e);
}

void DataTableCellComponent::separator(juce::Graphics &g) {
  g.setColour(juce::Colours::black.withAlpha(0.2f));
  g.fillRect(getWidth() - 1, 0, 1, getHeight());
}

void DataTableCellComponent::paint(juce::Graphics &g) { separator(g); }

// With a width of 100, an inset of 10 and a height of 20, x0 is 90 and ym is 10: the upper arrow
// runs from y 9 to its tip at 6, the lower from 11 to 14, and 4 pixels stay free at the right.
void DataTableCellComponent::drawArrows(juce::Graphics &g, int inset) {
  float x0 = (float)(getWidth() - inset);
  float ym = (float)(getHeight() / 2);
  g.setColour(juce::Colour(100, 100, 100).withMultipliedAlpha(isEnabled() ? 1.0f : 0.5f));
  juce::Path p;
  p.addTriangle(x0, ym - 1, x0 + 6, ym - 1, x0 + 3, ym - 4);
  p.addTriangle(x0, ym + 1, x0 + 6, ym + 1, x0 + 3, ym + 4);
  g.fillPath(p);
}

void DataTableCellComponent::notifyClicked() {
  if (DataViewComponent *o = owner()) o->notifyCellClicked(row_, column_);
}
void DataTableCellComponent::notifyContextualClicked() {
  if (DataViewComponent *o = owner()) o->notifyCellContextualClicked(row_, column_);
}

void DataTableCellComponent::setRowAndColumn(int row, int column) {
  row_ = row;
  column_ = column;
  // Comes last because the overrides of setState read the cell through row_ and column_.
  setState();
}

void DataTableCellComponent::beginChange() {
  // The owner is looked up anew for each call, since it may have gone between the begin and the
  // end of a gesture.
  if (DataViewComponent *o = owner()) o->notifyBeginChange(row_, column_);
}
void DataTableCellComponent::endChange() {
  if (DataViewComponent *o = owner()) o->notifyEndChange(row_, column_);
}

// The component comes from new and nothing here keeps it, so the caller takes it over. It stands
// at row 0, column 0 and has read no value until setRowAndColumn is called.
DataTableCellComponent *cell_newcomponent(DataViewComponent *owner, long kind, long options) {
  DataTableCellComponent *c = nullptr;
  switch (kind) {
    case 1: c = new CheckBoxCustomComponent(owner, options); break;
    case 2: c = new LabelCustomComponent(owner, options); break;
    case 3: c = new SliderCustomComponent(owner, options); break;
    case 4: c = new ColorCustomComponent(owner, options); break;
    case 5: c = new MenuCustomComponent(owner, options); break;
    default: return nullptr;
  }
  if (options & CELL_DISABLED) c->setEnabled(false);
  return c;
}

}  // namespace zek
