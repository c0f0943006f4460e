/* The data view's toolkit table.  Keys go to the model before the table
   uses them; hover is followed through a listener on the table and its
   children, so cell components report too.  Main thread. */
#include "toolwindows/DataTableComponent.h"

namespace zek {

DataTableComponent::DataTableComponent(juce::TableListBoxModel *model, DataTableModelExtras *extras)
    : juce::TableListBox({}, model), extras_(extras) {
  hover_.t = this;
  addMouseListener(&hover_, true);
  /* the model paints behind the rows; an opaque list would cover it */
  setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
}

DataTableComponent::~DataTableComponent() { removeMouseListener(&hover_); }

bool DataTableComponent::keyPressed(const juce::KeyPress &key) {
  if (extras_->ignoreAllKeyPresses()) return false;
  /* what the table does not use itself is the model's */
  if (juce::TableListBox::keyPressed(key)) return true;
  return extras_->otherKeyPressed(key, getLastRowSelected());
}

void DataTableComponent::paint(juce::Graphics &g) {
  juce::TableListBox::paint(g);
  juce::Viewport *vp = getViewport();
  if (!vp) return;
  juce::Graphics::ScopedSaveState save(g);
  juce::Rectangle<int> area = vp->getBounds();
  g.reduceClipRegion(area);
  g.setOrigin(area.getPosition());
  extras_->paintBackground(g, vp->getViewPositionX(), vp->getViewPositionY(), vp->getMaximumVisibleWidth(),
                           vp->getMaximumVisibleHeight());
}

void DataTableComponent::cellAt(juce::Point<int> p, int &row, int &columnId) {
  row = -1;
  columnId = 0;
  juce::Viewport *vp = getViewport();
  if (!vp || !vp->getBounds().contains(p)) return;
  row = getRowContainingPosition(p.x, p.y);
  if (row < 0 || row >= getNumRows()) {
    row = -1;
    return;
  }
  columnId = getHeader().getColumnIdAtX(p.x - vp->getX() + vp->getViewPositionX());
  if (columnId == 0) row = -1;
}

void DataTableComponent::track(const juce::MouseEvent &e, bool leaving) {
  juce::Point<int> p = e.getEventRelativeTo(this).getPosition();
  juce::TableHeaderComponent &header = getHeader();
  if (header.getBounds().contains(p) && !leaving) {
    int col = header.getColumnIdAtX(p.x - header.getX());
    if (hoverRow_ >= 0) {
      extras_->mouseExitedCell(hoverRow_, hoverCol_, e);
      hoverRow_ = -1;
    }
    extras_->tableHeaderMouse(col, headerCol_ < 0 ? 0 : 1);
    headerCol_ = col;
    return;
  }
  if (headerCol_ >= 0) {
    extras_->tableHeaderMouse(0, 2);
    headerCol_ = -1;
  }
  int row = -1, col = 0;
  if (!leaving) cellAt(p, row, col);
  if (row < 0) {
    if (hoverRow_ >= 0) extras_->mouseExitedCell(hoverRow_, hoverCol_, e);
    hoverRow_ = -1;
    hoverCol_ = 0;
    return;
  }
  if (hoverRow_ < 0) extras_->mouseEnteredCell(row, col, e);
  else extras_->mouseMovedInCell(row, col, e);
  hoverRow_ = row;
  hoverCol_ = col;
}

void DataTableComponent::Hover::mouseExit(const juce::MouseEvent &e) {
  /* leaving a child for another part of the table is no exit */
  juce::Point<int> p = e.getEventRelativeTo(t).getPosition();
  t->track(e, !t->getLocalBounds().contains(p));
}

}  // namespace zek
