/* The modal box editor: a resizable window with a label, a multi-line
   text editor and OK and Cancel, standing 25 pixels right of and below a
   component and following it when it moves.  Modal result 1 for OK, 0 for
   Cancel.  Main thread. */
#ifndef ZEK_VIEW_MODALEDITORWINDOW_H
#define ZEK_VIEW_MODALEDITORWINDOW_H

#include <juce_gui_basics/juce_gui_basics.h>

namespace zek {

class ModalEditorWindow;

class ModalEditorComponent : public juce::Component, public juce::Button::Listener, public juce::TextEditor::Listener {
 public:
  ModalEditorComponent(ModalEditorWindow *owner, const juce::String &text, const juce::String &label,
                       bool returnEnds);
  ~ModalEditorComponent() override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g) override;
  void resized() override;
  void textEditorReturnKeyPressed(juce::TextEditor &) override;
  void textEditorEscapeKeyPressed(juce::TextEditor &) override;
  void textEditorTextChanged(juce::TextEditor &) override {}
  void textEditorFocusLost(juce::TextEditor &) override {}
  void buttonClicked(juce::Button *b) override;

  juce::TextEditor *editor;
  juce::TextButton *ok;
  juce::TextButton *cancel;
  juce::Label *label;

 private:
  ModalEditorWindow *owner;
  int dragX = 0, dragY = 0;
};

class ModalEditorWindow : public juce::ResizableWindow, public juce::ComponentMovementWatcher {
 public:
  enum { WIDTH = 418, HEIGHT = 260, OFFSET = 25 };
  ModalEditorWindow(juce::Component *beside, const juce::String &text, const juce::String &label, bool returnEnds);
  ~ModalEditorWindow() override;
  void componentMovedOrResized(bool wasMoved, bool wasResized) override;
  void componentPeerChanged() override {}
  void componentVisibilityChanged() override {}
  void getEditorText(juce::String &out) const;
  ModalEditorComponent *content() const;

 private:
  juce::Component *beside;
};

}  // namespace zek

/* non-zero when the component is a box editor window */
extern "C" long modaleditorwindow_is(juce::Component *c);

#endif
