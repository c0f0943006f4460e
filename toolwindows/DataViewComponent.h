/* The on-screen side of a data view: one per patcher view that shows the
   client's box.  It is the model of its toolkit table and answers it by
   asking the data view, turning row indexes into row references and
   column ids into column names first.  Main thread. */
#ifndef ZEK_TOOLWINDOWS_DATAVIEWCOMPONENT_H
#define ZEK_TOOLWINDOWS_DATAVIEWCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "toolwindows/DataTableComponent.h"
#include "toolwindows/jdataview_private.h"

namespace zek {

namespace view {
class ZoomController;
}

// Two kinds of caller meet here: the toolkit's table, through the model and listener overrides,
// and the cell components, which come back through the cell operations for values, menus and
// edits. A cell is named by a row index, which changes meaning after a sort, and a column id,
// which is not the column's position. The shown cell operations turn the pair into a column name
// and row reference through colname() and rowref() before asking the data view.
class DataViewComponent : public juce::Component,
                          public juce::TableListBoxModel,
                          public juce::ComponentListener,
                          public juce::TableHeaderComponent::Listener,
                          public DataTableModelExtras,
                          public DataViewComponentIface {
 public:
  explicit DataViewComponent(t_jdataview *dv);
  ~DataViewComponent() override;

  /* juce::Component */
  void lookAndFeelChanged() override;
  // Called by JUCE for this component's own size; componentMovedOrResized() below is the listener
  // call about another component it was registered with.
  void resized() override;
  // Empty on purpose of the override: gaining focus triggers no work here.
  void focusGained(FocusChangeType) override {}
  void grabFocus();

  /* the table's model */
  int getNumRows() override;
  // JUCE paints a row's background before that row's cells, so what is drawn here lies under them.
  void paintRowBackground(juce::Graphics &, int row, int width, int height, bool selected) override;
  // JUCE calls this only for cells without a component of their own. A cell component can still
  // get the standard drawing through doPaintCell(), which ends here.
  void paintCell(juce::Graphics &, int row, int col, int width, int height, bool selected) override;
  void cellClicked(int row, int col, const juce::MouseEvent &) override;
  void cellDoubleClicked(int row, int col, const juce::MouseEvent &) override;
  // The table calls this as its model once the header's sort changes, while
  // tableSortOrderChanged() is the header's direct listener call. One change of sort can therefore
  // arrive by both routes.
  void sortOrderChanged(int col, bool forwards) override;
  // JUCE hands over ownership of existing: it must be returned for reuse or deleted. A null result
  // means the cell has no component and is painted by paintCell().
  juce::Component *refreshComponentForCell(int row, int col, bool selected, juce::Component *existing) override;
  // To JUCE a width of 0 means the column has no automatic size and keeps the width it has.
  int getColumnAutoSizeWidth(int col) override;
  juce::String getCellTooltip(int row, int col) override;
  void selectedRowsChanged(int lastRow) override;
  void deleteKeyPressed(int lastRow) override;
  void returnKeyPressed(int lastRow) override;
  // JUCE starts no drag of the rows when the returned var is void.
  juce::var getDragSourceDescription(const juce::SparseSet<int> &rows) override;

  /* beyond the toolkit's model */
  bool ignoreAllKeyPresses() override { return ignoreAllKeys_; }
  bool otherKeyPressed(const juce::KeyPress &key, int lastRow) override;
  void mouseEnteredCell(int row, int col, const juce::MouseEvent &) override;
  void mouseExitedCell(int row, int col, const juce::MouseEvent &) override;
  void mouseMovedInCell(int row, int col, const juce::MouseEvent &) override;
  void paintBackground(juce::Graphics &, int x, int y, int width, int height) override;
  void tableHeaderMouse(int col, int kind) override;

  /* listeners */
  void componentMovedOrResized(juce::Component &, bool moved, bool resized) override;
  void tableColumnsChanged(juce::TableHeaderComponent *) override;
  void tableColumnsResized(juce::TableHeaderComponent *) override;
  void tableSortOrderChanged(juce::TableHeaderComponent *) override;

  /* what the data view asks */
  void handleNotification(t_jdataview *dv, t_symbol *name, void *data) override;
  void patchervis(t_object *pv) override;
  void patcherinvis(t_object *pv) override;
  t_object *getPatcherView() override { return patcherView_; }
  void deferredInitHack() override;
  long getColumnIdOfIndex(long n, long onlyvisible) override;
  void appendColumnInfo(struct _dictionary *d) override;
  long getSortColumn() override;
  void selectAll() override;
  void deselectAll() override;
  long selectedRowCount() override;
  std::vector<void *> selectedRows() override;
  std::vector<void *> allRows() override;
  bool selectRowInView(long row) override;
  bool scrollToCell(long row, long colid) override;
  bool getScrollValues(bool vertical, double *min, double *max, double *start, double *size) override;
  bool setScrollValues(bool vertical, double start, double size) override;
  bool setScrollBarsShown(bool vertical, bool horizontal) override;
  char enableCellTextMenu(bool enable) override;
  void cellCut() override;
  void cellCopy() override;
  void cellPaste() override;
  void cellClear() override;

  /* columns, widths, sorting */
  void initializeTable();
  void addColumn(t_jcolumn *c);
  void removeColumn(t_jcolumn *c);
  void setColumnName(t_jcolumn *c, t_symbol *label);
  void setColumnVisible(t_jcolumn *c, int visible);
  void setColumnFlag(t_jcolumn *c, int bit, int on);
  void showInvisibleColumns();
  void updateColumnVisibility();
  void autoSizeRightColumn();
  void updateContent();
  void setNumRows(int n);
  void sortColumn(int col, bool forwards);
  void resort();
  // Static because it works from the column alone, so it can be called with no component at hand.
  static int determineColumnFlags(t_jcolumn *c);

  /* cells */
  long getCellText(int row, int col, char *text, int size);
  void getCellTextColour(int row, int col, juce::Colour &c);
  long getCellTextStyle(int row, int col);
  void drawCellText(juce::Graphics &, juce::Colour c, const char *text, double indent, int width, int height,
                    long style);
  juce::Component *getCellComponent(int row, int col);
  void editCell(int row, int col);
  void setCellEnabled(int row, int col, int enabled);
  void enableRow(int row, int enabled);
  void notifyCellClicked(int row, int col);
  void notifyCellContextualClicked(int row, int col);
  void notifyEndChange(int row, int col);
  juce::TextEditor *getCellTextEditor(int row, int col);
  // Row and column are set together so that the pair names one cell; clearEditCell() puts both
  // back to -1, which can't be a row index.
  void setEditCell(int row, int col) { editRow_ = row, editCol_ = col; }
  void clearEditCell() { editRow_ = editCol_ = -1; }
  void updateFontPanel(bool show);
  view::ZoomController *getZoomController();
  // Dereferences font_ without a test, so the font must have been built before the first call. The
  // reference is good only until font_ is given another font; don't keep it.
  const juce::Font &getGlobalFont() const { return *font_; }

  /* cell operations of the cell components (DataViewComponent_cells.cpp) */
  long getCellTextLength(int row, int col, int *length);
  // count works both ways: on entry the number of atoms that values can hold, on return the number
  // to read. Set it again before every call, since the last answer may have lowered it.
  long getCellValues(int row, int col, long *count, t_atom *values);
  void setCellValues(int row, int col, long count, t_atom *values);
  double getCellDoubleValue(int row, int col);
  int getCellIntegerValue(int row, int col);
  void setCellDoubleValue(int row, int col, double v);
  void setCellIntegerValue(int row, int col, int v);
  // A nonzero onesymbol stores the text as one symbol; zero parses it into separate atoms.
  void setCellTextValue(int row, int col, const char *text, int onesymbol);
  bool canEditCell(int row, int col);
  long getCellUnitSyms(int row, int col, long *count, t_atom **symbols);
  void getCellFileTypes(int row, int col, long *count, long **types, char *allocated);
  long getCellDescription(int row, int col, char *text);
  double getCellIndent(int row, int col);
  juce::String getCellFilterVal(int row, int col);
  long getCellMenu(int row, int col, long *count, t_atom *items, char **enabled);
  void getCellIcon(int row, int col, struct _jsurface **icon);
  void notifyBeginChange(int row, int col);
  void doPaintCell(juce::Graphics &g, int row, int col, int width, int height);
  void customPaint(t_symbol *msg, juce::Graphics &g, int row, int col, int width, int height, bool selected);
  // May give null for an id the data view doesn't know, so test the result as
  // refreshComponentForCell() does.
  t_jcolumn *columnFromId(int col) { return jdataview_id2column(dv_, col); }
  // The caller owns the component that comes back; refreshComponentForCell() passes it on to the
  // table.
  juce::Component *newCustomComponent(long kind, long options);
  void refreshCustomComponentsForRow(int row);

  // Can be null, as the field starts that way; the cell code tests it before each use.
  DataTableComponent *table() { return table_; }
  double rowHeight() const { return rowHeight_; }

 private:
  void rebuildFont();
  // Looked up afresh at each call instead of being cached, so a column removed or renamed in the
  // data view leaves no stale name here.
  t_symbol *colname(int col) { return jdataview_id2colname(dv_, col); }
  // The reference identifies the client's item, whatever index it is shown at. Comparing
  // references is how the cell code tells that a row index now shows another item.
  void *rowref(int row) { return jdataview_id2row(dv_, row); }
  void doColumnCustomMenu(int row, int col, const juce::MouseEvent &e);
  void releaseDrag();

  // The cell operations pass this on without a null test, so it must stay valid as long as a cell
  // component can call back.
  t_jdataview *dv_;
  // Null while there is no view; customPaint() then still asks the client to paint but sets no
  // drawing context on a view.
  t_object *patcherView_ = nullptr;
  DataTableComponent *table_ = nullptr;
  t_object *drag_ = nullptr; /* the drag object of the last rows dragged out */
  int backgroundStartRow_ = 0;
  std::unique_ptr<juce::Font> font_;
  bool freePending_ = false;
  // -1 in both means no cell is recorded. The order here is column then row, the reverse of
  // setEditCell()'s arguments.
  int editCol_ = -1, editRow_ = -1;
  double rowHeight_ = 18;
  double fontSize_ = 14;
  t_symbol *fontName_ = nullptr;
  juce::Component *patcherComponent_ = nullptr;
  // Starts at -1 because 0 is a real row index.
  int hoverRow_ = -1, hoverCol_ = -1;
  unsigned int lastKeyTime_ = 0;
  juce::String findText_;
  bool ignoreAllKeys_ = false;
  bool useCharHeight_ = false;
};


}  // namespace zek

#endif
