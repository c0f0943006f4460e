/* The completion list under an in-place editor: names from the box's
   completion source that begin with the typed text; the first is put
   after the typed text, selected, so that the next key replaces it.  It
   lives for one edit and never takes the keyboard focus.  Main thread. */
#ifndef ZEK_VIEW_AUTOCOMPLETIONCOMPONENT_H
#define ZEK_VIEW_AUTOCOMPLETIONCOMPONENT_H

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "zek/zek.h"

namespace zek::view {

/* rows shown at most; more scroll */
constexpr int AUTOCOMPLETION_MAX_ROWS = 7;

class AutoCompletionComponent : public juce::Component,
                                public juce::ListBoxModel,
                                public juce::TextEditor::Listener {
public:
  AutoCompletionComponent(juce::TextEditor *editor, t_object *source);
  ~AutoCompletionComponent() override;

  void tryToComplete();
  void autocomplete(const char *name);
  void notifyKeyPressed(const juce::KeyPress &key);
  void removeListBox();
  bool listBoxVisible() const { return listBox != nullptr; }
  void track(const char *name);
  void doQuery(const char *text, long *count, t_symbol ***names);
  void updateComponentBounds();
  int getRowHeight() const;
  /* where the list goes on the screen: its top-left corner under the
     editor, and the editor's top, above which it goes when it must */
  void setAnchor(juce::Point<int> below, int editorTop);

  juce::ListBox *getListBox() const { return listBox.get(); }
  long getCount() const { return count; }
  t_symbol *getName(int row) const { return row >= 0 && row < count ? names[row] : nullptr; }

  void mouseMove(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g) override;
  void resized() override;

  void textEditorTextChanged(juce::TextEditor &) override {}
  void textEditorFocusLost(juce::TextEditor &) override { removeListBox(); }
  void textEditorReturnKeyPressed(juce::TextEditor &) override { removeListBox(); }
  void textEditorEscapeKeyPressed(juce::TextEditor &) override { removeListBox(); }

  int getNumRows() override { return (int)count; }
  void paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) override;
  void listBoxItemClicked(int row, const juce::MouseEvent &) override;
  void listBoxItemDoubleClicked(int row, const juce::MouseEvent &) override;
  void selectedRowsChanged(int row) override;

private:
  void applyRow(int row);

  std::unique_ptr<juce::ListBox> listBox;
  std::unique_ptr<juce::ListBox> retired; /* closed from its own callback */
  bool selecting = false, inListCallback = false;
  juce::TextEditor *editor;
  t_object *source;
  juce::String typed;
  t_symbol **names = nullptr; /* owned, from the source */
  long count = 0;
  int trackedRow = -1;
  juce::Font font;
  bool backspaced = false;
  juce::Point<int> anchor;
  int anchorTop = 0;
};

}  // namespace zek::view

#endif
