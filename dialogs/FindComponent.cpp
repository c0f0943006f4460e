/* The find bar's layout, painting and messages.  Messages go to the find
   master only when one is set; the label clicks carry a screen point and
   go through a typed call, since the untyped call carries no doubles.
   Main thread. */
#include "dialogs/FindComponent.h"

#include <algorithm>

#include "dialogs/localized.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "graphics/text/utf8text.h"

namespace zek::dialogs {

namespace {

// Lays out and paints the find bar and turns its events into named messages for the find master.
// Button clicks and text field events go through send(), while a label click goes through
// findComponentLabelClicked() and send_point(). Text comes back in through setters that raise no
// notification, so the master is not called for changes it made itself. The extern "C" functions
// at the end let the host drive a bar through a plain component pointer; those that take one check
// its type with find_cast() first.
juce::Font arial14() { return juce::Font("Arial", 14.0f, juce::Font::plain); }

// Looks the method up by name and calls it with two doubles. A null master or a master without
// that method is skipped.
void send_point(t_object *master, const char *message, double x, double y) {
  if (!master) return;
  method m = object_getmethod(master, gensym(message));
  // The cast must match the method's real signature exactly, because the compiler cannot check it;
  // integer coordinates become doubles at the call to send_point().
  if (m) ((void (*)(t_object *, double, double))(void (*)(void))m)(master, x, y);
}

}  // namespace

FindComponentTextEditor::FindComponentTextEditor() : juce::TextEditor(juce::String(), 0) {
  // The base class would otherwise fill its own background over the rounded field that paint()
  // draws first.
  setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
  /* drawn on its own white field whatever the look-and-feel's text colour */
  setColour(juce::TextEditor::textColourId, juce::Colours::black);
  setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
  setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
  // The left indent keeps the text clear of the rounded end.
  setIndents(15, 0);
  setFont(arial14());
}

void FindComponentTextEditor::paint(juce::Graphics &g) {
  const float w = (float)getWidth(), h = (float)getHeight();
  // The radius follows the shorter side: a field 150 wide and 24 high gives min(60, 10), so 10.
  const float corner = (float)std::min(juce::roundToInt(0.4 * w), juce::roundToInt(0.4 * h));
  g.setColour(juce::Colours::white);
  g.fillRoundedRectangle(2.0f, 2.0f, w - 4.0f, h - 4.0f, corner);
  g.setColour(juce::Colours::white.contrasting(1.0f).withAlpha(0.5f));
  g.drawRoundedRectangle(2.0f, 2.0f, w - 4.0f, h - 4.0f, corner, 1.4f);
  // The base class paints last, so that text, selection and caret lie on top of the white field.
  juce::TextEditor::paint(g);
}

// Keeps a reference to the owner, so a label must not outlive its bar.
FindComponentLabel::FindComponentLabel(FindComponent &owner, const juce::String &name)
    : juce::Label(name, juce::String()), owner_(owner) {
  setFont(arial14());
  setColour(juce::Label::textColourId, juce::Colours::black);
}

void FindComponentLabel::mouseDown(const juce::MouseEvent &) { owner_.findComponentLabelClicked(this); }

// Sizes the label to its text plus its height plus 6 pixels of padding; a negative height keeps
// the current one. The height is set first because the width depends on it: text 80 wide at height
// 24 gives 110.
void FindComponentLabel::changeWidthToFitText(int height) {
  if (height >= 0) setSize(std::max(1, getWidth()), height);
  setSize(getFont().getStringWidth(getText()) + getHeight() + 6, getHeight());
}

// The select all button is created even when it is not shown, so that enabling, layout and the
// accessor can dereference it without a test.
FindComponent::FindComponent(bool selectAllVisible)
    : selectAll_(std::make_unique<juce::TextButton>(localized("find", "selectall"), juce::String())),
      prev_(localized("find", "prev"), juce::String()),
      next_(localized("find", "next"), juce::String()),
      done_(localized("find", "done"), juce::String()),
      label1_(*this, localized("find", "topresults")),
      label2_(*this, localized("find", "subpatcherresults")) {
  juce::Font underlined = arial14();
  underlined.setUnderline(true);
  label2_.setFont(underlined);
  field_.addListener(this);
  for (juce::Button *b : {(juce::Button *)selectAll_.get(), (juce::Button *)&prev_, (juce::Button *)&next_,
                          (juce::Button *)&done_})
    b->addListener(this);
  addAndMakeVisible(label1_);
  addAndMakeVisible(label2_);
  addAndMakeVisible(field_);
  if (selectAllVisible) setSelectAllVisible(true);
  addAndMakeVisible(prev_);
  addAndMakeVisible(next_);
  addAndMakeVisible(done_);
}

// The children are members or held by pointer, so they are detached here, not deleted; their own
// destructors run afterwards.
FindComponent::~FindComponent() {
  field_.removeListener(this);
  removeAllChildren();
}

// Adds or removes the button as a child without a new layout. resized() reserves its place in both
// cases, so the other controls do not move.
void FindComponent::setSelectAllVisible(bool show) {
  selectAllVisible_ = show;
  if (show) addAndMakeVisible(selectAll_.get());
  else removeChildComponent(selectAll_.get());
}

void FindComponent::activateFind(bool show) {
  setVisible(show);
  if (!show) return;
  // Selecting the old text lets the first key typed replace it.
  field_.selectAll();
  // Focus can only be taken by a component that is on screen, and the bar's parent may still be
  // hidden.
  if (field_.isShowing()) field_.grabKeyboardFocus();
}

// The false suppresses the change message, so no "findtextchanged" goes back to the master.
void FindComponent::setFindText(const juce::String &text) { field_.setText(text, false); }

void FindComponent::setFindResult1Text(const juce::String &text) {
  label1_.setText(text, juce::dontSendNotification);
  // A new text changes the label's width, and the second label starts where the first one ends.
  resized();
}

void FindComponent::setFindResult2Text(const juce::String &text) {
  label2_.setText(text, juce::dontSendNotification);
  resized();
}

// The done button is left out, so the bar can still be dismissed when there is nothing to step
// through.
void FindComponent::setFindEnablement(bool on) {
  selectAll_->setEnabled(on);
  next_.setEnabled(on);
  prev_.setEnabled(on);
}

void FindComponent::send(const char *message) {
  if (master_) object_method(master_, gensym(message));
}

void FindComponent::findComponentLabelClicked(FindComponentLabel *label) {
  // The point sent is the label's bottom left corner in screen coordinates.
  juce::Point<int> corner = label->localPointToGlobal(juce::Point<int>(0, label->getHeight()));
  send_point(master_, label == &label1_ ? "findresults1clicked" : "findresults2clicked", corner.x, corner.y);
}

// Places the field and buttons from the right edge inwards, and the labels from the left. Every
// control is sized before it is placed, since the positions are built from the widths.
void FindComponent::resized() {
  const int W = getWidth(), H = getHeight();
  for (juce::TextButton *b : {selectAll_.get(), &prev_, &next_, &done_}) b->changeWidthToFitText(H - 6);
  const int buttons = selectAll_->getWidth() + prev_.getWidth() + next_.getWidth() + done_.getWidth();
  // The field gets a third of what the buttons and gaps leave, held between 100 and 250. With W
  // 800 and buttons totalling 240 it is 528 / 3 = 176; with W 400 the result of 42 is raised to
  // 100.
  const int fw = std::clamp((W - buttons - 32) / 3, 100, 250);
  label1_.changeWidthToFitText(H - 4);
  label2_.changeWidthToFitText(H - 4);
  int x = W - done_.getWidth() - 4;
  done_.setTopLeftPosition(x, 3);
  field_.setBounds(x - 4 - fw, 2, fw, H - 4);
  x = field_.getX();
  for (juce::TextButton *b : {&next_, &prev_, selectAll_.get()}) {
    x -= 4 + b->getWidth();
    b->setTopLeftPosition(x, 3);
  }
  label1_.setTopLeftPosition(4, 2);
  label2_.setTopLeftPosition(label1_.getWidth() + 4, 2);
}

void FindComponent::paint(juce::Graphics &g) {
  const int W = getWidth(), H = getHeight();
  g.setGradientFill(
      juce::ColourGradient(juce::Colour(213, 220, 231), 0.0f, 0.0f, juce::Colour(190, 200, 218), 0.0f, (float)H, false));
  g.fillRect(0, 0, W, H);
  g.setColour(juce::Colour(182, 186, 192));
  g.fillRect(0, H - 1, W, 1);
}

// Escape sends the same message as the done button.
void FindComponent::textEditorEscapeKeyPressed(juce::TextEditor &) { send("finddoneclicked"); }
void FindComponent::textEditorReturnKeyPressed(juce::TextEditor &) { send("findreturnkeypressed"); }
void FindComponent::textEditorTextChanged(juce::TextEditor &) { send("findtextchanged"); }

void FindComponent::buttonClicked(juce::Button *b) {
  if (b == &done_) send("finddoneclicked");
  else if (b == selectAll_.get()) send("findselectallclicked");
  else if (b == &next_) send("findnextclicked");
  else if (b == &prev_) send("findprevclicked");
}

}  // namespace zek::dialogs

/* ---- the calls for the rest of the host ---- */

using zek::dialogs::FindComponent;

// Gives null for a null pointer and for a component of another type, which the callers below treat
// as nothing to do.
static FindComponent *find_cast(juce::Component *c) { return dynamic_cast<FindComponent *>(c); }

// The bar is returned as a raw pointer, and nothing here keeps it, so its ownership passes to the
// caller.
extern "C" juce::Component *findcomponent_new(long selectall) { return new FindComponent(selectall != 0); }

extern "C" void findcomponent_setfindmaster(juce::Component *c, t_object *master) {
  if (FindComponent *f = find_cast(c)) f->setFindMaster(master);
}

extern "C" void findcomponent_setselectallvisible(juce::Component *c, long show) {
  if (FindComponent *f = find_cast(c)) f->setSelectAllVisible(show != 0);
}

// A component that is not a find bar is simply shown or hidden.
extern "C" void findcomponent_activate(juce::Component *c, long show) {
  if (FindComponent *f = find_cast(c)) f->activateFind(show != 0);
  else if (c) c->setVisible(show != 0);
}

// Returns a copy of the text in memory from sysmem_newptr() that the caller must release, or null
// for a wrong component or a failed allocation.
extern "C" char *findcomponent_gettext(juce::Component *c) {
  FindComponent *f = find_cast(c);
  if (!f) return nullptr;
  juce::String t = f->getFindText();
  const char *utf8 = t.toRawUTF8();
  size_t n = strlen(utf8);
  // One extra byte holds the terminator: "abc" takes 4 bytes.
  char *out = (char *)sysmem_newptr((long)n + 1);
  if (out) memcpy(out, utf8, n + 1);
  return out;
}

extern "C" void findcomponent_settext(juce::Component *c, const char *text) {
  if (FindComponent *f = find_cast(c)) f->setFindText(zek::fromUTF8(text ? text : ""));
}

extern "C" unsigned long findcomponent_getflags(juce::Component *c) {
  FindComponent *f = find_cast(c);
  // Zero also stands for a component that is not a find bar; a new bar reports 0xffff.
  return f ? f->getFindFlags() : 0;
}

extern "C" void findcomponent_setflags(juce::Component *c, unsigned long flags) {
  if (FindComponent *f = find_cast(c)) f->setFindFlags(flags);
}

// The labels are numbered 1 and 2, other numbers are ignored, and a null text empties the label.
extern "C" void findcomponent_setresulttext(juce::Component *c, long which, const char *text) {
  FindComponent *f = find_cast(c);
  if (!f) return;
  juce::String t = zek::fromUTF8(text ? text : "");
  if (which == 1) f->setFindResult1Text(t);
  else if (which == 2) f->setFindResult2Text(t);
}

extern "C" void findcomponent_setenablement(juce::Component *c, long on) {
  if (FindComponent *f = find_cast(c)) f->setFindEnablement(on != 0);
}
