/* The jed window's content: the find bar (hidden at first) above a
   multi-line text editor.  The editor object owns the frame; the frame
   owns both children.  Main thread. */
#ifndef ZEK_DIALOGS_JEDFRAMECOMPONENT_H
#define ZEK_DIALOGS_JEDFRAMECOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "dialogs/FindComponent.h"
#include "zek/zek_types.h"

namespace zek::dialogs {

class JedTextEditor : public juce::TextEditor, public juce::TextEditor::Listener {
 public:
  explicit JedTextEditor(t_object *owner);
  ~JedTextEditor() override;
  bool keyPressed(const juce::KeyPress &key) override;
  void textEditorTextChanged(juce::TextEditor &) override;
  void textEditorReturnKeyPressed(juce::TextEditor &) override {}
  void textEditorEscapeKeyPressed(juce::TextEditor &) override;
  void textEditorFocusLost(juce::TextEditor &) override {}
  /* replaces the text without marking the editor dirty */
  void setTextQuietly(const juce::String &text);
  /* the toolkit keeps its undo history private: these count the steps */
  bool canUndo() const { return undoable_ > 0; }
  bool canRedo() const { return redoable_ > 0; }
  /* Command-Z and Shift-Command-Z, as the user types them */
  void undoStep();
  void redoStep();

 private:
  t_object *owner_;
  bool quiet_ = false;
  bool replaying_ = false;
  int undoable_ = 0, redoable_ = 0;
};

class JedFrameComponent : public juce::Component {
 public:
  enum { FIND_HEIGHT = 26 };
  explicit JedFrameComponent(t_object *owner);
  ~JedFrameComponent() override;
  void resized() override;
  void setFindVisible(bool show);
  FindComponent *getFindComponent() { return &find_; }
  JedTextEditor *getJedTextEditor() { return &editor_; }

 private:
  JedTextEditor editor_;
  FindComponent find_{false};
};

}  // namespace zek::dialogs

#endif
