/* The text area of a box component: it paints the box's text field and,
   while the text is edited in place, holds the editor (and the completion
   list of object boxes).  The editor exists only while editing.
   Main thread. */
#ifndef ZEK_VIEW_TEXTFIELDCOMPONENT_H
#define ZEK_VIEW_TEXTFIELDCOMPONENT_H

#include <memory>
#include <string>

#include "view/patcher/ZoomableComponent.h"
#include "zek/zek.h"

namespace zek::view {

class BoxComponent;
class TextfieldComponent;
class AutoCompletionComponent;

/* Our clipboard for the editor's cut, copy and paste (the toolkit's own
   is never used), and the callbacks for what the toolkit's editor does
   not report. */
class TextfieldTextEditor : public juce::TextEditor {
public:
  TextfieldTextEditor(BoxComponent *box, TextfieldComponent *field);

  void mouseDown(const juce::MouseEvent &e) override;
  bool keyPressed(const juce::KeyPress &key) override;
  void focusGained(FocusChangeType cause) override { juce::TextEditor::focusGained(cause); }
  void focusLost(FocusChangeType cause) override { juce::TextEditor::focusLost(cause); }

  void copySelection();
  void cutSelection();
  void pasteText();
  void undoEdit();
  void redoEdit();
  bool canCutOrCopy() const { return !getHighlightedRegion().isEmpty(); }
  bool canUndo() const { return undoDepth > 0; }
  /* a change made from outside the keys (the completion list) */
  void reportTextChanged();

private:
  bool clipboardKey(const juce::KeyPress &key);

  BoxComponent *boxComponent;
  TextfieldComponent *textfieldComponent;
  int undoDepth = 0, redoDepth = 0; /* the toolkit keeps these to itself */
};

class TextfieldComponent : public ZoomableComponent, public juce::TextEditor::Listener {
public:
  explicit TextfieldComponent(BoxComponent *owner);
  /* for a box whose text field the caller has already asked for */
  TextfieldComponent(BoxComponent *owner, t_object *textfield);
  ~TextfieldComponent() override;

  BoxComponent *getOwner() const { return owner; }
  TextfieldTextEditor *getTextEditor() const { return editor.get(); }
  bool isEditing() const { return editor != nullptr; }
  t_object *getTextfield() const { return textfield; }
  AutoCompletionComponent *getAutoCompletion() const { return autocompletion.get(); }

  void beginEdit(const juce::KeyPress *key);
  void endEdit();
  void setUndoSupport(bool b) { undoSupport = b; }
  void somethingChanged();
  void updateMouseInterception();
  bool canCutOrCopy() const { return editor && editor->canCutOrCopy(); }
  void editorKeyPressed(const juce::KeyPress &key);
  bool handleSpaceBar();
  bool handleUpOrDownArrowKey(const juce::KeyPress &key);
  void createAutoCompletion();
  void destroyAutoCompletion();

  /* the toolkit's overrides */
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void resized() override;
  void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
  void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override;

  /* the editor's reports */
  void textEditorTextChanged(juce::TextEditor &) override;
  void textEditorReturnKeyPressed(juce::TextEditor &) override {}
  void textEditorEscapeKeyPressed(juce::TextEditor &) override {}
  void textEditorFocusLost(juce::TextEditor &) override {}
  void textEditorTextCut();
  void textEditorTextPasted();
  void textEditorTextUndone();
  void textEditorTextRedone();

private:
  void createTextEditor();
  void destroyTextEditor();
  void initTextEditor();
  void initTextEditorParams();
  void initTextEditorBounds();
  void initTextEditorFont();
  void updateTextEditorText(bool forView);
  t_object *view() const;

  BoxComponent *owner;
  std::unique_ptr<TextfieldTextEditor> editor;
  t_object *textfield;
  bool textChanged = false;
  bool undoSupport = false;
  bool clickStartedEdit = false;
  std::string lastReported; /* the editor's text as last passed on */
  std::unique_ptr<AutoCompletionComponent> autocompletion;
};

}  // namespace zek::view

#endif
