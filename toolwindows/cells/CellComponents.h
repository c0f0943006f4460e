/* Cell components: the small controls a data view puts into a cell in
   place of painted text (kinds 1 check box, 2 label, 3 slider, 4 colour,
   5 menu).  Each reads its cell through its owner's cell operations and
   writes a user's change between the owner's begin and end change.  The
   owner is held as a safe pointer: a modal loop inside a component may
   free it.  Main thread. */
#ifndef ZEK_TOOLWINDOWS_CELLS_CELLCOMPONENTS_H
#define ZEK_TOOLWINDOWS_CELLS_CELLCOMPONENTS_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "zek/zek.h"

namespace zek {

namespace dialogs {
class JColourSelector;
}

class DataViewComponent;

/* Option bits; one bit means different things to different kinds. */
enum {
  CELL_LABEL_ONESYMBOL = 0x1, CELL_SLIDER_NOTEXT = 0x1, CELL_MENU_INDEXED = 0x1,
  CELL_SLIDER_UNIT = 0x2, CELL_MENU_FONT = 0x2,
  CELL_LABEL_ICON = 0x4, CELL_MENU_TEXTCELL = 0x4,
  CELL_LABEL_BUTTON = 0x8, CELL_MENU_SELECTFIRST = 0x8,
  CELL_BUTTON_CHOOSE = 0x10, CELL_FONT_NOSHOW = 0x10,
  CELL_BUTTON_VIEW = 0x20, CELL_FONT_CLEAR = 0x20,
  CELL_BUTTON_EDIT = 0x40,
  CELL_LABEL_UNIT = 0x80,
  CELL_LABEL_DRAGFLOAT = 0x100,
  CELL_LABEL_DRAGINT = 0x200,
  CELL_LABEL_NODOUBLECLICK = 0x400,
  CELL_LABEL_VALUEMENU = 0x800,
  CELL_DISABLED = 0x1000,
  CELL_LABEL_FILTER = 0x2000,
};

enum { CELL_LABEL_ATOMS = 16, CELL_COLOR_ATOMS = 4, CELL_VALUEMENU_ATOMS = 128, CELL_MENU_ATOMS = 512,
       CELL_TEXT_SIZE = 2048 };
enum { CELL_ICON_WIDTH = 20, CELL_CHOOSE_WIDTH = 60, CELL_BUTTON_WIDTH = 35, CELL_ARROW_INSET = 10,
       CELL_DRAG_EDGE = 10 };
enum { CELL_PICKER_SECTIONS = 29 };

class DataTableCellComponent;

/* Passes enter and exit of any nested child to the cell, so that the owner
   hears the cell even over its controls. */
class DataTableMouseListener : public juce::MouseListener {
 public:
  explicit DataTableMouseListener(DataTableCellComponent *cell) : cell_(cell) {}
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;

 private:
  DataTableCellComponent *cell_;
};

/* The base of every kind. */
class DataTableCellComponent : public juce::Component {
 public:
  DataTableCellComponent(DataViewComponent *owner, long options);
  ~DataTableCellComponent() override;

  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g) override;
  void resized() override {}

  virtual void initialize() {}
  virtual void setState() = 0;
  virtual void notifyClicked();
  virtual void notifyContextualClicked();
  virtual bool returnKeyPressed() { return false; }
  virtual void setRowRef(void *r) { rowRef_ = r; }
  virtual void *getRowRef() { return rowRef_; }
  virtual void edit() {}
  virtual bool shouldNotPaint() { return false; }

  void setRowAndColumn(int row, int column);
  void setOptions(long o) { options_ = o; }
  long getOptions() const { return options_; }
  void resetChange() { changeFinished_ = true; }
  void drawArrows(juce::Graphics &g, int inset);
  int row() const { return row_; }
  int column() const { return column_; }
  DataViewComponent *owner() const { return owner_.getComponent(); }

 protected:
  void separator(juce::Graphics &g);
  void beginChange();
  void endChange();

  juce::Component::SafePointer<DataViewComponent> owner_;
  int row_ = 0;
  int column_ = 0;
  void *rowRef_ = nullptr;
  bool changeFinished_ = true;
  long options_;
  std::unique_ptr<DataTableMouseListener> mouseListener_;
};

class CheckBoxCustomComponent : public DataTableCellComponent, public juce::Button::Listener {
 public:
  CheckBoxCustomComponent(DataViewComponent *owner, long options);
  ~CheckBoxCustomComponent() override;
  void resized() override;
  void setState() override;
  bool returnKeyPressed() override;
  void buttonStateChanged(juce::Button *) override;
  void buttonClicked(juce::Button *) override {}
  juce::ToggleButton &button() { return toggle_; }

 private:
  void write(int value);
  juce::ToggleButton toggle_;
  int lastValue_ = 0;
};

class LabelCustomComponent;

class BoxyLabel : public juce::Label {
 public:
  explicit BoxyLabel(LabelCustomComponent *cell);
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g) override;
  void inputAttemptWhenModal() override { juce::Label::inputAttemptWhenModal(); }
  void mouseDoubleClick(const juce::MouseEvent &e) override;
  /* the toolkit's editor, only when the client lets the cell be edited */
  void openEditor();
  void editorAboutToBeHidden(juce::TextEditor *) override;
  juce::TextEditor *createEditorComponent() override;
  void textWasEdited() override;

  void setText(const juce::String &text, bool notify);
  void setNumeric(bool asFloat);
  bool draggable() const { return draggable_; }
  bool dragging() const { return dragging_; }
  /* the drag in screen coordinates, as the mouse handlers give it; the
     monitor is the area the drag is kept inside */
  void beginDrag(juce::Point<int> screen);
  void dragTo(juce::Point<int> screen, juce::Rectangle<int> monitor);
  void endDrag();
  /* where the pointer was put, for the window that warps it */
  static std::function<void(juce::Point<int>)> warpPointer;

 private:
  LabelCustomComponent *cell_;
  bool draggable_ = false;
  bool dragFloat_ = false;
  bool dragging_ = false;
  int lastScreenY_ = 0;
  juce::Point<int> downScreen_;
  int intValue_ = 0;
  double floatValue_ = 0;
  juce::MouseCursor savedCursor_;
};

class BoxyTextButton : public juce::TextButton {
 public:
  using juce::TextButton::TextButton;
  juce::Font getFont() const;
};

class LabelCustomComponent : public DataTableCellComponent,
                             public juce::Label::Listener,
                             public juce::Button::Listener {
 public:
  LabelCustomComponent(DataViewComponent *owner, long options);
  ~LabelCustomComponent() override;
  void mouseDown(const juce::MouseEvent &e) override;
  void lookAndFeelChanged() override;
  void paint(juce::Graphics &g) override;
  void resized() override;
  void setState() override;
  bool returnKeyPressed() override;
  void edit() override;
  bool shouldNotPaint() override;
  void buttonClicked(juce::Button *) override;
  void labelTextChanged(juce::Label *) override;

  BoxyLabel &label() { return *label_; }
  BoxyTextButton *button() { return button_.get(); }
  int buttonWidth() const { return buttonWidth_; }
  /* the unit or value menu at the right: what mouseDown opens */
  void openRightMenu();

  /* Edits a text under a title over a component, answering true and the
     text on OK.  Tests put one of their own here; the default runs the
     modal text editor window. */
  static std::function<bool(juce::Component *over, const juce::String &title, juce::String &text)> editText;

 private:
  std::unique_ptr<BoxyLabel> label_;
  std::unique_ptr<BoxyTextButton> button_;
  int buttonWidth_ = 0;
};

class SliderCustomComponent : public DataTableCellComponent, public juce::Slider::Listener {
 public:
  SliderCustomComponent(DataViewComponent *owner, long options);
  ~SliderCustomComponent() override;
  void resized() override;
  void setState() override;
  void sliderValueChanged(juce::Slider *) override;
  juce::Slider &slider() { return slider_; }

 private:
  juce::Slider slider_;
};

class ColorCustomComponent : public DataTableCellComponent, public juce::ChangeListener {
 public:
  ColorCustomComponent(DataViewComponent *owner, long options);
  ~ColorCustomComponent() override;
  void mouseDown(const juce::MouseEvent &) override;
  void paint(juce::Graphics &g) override;
  void resized() override {}
  void setState() override;
  bool returnKeyPressed() override;
  void changeListenerCallback(juce::ChangeBroadcaster *) override;
  void refresh() { repaint(); }
  juce::Colour getColour() const { return colour_; }
  void popUpColourSelector();
  static bool pickerOpen() { return s_pickerOpen; }

  /* Runs the open colour picker until it closes.  Tests put one of their
     own here; the default shows it next to the cell as a modal loop. */
  static std::function<void(dialogs::JColourSelector &, juce::Component *)> showPicker;

 private:
  juce::Colour colour_ = juce::Colours::black;
  static bool s_pickerOpen;
  static dialogs::JColourSelector *s_picker; /* the one open, whose changes a cell hears */
};

class MenuCustomComponent : public DataTableCellComponent {
 public:
  MenuCustomComponent(DataViewComponent *owner, long options);
  ~MenuCustomComponent() override;
  void mouseDown(const juce::MouseEvent &) override;
  void paint(juce::Graphics &g) override;
  void resized() override {}
  void setState() override;
  bool returnKeyPressed() override;
  void refresh() { repaint(); }
  void popupMenu();
  void populateFontMenu(juce::PopupMenu &menu, t_symbol *font);
  int index() const { return index_; }

  /* Shows a built menu and answers the chosen id (0: none).  Tests put a
     chooser of their own here; the default runs the menu's modal loop. */
  static std::function<int(juce::PopupMenu &, juce::Component *)> chooser;

 private:
  void chosen(int r);
  int index_ = 0;
  t_symbol **recent_ = nullptr;
  long nrecent_ = 0;
  t_symbol **favorites_ = nullptr;
  long nfavorites_ = 0;
  t_symbol *font_ = nullptr;
};

/* The owner's factory: null for an unknown kind; disabled with 0x1000. */
DataTableCellComponent *cell_newcomponent(DataViewComponent *owner, long kind, long options);

}  // namespace zek

#endif
