/* The jed frame and its text editor: typing marks the editor object dirty,
   pasting goes through its "paste" command, Escape hides the find bar.
   Main thread. */
#include "dialogs/JedFrameComponent.h"

#include "zek/zek.h"

namespace zek::dialogs {

// Connects a multi-line text editor and a find bar to the t_object they are given. The editor is
// its own listener, so a text change the toolkit reports arrives at textEditorTextChanged, which
// sets the object's dirty attribute; paste and Escape become messages to the same object. The
// frame places the two children and makes room for the find bar while it is visible.
JedTextEditor::JedTextEditor(t_object *owner) : juce::TextEditor(juce::String(), 0), owner_(owner) {
  setReturnKeyStartsNewLine(true);
  setTabKeyUsedAsCharacter(true);
  setMultiLine(true, true);
  setScrollbarsShown(true);
  addListener(this);
}

JedTextEditor::~JedTextEditor() { removeListener(this); }

bool JedTextEditor::keyPressed(const juce::KeyPress &key) {
  // Both paste shortcuts are caught before the toolkit's keyPressed, which would insert the
  // clipboard itself and bypass the object.
  const bool paste = key == juce::KeyPress('v', juce::ModifierKeys::commandModifier, 0) ||
                     key == juce::KeyPress(juce::KeyPress::insertKey, juce::ModifierKeys::shiftModifier, 0);
  if (paste) {
    object_method(owner_, gensym("paste"));
    return true;
  }
  return juce::TextEditor::keyPressed(key);
}

void JedTextEditor::textEditorTextChanged(juce::TextEditor &) {
  if (quiet_) return;
  if (!replaying_) {
    undoable_++;
    redoable_ = 0;
  }
  object_attr_setchar(owner_, gensym("dirty"), 1);
}

void JedTextEditor::undoStep() {
  replaying_ = true;
  juce::TextEditor::keyPressed(juce::KeyPress('z', juce::ModifierKeys::commandModifier, 0));
  replaying_ = false;
  if (undoable_ > 0) undoable_--, redoable_++;
}

void JedTextEditor::redoStep() {
  replaying_ = true;
  juce::TextEditor::keyPressed(
      juce::KeyPress('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0));
  replaying_ = false;
  if (redoable_ > 0) redoable_--, undoable_++;
}

void JedTextEditor::textEditorEscapeKeyPressed(juce::TextEditor &) { object_method(owner_, gensym("finddoneclicked")); }

void JedTextEditor::setTextQuietly(const juce::String &text) {
  quiet_ = true;
  setText(text, false);
  quiet_ = false;
  // canUndo and canRedo both answer false after the text is replaced.
  undoable_ = redoable_ = 0;
}

JedFrameComponent::JedFrameComponent(t_object *owner) : editor_(owner) {
  find_.setFindMaster(owner);
  addAndMakeVisible(editor_);
  addChildComponent(find_);
  // Comes last because setSize calls resized at once, which lays out both children.
  setSize(640, 480);
}

// The children are members, so they are detached and must not be deleted.
JedFrameComponent::~JedFrameComponent() { removeAllChildren(); }

void JedFrameComponent::resized() {
  // At 640 by 480 a visible bar takes 26 pixels and leaves the editor 454; hidden, it takes 0.
  const int fh = find_.isVisible() ? FIND_HEIGHT : 0;
  find_.setBounds(0, 0, getWidth(), fh);
  editor_.setBounds(0, fh, getWidth(), getHeight() - fh);
}

void JedFrameComponent::setFindVisible(bool show) {
  find_.activateFind(show);
  // Showing a child does not resize its parent, so the layout is run by hand.
  resized();
}

}  // namespace zek::dialogs
