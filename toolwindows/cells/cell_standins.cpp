/* What the cells and watchpoints call of the tool windows: the
   application's colour picker (relayed through the four-slider picker the
   cells listen to), a 418 x 260 modal text window with OK and Cancel, font
   lists kept for the session only (empty at start), and the text editor
   window.  Main thread. */
#include "toolwindows/cells/cell_standins.h"

#include <algorithm>
#include <vector>

#include "dialogs/JColourSelector.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_types.h"

namespace zek {

// Runs the modal colour and text dialogs for the cells and holds the font lists. For a colour, a
// CellColourPicker on the stack is what the listener hears; either the hook drives it, or a relay
// copies every change of the application's picker into it. The text editor reports through the
// dialog's modal result. The two font vectors hold symbols in the order they were added and are
// handed out as copies.
std::function<void(CellColourPicker *)> cell_picker_hook;
std::function<bool(const juce::String &, juce::String &)> cell_editor_hook;

namespace {

enum { EDITOR_WIDTH = 418, EDITOR_HEIGHT = 260, PICKER_SIZE = 300 };

std::vector<t_symbol *> &recent() {
  static std::vector<t_symbol *> v;
  return v;
}
std::vector<t_symbol *> &favorites() {
  static std::vector<t_symbol *> v;
  return v;
}

// The outputs start out empty and the count is set last, so a failed allocation gives null and 0,
// just as an empty list does.
void copy_out(const std::vector<t_symbol *> &v, long *count, t_symbol ***fonts) {
  *count = 0;
  *fonts = nullptr;
  if (v.empty()) return;
  *fonts = (t_symbol **)sysmem_newptr((long)(v.size() * sizeof(t_symbol *)));
  if (!*fonts) return;
  std::copy(v.begin(), v.end(), *fonts);
  *count = (long)v.size();
}

// Null, nameless and repeated fonts are skipped. A repeat keeps its old place: adding A, B, A
// leaves A, B.
void add_once(std::vector<t_symbol *> &v, t_symbol *s) {
  if (s && *s->s_name && std::find(v.begin(), v.end(), s) == v.end()) v.push_back(s);
}

class EditorContent : public juce::Component {
 public:
  explicit EditorContent(const juce::String &text) {
    editor.setMultiLine(true, true);
    editor.setReturnKeyStartsNewLine(true);
    editor.setText(text, false);
    addAndMakeVisible(editor);
    addAndMakeVisible(ok);
    addAndMakeVisible(cancel);
    ok.onClick = [this] { finish(1); };
    cancel.onClick = [this] { finish(0); };
    setSize(EDITOR_WIDTH, EDITOR_HEIGHT);
  }
  // At 418 x 260 the margin leaves 402 x 244; the button bar and its gap take 36 from the bottom,
  // so the editor gets 402 x 208.
  void resized() override {
    auto r = getLocalBounds().reduced(8);
    auto bar = r.removeFromBottom(28);
    ok.setBounds(bar.removeFromRight(80));
    bar.removeFromRight(8);
    cancel.setBounds(bar.removeFromRight(80));
    r.removeFromBottom(8);
    editor.setBounds(r);
  }
  // The dialog is looked up at the click because it is created after this component; the result
  // passed here is what runModal returns.
  void finish(int result) {
    if (auto *dw = findParentComponentOfClass<juce::DialogWindow>()) dw->exitModalState(result);
  }
  juce::TextEditor editor;
  juce::TextButton ok{"OK"}, cancel{"Cancel"};
};

}  // namespace

CellColourPicker::CellColourPicker(long sections, juce::Colour start) : sections_(sections), colour_(start) {
  const float parts[4] = {start.getFloatRed(), start.getFloatGreen(), start.getFloatBlue(), start.getFloatAlpha()};
  for (int i = 0; i < 4; i++) {
    sliders_[i].setRange(0, 1, 0);
    sliders_[i].setValue(parts[i], juce::dontSendNotification);
    sliders_[i].addListener(this);
    addAndMakeVisible(sliders_[i]);
  }
  // Four rows of 28 plus the margin of 8 above and below, matching resized.
  setSize(PICKER_SIZE, 4 * 28 + 16);
}

CellColourPicker::~CellColourPicker() {
  for (juce::Slider &s : sliders_) s.removeListener(this);
}

void CellColourPicker::resized() {
  auto r = getLocalBounds().reduced(8);
  for (juce::Slider &s : sliders_) s.setBounds(r.removeFromTop(28));
}

// The sliders are moved silently so that listeners get one message for the whole colour, not one
// per slider with a half-changed mix.
void CellColourPicker::setCurrentColour(juce::Colour c) {
  colour_ = c;
  const float parts[4] = {c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
  for (int i = 0; i < 4; i++) sliders_[i].setValue(parts[i], juce::dontSendNotification);
  sendSynchronousChangeMessage();
}

void CellColourPicker::sliderValueChanged(juce::Slider *) {
  // The colour is stored before the message goes out, because listeners read it back through
  // getCurrentColour during the call.
  colour_ = juce::Colour::fromFloatRGBA((float)sliders_[0].getValue(), (float)sliders_[1].getValue(),
                                        (float)sliders_[2].getValue(), (float)sliders_[3].getValue());
  sendSynchronousChangeMessage();
}

void cell_showcolourpicker(juce::Component *near, juce::Colour start, long sections, juce::ChangeListener *listener) {
  CellColourPicker picker(sections, start);
  picker.addChangeListener(listener);
  if (cell_picker_hook) {
    cell_picker_hook(&picker);
  } else {
    /* the application's picker; each of its changes reaches the cell
       through the broadcaster it listens to */
    dialogs::ColourSelectorWithSwatches real((int)sections, 4, 7);
    real.setCurrentColour(start);
    // The relay and both pickers are locals, so this works because showAt returns after the picker
    // has closed.
    struct Relay : juce::ChangeListener {
      CellColourPicker &to;
      dialogs::JColourSelector &from;
      Relay(CellColourPicker &t, dialogs::JColourSelector &f) : to(t), from(f) {}
      void changeListenerCallback(juce::ChangeBroadcaster *) override { to.setCurrentColour(from.getCurrentColour()); }
    } relay(picker, real);
    real.addChangeListener(&relay);
    real.showAt(near);
    real.removeChangeListener(&relay);
  }
  picker.removeChangeListener(listener);
}

bool cell_modaleditor(juce::Component *owner, const juce::String &title, juce::String &text) {
  if (cell_editor_hook) return cell_editor_hook(title, text);
  EditorContent content(text);
  juce::DialogWindow::LaunchOptions o;
  // The dialog must not own the content: it lives on this stack frame and its text is read after
  // the dialog has ended.
  o.content.setNonOwned(&content);
  o.dialogTitle = title;
  o.componentToCentreAround = owner;
  o.escapeKeyTriggersCloseButton = true;
  o.useNativeTitleBar = true;
  o.resizable = false;
  int result = o.runModal();
  // Any result other than OK's 1 leaves the caller's text untouched.
  if (result == 1) text = content.editor.getText();
  return result == 1;
}

void cell_fontrecent(long *count, t_symbol ***fonts) { copy_out(recent(), count, fonts); }
void cell_fontfavorites(long *count, t_symbol ***fonts) { copy_out(favorites(), count, fonts); }
void cell_fontaddrecent(t_symbol *font) { add_once(recent(), font); }
void cell_fontaddfavorite(t_symbol *font) { add_once(favorites(), font); }
void cell_fontforget() {
  recent().clear();
  favorites().clear();
}

bool cell_textwindow(const char *text, const char *title) {
  if (!text || !*text) return false;
  t_object *ed = jed_new(nullptr, 0);
  if (!ed) return false;
  object_method(ed, gensym("settext"), text, gensym("utf-8"));
  object_attr_setsym(ed, gensym("title"), gensym(title));
  return true;
}

}  // namespace zek
