/* The box component's text-editing side: it hands the work to its text
   field component.  Boxes without text have none and refuse every edit.
   An object box follows its typed text; ending an edit may re-make the
   box and delete this component.  Main thread. */
#include <algorithm>

#include "patcher/records/jbox_calls.h"
#include "view/box/BoxComponent.h"
#include "view/patcher/PatcherComponent.h"
#include "view/box/TextfieldComponent.h"
#include "view/box/textfield.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_preferences.h"
#include "graphics/text/utf8text.h"

namespace zek::view {

namespace {
t_symbol *S(const char *s) { return gensym(s); }
/* the widest an object box grows while typing */
constexpr double AUTOFIX_MAX_WIDTH = 600;
}  // namespace

/* The constructor only notes the text field; the component comes when
   first needed, below every other child as if made first. */
void BoxComponent::makeTextfieldComponent() {
  if (textfieldComponent || !textfieldToShow) return;
  t_object *tf = textfieldToShow;
  textfieldToShow = nullptr;
  textfieldComponent = new TextfieldComponent(this, tf);
  if (((t_textfield *)tf)->editwhenunlocked) textfieldComponent->setUndoSupport(true);
  /* placed while hidden, so that only showing it asks for a repaint */
  addChildComponent(textfieldComponent, 0);
  textfieldComponent->updateComponentBounds(false);
  textfieldComponent->setVisible(true);
}

TextfieldComponent *BoxComponent::getTextfieldComponent() const {
  const_cast<BoxComponent *>(this)->makeTextfieldComponent();
  return textfieldComponent;
}

void BoxComponent::freeTextfieldComponent() {
  if (!textfieldComponent) return;
  /* a box component goes while editing only with its view or its box:
     the text is dropped, not entered into a box half taken apart */
  if (getPatcherComponent() && getPatcherComponent()->getCurrentEditBox() == this)
    getPatcherComponent()->setCurrentEditBox(nullptr);
  if (t_object *tf = textfieldComponent->getTextfield()) textfield_seteditview((t_textfield *)tf, nullptr);
  delete textfieldComponent;
  textfieldComponent = nullptr;
}

void BoxComponent::textfieldResized() {
  if (textfieldComponent) textfieldComponent->updateComponentBounds();
}

bool BoxComponent::isEditing() const { return textfieldComponent && textfieldComponent->isEditing(); }

bool BoxComponent::beginEdit(const juce::KeyPress *key) {
  makeTextfieldComponent();
  if (!textfieldComponent) return false;
  setWantsKeyboardFocus(false);
  setMouseClickGrabsKeyboardFocus(false);
  juce::Component::SafePointer<BoxComponent> self(this);
  textfieldComponent->beginEdit(key);
  if (self) repaint();
  return true;
}

void BoxComponent::endEdit() {
  makeTextfieldComponent();
  if (!textfieldComponent) return;
  juce::Component::SafePointer<BoxComponent> self(this);
  notify_canhilite(true);
  bool hadFocus = hasKeyboardFocus(true);
  textfieldComponent->endEdit();
  if (!self) return;
  if (hadFocus && getWantsKeyboardFocus()) grabKeyboardFocus();
}

void BoxComponent::editorKeyPressed(const juce::KeyPress &key) {
  if (textfieldComponent) textfieldComponent->editorKeyPressed(key);
}

void BoxComponent::textfieldComponentNotifyTextChanged(const char *text) {
  jbox_send(box, jbox_msg::settext, text);
  t_textfield *tf = (t_textfield *)jbox_get_textfield(box);
  if (tf && tf->editwhenunlocked) {
    t_object *view = getPatcherComponent()->getPatcherView();
    bool fix = preferences_getlong("autofixwidth") && tf->autofixwidth;
    t_rect r{};
    jbox_get_rect_for_view(box, view, &r);
    double offered = r.width, width, height = r.height, minw = 0, minh = 0;
    long lines = 0;
    if (fix) {
      t_rect v{};
      object_method(view, S("getvisiblecanvasrect"), &v);
      offered = std::min(AUTOFIX_MAX_WIDTH, v.x + v.width - r.x - 5);
    }
    width = offered;
    textfield_getlayoutinfo(tf, 1, &width, &height, &lines, &minw, &minh);
    /* a box scrolled out to the right is offered a negative width: the
       minimum instead */
    if (minw > r.width || offered < minw) {
      if (minw > r.width) r.width = minw;
      width = minw;
      height = r.height;
      textfield_getlayoutinfo(tf, 1, &width, &height, &lines, &minw, &minh);
    }
    if (width > r.width) r.width = width + 3;
    r.height = std::max(height, minh);
    jbox_set_rect_for_view(box, view, &r);
  }
  updateComponentBounds();
}

void BoxComponent::textfieldComponentNotifyTextChangedFromMenuCommand() {
  jbox_send(box, jbox_msg::textchangedfrommenu);
}

void BoxComponent::textfieldComponentMouseDownOnCharacter(int index, int character, const juce::String &word) {
  jbox_send(box, jbox_msg::mousedownonchar, (long)index, (long)character, word.toRawUTF8());
}

void BoxComponent::insertText(const char *text) {
  TextfieldTextEditor *e = textfieldComponent ? textfieldComponent->getTextEditor() : nullptr;
  if (!e || !text) return;
  e->clear();
  e->setCaretPosition(0);
  e->insertTextAtCaret(zek::fromUTF8(text));
  e->reportTextChanged();
}

void BoxComponent::setTextHighlightedRegion(long start, long length) {
  TextfieldTextEditor *e = textfieldComponent ? textfieldComponent->getTextEditor() : nullptr;
  if (!e) return;
  int n = e->getText().length();
  if (length < 0) length = n;
  e->setHighlightedRegion(juce::Range<int>::withStartAndLength((int)start, (int)length));
}

void BoxComponent::setTextCaretPosition(long pos) {
  if (TextfieldTextEditor *e = textfieldComponent ? textfieldComponent->getTextEditor() : nullptr)
    e->setCaretPosition((int)pos);
}

bool BoxComponent::canCutOrCopyTextEditing() const { return textfieldComponent && textfieldComponent->canCutOrCopy(); }

bool BoxComponent::canUndoTextEditing() const {
  TextfieldTextEditor *e = textfieldComponent ? textfieldComponent->getTextEditor() : nullptr;
  return e && e->canUndo();
}

void BoxComponent::menu_cut() {
  if (TextfieldTextEditor *e = textfieldComponent ? textfieldComponent->getTextEditor() : nullptr) e->cutSelection();
}
void BoxComponent::menu_copy() {
  if (TextfieldTextEditor *e = textfieldComponent ? textfieldComponent->getTextEditor() : nullptr) e->copySelection();
}
void BoxComponent::menu_paste() {
  if (TextfieldTextEditor *e = textfieldComponent ? textfieldComponent->getTextEditor() : nullptr) e->pasteText();
}
void BoxComponent::menu_clear() {
  if (TextfieldTextEditor *e = textfieldComponent ? textfieldComponent->getTextEditor() : nullptr)
    e->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey));
}

/* ---- the text field's changes ---- */

void BoxComponent::notify_textchanged() {
  if (textfieldComponent) {
    textfieldComponent->somethingChanged();
    textfieldComponent->repaint();
  }
}

void BoxComponent::notify_textsettings() {
  if (!textfieldComponent) return;
  textfieldComponent->somethingChanged();
  textfieldComponent->repaint();
}

void BoxComponent::notify_textmargins() {
  if (textfieldComponent) textfieldComponent->updateComponentBounds();
}

void BoxComponent::notify_editonclick() {
  if (textfieldComponent) textfieldComponent->updateMouseInterception();
}

}  // namespace zek::view
