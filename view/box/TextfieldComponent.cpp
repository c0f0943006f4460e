/* The text field component: paints the box's text through its text field
   and edits it in place.  The toolkit reports text changes later, from
   its queue; the editor reports each key's change at once and the late
   report finds nothing new, so an edit ended by Return loses no key.
   Ending an edit may re-make the box and delete this component: nothing
   here touches a member after the text is entered.  Main thread. */
#include "view/box/TextfieldComponent.h"

#include "graphics/drawing/jgraphics_internal.h"
#include "graphics/text/jfont_internal.h"
#include "view/box/AutoCompletionComponent.h"
#include "patcher/records/jbox_calls.h"
#include "view/box/BoxComponent.h"
#include "view/patcher/PatcherComponent.h"
#include "view/box/textfield.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_patcherview.h"
#include "graphics/text/utf8text.h"

namespace zek::view {

namespace {
// Shows a box's text in one of two ways: painted by the text field, or through an editor child
// that lives from beginEdit to endEdit. beginEdit builds the editor, loads it from the field and
// makes the owner the patcher's current edit box. Each change then reaches the owner through
// textEditorTextChanged, which uses lastReported to drop repeats and textChanged to note that
// there is something to enter. endEdit tears the editor down first and enters the text last,
// through the patcher controller when undo is supported and straight to the box otherwise.
t_symbol *S(const char *s) { return gensym(s); }
t_textfield *TF(t_object *o) { return (t_textfield *)o; }
}  // namespace

TextfieldComponent::TextfieldComponent(BoxComponent *o) : TextfieldComponent(o, jbox_get_textfield(o->getBox())) {}

TextfieldComponent::TextfieldComponent(BoxComponent *o, t_object *tf)
    : ZoomableComponent(o->getPatcherComponent()->getZoomController(), false), owner(o), textfield(tf) {
  updateMouseInterception();
  setMouseCursor(juce::MouseCursor::IBeamCursor);
}

TextfieldComponent::~TextfieldComponent() {
  // The completion list was built on a raw pointer to the editor, so it has to go first. endEdit
  // keeps the same order.
  destroyAutoCompletion();
  destroyTextEditor();
}

t_object *TextfieldComponent::view() const { return owner->getPatcherComponent()->getPatcherView(); }

void TextfieldComponent::getBoundsCanvasRelative(double &x, double &y, double &w, double &h) {
  x = y = w = h = 0;
  juce::Component *parent = owner->getParentComponent();
  if (!parent || !textfield) return;
  ZoomController *zc = getZoomController();
  double x1, y1, x2, y2;
  // Both corners go through the zoom controller, so the result is in canvas units whatever the
  // zoom.
  zc->componentPositionToCanvas(parent, owner->getX(), owner->getY(), x1, y1);
  zc->componentPositionToCanvas(parent, owner->getRight(), owner->getBottom(), x2, y2);
  const double *m = TF(textfield)->textmargins, a = BoxComponent::getMargin();
  x = x1 + a + m[0];
  y = y1 + a + m[1];
  // Both margins come off on both sides. With a box margin of 10 and text margins 4, 3, 4, 3, an
  // owner of 120 by 42 leaves 92 by 16.
  w = x2 - x1 - (m[0] + m[2] + 2 * a);
  h = y2 - y1 - (m[1] + m[3] + 2 * a);
}

void TextfieldComponent::updateMouseInterception() {
  // When neither holds, clicks pass through to whatever lies behind, so the box body gets them.
  // The answer changes with the editor, which is why beginEdit and endEdit both call this.
  bool takes = editor || (textfield && TF(textfield)->editonclick);
  setInterceptsMouseClicks(takes, takes);
}

void TextfieldComponent::paint(juce::Graphics &g, const juce::AffineTransform &t) {
  // While editing, the editor child shows the text; painting here too would draw it twice.
  if (editor || !textfield || !TF(textfield)->visible) return;
  t_object *v = view();
  float w = (float)getWidth(), h = (float)getHeight();
  // The component's size is in zoomed pixels, and the inverse transform brings it back to the
  // units the text field draws in.
  t.inverted().transformPoint(w, h);
  t_jgraphics *jg = jgraphics_create_internal(g, t, w, h);
  if (!jg) return;
  // textfield_paint fetches its graphics from the view, so the context is lent to the view for
  // this one call. It is taken back before it is destroyed, or the view would hold a dead pointer.
  patcherview_set_jgraphics(v, jg);
  textfield_paint(TF(textfield), v);
  patcherview_set_jgraphics(v, nullptr);
  jgraphics_destroy(jg);
}

/* ---- the mouse ---- */

void TextfieldComponent::mouseDown(const juce::MouseEvent &e) {
  if (!editor && textfield && TF(textfield)->editonclick) {
    beginEdit(nullptr);
    clickStartedEdit = true;
  }
  // The press that started the edit is also handed to the new editor, so the caret lands where the
  // user clicked.
  if (editor) editor->mouseDown(e.getEventRelativeTo(editor.get()));
}

void TextfieldComponent::mouseDrag(const juce::MouseEvent &e) {
  if (editor) editor->mouseDrag(e.getEventRelativeTo(editor.get()));
}

void TextfieldComponent::mouseUp(const juce::MouseEvent &e) {
  if (editor) {
    editor->mouseUp(e.getEventRelativeTo(editor.get()));
    // The forwarded press has placed the caret and so dropped the selection made in beginEdit; a
    // plain click selects everything again. After a drag the user's own selection stays.
    if (TF(textfield)->selectallonedit && clickStartedEdit && !e.mouseWasDraggedSinceMouseDown()) {
      editor->selectAll();
      editor->moveCaretToEnd(true);
      editor->setCaretVisible(true);
    }
  }
  clickStartedEdit = false;
}

/* ---- the editor ---- */

void TextfieldComponent::createTextEditor() {
  editor = std::make_unique<TextfieldTextEditor>(owner, this);
  editor->setIndents(0, 0);
  editor->setBorder(juce::BorderSize<int>());
  textChanged = false;
  addAndMakeVisible(editor.get());
  editor->addListener(this);
  initTextEditor();
}

void TextfieldComponent::destroyTextEditor() {
  if (!editor) return;
  editor->removeListener(this);
  editor.reset();
}

void TextfieldComponent::initTextEditor() {
  initTextEditorParams();
  initTextEditorBounds();
  initTextEditorFont();
  updateTextEditorText(true);
}

// Brings a running edit up to date with the field and the box. textChanged is left alone, so keys
// typed so far still count as a change to enter.
void TextfieldComponent::somethingChanged() {
  if (!editor) return;
  initTextEditorParams();
  initTextEditorBounds();
  initTextEditorFont();
  updateTextEditorText(false);
}

void TextfieldComponent::resized() {
  if (!editor) return;
  initTextEditorBounds();
  // The font depends on the zoom factor, and a zoom change arrives here as a new size.
  initTextEditorFont();
}

void TextfieldComponent::initTextEditorParams() {
  t_textfield *tf = TF(textfield);
  editor->setPopupMenuEnabled(false);
  editor->setReadOnly(tf->readonly != 0);
  editor->setMultiLine(true, tf->wordwrap != 0);
  /* the key rules decide about Return and Tab before the editor sees them */
  editor->setReturnKeyStartsNewLine(true);
  editor->setTabKeyUsedAsCharacter(true);
  editor->setScrollbarsShown(false);
  editor->setScrollToShowCursor(tf->autoscroll != 0);
  // Bits 2 and 4 choose right or centred, bits 16 and 32 bottom or middle; with none set the text
  // goes left and top. A value of 36 is 4 + 32, centred both ways, and the field's default of 1
  // gives left and top.
  int j = tf->justification, flags = 0;
  flags |= (j & 2) ? juce::Justification::right : (j & 4) ? juce::Justification::horizontallyCentred
                                                          : juce::Justification::left;
  flags |= (j & 16) ? juce::Justification::bottom : (j & 32) ? juce::Justification::verticallyCentred
                                                             : juce::Justification::top;
  editor->setJustification(juce::Justification(flags));
}

void TextfieldComponent::initTextEditorBounds() { editor->setBounds(getLocalBounds()); }

void TextfieldComponent::initTextEditorFont() {
  t_object *box = owner->getBox();
  t_symbol *name = jbox_get_fontname(box);
  long face = object_attr_getlong(box, S("fontface"));
  // The editor works in screen pixels, so the zoom goes into the font: size 12 at zoom 1.5 is made
  // as 18.
  double size = getZoomController()->getZoomFactor() * jbox_get_fontsize(box);
  /* the same face and point height as the painted text layout */
  juce::Font font = jfont_make(name && name->s_name[0] ? name->s_name : "Courier", face == 2 || face == 3,
                               face == 1 || face == 3, size);
  font.setUnderline(false);
  // Selection and caret are noted before the whole text is restyled and put back at the end, so a
  // zoom in mid-edit does not move the user's place.
  auto range = editor->getHighlightedRegion();
  int caret = editor->getCaretPosition();
  editor->applyFontToAllText(font, true);
  // The field keeps each part from 0 to 1; the cast cuts the fraction off, so 0.5 becomes 127.
  const double *c = TF(textfield)->textcolor;
  juce::Colour text((juce::uint8)(c[0] * 255), (juce::uint8)(c[1] * 255), (juce::uint8)(c[2] * 255),
                    (juce::uint8)(c[3] * 255));
  editor->setColour(juce::TextEditor::textColourId, text);
  editor->applyColourToAllText(text, true);
  for (int id : {juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                 juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId})
    editor->setColour(id, juce::Colours::transparentBlack);
  if (!range.isEmpty()) {
    editor->setHighlightedRegion(range);
    if (caret == range.getStart()) editor->setCaretPosition(caret), editor->setHighlightedRegion(range);
  } else {
    editor->setCaretPosition(caret);
  }
}

void TextfieldComponent::updateTextEditorText(bool forView) {
  const char *text = textfield_getptr_forview(TF(textfield), forView ? view() : nullptr);
  if (!text) return;
  juce::String s = zek::fromUTF8(text);
  // Setting equal text again would lose the caret and the editor's undo history for nothing. The
  // false keeps the editor from announcing the change to its listeners.
  if (s != editor->getText()) editor->setText(s, false);
  // Text that came from the field is the baseline, so textEditorTextChanged does not take it for
  // the user's typing.
  lastReported = editor->getText().toStdString();
}

/* ---- starting and ending ---- */

void TextfieldComponent::beginEdit(const juce::KeyPress *key) {
  if (editor) {
    editor->grabKeyboardFocus();
    return;
  }
  createTextEditor();
  createAutoCompletion();
  if (TF(textfield)->selectallonedit) editor->selectAll();
  editor->setCaretVisible(true);
  updateMouseInterception();
  editor->grabKeyboardFocus();
  // Filling the editor is not an edit; only what follows, starting with the key below, may set
  // this.
  textChanged = false;
  juce::Component::SafePointer<TextfieldComponent> self(this);
  // The key that opened the edit is also its first keystroke, so a typed letter is not lost.
  // Return only opens the editor.
  if (key && key->getKeyCode() != juce::KeyPress::returnKey) editor->keyPressed(*key);
  // The key rules may have ended the edit already, and with it deleted the editor or this
  // component.
  if (!self || !editor) return;
  textfield_seteditview(TF(textfield), view());
  PatcherComponent *pc = owner->getPatcherComponent();
  // Only one box per patcher component is edited at a time, so the other box enters its text
  // before the owner takes its place. That may re-make boxes, hence the second check of self.
  if (BoxComponent *current = pc->getCurrentEditBox(); current && current != owner) current->endEdit();
  if (self) pc->setCurrentEditBox(owner);
}

void TextfieldComponent::endEdit() {
  PatcherComponent *pc = owner->getPatcherComponent();
  destroyAutoCompletion();
  destroyTextEditor();
  if (pc->getCurrentEditBox() == owner) pc->setCurrentEditBox(nullptr);
  textfield_seteditview(TF(textfield), nullptr);
  updateMouseInterception();
  repaint();
  // An edit that changed nothing enters nothing, so opening and closing the editor leaves the box
  // as it was.
  if (!textChanged) return;
  textChanged = false;
  // Copies for use after the text is entered, when the members may be gone.
  t_object *box = owner->getBox(), *v = view();
  if (undoSupport) {
    t_jpatcher *p = (t_jpatcher *)jbox_get_patcher(box);
    if (auto *c = p ? (t_jpatchercontroller *)jpatcher_get_controller((t_object *)p) : nullptr) {
      // The controller knows the view only for the length of the call; it is cleared again right
      // after.
      jpatchercontroller_setpatcherview(c, v);
      jpatchercontroller_entertext(c, box, 0, nullptr); /* may delete this component */
      jpatchercontroller_setpatcherview(c, nullptr);
    }
  } else {
    jbox_call_enter(box);
  }
  if (v && zgetfn(v, S("updatefind"))) object_method(v, S("updatefind"));
}

void TextfieldComponent::textEditorTextChanged(juce::TextEditor &) {
  if (!editor) return;
  std::string text = editor->getText().toStdString();
  /* the toolkit's late report of a change already passed on */
  if (text == lastReported) return;
  lastReported = text;
  // Only the first change of an edit gets here. It opens the text entry on the controller that
  // endEdit closes with jpatchercontroller_entertext.
  if (!textChanged) {
    t_object *box = owner->getBox();
    t_object *p = jbox_get_patcher(box);
    if (undoSupport && p)
      if (auto *c = (t_jpatchercontroller *)jpatcher_get_controller(p)) {
        t_atom a;
        atom_setobj(&a, box);
        jpatchercontroller_beginentertext(c, &a);
      }
    textChanged = true;
  }
  owner->textfieldComponentNotifyTextChanged(text.c_str());
}

void TextfieldComponent::textEditorTextCut() { owner->textfieldComponentNotifyTextChangedFromMenuCommand(); }
void TextfieldComponent::textEditorTextPasted() { owner->textfieldComponentNotifyTextChangedFromMenuCommand(); }
void TextfieldComponent::textEditorTextUndone() { owner->textfieldComponentNotifyTextChangedFromMenuCommand(); }
void TextfieldComponent::textEditorTextRedone() { owner->textfieldComponentNotifyTextChangedFromMenuCommand(); }

/* ---- the completion list ---- */

void TextfieldComponent::createAutoCompletion() {
  // A list needs an editor to work on, and a second call keeps the one there is.
  if (autocompletion || !editor) return;
  t_object *source = jbox_get_autocompletion(owner->getBox());
  if (!source) return;
  autocompletion = std::make_unique<AutoCompletionComponent>(editor.get(), source);
  // The list hangs 4 pixels below the editor. The editor's top on the screen is passed along as
  // well.
  juce::Point<int> at = localPointToGlobal(juce::Point<int>(0, editor->getBottom() + 4));
  autocompletion->setAnchor(at, editor->getScreenBounds().getY());
}

void TextfieldComponent::destroyAutoCompletion() { autocompletion.reset(); }

void TextfieldComponent::editorKeyPressed(const juce::KeyPress &key) {
  if (autocompletion) autocompletion->notifyKeyPressed(key);
}

bool TextfieldComponent::handleUpOrDownArrowKey(const juce::KeyPress &key) {
  // False leaves the arrow key to the editor, which moves the caret; it goes to the list only
  // while that is showing.
  if (!autocompletion || !autocompletion->listBoxVisible()) return false;
  autocompletion->notifyKeyPressed(key);
  return true;
}

bool TextfieldComponent::handleSpaceBar() {
  if (!autocompletion || !autocompletion->listBoxVisible() || !editor) return false;
  // The space goes after the whole text, wherever the caret was, and the list closes.
  editor->moveCaretToEnd(false);
  editor->insertTextAtCaret(" ");
  editor->moveCaretToEnd(false);
  autocompletion->removeListBox();
  // insertTextAtCaret reports only later, so the change is passed on here at once.
  textEditorTextChanged(*editor);
  return true;
}

}  // namespace zek::view
