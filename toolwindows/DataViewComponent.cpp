/* The data view component: the toolkit table's model, its header kept in
   step with the model's columns, and the reactions to the model's
   notifications.  Cell text goes into stack buffers; nothing is allocated
   per painted cell.  Main thread. */
#include "toolwindows/DataViewComponent.h"

#include <cmath>
#include <cstring>

#include "graphics/drawing/jgraphics_internal.h"
#include "graphics/text/nativetext.h"
#include "toolwindows/cells/CellComponents.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_types.h"
#include "view/patcher/ZoomableComponent.h"
#include "zek/zek_jdrag.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_patcherview.h"
#include "zek/zek_preferences.h"
#include "graphics/text/utf8text.h"

namespace zek {

namespace {

enum { TEXT_SIZE = 2048 };
// These values go unchanged into the toolkit header's addColumn, so they must keep the numbers of
// its own column property flags. A visible, resizable and sortable column is 1 + 2 + 16 = 19, and
// 32 is added when it starts out sorted forwards.
enum { FLAG_VISIBLE = 1, FLAG_RESIZABLE = 2, FLAG_DRAGGABLE = 4, FLAG_HIDEABLE = 8, FLAG_SORTABLE = 16,
       FLAG_FORWARDS = 32 };

juce::Colour colour(const t_jrgba &c) { return juce_color_from_jrgba(&c); }

// With a null ref the model is asked for the plain stripe colour instead of a row's own; the
// background and the gradients use it that way. Opaque black is what shows if the model leaves the
// colour untouched.
juce::Colour row_colour(t_jdataview *dv, void *ref, long odd) {
  t_jrgba c = {0, 0, 0, 1};
  jdataview_getrowcolor(dv, ref, odd, &c);
  return colour(c);
}

/* the notification names, made once and compared by identity */
struct Names {
  // The initialiser in names() fills these by position, so a new name has to go into the same
  // place in both lists. A name put in only one of them would shift the later ones and send
  // notifications to the wrong branch.
  t_symbol *update, *insetchanged, *numrowschanged, *columnadded, *columnadded_hidden, *columndeleted,
      *columnnamechanged, *rowheightchanged, *columnwidthchanged, *columnminmaxchanged, *hideablechanged,
      *visibilitychanged, *sortablechanged, *draggablechanged, *fontnamechanged, *fontsizechanged,
      *canselectchanged, *showrow, *selectcell, *cellchanged1, *rowchanged, *cellschanged, *rowcolorchanged,
      *sortcolumn, *resort, *rowenabled, *cellenabled, *editcell, *keyfocuschanged, *borderchanged, *wantfree,
      *showallcolumns, *usecharheight;
};
const Names &names() {
  // Built on the first call and kept. gensym gives one symbol for one spelling, which is why
  // handleNotification can compare pointers. "1cellchanged" is held in cellchanged1, because a C++
  // name cannot begin with a digit.
  static const Names n = {gensym("update"), gensym("insetchanged"), gensym("numrowschanged"),
                          gensym("columnadded"), gensym("columnadded_hidden"), gensym("columndeleted"),
                          gensym("columnnamechanged"), gensym("rowheightchanged"), gensym("columnwidthchanged"),
                          gensym("columnminmaxchanged"), gensym("hideablechanged"), gensym("visibilitychanged"),
                          gensym("sortablechanged"), gensym("draggablechanged"), gensym("fontnamechanged"),
                          gensym("fontsizechanged"), gensym("canselectchanged"), gensym("showrow"),
                          gensym("selectcell"), gensym("1cellchanged"), gensym("rowchanged"),
                          gensym("cellschanged"), gensym("rowcolorchanged"), gensym("sortcolumn"),
                          gensym("resort"), gensym("rowenabled"), gensym("cellenabled"), gensym("editcell"),
                          gensym("keyfocuschanged"), gensym("borderchanged"), gensym("wantfree"),
                          gensym("showallcolumns"), gensym("usecharheight")};
  return n;
}

}  // namespace

// Only the font exists after this; the table is made in patchervis. Until then table_ is tested
// before use, and calls that need it do nothing or give an empty answer.
DataViewComponent::DataViewComponent(t_jdataview *dv) : dv_(dv) {
  fontName_ = preferences_getsym("system_fontname");
  rebuildFont();
}

// The order matters: patcherinvis takes this object off the table's header, so it has to run while
// the table still lives. deleteAllChildren then deletes the table, and the plain pointer to it is
// cleared.
DataViewComponent::~DataViewComponent() {
  releaseDrag();
  patcherinvis(patcherView_);
  deleteAllChildren();
  table_ = nullptr;
}

// Builds font_ anew from fontName_, fontSize_ and useCharHeight_, so it has to be called after a
// change to one of them. A null or empty name falls back to the default sans face.
void DataViewComponent::rebuildFont() {
  juce::String name = fontName_ && *fontName_->s_name ? zek::fromUTF8(fontName_->s_name)
                                                      : juce::Font::getDefaultSansSerifFontName();
  font_.reset();
  /* the installed stand-in of a generic family ("Arial"), as box text has */
  name = zek::installedFamilyName(name);
  /* A family with no face here measures as all ascent: its text would sit
     on the cell's floor with the descenders cut.  The default sans face
     stands in, as the system's own font matching would. */
  if (juce::Font(name, 10.0f, 0).getDescent() <= 0) name = juce::Font::getDefaultSansSerifFontName();
  if (useCharHeight_) {
    /* the size is the height of the characters above the baseline */
    font_ = std::make_unique<juce::Font>(name, 1.0f, 0);
    // The font is first made 1 high to measure which share of its height lies above the baseline.
    // With a share of 0.8 and a size of 12 the height becomes 12 / 0.8 = 15, whose ascent is 12
    // again. The lower bounds of 0.001 keep a face that reports zero from causing a division by
    // zero.
    float ratio = font_->getAscent() / juce::jmax(0.001f, font_->getHeight());
    font_->setHeight((float)fontSize_ / juce::jmax(0.001f, ratio));
  } else {
    font_ = std::make_unique<juce::Font>(name, (float)fontSize_, 0);
  }
}

/* ---- life cycle ---- */

void DataViewComponent::patchervis(t_object *pv) {
  // Makes the table and brings it to the model's present state, since settings changed earlier had
  // no table to act on. The columns are not added here; they come with the "update" notification
  // through initializeTable.
  patcherView_ = pv;
  fontName_ = preferences_getsym("system_fontname");
  /* a size given before this component existed was never notified to it */
  if (jdataview_getfontsize(dv_) > 0) fontSize_ = jdataview_getfontsize(dv_);
  rebuildFont();
  table_ = new DataTableComponent(this, this);
  addAndMakeVisible(table_);
  table_->setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
  // A click alone does not move the keyboard focus to the table. cellClicked asks for the focus
  // itself, in single selection.
  table_->setMouseClickGrabsKeyboardFocus(false);
  table_->setRowHeight((int)rowHeight_);
  table_->getHeader().setSize(table_->getHeader().getWidth(), (int)jdataview_getcolumnheaderheight(dv_));
  table_->setHeaderHeight((int)jdataview_getcolumnheaderheight(dv_));
  table_->getHeader().addListener(this);
  // The horizontal bar is offered only when the right column does not size itself, as a column
  // that is stretched to the free width leaves nothing to scroll to.
  table_->getViewport()->setScrollBarsShown(true, jdataview_getautosizerightcolumn(dv_) == 0, false, false);
  table_->setOutlineThickness((int)jdataview_getborderthickness(dv_));
  // The component may have got its size before the table existed, when resized() returned at once,
  // so the table is placed here.
  resized();
}

void DataViewComponent::deferredInitHack() {
  juce::Component *pc = nullptr;
  if (patcherView_)
    if (method fn = getfn(patcherView_, gensym("patchercomponent"))) fn(patcherView_, &pc);
  if (!pc) return;
  // Kept so that patcherinvis can take the listener off again; from here on
  // componentMovedOrResized follows the size of the patcher's component.
  patcherComponent_ = pc;
  pc->addComponentListener(this);
  /* a view kept without a window of its own (a tool window's) has no size
     to follow: the window that shows the table sizes it */
  if (pc->getBounds().isEmpty()) return;
  // The present size goes in as the starting value, so a dimension the model does not change stays
  // as it is. The size is applied only when the model returns nonzero.
  double w = getWidth(), h = getHeight();
  if (jdataview_containersize(dv_, pc->getWidth(), pc->getHeight(), &w, &h)) setSize((int)w, (int)h);
}

void DataViewComponent::patcherinvis(t_object *) {
  // Clearing the pointer lets this run more than once: the destructor calls it again after an
  // earlier call. The table and patcherView_ stay, only the listening ends.
  if (patcherComponent_) {
    patcherComponent_->removeComponentListener(this);
    patcherComponent_ = nullptr;
  }
  if (table_) table_->getHeader().removeListener(this);
}

void DataViewComponent::componentMovedOrResized(juce::Component &c, bool, bool resized) {
  // Moves alone are ignored. setSize lays the table out through resized() before it returns, so
  // autoSizeRightColumn below already measures the new width.
  if (!resized) return;
  double w = getWidth(), h = getHeight();
  if (jdataview_containersize(dv_, c.getWidth(), c.getHeight(), &w, &h)) {
    setSize((int)w, (int)h);
    autoSizeRightColumn();
  }
}

void DataViewComponent::resized() {
  if (!table_) return;
  int inset = (int)jdataview_getinset(dv_);
  // The inset comes off each side: a component of 200 by 100 with an inset of 5 holds a table of
  // 190 by 90 at 5, 5.
  table_->setBounds(getLocalBounds().reduced(inset));
}

void DataViewComponent::lookAndFeelChanged() {
  // A data view with a font of its own keeps it; only one that uses the system font follows a
  // change of the preference.
  if (!jdataview_getusesystemfont(dv_)) return;
  fontName_ = preferences_getsym("system_fontname");
  rebuildFont();
}

void DataViewComponent::grabFocus() {
  // When the data view overrides focus, or there is no table yet, the component itself takes the
  // keyboard instead of the table.
  if (!table_ || jdataview_getoverridefocus(dv_)) grabKeyboardFocus();
  else table_->grabKeyboardFocus();
}

/* ---- painting ---- */

int DataViewComponent::getNumRows() { return (int)jdataview_getnumrows(dv_); }

void DataViewComponent::paintRowBackground(juce::Graphics &g, int row, int width, int height, bool selected) {
  (void)width;
  // The insets leave a strip free above and below the fill: a row 20 high with insets of 1 and 1
  // is filled from y = 1 for 18 pixels. The fills span the clip and not the given width, so they
  // also cover what lies right of the last column.
  long top = 1, bottom = 1;
  jdataview_getrowinset(dv_, &top, &bottom);
  juce::Rectangle<int> clip = g.getClipBounds();
  int y = (int)top, h = height - (int)top - (int)bottom;
  void *ref = rowref(row);
  // Draws a white line one pixel thick at the outer edge of each inset that is not zero, whatever
  // the size of the inset. The selected case below returns before using it.
  auto lines = [&](int x0, int w) {
    g.setColour(juce::Colours::white);
    if (top) g.fillRect(x0, 0, w, 1);
    if (bottom) g.fillRect(x0, height - 1, w, 1);
  };
  // With a custom select colour this step is skipped, and a selected row is painted by the same
  // rules as the others, its colours coming from the model's answers.
  if (selected && !jdataview_getcustomselectcolor(dv_)) {
    t_jrgba s;
    jdataview_getselectcolor(dv_, &s);
    juce::Colour c = colour(s);
    if (jdataview_getusegradient(dv_)) g.setGradientFill(juce::ColourGradient(c.brighter(0.5f), 0, 0, c, 0, (float)height, false));
    else g.setColour(c);
    g.fillRect(clip.getX(), y, clip.getWidth(), h);
    return;
  }
  // Here the colour is asked for column by column. Only visible columns are walked, since
  // getColumnPosition counts by visible index.
  if (jdataview_colorbycell(dv_)) {
    juce::TableHeaderComponent &header = table_->getHeader();
    int right = 0;
    for (int i = 0, n = header.getNumColumns(true); i < n; i++) {
      int id = header.getColumnIdOfIndex(i, true);
      juce::Rectangle<int> r = header.getColumnPosition(i);
      t_jrgba c = {1, 1, 1, 1};
      jdataview_getcellcolor(dv_, colname(id), ref, row & 1, &c);
      g.setColour(colour(c));
      g.fillRect(r.getX(), y, r.getWidth(), h);
      lines(r.getX(), r.getWidth());
      right = r.getRight();
    }
    /* right of the last column, as far as the clip reaches: a redrawn cell's
       clip may end before the columns do */
    if (int rest = clip.getRight() - right; rest > 0) {
      g.setColour(row_colour(dv_, ref, row & 1));
      g.fillRect(right, y, rest, h);
      lines(right, rest);
    }
    return;
  }
  if (jdataview_getusegradient(dv_)) {
    // The two stripe colours are asked for without a row, so each unselected row gets the same
    // gradient, from the first at its top to the second at its bottom.
    g.setGradientFill(juce::ColourGradient(row_colour(dv_, nullptr, 0), 0, 0, row_colour(dv_, nullptr, 1), 0,
                                           (float)height, false));
  } else {
    g.setColour(row_colour(dv_, ref, row & 1));
  }
  g.fillRect(clip.getX(), y, clip.getWidth(), h);
  lines(clip.getX(), clip.getWidth());
}

void DataViewComponent::paintBackground(juce::Graphics &g, int x, int, int width, int height) {
  // A row height of zero would leave the stripe loop below standing on one spot forever, hence the
  // 1.
  double rh = rowHeight_ > 0 ? rowHeight_ : 1;
  int start = (int)(backgroundStartRow_ * rh);
  g.reduceClipRegion(0, 0, width, height);
  bool gradient = jdataview_getusegradient(dv_) != 0;
  juce::Colour c0 = row_colour(dv_, nullptr, 0), c1 = row_colour(dv_, nullptr, 1);
  double b = start;
  // Stripes go on from the end of the rows, k counting from the first of them. With rows 18 high,
  // a start of 54 and a height of 100 they are drawn at 54, 72 and 90 in the colours c0, c1, c0;
  // the next, at 108, ends the loop.
  for (long k = 0; b <= height; k++) {
    if (gradient) g.setGradientFill(juce::ColourGradient(c0, 0, (float)b, c1, 0, (float)(b + rh), false));
    else g.setColour(k & 1 ? c1 : c0);
    g.fillRect(0, (int)b, width, (int)rh);
    b = (double)(long)(b + rh);
  }
  /* the rows may fill the view: no background below them, no grid line */
  if (jdataview_getdrawgrid(dv_) && table_ && start < height) {
    g.setColour(juce::Colours::black.withAlpha(0.2f));
    juce::TableHeaderComponent &header = table_->getHeader();
    for (int i = 0, n = header.getNumColumns(true); i < n; i++) {
      juce::Rectangle<int> r = header.getColumnPosition(i);
      // Header positions do not include the horizontal scroll, so x is taken off. A column ending
      // at 150 in a view scrolled by 40 gets its line at 109, in step with the line paintCell
      // draws at the last pixel of each cell.
      int e = r.getRight() - x;
      if (e < width) g.fillRect(e - 1, start, 1, height - start);
    }
  }
}

long DataViewComponent::getCellText(int row, int col, char *text, int size) {
  // The model's result is passed on as it is; paintCell takes 0 to mean that there is text to
  // draw.
  return jdataview_getcelltext(dv_, colname(col), rowref(row), text, size);
}

void DataViewComponent::getCellTextColour(int row, int col, juce::Colour &c) {
  t_jrgba k = {0, 0, 0, 1};
  jdataview_getcelltextcolor(dv_, colname(col), rowref(row), &k);
  c = colour(k);
}

long DataViewComponent::getCellTextStyle(int row, int col) {
  // The model answers style and alignment together, but only the style is used: drawCellText sets
  // the text left and centred vertically.
  long style = 0, align = 0;
  jdataview_getcelltextstyle(dv_, colname(col), rowref(row), &style, &align);
  return style;
}

void DataViewComponent::drawCellText(juce::Graphics &g, juce::Colour c, const char *text, double indent, int width,
                                     int height, long style) {
  // A copy, so that the style flags of one cell do not stay in the shared font_ and show up in the
  // next.
  juce::Font f(*font_);
  if (style) f.setStyleFlags((int)style);
  g.setColour(c);
  g.setFont(f);
  g.drawText(zek::fromUTF8(text), (int)(4 + indent), 0, (int)(width - 4), height,
             juce::Justification::centredLeft, true);
}

void DataViewComponent::paintCell(juce::Graphics &g, int row, int col, int width, int height, bool selected) {
  t_jcolumn *column = jdataview_id2column(dv_, col);
  t_symbol *custom = column ? jcolumn_getcustompaint(column) : nullptr;
  // A column with a custom paint message draws its whole content itself and no text is fetched for
  // it. The selected state goes only to that message; plain text takes its colour from the model
  // either way.
  if (custom) {
    customPaint(custom, g, row, col, width, height, selected);
  } else {
    char text[TEXT_SIZE];
    // An empty string to begin with, so that the buffer can be read even if the model writes
    // nothing into it.
    text[0] = 0;
    if (getCellText(row, col, text, TEXT_SIZE) == 0) {
      juce::Colour c;
      getCellTextColour(row, col, c);
      long style = getCellTextStyle(row, col);
      double indent = jdataview_getcellindent(dv_, colname(col), rowref(row));
      drawCellText(g, c, text, indent, width, height, style);
    }
  }
  // Drawn last, so that the line lies above the text or the custom painting of the cell.
  if (jdataview_getdrawgrid(dv_)) {
    g.setColour(juce::Colours::black.withAlpha(0.2f));
    g.fillRect(width - 1, 0, 1, height);
  }
}


juce::Component *DataViewComponent::getCellComponent(int row, int col) {
  if (!table_) return nullptr;
  // The table makes row components only for rows on screen, so a row scrolled out of sight gives
  // null here and callers must expect that.
  juce::Component *rc = table_->getComponentForRowNumber(row);
  if (!rc) return nullptr;
  static const juce::Identifier kColumn("_tableColumnId"), kPlaceholder("_accessiblePlaceholder");
  for (int i = rc->getNumChildComponents(); --i >= 0;) {
    juce::Component *c = rc->getChildComponent(i);
    if (c->getProperties().contains(kPlaceholder)) continue;
    // The toolkit's table notes the column id as a property on each cell component it holds. The
    // children are searched by it, since their order need not be that of the columns.
    if ((int)c->getProperties()[kColumn] == col) return c;
  }
  return nullptr;
}

void DataViewComponent::editCell(int row, int col) {
  juce::Component *c = getCellComponent(row, col);
  // A row out of sight has no cell component. Scrolling to it makes the table create one, so the
  // second search can succeed; if it still finds none, the cast gives null and nothing is edited.
  if (!c && table_) {
    table_->scrollToEnsureRowIsOnscreen(row);
    c = getCellComponent(row, col);
  }
  if (auto *cell = dynamic_cast<DataTableCellComponent *>(c)) cell->edit();
}

void DataViewComponent::setCellEnabled(int row, int col, int enabled) {
  if (juce::Component *c = getCellComponent(row, col)) c->setEnabled(enabled != 0);
}

// Reaches the visible columns of a row that is on screen. The state is set on the cell components
// and not kept here.
void DataViewComponent::enableRow(int row, int enabled) {
  if (!table_) return;
  juce::TableHeaderComponent &header = table_->getHeader();
  for (int i = 0, n = header.getNumColumns(true); i < n; i++)
    setCellEnabled(row, header.getColumnIdOfIndex(i, true), enabled);
}

/* ---- columns ---- */

int DataViewComponent::determineColumnFlags(t_jcolumn *c) {
  int f = 0;
  if (jcolumn_getvisible(c)) f |= FLAG_VISIBLE;
  // A column can be resized only if its limits leave room: 50 to 200 can, 50 to 50 is fixed.
  if (jcolumn_getmaxwidth(c) > jcolumn_getminwidth(c)) f |= FLAG_RESIZABLE;
  if (jcolumn_getdraggable(c)) f |= FLAG_DRAGGABLE;
  if (jcolumn_gethideable(c)) f |= FLAG_HIDEABLE;
  if (jcolumn_getsortable(c)) {
    f |= FLAG_SORTABLE;
    if (jcolumn_getinitiallysorted(c)) f |= FLAG_FORWARDS;
  }
  return f;
}

void DataViewComponent::initializeTable() {
  if (!table_) return;
  for (long n = 0, count = jdataview_getnumcolumns(dv_); n < count; n++) {
    t_jcolumn *c = jdataview_getnthcolumn(dv_, n);
    // Columns the header already has are passed over, so a repeated "update" adds only what is new
    // and leaves existing widths and order alone.
    if (c && table_->getHeader().getIndexOfColumnId((int)jcolumn_getid(c), false) < 0) addColumn(c);
  }
}

void DataViewComponent::addColumn(t_jcolumn *c) {
  if (!table_ || !c) return;
  juce::TableHeaderComponent &header = table_->getHeader();
  int id = (int)jcolumn_getid(c);
  if (header.getIndexOfColumnId(id, false) >= 0) return;
  // -1 adds the column at the end. It stays so when no column to insert before is named, when that
  // name is not known to the model, or when the header does not show that column.
  int index = -1;
  if (t_symbol *before = jcolumn_getinsertbefore(c))
    if (t_jcolumn *b = jdataview_getnamedcolumn(dv_, before)) index = header.getIndexOfColumnId((int)jcolumn_getid(b), true);
  t_symbol *label = jcolumn_getlabel(c);
  header.addColumn(zek::fromUTF8(label ? label->s_name : ""), id, (int)jcolumn_getwidth(c),
                   (int)jcolumn_getminwidth(c), (int)jcolumn_getmaxwidth(c), determineColumnFlags(c), index);
}

void DataViewComponent::removeColumn(t_jcolumn *c) {
  if (table_ && c) table_->getHeader().removeColumn((int)jcolumn_getid(c));
}

void DataViewComponent::setColumnName(t_jcolumn *c, t_symbol *label) {
  if (table_ && c) table_->getHeader().setColumnName((int)jcolumn_getid(c), zek::fromUTF8(label ? label->s_name : ""));
}

void DataViewComponent::setColumnVisible(t_jcolumn *c, int visible) {
  if (table_ && c) table_->getHeader().setColumnVisible((int)jcolumn_getid(c), visible != 0);
}

/* The header keeps no setter for one flag: a column is re-added with its
   width, position and the changed flags. */
void DataViewComponent::setColumnFlag(t_jcolumn *c, int bit, int on) {
  if (!table_ || !c) return;
  juce::TableHeaderComponent &header = table_->getHeader();
  int id = (int)jcolumn_getid(c);
  int index = header.getIndexOfColumnId(id, false);
  if (index < 0) return;
  // The flags start from the model's present settings and the one bit is then forced on or off.
  // Visibility is taken from the header afterwards, so FLAG_VISIBLE cannot be changed through
  // here.
  int flags = determineColumnFlags(c);
  flags = on ? (flags | bit) : (flags & ~bit);
  bool visible = header.isColumnVisible(id);
  flags = visible ? (flags | FLAG_VISIBLE) : (flags & ~FLAG_VISIBLE);
  // 64 is the toolkit's flag for sorted backwards, the partner of FLAG_FORWARDS. The header's
  // present sort state replaces the column's initial one; otherwise changing some other flag would
  // move the sort mark back.
  int sorted = header.getSortColumnId() == id ? (header.isSortedForwards() ? FLAG_FORWARDS : 64) : 0;
  flags &= ~(FLAG_FORWARDS | 64);
  flags |= sorted;
  // Name, width and position have to be read before the column is removed, since the header
  // forgets them with it. The index counts hidden columns too, so the column returns to the same
  // place in the full list.
  juce::String name = header.getColumnName(id);
  int width = header.getColumnWidth(id);
  header.removeListener(this);
  header.removeColumn(id);
  header.addColumn(name, id, width, (int)jcolumn_getminwidth(c), (int)jcolumn_getmaxwidth(c), flags, index);
  // Without this the later changes of the header would no longer reach tableColumnsChanged and the
  // two methods beside it.
  header.addListener(this);
}

void DataViewComponent::showInvisibleColumns() {
  for (long n = 0, count = jdataview_getnumcolumns(dv_); n < count; n++) {
    t_jcolumn *c = jdataview_getnthcolumn(dv_, n);
    if (c && !jcolumn_getvisible(c)) {
      c->c_hidden = 0;
      setColumnVisible(c, 1);
    }
  }
}

void DataViewComponent::updateColumnVisibility() {
  if (!table_ || !dv_) return;
  // The reverse of setColumnVisible: the header is read and the result written into the model's
  // columns, so that a column the user hides in the header's menu is hidden in the model as well.
  juce::TableHeaderComponent &header = table_->getHeader();
  for (int i = 0, n = header.getNumColumns(false); i < n; i++) {
    int id = header.getColumnIdOfIndex(i, false);
    if (t_jcolumn *c = jdataview_id2column(dv_, id)) c->c_hidden = header.isColumnVisible(id) ? 0 : 1;
  }
}

int DataViewComponent::getColumnAutoSizeWidth(int col) {
  t_jcolumn *c = jdataview_id2column(dv_, col);
  double w;
  if (c && jcolumn_getautosize(c)) {
    // The widest text counts, but at least 32, plus 8 for the margins: text of 120 gives 128 and
    // an empty column gives 40. Each row is asked for its text, so the cost grows with the number
    // of rows.
    w = 32;
    char text[TEXT_SIZE];
    for (int row = getNumRows(); --row >= 0;) {
      text[0] = 0;
      getCellText(row, col, text, TEXT_SIZE);
      if (text[0]) w = juce::jmax(w, (double)font_->getStringWidthFloat(zek::fromUTF8(text)));
    }
    w += 8;
  } else {
    long width = c ? jcolumn_getwidth(c) : 0;
    // A column without a width, or an id the model does not know, counts as 100.
    w = width ? (double)width : 100;
  }
  // Under a zoomed view the width is scaled and rounded: 128 at a zoom of 1.25 becomes 160.
  if (view::ZoomController *z = getZoomController()) return (int)std::lround(w * z->getZoomFactor());
  return (int)w;
}

void DataViewComponent::autoSizeRightColumn() {
  if (!table_ || !jdataview_getautosizerightcolumn(dv_)) return;
  juce::TableHeaderComponent &header = table_->getHeader();
  int n = header.getNumColumns(true);
  if (n < 1) return;
  // With an inset of 2 and other columns of 100 and 80, 183 is used; in a view 400 wide the last
  // column gets the remaining 217.
  double used = (double)jdataview_getinset(dv_) + 1;
  for (int i = 0; i < n - 1; i++) used += header.getColumnWidth(header.getColumnIdOfIndex(i, true));
  double remaining = (double)table_->getViewport()->getMaximumVisibleWidth() - used;
  int last = header.getColumnIdOfIndex(n - 1, true);
  t_jcolumn *c = jdataview_id2column(dv_, last);
  if (!c || remaining <= 0) return;
  // The width is not limited to the column's range: if the free space falls outside it, the column
  // keeps the width it has.
  if (remaining < jcolumn_getminwidth(c) || remaining > jcolumn_getmaxwidth(c)) return;
  // This is reported back through tableColumnsResized, which comes here again. It settles, because
  // the last column's own width is not part of the sum and the second pass finds the same number.
  header.setColumnWidth(last, (int)remaining);
}

void DataViewComponent::updateContent() {
  if (!table_) return;
  // Done before the table updates its rows, so that they are laid out with the final column
  // widths.
  autoSizeRightColumn();
  table_->updateContent();
}

void DataViewComponent::setNumRows(int n) {
  // The empty stripes begin after the last row, so the row count is also the row at which
  // paintBackground starts.
  backgroundStartRow_ = n;
  updateContent();
}

void DataViewComponent::tableColumnsChanged(juce::TableHeaderComponent *) {
  autoSizeRightColumn();
  updateColumnVisibility();
}
void DataViewComponent::tableColumnsResized(juce::TableHeaderComponent *) { autoSizeRightColumn(); }
void DataViewComponent::tableSortOrderChanged(juce::TableHeaderComponent *) { autoSizeRightColumn(); }

/* ---- sorting ---- */

void DataViewComponent::sortOrderChanged(int col, bool forwards) {
  // 0 means that no column is sorted. resort() passes it on when the header has no sort column,
  // and the rows then keep their order.
  if (!col) return;
  jdataview_sort(dv_, colname(col), forwards ? 1 : 0);
  updateContent();
}

void DataViewComponent::sortColumn(int col, bool forwards) {
  if (!table_) return;
  /* forced: the header reports the order even when it was already so */
  table_->getHeader().setSortColumnId(col, forwards);
  // The sorting itself is not done here: the header tells the table, which calls sortOrderChanged,
  // and that has the model sort. Clicks on the header take the same way.
  table_->getHeader().reSortTable();
}

void DataViewComponent::resort() {
  if (!table_) return;
  sortColumn(table_->getHeader().getSortColumnId(), table_->getHeader().isSortedForwards());
}

long DataViewComponent::getSortColumn() { return table_ ? table_->getHeader().getSortColumnId() : 0; }

/* ---- mouse ---- */

void DataViewComponent::doColumnCustomMenu(int row, int col, const juce::MouseEvent &) {
  long count = 0;
  t_atom *items = nullptr;
  char *enabled = nullptr;
  jdataview_getcolumnmenuforcell(dv_, colname(col), rowref(row), &count, items, &enabled);
  juce::PopupMenu menu;
  for (long i = 0; items && i < count; i++) {
    char *text = nullptr;
    long size = 0;
    atom_gettext(1, items + i, &size, &text, 0);
    juce::String s = zek::fromUTF8(text ? text : "");
    if (text) sysmem_freeptr(text);
    if (s == "-") menu.addSeparator();
    else menu.addItem((int)i + 1, s, !enabled || enabled[i] != 0, false);
  }
  // Name and row are looked up now, because the rows may have been sorted or changed by the time
  // the user chooses. The callback holds the data view and not this component, and an id of 0
  // means the menu was dismissed.
  t_symbol *name = colname(col);
  void *ref = rowref(row);
  t_jdataview *dv = dv_;
  menu.showMenuAsync(juce::PopupMenu::Options(), [dv, name, ref](int id) {
    if (id) jdataview_cellcolumnmenuresult(dv, name, ref, id);
  });
}

void DataViewComponent::cellClicked(int row, int col, const juce::MouseEvent &e) {
  t_jcolumn *c = jdataview_id2column(dv_, col);
  if (c && jcolumn_getcustommenu_setmsg(c)) doColumnCustomMenu(row, col, e);
  // With multiple selection the table handles the click and its modifier keys; selecting here
  // would reduce the selection to this one row. In single selection the model hears of a newly
  // selected row through selectedRowsChanged first, and of the cell just after.
  if (!jdataview_getcanselectmultiple(dv_) && table_) {
    table_->selectRow(row);
    table_->grabKeyboardFocus();
  }
  jdataview_selected(dv_, c ? jcolumn_getname(c) : nullptr, rowref(row));
}

void DataViewComponent::cellDoubleClicked(int row, int col, const juce::MouseEvent &) {
  jdataview_doubleclick(dv_, colname(col), rowref(row));
}

void DataViewComponent::selectedRowsChanged(int row) {
  // The toolkit gives -1 when nothing is selected any more; the model is not told of that.
  if (row >= 0) jdataview_selectedrow(dv_, rowref(row));
}

void DataViewComponent::notifyCellClicked(int row, int col) {
  // Unlike cellClicked, this selects the row in multiple selection too, and neither opens the
  // column's menu nor takes the focus.
  if (table_) table_->selectRow(row);
  jdataview_selected(dv_, colname(col), rowref(row));
}

void DataViewComponent::notifyCellContextualClicked(int row, int col) {
  if (table_) table_->selectRow(row);
  jdataview_contextualclick(dv_, colname(col), rowref(row));
}

void DataViewComponent::notifyEndChange(int row, int col) {
  // After "wantfree" the model gets no more ends of changes from here. A column that has no name
  // any more is skipped as well.
  if (freePending_ || !colname(col)) return;
  jdataview_endcellchange(dv_, colname(col), rowref(row));
}

void DataViewComponent::mouseEnteredCell(int row, int col, const juce::MouseEvent &) {
  jdataview_cellenter(dv_, colname(col), rowref(row));
  hoverRow_ = row;
  hoverCol_ = col;
}

void DataViewComponent::mouseExitedCell(int, int, const juce::MouseEvent &) {
  jdataview_cellexit(dv_);
  // -1 matches no cell, so the next move over a cell counts as new.
  hoverRow_ = hoverCol_ = -1;
}

void DataViewComponent::mouseMovedInCell(int row, int col, const juce::MouseEvent &) {
  // The table calls this for each movement of the mouse, but the model should hear only of a new
  // cell. Going from column 1 to column 2 of a row sends one more enter, with no exit between
  // them.
  if (row == hoverRow_ && col == hoverCol_) return;
  hoverRow_ = row;
  hoverCol_ = col;
  jdataview_cellenter(dv_, colname(col), rowref(row));
}

void DataViewComponent::tableHeaderMouse(int col, int kind) {
  // The kinds come from the table's tracking: 0 on entering the header, 1 while moving in it, 2 on
  // leaving. On leaving, the column is 0 and the model gets null for it.
  jdataview_columnheadermouse(dv_, col ? (t_object *)jdataview_id2column(dv_, col) : nullptr, kind);
}

juce::String DataViewComponent::getCellTooltip(int row, int col) {
  if (!table_) return {};
  juce::Rectangle<int> cell = table_->getCellPosition(col, row, true);
  t_rect r;
  rect_from_juce_rectangle(&cell, &r);
  char text[TEXT_SIZE];
  text[0] = 0;
  // A result other than 0 means no tooltip. The rectangle given to the model is relative to the
  // table, not to the screen.
  if (jdataview_getcelltooltip(dv_, colname(col), rowref(row), &r, text, TEXT_SIZE) != 0) return {};
  return zek::fromUTF8(text);
}

/* ---- keys ---- */

void DataViewComponent::returnKeyPressed(int row) {
  if (!table_ || !table_->isRowSelected(row)) return;
  // The model names the one column that answers the return key. If that cell is off screen, or is
  // not one of the data table's own cell components, the key has no effect.
  if (t_jcolumn *c = jdataview_getreturnkeycolumn(dv_)) {
    if (auto *cell = dynamic_cast<DataTableCellComponent *>(getCellComponent(row, (int)jcolumn_getid(c))))
      cell->returnKeyPressed();
    return;
  }
}

void DataViewComponent::deleteKeyPressed(int) {
  if (jdataview_getenabledeletekey(dv_)) jdataview_deleteselectedrows(dv_);
}

bool DataViewComponent::otherKeyPressed(const juce::KeyPress &key, int) {
  unsigned int now = juce::Time::getApproximateMillisecondCounter();
  // Keys typed with less than about a second between them build one search text: "a" and then "b"
  // look for "ab". After a longer pause the model first gets an empty text to end the old search,
  // and the new one starts with this key.
  if (now > lastKeyTime_ + 1000u) {
    findText_.clear();
    jdataview_keynavigate(dv_, (char *)"");
  }
  // A space is reported as used but not added to the search text, and it does not renew the time
  // limit.
  if (key.getTextCharacter() == ' ') return true;
  findText_ += juce::String::charToString(key.getTextCharacter());
  lastKeyTime_ = now;
  jdataview_keynavigate(dv_, (char *)findText_.toRawUTF8());
  return false;
}

/* ---- editing commands ---- */

juce::TextEditor *DataViewComponent::getCellTextEditor(int row, int col) {
  if (row < 0 || col < 0 || !getCellComponent(row, col)) return nullptr;
  // The cell only decides whether there is an edit to speak of; the editor itself is found as the
  // component that holds the keyboard focus. Negative positions stand for no cell.
  return dynamic_cast<juce::TextEditor *>(juce::Component::getCurrentlyFocusedComponent());
}

char DataViewComponent::enableCellTextMenu(bool any) {
  juce::TextEditor *e = getCellTextEditor(editRow_, editCol_);
  if (!e) return 0;
  // With any set an open editor is enough, which suits a command like paste; without it there must
  // be highlighted text to act on.
  return any || !e->getHighlightedText().isEmpty() ? 1 : 0;
}
void DataViewComponent::cellCopy() {
  if (juce::TextEditor *e = getCellTextEditor(editRow_, editCol_)) e->copy();
}
void DataViewComponent::cellPaste() {
  if (juce::TextEditor *e = getCellTextEditor(editRow_, editCol_)) e->paste();
}
void DataViewComponent::cellCut() {
  if (juce::TextEditor *e = getCellTextEditor(editRow_, editCol_)) e->cut();
}
void DataViewComponent::cellClear() {
  if (juce::TextEditor *e = getCellTextEditor(editRow_, editCol_)) e->clear();
}

/* ---- dragging rows out ---- */

void DataViewComponent::releaseDrag() {
  if (drag_) jdrag_free(drag_);
  // Cleared so that the destructor or the next drag does not free the same object again.
  drag_ = nullptr;
}

juce::var DataViewComponent::getDragSourceDescription(const juce::SparseSet<int> &rows) {
  // An empty value tells the toolkit not to start a drag. However many rows are selected, the
  // first of them supplies the object, and an object without a "candrag" method is taken as
  // willing.
  if (!jdataview_getdragenabled(dv_) || rows.isEmpty()) return {};
  t_object *obj = jdataview_getrowobject(dv_, rowref(rows[0]));
  if (!obj) return {};
  if (method candrag = zgetfn(obj, gensym("candrag")))
    if (!candrag(obj)) return {};
  /* a new drag starts only once the last one has ended: its object goes now */
  releaseDrag();
  t_object *drag = jdrag_new();
  if (!drag) return {};
  // The component owns the drag object from here on and keeps it after this call, since the
  // description handed to the toolkit holds only its text.
  drag_ = drag;
  jdrag_addsource(drag, obj, nullptr);
  t_symbol *s = jdrag_tostring(drag);
  return s ? juce::var(zek::fromUTF8(s->s_name)) : juce::var();
}

/* ---- what the data view asks ---- */

long DataViewComponent::getColumnIdOfIndex(long n, long onlyvisible) {
  return table_ ? table_->getHeader().getColumnIdOfIndex((int)n, onlyvisible != 0) : 0;
}

void DataViewComponent::appendColumnInfo(struct _dictionary *d) {
  if (!table_) return;
  juce::TableHeaderComponent &header = table_->getHeader();
  for (int i = 0, n = header.getNumColumns(false); i < n; i++) {
    int id = header.getColumnIdOfIndex(i, false);
    t_symbol *name = colname(id);
    // A hidden column is stored with the width 0, so width and visibility share one number. The
    // columns go in the header's present order.
    if (name) dictionary_appendlong(d, name, header.isColumnVisible(id) ? header.getColumnWidth(id) : 0);
  }
}

void DataViewComponent::selectAll() {
  if (table_) table_->selectRangeOfRows(0, getNumRows() - 1);
}
void DataViewComponent::deselectAll() {
  if (table_) table_->deselectAllRows();
}
long DataViewComponent::selectedRowCount() { return table_ ? table_->getNumSelectedRows() : 0; }

std::vector<void *> DataViewComponent::selectedRows() {
  std::vector<void *> out;
  if (!table_) return out;
  juce::SparseSet<int> s = table_->getSelectedRows();
  for (int i = 0; i < s.size(); i++)
    if (void *r = rowref(s[i])) out.push_back(r);
  return out;
}

std::vector<void *> DataViewComponent::allRows() {
  std::vector<void *> out;
  for (int i = 0, n = getNumRows(); i < n; i++) out.push_back(rowref(i));
  return out;
}

bool DataViewComponent::selectRowInView(long row) {
  if (!table_) return false;
  // The result only tells that there is a table to select in, not that the row exists.
  table_->selectRow((int)row);
  return true;
}

bool DataViewComponent::scrollToCell(long row, long) {
  if (!table_) return false;
  // Only the row is brought into view; the column is ignored.
  table_->scrollToEnsureRowIsOnscreen((int)row);
  return true;
}

bool DataViewComponent::getScrollValues(bool vertical, double *mn, double *mx, double *st, double *sz) {
  if (!table_) return false;
  juce::ScrollBar &b = vertical ? table_->getViewport()->getVerticalScrollBar()
                                : table_->getViewport()->getHorizontalScrollBar();
  // For content 1000 high in a view of 200 scrolled down by 300 this gives 0, 1000, 300 and 200.
  // Without a table the caller's values are left as they were.
  juce::Range<double> all = b.getRangeLimit(), cur = b.getCurrentRange();
  *mn = all.getStart(), *mx = all.getEnd(), *st = cur.getStart(), *sz = cur.getLength();
  return true;
}

bool DataViewComponent::setScrollValues(bool vertical, double start, double size) {
  if (!table_) return false;
  juce::ScrollBar &b = vertical ? table_->getViewport()->getVerticalScrollBar()
                                : table_->getViewport()->getHorizontalScrollBar();
  // The viewport listens to its bars, so moving the bar also moves the rows.
  b.setCurrentRange(start, size);
  return true;
}

bool DataViewComponent::setScrollBarsShown(bool vertical, bool horizontal) {
  if (!table_) return false;
  table_->getViewport()->setScrollBarsShown(vertical, horizontal, false, false);
  return true;
}

void DataViewComponent::updateFontPanel(bool show) { jdataview_updatefontpanelforclient(dv_, show ? 1 : 0); }

view::ZoomController *DataViewComponent::getZoomController() {
  if (!patcherView_) return nullptr;
  juce::Component *c = nullptr;
  object_method(patcherView_, gensym("getcomponent"), &c);
  // The view answers through the pointer. If it gives none, or one that cannot be zoomed, the
  // result is null and getColumnAutoSizeWidth leaves its width unscaled.
  auto *z = dynamic_cast<view::ZoomableComponent *>(c);
  return z ? z->getZoomController() : nullptr;
}

/* ---- notifications ---- */

void DataViewComponent::handleNotification(t_jdataview *dv, t_symbol *name, void *data) {
  const Names &n = names();
  // What data points to depends on the name: a column, a cell description or, for "showrow", a row
  // reference. Both casts are made up front, but each may be read only in the branches of names
  // that carry that type.
  auto *col = (t_jcolumn *)data;
  auto *cell = (t_celldesc *)data;
  // The branches only note what is to follow, and it is done once at the end. CONTENT updates the
  // columns and rows; REPAINT does that and then redraws the whole table.
  enum { NONE, CONTENT, REPAINT } after = NONE;
  juce::TableHeaderComponent *header = table_ ? &table_->getHeader() : nullptr;
  if (name == n.update) initializeTable(), after = CONTENT;
  else if (name == n.insetchanged) resized(), after = CONTENT;
  else if (name == n.numrowschanged) after = REPAINT;
  else if (name == n.columnadded) addColumn(col), after = CONTENT;
  else if (name == n.columnadded_hidden) addColumn(col);
  else if (name == n.columndeleted) removeColumn(col), after = CONTENT;
  else if (name == n.columnnamechanged) setColumnName(col, jcolumn_getlabel(col)), after = CONTENT;
  else if (name == n.rowheightchanged) {
    rowHeight_ = (double)jdataview_getheight(dv);
    if (table_) table_->setRowHeight((int)rowHeight_);
    after = CONTENT;
  } else if (name == n.columnwidthchanged) {
    if (header && col) {
      header->setColumnWidth((int)jcolumn_getid(col), (int)jcolumn_getwidth(col));
      // Called directly, so that the right column takes up or gives back the difference at once.
      tableColumnsResized(header);
    }
    after = CONTENT;
  } else if (name == n.columnminmaxchanged) {
    // The column is re-added even if it stays resizable, because that is how the header gets the
    // new limits.
    if (header && col && header->getIndexOfColumnId((int)jcolumn_getid(col), false) >= 0)
      setColumnFlag(col, FLAG_RESIZABLE, jcolumn_getmaxwidth(col) > jcolumn_getminwidth(col));
  } else if (name == n.hideablechanged) setColumnFlag(col, FLAG_HIDEABLE, (int)jcolumn_gethideable(col));
  else if (name == n.visibilitychanged) setColumnVisible(col, (int)jcolumn_getvisible(col)), after = CONTENT;
  else if (name == n.sortablechanged) setColumnFlag(col, FLAG_SORTABLE, (int)jcolumn_getsortable(col));
  else if (name == n.draggablechanged) setColumnFlag(col, FLAG_DRAGGABLE, (int)jcolumn_getdraggable(col));
  else if (name == n.fontnamechanged) fontName_ = jdataview_getfontname(dv), rebuildFont(), after = CONTENT;
  else if (name == n.fontsizechanged) fontSize_ = jdataview_getfontsize(dv), rebuildFont(), after = CONTENT;
  else if (name == n.canselectchanged) {
    if (table_) table_->setMultipleSelectionEnabled(jdataview_getcanselectmultiple(dv) != 0);
  } else if (name == n.showrow) {
    long index = jdataview_row2id(dv, data);
    // The model answers -1 for a row it does not know, and then nothing is scrolled.
    if (index != -1 && table_) table_->scrollToEnsureRowIsOnscreen((int)index);
  } else if (name == n.selectcell) {
    if (table_ && cell) table_->selectRow((int)cell->row);
  } else if (name == n.cellchanged1) {
    if (table_ && cell) {
      auto *cc = dynamic_cast<DataTableCellComponent *>(getCellComponent((int)cell->row, (int)cell->col));
      // Cell components are reused for other rows, so this one is set again only if it still
      // stands for the row now at that position.
      if (cc && cc->getRowRef() == rowref((int)cell->row)) cc->setRowAndColumn((int)cell->row, (int)cell->col);
      // Just the rectangle of the cell is redrawn, which also covers cells that are painted and
      // have no component.
      table_->repaint(table_->getCellPosition((int)cell->col, (int)cell->row, true));
    }
  } else if (name == n.rowchanged) {
    if (table_ && cell)
      if (juce::Component *rc = table_->getComponentForRowNumber((int)cell->row)) {
        refreshCustomComponentsForRow((int)cell->row);
        rc->repaint();
      }
  } else if (name == n.cellschanged || name == n.rowcolorchanged) after = REPAINT;
  else if (name == n.sortcolumn) {
    // A sort direction of 1 is forwards; other values sort backwards.
    if (col) sortColumn((int)jcolumn_getid(col), jcolumn_getsortdirection(col) == 1);
    after = CONTENT;
  } else if (name == n.resort) resort(), after = CONTENT;
  else if (name == n.rowenabled) {
    if (cell) enableRow((int)cell->row, (int)cell->flag);
  } else if (name == n.cellenabled) {
    if (cell) setCellEnabled((int)cell->row, (int)cell->col, (int)cell->flag);
    after = REPAINT;
  } else if (name == n.editcell) {
    if (cell) editCell((int)cell->row, (int)cell->col);
  } else if (name == n.keyfocuschanged) {
    if (table_) {
      bool focusable = jdataview_getkeyfocusable(dv) != 0;
      table_->setWantsKeyboardFocus(focusable);
      ignoreAllKeys_ = !focusable;
    }
  } else if (name == n.borderchanged) {
    if (table_) {
      table_->setOutlineThickness((int)jdataview_getborderthickness(dv));
      t_jrgba c;
      // The outline keeps its present colour when the model has none to give.
      if (jdataview_getbordercolor(dv, &c)) table_->setColour(juce::ListBox::outlineColourId, colour(c));
    }
  } else if (name == n.wantfree) freePending_ = true;
  else if (name == n.showallcolumns) showInvisibleColumns();
  else if (name == n.usecharheight) useCharHeight_ = true;
  else post("DataViewComponent::handleNotification: unknown notification [%s]", name ? name->s_name : "");
  if (after != NONE) updateContent();
  if (after == REPAINT && table_) table_->repaint();
  // Passed on last, so that whoever listens to the data view finds the table already changed.
  // Unknown names are passed on too.
  object_notify(dv, name, data);
}

}  // namespace zek
