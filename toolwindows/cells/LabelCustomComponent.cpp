/* The label cell: text edited by double click, an optional button
   (choose, view, edit), an icon, a unit or value menu at the right, and
   numbers dragged up and down.  A unit label keeps the value within its
   16 atoms: at most 15 parsed atoms go before the unit.  Main thread. */
#include <cstring>
#include <vector>

#include "app/interface.h"
#include "view/window/ModalEditorWindow.h"
#include "graphics/drawing/jgraphics_internal.h"
#include "toolwindows/DataViewComponent.h"
#include "toolwindows/cells/CellComponents.h"
#include "view/patcher/ZoomController.h"
#include "zek/zek_atomformat.h"
#include "zek/zek_atomutils.h"
#include "zek/zek_dialog.h"
#include "zek/zek_path.h"
#include "graphics/text/utf8text.h"

namespace zek {

namespace {

// Change per pixel of a float drag: 25 pixels up add 0.25.
constexpr float FLOAT_STEP = 0.01f;
constexpr t_fourcc FOLDER_TYPE = ZEK_FOURCC('f', 'o', 'l', 'd');
// Share of the width left to the value. In a cell 200 wide the unit starts at x 120.
constexpr double RIGHT_SPLIT = 0.6;

juce::String localized(const char *key) {
  const char *text = key;
  // The key itself is the fallback, so a word without a translation still gives the button a text.
  localize_lookupstring(gensym("dataview"), key, &text);
  return zek::fromUTF8(text ? text : key);
}

juce::String atoms_text(long n, t_atom *a) {
  char *text = nullptr;
  long size = 0;
  atom_gettext(n, a, &size, &text, 0);
  juce::String s = text ? zek::fromUTF8(text) : juce::String();
  // The text buffer was allocated by atom_gettext and is freed once the string has copied it.
  if (text) sysmem_freeptr(text);
  return s;
}

/* the editor refuses the characters of the cell's filter value */
class RefuseFilter : public juce::TextEditor::InputFilter {
 public:
  explicit RefuseFilter(juce::String refused) : refused_(std::move(refused)) {}
  // Drops refused characters one by one and keeps the rest, in typed as well as pasted text: with
  // "/:" refused, "a/b:c" goes in as "abc".
  juce::String filterNewText(juce::TextEditor &, const juce::String &in) override {
    juce::String out;
    for (auto p = in.getCharPointer(); !p.isEmpty(); ++p)
      if (!refused_.containsChar(*p)) out += juce::String::charToString(*p);
    return out;
  }

 private:
  juce::String refused_;
};

int saturating_add(int a, int b) {
  // The sum is made in 64 bits, where two ints cannot overflow, and then cut to the int range:
  // INT32_MAX plus 5 stays INT32_MAX.
  long long s = (long long)a + b;
  if (s > INT32_MAX) return INT32_MAX;
  if (s < INT32_MIN) return INT32_MIN;
  return (int)s;
}

}  // namespace

std::function<void(juce::Point<int>)> BoxyLabel::warpPointer = [](juce::Point<int> p) {
  juce::Desktop::setMousePosition(p);
};

/* the box editor window, its title in its label; Return types a new line */
std::function<bool(juce::Component *, const juce::String &, juce::String &)> LabelCustomComponent::editText =
    [](juce::Component *over, const juce::String &title, juce::String &text) {
      ModalEditorWindow w(over, text, title, false);
      // Any result but 1 counts as a cancel and leaves the caller's text as it was.
      if (w.runModalLoop() != 1) return false;
      w.getEditorText(text);
      return true;
    };

/* ---- BoxyTextButton ---- */

juce::Font BoxyTextButton::getFont() const {
  // The size follows the height up to a limit: 20 pixels give 12, and from 25 pixels on it stays
  // 15.
  return juce::Font("Arial", juce::jmin(15.0f, 0.6f * (float)getHeight()), juce::Font::bold);
}

/* ---- BoxyLabel ---- */

BoxyLabel::BoxyLabel(LabelCustomComponent *cell) : juce::Label({}, {}), cell_(cell) {}

void BoxyLabel::setText(const juce::String &text, bool notify) {
  // The base class is told to notify nobody; notify alone decides whether the text is written to
  // the client through textWasEdited. setState passes false, or each refresh would write back what
  // it had just read.
  juce::Label::setText(text, juce::dontSendNotification);
  if (notify) textWasEdited();
}

void BoxyLabel::setNumeric(bool asFloat) {
  draggable_ = true;
  dragFloat_ = asFloat;
}

void BoxyLabel::mouseDown(const juce::MouseEvent &e) {
  cell_->notifyClicked();
  if (draggable_) beginDrag(e.getScreenPosition());
  if (e.mods.isPopupMenu()) cell_->notifyContextualClicked();
}

void BoxyLabel::mouseDrag(const juce::MouseEvent &e) {
  if (!dragging_) return;
  juce::Rectangle<int> monitor;
  // The display is looked up from the point of the press, not the present one, so a drag stays on
  // the monitor where it began. If none is found the rectangle stays empty and dragTo does not
  // move the pointer.
  if (const juce::Displays::Display *d = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(downScreen_))
    monitor = d->totalArea;
  dragTo(e.getScreenPosition(), monitor);
}

void BoxyLabel::mouseUp(const juce::MouseEvent &e) {
  if (dragging_) endDrag();
  else juce::Label::mouseUp(e);
}

void BoxyLabel::beginDrag(juce::Point<int> screen) {
  DataViewComponent *o = cell_->owner();
  // Without an owner dragging_ stays false, so the drag and release that follow do not touch a
  // gesture that never began.
  if (!o) return;
  dragging_ = true;
  lastScreenY_ = screen.y;
  downScreen_ = screen;
  o->notifyBeginChange(cell_->row(), cell_->column());
  // The start value is read from the client, not from the label, whose text may show it rounded.
  if (dragFloat_) floatValue_ = o->getCellDoubleValue(cell_->row(), cell_->column());
  else intValue_ = o->getCellIntegerValue(cell_->row(), cell_->column());
  savedCursor_ = getMouseCursor();
  setMouseCursor(juce::MouseCursor::NoCursor);
}

void BoxyLabel::dragTo(juce::Point<int> screen, juce::Rectangle<int> monitor) {
  DataViewComponent *o = cell_->owner();
  if (!dragging_ || !o) return;
  // Screen y grows downwards, so moving up is positive: from 300 to 290 gives 10, which adds 10 to
  // an int or 0.1 to a float.
  int delta = lastScreenY_ - screen.y;
  lastScreenY_ = screen.y;
  int r = cell_->row(), c = cell_->column();
  if (dragFloat_) {
    floatValue_ = (double)((float)delta * FLOAT_STEP + (float)floatValue_);
    o->setCellDoubleValue(r, c, floatValue_);
    // The value is read back because the client may have limited or changed it; the next step
    // starts from what it kept.
    floatValue_ = o->getCellDoubleValue(r, c);
  } else {
    /* an int kept moving past its end stays there */
    intValue_ = saturating_add(intValue_, delta);
    o->setCellIntegerValue(r, c, intValue_);
    intValue_ = o->getCellIntegerValue(r, c);
  }
  // On a monitor of 1920 by 1080 a pointer at y 5 lies in the 10 pixel edge and is put back at the
  // centre, y 540. This lets a drag go on beyond the height of the screen.
  juce::Rectangle<int> inner = monitor.reduced(CELL_DRAG_EDGE);
  if (!monitor.isEmpty() && !inner.contains(screen)) {
    juce::Point<int> centre = monitor.getCentre();
    if (warpPointer) warpPointer(centre);
    // Without this the jump to the centre would count as movement by the next call.
    lastScreenY_ = centre.y;
  }
}

void BoxyLabel::endDrag() {
  dragging_ = false;
  // The hidden pointer returns to where it was pressed. This and the cursor are restored even when
  // the owner is gone; only the end of the gesture needs it.
  if (warpPointer) warpPointer(downScreen_);
  setMouseCursor(savedCursor_);
  if (DataViewComponent *o = cell_->owner()) o->notifyEndChange(cell_->row(), cell_->column());
}

void BoxyLabel::paint(juce::Graphics &g) {
  if (!cell_->shouldNotPaint()) juce::Label::paint(g);
}

void BoxyLabel::mouseDoubleClick(const juce::MouseEvent &e) {
  if (isEditableOnDoubleClick() && isEnabled() && !e.mods.isPopupMenu()) openEditor();
}

void BoxyLabel::openEditor() {
  DataViewComponent *o = cell_->owner();
  // Double click, Return and edit() all come through here, so the client is asked each time before
  // an editor opens.
  if (!o || !o->canEditCell(cell_->row(), cell_->column())) return;
  o->setEditCell(cell_->row(), cell_->column());
  juce::Label::showEditor();
}

void BoxyLabel::editorAboutToBeHidden(juce::TextEditor *) {
  // Undoes the setEditCell of openEditor.
  if (DataViewComponent *o = cell_->owner()) o->clearEditCell();
}

juce::TextEditor *BoxyLabel::createEditorComponent() {
  auto *e = new juce::TextEditor(getName());
  e->setFont(getFont());
  e->setColour(juce::TextEditor::backgroundColourId, juce::Colours::white);
  e->setColour(juce::TextEditor::outlineColourId, juce::Colours::black);
  // This is the client's colour for the cell, which the cell's paint last put on the label.
  e->setColour(juce::TextEditor::textColourId, findColour(juce::Label::textColourId));
  for (int id : {(int)juce::TextEditor::highlightColourId, (int)juce::TextEditor::highlightedTextColourId,
                 (int)juce::CaretComponent::caretColourId, (int)juce::TextEditor::shadowColourId})
    e->setColour(id, getLookAndFeel().findColour(id));
  // The filter is made each time an editor opens, so it fits the row and column the cell has then.
  // The editor owns it, through the true.
  if (cell_->getOptions() & CELL_LABEL_FILTER)
    if (DataViewComponent *o = cell_->owner())
      e->setInputFilter(new RefuseFilter(o->getCellFilterVal(cell_->row(), cell_->column())), true);
  return e;
}

// Edits in the label and setText with notify set both arrive here, so labelTextChanged is where
// label text is written to the client.
void BoxyLabel::textWasEdited() { cell_->labelTextChanged(this); }

/* ---- LabelCustomComponent ---- */

LabelCustomComponent::LabelCustomComponent(DataViewComponent *owner, long options)
    : DataTableCellComponent(owner, options), label_(std::make_unique<BoxyLabel>(this)) {
  addAndMakeVisible(*label_);
  // A single click does not edit, and an editor that loses the focus keeps its text instead of
  // discarding it.
  label_->setEditable(false, !(options & CELL_LABEL_NODOUBLECLICK), false);
  if (owner) label_->setFont(owner->getGlobalFont());
  if (options & CELL_LABEL_BUTTON) {
    // Choose wins over view, and a button with neither bit reads "edit", as buttonClicked also
    // treats it.
    const char *key = options & CELL_BUTTON_CHOOSE ? "choose" : options & CELL_BUTTON_VIEW ? "view" : "edit";
    buttonWidth_ = options & CELL_BUTTON_CHOOSE ? CELL_CHOOSE_WIDTH : CELL_BUTTON_WIDTH;
    button_ = std::make_unique<BoxyTextButton>(localized(key));
    addAndMakeVisible(*button_);
    button_->addListener(this);
  }
  // If both drag bits are set the int drag wins.
  if (options & CELL_LABEL_DRAGINT) label_->setNumeric(false);
  else if (options & CELL_LABEL_DRAGFLOAT) label_->setNumeric(true);
}

LabelCustomComponent::~LabelCustomComponent() {
  if (button_) button_->removeListener(this);
}

void LabelCustomComponent::lookAndFeelChanged() {
  if (DataViewComponent *o = owner()) label_->setFont(o->getGlobalFont());
}

void LabelCustomComponent::resized() {
  // The first matching option decides the layout. At 200 wide the area runs from 2 to 198; a
  // choose button takes 2 to 62 and the label the rest, while a unit or value menu leaves the
  // label 120 pixels from x 2.
  juce::Rectangle<int> r = getLocalBounds().reduced(2);
  if (options_ & CELL_LABEL_ICON) {
    r.setLeft(r.getX() + CELL_ICON_WIDTH);
  } else if (options_ & CELL_LABEL_BUTTON) {
    if (button_) button_->setBounds(r.getX(), r.getY(), buttonWidth_, r.getHeight());
    r.setLeft(r.getX() + buttonWidth_);
  } else if (options_ & (CELL_LABEL_UNIT | CELL_LABEL_VALUEMENU)) {
    r.setWidth(proportionOfWidth((float)RIGHT_SPLIT));
  }
  label_->setBounds(r);
}

void LabelCustomComponent::setState() {
  DataViewComponent *o = owner();
  if (!o) return;
  juce::String text;
  if (options_ & CELL_LABEL_UNIT) {
    t_atom a[CELL_LABEL_ATOMS];
    long n = CELL_LABEL_ATOMS;
    // The last atom is the unit and is left out: "440 Hz" shows "440". Fewer than two atoms show
    // an empty label.
    if (o->getCellValues(row_, column_, &n, a) == 0 && n >= 2) text = atoms_text(juce::jmin(n, (long)CELL_LABEL_ATOMS) - 1, a);
  } else {
    int length = 0;
    long answer = o->getCellTextLength(row_, column_, &length);
    // A nonzero answer means no usable length, so a buffer of fixed size is taken. Otherwise a
    // length of 5 takes 6 bytes, and a length of 0 skips the read and leaves the text empty.
    size_t size = answer != 0 ? (size_t)CELL_TEXT_SIZE : length > 0 ? (size_t)length + 1 : 0;
    if (size) {
      std::vector<char> buf(size, 0);
      o->getCellText(row_, column_, buf.data(), (int)size);
      // Ends the string even if the client filled the whole buffer.
      buf[size - 1] = 0;
      text = zek::fromUTF8(buf.data());
    }
  }
  label_->setText(text, false);
}

bool LabelCustomComponent::shouldNotPaint() {
  DataViewComponent *o = owner();
  t_jcolumn *c = o ? o->columnFromId(column_) : nullptr;
  return c && jcolumn_getcustompaint(c);
}

void LabelCustomComponent::paint(juce::Graphics &g) {
  DataViewComponent *o = owner();
  if (!o) return;
  // A column with its own paint message draws the whole cell, so colour, icon, arrows and
  // separator are skipped; BoxyLabel::paint makes the same test and stays blank.
  if (shouldNotPaint()) {
    bool selected = o->table() && o->table()->isRowSelected(row_);
    o->customPaint(jcolumn_getcustompaint(o->columnFromId(column_)), g, row_, column_, getWidth(), getHeight(),
                   selected);
    return;
  }
  juce::Colour c;
  o->getCellTextColour(row_, column_, c);
  label_->setColour(juce::Label::textColourId, c);
  long style = o->getCellTextStyle(row_, column_);
  if (style != label_->getFont().getStyleFlags()) {
    juce::Font f(label_->getFont());
    f.setStyleFlags((int)style);
    label_->setFont(f);
  }
  if (options_ & CELL_LABEL_ICON) {
    juce::AffineTransform t;
    if (view::ZoomController *z = o->getZoomController()) t = z->getTransformForPaint();
    t_jsurface *icon = nullptr;
    o->getCellIcon(row_, column_, &icon);
    if (icon) {
      t_jgraphics *jg = jgraphics_create_internal(g, t, getWidth(), getHeight());
      double w = jgraphics_image_surface_get_width(icon), h = jgraphics_image_surface_get_height(icon);
      if (jg) {
        jgraphics_image_surface_draw(jg, icon, t_rect{0, 0, w, h}, t_rect{0, 0, w, h});
        jgraphics_destroy(jg);
      }
    }
  }
  if (options_ & CELL_LABEL_UNIT) {
    t_atom a[CELL_LABEL_ATOMS];
    long n = CELL_LABEL_ATOMS;
    if (o->getCellValues(row_, column_, &n, a) == 0 && n > 0) {
      n = juce::jmin(n, (long)CELL_LABEL_ATOMS);
      // The unit is drawn here and not by the label, which holds only the atoms before it.
      juce::String unit = atoms_text(1, a + n - 1);
      int x = proportionOfWidth((float)RIGHT_SPLIT);
      // At 200 wide the unit gets 70 pixels from x 120, and the last 10 stay free for the arrows.
      if (unit.isNotEmpty())
        o->drawCellText(g, c.withMultipliedAlpha(isEnabled() ? 1.0f : 0.5f), unit.toRawUTF8(), x,
                        getWidth() - x - 10, getHeight(), 0);
    }
    drawArrows(g, CELL_ARROW_INSET);
  }
  if (options_ & CELL_LABEL_VALUEMENU) drawArrows(g, CELL_ARROW_INSET);
  separator(g);
}

bool LabelCustomComponent::returnKeyPressed() {
  // With the editor already open, false tells the caller that the key was not used here.
  if (label_->isBeingEdited()) return false;
  label_->openEditor();
  return true;
}

void LabelCustomComponent::edit() { label_->openEditor(); }

void LabelCustomComponent::labelTextChanged(juce::Label *) {
  DataViewComponent *o = owner();
  if (!o) return;
  juce::String text = label_->getText();
  beginChange();
  if (options_ & CELL_LABEL_UNIT) {
    t_atom a[CELL_LABEL_ATOMS];
    long n = CELL_LABEL_ATOMS;
    // The stored atoms are read first because the typed text does not contain the unit.
    if (o->getCellValues(row_, column_, &n, a) == 0 && n > 0) {
      n = juce::jmin(n, (long)CELL_LABEL_ATOMS);
      long pc = 0;
      t_atom *pv = nullptr;
      atom_setparse(&pc, &pv, text.toRawUTF8());
      // Text that parses to no atoms writes nothing, so the old value stays, though begin and end
      // are still sent.
      if (pc > 0 && pv) {
        // Typing 220 over "440 Hz" writes "220 Hz". Of 20 typed atoms the first 15 are kept and
        // the unit becomes the sixteenth.
        long keep = juce::jmin(pc, (long)CELL_LABEL_ATOMS - 1);
        t_atom out[CELL_LABEL_ATOMS];
        std::memcpy(out, pv, sizeof(t_atom) * (size_t)keep);
        out[keep] = a[n - 1];
        o->setCellValues(row_, column_, keep + 1, out);
      }
      if (pv) sysmem_freeptr(pv);
    }
  } else {
    o->setCellTextValue(row_, column_, text.toRawUTF8(), (int)(options_ & CELL_LABEL_ONESYMBOL));
  }
  if (owner()) endChange();
}

void LabelCustomComponent::buttonClicked(juce::Button *) {
  DataViewComponent *o = owner();
  if (!o) return;
  // The dialogs below run while this method waits and may end with the cell freed, so self is
  // tested before the label is touched.
  juce::Component::SafePointer<LabelCustomComponent> self(this);
  if (options_ & CELL_BUTTON_CHOOSE) {
    long count = 0;
    long *types = nullptr;
    char allocated = 0;
    o->getCellFileTypes(row_, column_, &count, &types, &allocated);
    std::vector<t_fourcc> list;
    // The count goes to open_dialog as a short, hence the limit of 32767.
    for (long i = 0; types && i < count && i < 32767; i++) list.push_back((t_fourcc)types[i]);
    if (allocated && types) sysmem_freeptr(types);
    char name[ZEK_PATH_CHARS] = {0}, full[ZEK_PATH_CHARS] = {0};
    short path = 0;
    // A list of just the folder type asks for a folder instead of a file and stores its full path.
    if (list.size() == 1 && list[0] == FOLDER_TYPE) {
      if (getfolder(&path) != 0 || !self) return;
      path_topathname(path, "", full);
      label_->setText(zek::fromUTF8(full), true);
    } else {
      t_fourcc type = 0;
      if (open_dialog(name, &path, &type, list.empty() ? nullptr : list.data(), (short)list.size()) != 0 || !self)
        return;
      char found[ZEK_PATH_CHARS];
      // The search works on a copy, so the chosen name stays intact for the label.
      std::strncpy(found, name, sizeof found - 1);
      found[sizeof found - 1] = 0;
      short where = 0;
      t_fourcc ftype = 0;
      // The bare name is stored only if a search for it ends in the chosen folder. If it finds a
      // file of that name elsewhere, or none, the full path is stored so that the choice stays
      // exact.
      bool unique = locatefile_extended(found, &where, &ftype, &type, 1) == 0 && where == path;
      if (!unique) {
        path_topathname(path, name, full);
        label_->setText(zek::fromUTF8(full), true);
      } else {
        label_->setText(zek::fromUTF8(name), true);
      }
    }
  } else if (options_ & CELL_BUTTON_VIEW) {
    /* the view button has no action of its own */
  } else {
    char description[CELL_TEXT_SIZE];
    o->getCellDescription(row_, column_, description);
    juce::String text = label_->getText();
    // The editor works on a copy of the label's text, so a cancel changes nothing; on OK setText
    // also writes it to the client.
    if (editText(o, zek::fromUTF8(description), text) && self) label_->setText(text, true);
  }
}

void LabelCustomComponent::mouseDown(const juce::MouseEvent &) {
  // The label covers the left part and takes its own clicks, so what arrives here is mostly a
  // click on the unit or the arrows.
  if (options_ & (CELL_LABEL_UNIT | CELL_LABEL_VALUEMENU)) openRightMenu();
}

void LabelCustomComponent::openRightMenu() {
  DataViewComponent *o = owner();
  if (!o) return;
  o->notifyCellClicked(row_, column_);
  std::vector<t_atom> items;
  if (options_ & CELL_LABEL_UNIT) {
    long n = 0;
    t_atom *syms = nullptr;
    o->getCellUnitSyms(row_, column_, &n, &syms);
    if (syms) {
      items.assign(syms, syms + n);
      sysmem_freeptr(syms);
    }
  } else {
    t_atom a[CELL_VALUEMENU_ATOMS];
    // Passes the room in the array and comes back as the number of items; it is limited again
    // before the copy.
    long n = CELL_VALUEMENU_ATOMS;
    char *enabled = nullptr;
    o->getCellMenu(row_, column_, &n, a, &enabled);
    if (enabled) sysmem_freeptr(enabled);
    items.assign(a, a + juce::jlimit(0L, (long)CELL_VALUEMENU_ATOMS, n));
  }
  if (items.empty()) return;
  // Item ids start at 1 because the menu answers 0 when it is closed without a choice.
  juce::PopupMenu menu;
  for (size_t i = 0; i < items.size(); i++)
    menu.addItem((int)i + 1, zek::fromUTF8(atom_string(&items[i])), true, false);
  menu.setLookAndFeel(&juce::LookAndFeel::getDefaultLookAndFeel());
  juce::Component::SafePointer<LabelCustomComponent> self(this);
  int r = MenuCustomComponent::chooser(menu, this);
  if (!self || !owner() || r < 1 || r > (int)items.size()) return;
  t_atom a[CELL_LABEL_ATOMS];
  long n = CELL_LABEL_ATOMS;
  // Read after the menu has closed, since the value may have changed while it was open.
  if (owner()->getCellValues(row_, column_, &n, a) != 0 || n < 1) return;
  n = juce::jmin(n, (long)CELL_LABEL_ATOMS);
  beginChange();
  // Only the last atom is replaced: choosing "kHz" turns "440 Hz" into "440 kHz", and a value of
  // one atom is replaced whole.
  a[n - 1] = items[(size_t)r - 1];
  if (owner()) owner()->setCellValues(row_, column_, n, a);
  if (!self || !owner()) return;
  endChange();
  // Shows what the client really stored; the repaint is for the unit, which paint reads and draws
  // itself.
  setState();
  repaint();
}

}  // namespace zek
