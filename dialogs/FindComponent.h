/* The find bar: a text field, the buttons select all (optional),
   previous, next and done, and two result labels.  It does not search: it
   forwards each user action to its find master and the master reads the
   text and flags back.  Main thread. */
#ifndef ZEK_DIALOGS_FINDCOMPONENT_H
#define ZEK_DIALOGS_FINDCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "zek/zek_types.h"

namespace zek::dialogs {

// Declares a bar that owns its controls and listens to its text field and buttons itself. The
// labels work without a listener: they override mouseDown() and call back into their owner, so the
// bar's name is needed before its definition. The text lives in the field, while the flags are a
// value the bar just stores for others to set and read.
class FindComponent;

class FindComponentTextEditor : public juce::TextEditor {
 public:
  FindComponentTextEditor();
  void paint(juce::Graphics &g) override;
};

class FindComponentLabel : public juce::Label {
 public:
  explicit FindComponentLabel(FindComponent &owner, const juce::String &name);
  void mouseDown(const juce::MouseEvent &) override;
  // A negative height keeps the label's current height.
  void changeWidthToFitText(int height);

 private:
  FindComponent &owner_;
};

class FindComponent : public juce::Component, public juce::TextEditor::Listener, public juce::Button::Listener {
 public:
  explicit FindComponent(bool selectAllVisible);
  ~FindComponent() override;

  // Stores the bare pointer without taking ownership, so whoever sets it must set null before the
  // master goes away.
  void setFindMaster(t_object *master) { master_ = master; }
  t_object *getFindMaster() const { return master_; }
  void setSelectAllVisible(bool show);
  void activateFind(bool show);
  juce::String getFindText() const { return field_.getText(); }
  void setFindText(const juce::String &text);
  unsigned long getFindFlags() const { return flags_; }
  void setFindFlags(unsigned long flags) { flags_ = flags; }
  void setFindResult1Text(const juce::String &text);
  void setFindResult2Text(const juce::String &text);
  void setFindEnablement(bool on);
  void findComponentLabelClicked(FindComponentLabel *label);

  FindComponentTextEditor &getTextField() { return field_; }
  juce::TextButton &getSelectAllButton() { return *selectAll_; }
  juce::TextButton &getPrevButton() { return prev_; }
  juce::TextButton &getNextButton() { return next_; }
  juce::TextButton &getDoneButton() { return done_; }
  FindComponentLabel &getLabel1() { return label1_; }
  FindComponentLabel &getLabel2() { return label2_; }

  void paint(juce::Graphics &g) override;
  void resized() override;
  void textEditorEscapeKeyPressed(juce::TextEditor &) override;
  // Losing focus sends nothing, so the bar stays open while the user works elsewhere.
  void textEditorFocusLost(juce::TextEditor &) override {}
  void textEditorReturnKeyPressed(juce::TextEditor &) override;
  void textEditorTextChanged(juce::TextEditor &) override;
  void buttonClicked(juce::Button *b) override;

 private:
  void send(const char *message);

  // Null until set, and while it is null user actions have no effect outside the bar.
  t_object *master_ = nullptr;
  FindComponentTextEditor field_;
  // Set in the constructor and not replaced in this class, so getSelectAllButton() may dereference
  // it.
  std::unique_ptr<juce::TextButton> selectAll_;
  juce::TextButton prev_, next_, done_;
  FindComponentLabel label1_, label2_;
  // Starts with the low sixteen bits set.
  unsigned long flags_ = 0xffff;
  bool selectAllVisible_ = false;
};

}  // namespace zek::dialogs

#endif
