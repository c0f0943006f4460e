/* The in-place editor: the toolkit's text editor under the key rules of a
   box's text field.  Its cut, copy and paste (keys included) go through
   the "clipboard" class, never the toolkit's clipboard, and it reports
   cut, paste, undo and redo, which the toolkit keeps to itself.  A key may
   end the edit and delete the editor: nothing touches a member after
   that.  Main thread. */
#include "graphics/desktop/jdesktop_internal.h"
#include "view/box/BoxComponent.h"
#include "view/patcher/PatcherComponent.h"
#include "view/box/TextfieldComponent.h"
#include "view/box/textfield.h"
#include "graphics/text/utf8text.h"

namespace zek::view {

namespace {

// Runs each key through a fixed order of takers: the completion list, the box's filter, the Return
// and Tab rules, the clipboard and undo keys, and last the toolkit's editor. Whatever changes the
// text is reported at once through textEditorTextChanged, with cut, paste, undo and redo sending a
// second call of their own. Beside the toolkit's undo history it keeps two counts, of which
// undoDepth answers canUndo. A mouse press is passed on to the box with the character and the word
// under the caret.
t_symbol *S(const char *s) { return gensym(s); }
enum { CLIP_TEXT = 1 };

// Each operation makes its own clipboard object, and the caller frees it.
t_object *new_clipboard() { return (t_object *)object_new_typed(S("nobox"), S("clipboard"), 0, nullptr); }

void clipboard_puttext(const std::string &text) {
  if (t_object *clip = new_clipboard()) {
    object_method(clip, S("setdata"), (void *)(t_ptr_int)text.size(), (void *)(t_ptr_int)CLIP_TEXT, text.c_str());
    object_free(clip);
  }
}

bool clipboard_gettext(std::string &out) {
  t_object *clip = new_clipboard();
  if (!clip) return false;
  t_handle h = sysmem_newhandle(0);
  // A null result from "getdata" means success; the handle must also still hold a block before it
  // is read.
  bool ok = h && object_method(clip, S("getdata"), h, (void *)(t_ptr_int)CLIP_TEXT) == nullptr && *h;
  // The text is copied out before the handle is freed, and ends at the first zero byte.
  if (ok) out = *h;
  if (h) sysmem_freehandle(h);
  object_free(clip);
  return ok;
}

bool plain(const juce::KeyPress &k, int code) {
  return k.getKeyCode() == code && !k.getModifiers().isAnyModifierKeyDown();
}

}  // namespace

TextfieldTextEditor::TextfieldTextEditor(BoxComponent *box, TextfieldComponent *field)
    : juce::TextEditor(juce::String(), 0), boxComponent(box), textfieldComponent(field) {}

void TextfieldTextEditor::reportTextChanged() { textfieldComponent->textEditorTextChanged(*this); }

void TextfieldTextEditor::copySelection() {
  if (canCutOrCopy()) clipboard_puttext(getHighlightedText().toStdString());
}

void TextfieldTextEditor::cutSelection() {
  if (!canCutOrCopy()) return;
  copySelection();
  // On a read-only field a cut still copies, but the text stays.
  if (isReadOnly()) return;
  // Inserting an empty string replaces the selection with nothing.
  insertTextAtCaret(juce::String());
  undoDepth++;
  textfieldComponent->textEditorTextChanged(*this);
  textfieldComponent->textEditorTextCut();
}

void TextfieldTextEditor::pasteText() {
  std::string text;
  if (isReadOnly() || !clipboard_gettext(text)) return;
  insertTextAtCaret(zek::fromUTF8(text.c_str()));
  undoDepth++;
  textfieldComponent->textEditorTextChanged(*this);
  textfieldComponent->textEditorTextPasted();
}

void TextfieldTextEditor::undoEdit() {
  if (!undo()) return;
  // The count stops at zero, so canUndo cannot go negative even if the toolkit groups its steps
  // differently.
  if (undoDepth > 0) undoDepth--;
  redoDepth++;
  textfieldComponent->textEditorTextChanged(*this);
  textfieldComponent->textEditorTextUndone();
}

void TextfieldTextEditor::redoEdit() {
  if (!redo()) return;
  if (redoDepth > 0) redoDepth--;
  undoDepth++;
  textfieldComponent->textEditorTextChanged(*this);
  textfieldComponent->textEditorTextRedone();
}

/* the toolkit's clipboard and undo keys, taken over */
bool TextfieldTextEditor::clipboardKey(const juce::KeyPress &key) {
  const juce::ModifierKeys m = key.getModifiers();
  // Combinations with Alt are left to the editor, since some keyboards type characters with them.
  const bool cmd = m.isCommandDown() && !m.isAltDown();
  const int code = key.getKeyCode();
  if ((cmd && code == 'C') || (cmd && code == juce::KeyPress::insertKey)) return copySelection(), true;
  if ((cmd && code == 'X') || (m.isShiftDown() && !cmd && code == juce::KeyPress::deleteKey))
    return cutSelection(), true;
  if ((cmd && code == 'V') || (m.isShiftDown() && !cmd && code == juce::KeyPress::insertKey)) return pasteText(), true;
  if (cmd && code == 'Z') return m.isShiftDown() ? redoEdit() : undoEdit(), true;
  if (cmd && code == 'Y') return redoEdit(), true;
  return false;
}

bool TextfieldTextEditor::keyPressed(const juce::KeyPress &key) {
  juce::Component::SafePointer<TextfieldTextEditor> self(this);
  // Copied to locals because the filter or endEdit may delete this editor, after which its members
  // cannot be read.
  TextfieldComponent *field = textfieldComponent;
  BoxComponent *box = boxComponent;
  juce::KeyPress copy = key;
  if (plain(key, juce::KeyPress::spaceKey) && key.getTextCharacter() == ' ' && field->handleSpaceBar()) return true;
  if ((key.getKeyCode() == juce::KeyPress::upKey || key.getKeyCode() == juce::KeyPress::downKey) &&
      field->handleUpOrDownArrowKey(key))
    return true;
  // False from the filter means the box has used up the key.
  if (!box->keyPressedFilter(copy)) return true;
  if (!self) return true;
  t_textfield *tf = (t_textfield *)field->getTextfield();
  bool wantsreturn = tf->wantsreturn, wantstab = tf->wantstab;
  // Shift turns the Return rule round. With wantsreturn set, Shift+Return ends the edit; with it
  // clear, Shift+Return starts a new line. The key is rebuilt without Shift so that plain() and
  // the editor see a bare Return.
  if (copy.getKeyCode() == juce::KeyPress::returnKey && copy.getModifiers().isShiftDown()) {
    wantsreturn = !wantsreturn;
    copy = juce::KeyPress(juce::KeyPress::returnKey);
  }
  if ((plain(copy, juce::KeyPress::returnKey) && !wantsreturn) || (plain(copy, juce::KeyPress::tabKey) && !wantstab)) {
    box->endEdit();
    return true;
  }
  bool handled;
  if (clipboardKey(copy)) {
    handled = true;
  } else {
    // The editor's result says only that it used the key, so the text is compared to find a real
    // change. An arrow key is handled but reports nothing.
    juce::String before = getText();
    handled = juce::TextEditor::keyPressed(copy);
    if (!self) return handled;
    if (getText() != before) {
      undoDepth++;
      // New typing makes the undone steps unreachable.
      redoDepth = 0;
      field->textEditorTextChanged(*this);
    }
  }
  if (!self) return handled;
  // The completion list gets the key as pressed, not the rebuilt Return, and after the text has
  // changed, so it can match the new text.
  if (!plain(key, juce::KeyPress::tabKey)) box->editorKeyPressed(key);
  return handled;
}

void TextfieldTextEditor::mouseDown(const juce::MouseEvent &e) {
  juce::TextEditor::mouseDown(e);
  juce::String text = getText();
  if (text.isEmpty()) return;
  int index = juce::jlimit(0, text.length(), getCaretPosition());
  // At the end of the text there is no character under the caret, so the last one is used. In "foo
  // bar" with the caret at 7, at is 6 and the word runs from 4 to 7, "bar", while the index passed
  // on stays 7.
  int at = index < text.length() ? index : text.length() - 1;
  int character = (int)text[at];
  int start = at, end = at;
  while (start > 0 && !juce::CharacterFunctions::isWhitespace(text[start - 1])) start--;
  while (end < text.length() && !juce::CharacterFunctions::isWhitespace(text[end])) end++;
  boxComponent->textfieldComponentMouseDownOnCharacter(index, character, text.substring(start, end));
}

}  // namespace zek::view
