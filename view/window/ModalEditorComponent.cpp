/* The box editor's content: label, text editor, OK and Cancel; dragging
   its background moves the window.  Main thread. */
#include "view/window/ModalEditorWindow.h"

#include "zek/zek.h"
#include "zek/zek_preferences.h"
#include "graphics/text/utf8text.h"

namespace zek {

namespace {
// Builds the label, editor and buttons, lays them out at fixed margins, and turns the user's
// answer into the window's modal result. Return and Escape are passed on as clicks of OK and
// Cancel, so buttonClicked is the one place here that ends the modal state. A drag starts in
// mouseDown, which stores the window position that mouseDrag adds to.
enum { FONT_SIZE = 13 };

juce::String system_font() {
  t_symbol *s = preferences_getsym("system_fontname");
  return s && s->s_name[0] ? zek::fromUTF8(s->s_name) : juce::Font::getDefaultSansSerifFontName();
}
}  // namespace

ModalEditorComponent::ModalEditorComponent(ModalEditorWindow *w, const juce::String &text, const juce::String &labelText,
                                           bool returnEnds)
    : owner(w) {
  editor = new juce::TextEditor({}, 0);
  editor->setFont(juce::Font(system_font(), FONT_SIZE, juce::Font::plain));
  editor->setMultiLine(true, true);
  editor->setText(text, false);
  // With returnEnds, Return adds no line but reaches textEditorReturnKeyPressed, which clicks OK.
  editor->setReturnKeyStartsNewLine(!returnEnds);
  editor->setIndents(1, 1);
  editor->setScrollbarsShown(true);
  editor->addListener(this);
  addAndMakeVisible(editor);
  ok = new juce::TextButton("OK", {});
  ok->setButtonText("OK");
  cancel = new juce::TextButton("Cancel", {});
  cancel->setButtonText("Cancel");
  ok->addListener(this);
  cancel->addListener(this);
  addAndMakeVisible(ok);
  addAndMakeVisible(cancel);
  label = new juce::Label({}, labelText);
  addAndMakeVisible(label);
}

ModalEditorComponent::~ModalEditorComponent() {
  // The children are held by raw pointers; this call frees them.
  deleteAllChildren();
}

// Uses all four children, so no size may be set before the constructor has made them.
void ModalEditorComponent::resized() {
  int W = getWidth(), H = getHeight();
  editor->setBounds(21, 44, W - 43, H - 91);
  ok->setBounds(W - 74, H - 36, 51, 18);
  cancel->setBounds(W - 133, H - 36, 51, 18);
  int textWidth = label->getFont().getStringWidth(label->getText());
  label->setBounds(21, 17, textWidth + 7, 18);
}

void ModalEditorComponent::paint(juce::Graphics &g) {
  g.setColour(juce::Colours::black);
  // One pixel outside the editor, since a child paints over its parent.
  g.drawRect(editor->getBounds().expanded(1), 1);
}

void ModalEditorComponent::textEditorReturnKeyPressed(juce::TextEditor &) { ok->triggerClick(); }

void ModalEditorComponent::textEditorEscapeKeyPressed(juce::TextEditor &) { cancel->triggerClick(); }

void ModalEditorComponent::buttonClicked(juce::Button *b) {
  if (!owner) return;
  // Compares the component names given in the constructor, not the button texts.
  if (b->getName() == "OK") owner->exitModalState(1);
  else if (b->getName() == "Cancel") owner->exitModalState(0);
}

void ModalEditorComponent::mouseDown(const juce::MouseEvent &) {
  if (owner) {
    dragX = owner->getX();
    dragY = owner->getY();
  }
}

void ModalEditorComponent::mouseDrag(const juce::MouseEvent &e) {
  // The distance counts from the press, hence the saved position: a window at 100 dragged by 30
  // goes to 130.
  if (owner) owner->setTopLeftPosition(dragX + e.getDistanceFromDragStartX(), dragY + e.getDistanceFromDragStartY());
}

}  // namespace zek
