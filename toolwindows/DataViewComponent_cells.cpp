/* The data view component's side of the cell components: each cell
   operation turns the row index and column id into the row reference and
   column name and asks the model; the table's cells get their components
   here.  Main thread. */
#include "graphics/drawing/jgraphics_internal.h"
#include "toolwindows/DataViewComponent.h"
#include "toolwindows/cells/CellComponents.h"
#include "view/patcher/ZoomableComponent.h"
#include "zek/zek_atomformat.h"
#include "zek/zek_patcherview.h"
#include "graphics/text/utf8text.h"

namespace zek {

namespace {
// Room for the atoms of one cell when it is read as a number. Only the first atom is used, but a
// client may answer with several.
enum { NUMBER_ATOMS = 16 };
}

// n starts at 0, so a client that writes nothing gives a length of 0. length may be null when only
// the result code is wanted.
long DataViewComponent::getCellTextLength(int row, int col, int *length) {
  long n = 0;
  long r = jdataview_getcelltextlength(dv_, colname(col), rowref(row), &n);
  if (length) *length = (int)n;
  return r;
}

// Settles count so that callers can loop over values without further checks. With room for 16
// atoms, an answer of 20 becomes 16, and a failed call becomes 0 whatever was written to count.
long DataViewComponent::getCellValues(int row, int col, long *count, t_atom *values) {
  long capacity = *count;
  long r = jdataview_getcellvalue(dv_, colname(col), rowref(row), count, values);
  if (r != 0) *count = 0;
  /* a client that gave more than the buffer holds is read to its end */
  if (*count > capacity) *count = capacity;
  // A negative count would pass the upper limit above, so it is brought to 0 separately.
  if (*count < 0) *count = 0;
  return r;
}

void DataViewComponent::setCellValues(int row, int col, long count, t_atom *values) {
  jdataview_setcellvalue(dv_, colname(col), rowref(row), count, values);
}

// Gives 0 for a failed read or an empty cell, which a caller can't tell from a stored 0; use
// getCellValues() where the difference matters.
double DataViewComponent::getCellDoubleValue(int row, int col) {
  t_atom a[NUMBER_ATOMS];
  long n = NUMBER_ATOMS;
  if (getCellValues(row, col, &n, a) != 0 || n < 1) return 0;
  return (double)atom_getfloat(a);
}

int DataViewComponent::getCellIntegerValue(int row, int col) {
  t_atom a[NUMBER_ATOMS];
  long n = NUMBER_ATOMS;
  if (getCellValues(row, col, &n, a) != 0 || n < 1) return 0;
  return (int)atom_getlong(a);
}

void DataViewComponent::setCellDoubleValue(int row, int col, double v) {
  t_atom a;
  atom_setfloat(&a, v);
  setCellValues(row, col, 1, &a);
}

void DataViewComponent::setCellIntegerValue(int row, int col, int v) {
  t_atom a;
  atom_setlong(&a, v);
  setCellValues(row, col, 1, &a);
}

// The text "10 20" reaches the client as a single symbol when onesymbol is set, otherwise as the
// two integers 10 and 20. Null text counts as empty in both cases.
void DataViewComponent::setCellTextValue(int row, int col, const char *text, int onesymbol) {
  if (onesymbol) {
    t_atom a;
    atom_setsym(&a, gensym(text ? text : ""));
    setCellValues(row, col, 1, &a);
    return;
  }
  long n = 0;
  t_atom *av = nullptr;
  atom_setparse(&n, &av, text ? text : "");
  setCellValues(row, col, n, av);
  // atom_setparse() allocated the array and this function owns it, so it is freed only after the
  // client has been given the values.
  if (av) sysmem_freeptr(av);
}

bool DataViewComponent::canEditCell(int row, int col) {
  return jdataview_getcelleditable(dv_, colname(col), rowref(row)) != 0;
}

long DataViewComponent::getCellUnitSyms(int row, int col, long *count, t_atom **symbols) {
  return jdataview_getcellunitsyms(dv_, colname(col), rowref(row), count, symbols);
}

void DataViewComponent::getCellFileTypes(int row, int col, long *count, long **types, char *allocated) {
  jdataview_getcellfiletypes(dv_, colname(col), rowref(row), count, types, allocated);
}

long DataViewComponent::getCellDescription(int row, int col, char *text) {
  // Emptied first, so the caller reads an empty string when the client writes no description. The
  // result is 0 either way, which leaves the text as the only sign of an answer.
  if (text) text[0] = 0;
  jdataview_getcelldescription(dv_, colname(col), rowref(row), text);
  return 0;
}

double DataViewComponent::getCellIndent(int row, int col) {
  return jdataview_getcellindent(dv_, colname(col), rowref(row));
}

juce::String DataViewComponent::getCellFilterVal(int row, int col) {
  t_symbol *s = jdataview_getcellfilterval(dv_, colname(col), rowref(row));
  return s ? zek::fromUTF8(s->s_name) : juce::String();
}

// count is the room in items on entry and the number of items on return, as in getCellValues(); a
// failed call gives an empty menu.
long DataViewComponent::getCellMenu(int row, int col, long *count, t_atom *items, char **enabled) {
  long capacity = *count;
  long r = jdataview_getcellmenu(dv_, colname(col), rowref(row), count, items, enabled);
  if (r != 0) *count = 0;
  if (*count > capacity) *count = capacity;
  return r;
}

void DataViewComponent::getCellIcon(int row, int col, struct _jsurface **icon) {
  jdataview_getcellicon(dv_, colname(col), rowref(row), icon);
}

void DataViewComponent::notifyBeginChange(int row, int col) {
  jdataview_begincellchange(dv_, colname(col), rowref(row));
}

// A cell component doesn't pass the selection state, so it is asked of the table here; with no
// table the cell is painted as unselected.
void DataViewComponent::doPaintCell(juce::Graphics &g, int row, int col, int width, int height) {
  paintCell(g, row, col, width, height, table_ && table_->isRowSelected(row));
}

void DataViewComponent::customPaint(t_symbol *msg, juce::Graphics &g, int row, int col, int width, int height,
                                    bool selected) {
  juce::AffineTransform t;
  // Without a zoom controller t stays the identity, and the client draws unscaled.
  if (view::ZoomController *z = getZoomController()) t = z->getTransformForPaint();
  t_jgraphics *jg = jgraphics_create_internal(g, t, width, height);
  // The context wraps g, which is good only during this paint. The view holds it just for the
  // client's call and is reset before the context is destroyed, so it can't keep a pointer to a
  // dead one.
  if (patcherView_) patcherview_set_jgraphics(patcherView_, jg);
  jdataview_clientpaintcell(dv_, msg, patcherView_, col, row, width, height, selected);
  if (patcherView_) patcherview_set_jgraphics(patcherView_, nullptr);
  if (jg) jgraphics_destroy(jg);
}

juce::Component *DataViewComponent::newCustomComponent(long kind, long options) {
  return cell_newcomponent(this, kind, options);
}

juce::Component *DataViewComponent::refreshComponentForCell(int row, int col, bool, juce::Component *existing) {
  t_jcolumn *column = jdataview_id2column(dv_, col);
  long options = 0, kind = 0;
  // A column with a component message lets the client choose kind and options for each cell;
  // otherwise the column's fixed kind serves all its rows with options 0.
  if (column && jcolumn_getrowcomponentmsg(column)) kind = jdataview_getcellcomponent(dv_, col, row, &options);
  else if (column) kind = jcolumn_getcomponent(column);
  if (kind == 0) {
    delete existing;
    return nullptr;
  }
  void *ref = rowref(row);
  auto *cell = dynamic_cast<DataTableCellComponent *>(existing);
  // A component is kept only while it stands for the same item. If row 3 showed item A and shows B
  // after a sort, A's component is deleted and a new one made, so no state of A carries over to B.
  if (!cell || cell->getRowRef() != ref) {
    delete existing;
    cell = dynamic_cast<DataTableCellComponent *>(newCustomComponent(kind, options));
    if (!cell) return nullptr;
  }
  // Keeps a click on the row itself from taking the keyboard focus.
  if (table_)
    if (juce::Component *rc = table_->getComponentForRowNumber(row)) rc->setMouseClickGrabsKeyboardFocus(false);
  cell->setRowAndColumn(row, col);
  cell->setRowRef(ref);
  return cell;
}

void DataViewComponent::refreshCustomComponentsForRow(int row) {
  if (!table_) return;
  // JUCE has components only for rows on screen, so a row scrolled out of view gives null and
  // needs no refresh.
  juce::Component *rc = table_->getComponentForRowNumber(row);
  if (!rc) return;
  // Cells still bound to another item are passed over here; refreshComponentForCell() replaces
  // those.
  void *ref = rowref(row);
  for (int i = 0; i < rc->getNumChildComponents(); i++)
    if (auto *cell = dynamic_cast<DataTableCellComponent *>(rc->getChildComponent(i)))
      if (cell->getRowRef() == ref) cell->setRowAndColumn(row, cell->column());
}

}  // namespace zek
