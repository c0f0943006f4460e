/* The font chooser window: a family list, a size box, bold and italic
   toggles and a colour button.  Every choice is reported at once through
   the application object's attributes.  Main thread. */
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

#include "dialogs/JColourSelector.h"
#include "dialogs/fontchooser.h"
#include "graphics/desktop/jdesktop_internal.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "graphics/text/utf8text.h"

namespace zek::dialogs {

namespace {

// Shows the current font in a small window and passes the user's choices on. A control's handler
// calls fontchooser_choose(), which updates the statics below and sets attributes on the object
// bound to the symbol "zek". In the other direction fontchooser_showselection() updates the same
// statics and has the content redraw its controls from them, without reporting anything. The
// statics outlast the window's visibility, and the window itself is built on the first show and
// then reused.
bool s_visible;
// Empty means there is no font to show, and refresh() then blanks the controls whatever size and
// face are stored.
std::string s_shown;
double s_size = 12;
// Bit 1 is bold and bit 2 is italic, so 3 is both.
long s_face;
t_jrgba s_colour = {0, 0, 0, 1};

class FontChooserContent : public juce::Component, juce::ListBoxModel {
 public:
  FontChooserContent() {
    families_ = juce::Font::findAllTypefaceNames();
    list_.setModel(this);
    addAndMakeVisible(list_);
    // Each item's id is the size itself, which also meets the combo box's rule that ids are not
    // zero.
    for (int s : {8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 24, 30, 36, 48, 64, 72}) size_.addItem(juce::String(s), s);
    size_.setEditableText(true);
    size_.onChange = [this] {
      double v = size_.getText().getDoubleValue();
      // Text that is not a number parses as 0 and is dropped here, while a typed size such as 12.5
      // goes through.
      if (v > 0 && !updating_) fontchooser_choose(nullptr, v, -1, nullptr);
    };
    addAndMakeVisible(size_);
    for (auto *b : {&bold_, &italic_}) {
      b->setClickingTogglesState(true);
      b->onClick = [this] {
        // The face is rebuilt from both buttons on each click, so turning italic on while bold is
        // on sends 3.
        if (!updating_) fontchooser_choose(nullptr, -1, (bold_.getToggleState() ? 1 : 0) | (italic_.getToggleState() ? 2 : 0), nullptr);
      };
      addAndMakeVisible(b);
    }
    colour_.onClick = [this] {
      // The picker lives on the stack: its colour must be read after showAt() returns and before
      // this handler ends. Without the ALPHA flag it hands back an opaque colour.
      ColourSelectorWithSwatches picker(JColourSelector::PREVIEW | JColourSelector::SLIDERS | JColourSelector::SPACE, 4, 7);
      picker.setCurrentColour(juce::Colour::fromFloatRGBA((float)s_colour.red, (float)s_colour.green,
                                                          (float)s_colour.blue, 1.0f));
      picker.showAt(&colour_);
      juce::Colour c = picker.getCurrentColour();
      t_jrgba v = {c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), 1.0};
      fontchooser_choose(nullptr, -1, -1, &v);
    };
    addAndMakeVisible(colour_);
    setSize(320, 360);
  }

  // Copies the statics into the controls. Selecting a row calls selectedRowsChanged() at once, so
  // updating_ has to be set around the whole update or the shown font would be reported back as a
  // choice.
  void refresh() {
    updating_ = true;
    // The match ignores case; a family that is not installed gives -1 and clears the selection.
    int row = s_shown.empty() ? -1 : families_.indexOf(zek::fromUTF8(s_shown.c_str()), true);
    if (row >= 0) {
      list_.selectRow(row);
      list_.scrollToEnsureRowIsOnscreen(row);
    } else {
      list_.deselectAllRows();
    }
    size_.setText(s_shown.empty() ? juce::String() : juce::String(s_size), juce::dontSendNotification);
    bold_.setToggleState(!s_shown.empty() && (s_face & 1), juce::dontSendNotification);
    italic_.setToggleState(!s_shown.empty() && (s_face & 2), juce::dontSendNotification);
    updating_ = false;
  }

  int getNumRows() override { return families_.size(); }
  void paintListBoxItem(int row, juce::Graphics &g, int w, int h, bool selected) override {
    if (selected) g.fillAll(juce::Colour(0xff99aadd));
    g.setColour(juce::Colours::black);
    g.setFont(juce::Font(families_[row], 14.0f, juce::Font::plain));
    g.drawText(families_[row], 4, 0, w - 8, h, juce::Justification::centredLeft, true);
  }
  void selectedRowsChanged(int row) override {
    // The row is -1 when the selection is cleared.
    if (!updating_ && row >= 0) fontchooser_choose(families_[row].toRawUTF8(), -1, -1, nullptr);
  }
  void resized() override {
    auto r = getLocalBounds().reduced(6);
    // The control strip is cut off before the list takes the rest. At 320 by 360 the inner area is
    // 308 by 348, so the colour button gets 308 - 182 = 126 pixels and the list 318 in height.
    auto bottom = r.removeFromBottom(24);
    size_.setBounds(bottom.removeFromLeft(70));
    bottom.removeFromLeft(6);
    bold_.setBounds(bottom.removeFromLeft(50));
    italic_.setBounds(bottom.removeFromLeft(50));
    bottom.removeFromLeft(6);
    colour_.setBounds(bottom);
    r.removeFromBottom(6);
    list_.setBounds(r);
  }

 private:
  juce::StringArray families_;
  juce::ListBox list_{"fonts", nullptr};
  juce::ComboBox size_;
  juce::TextButton bold_{"B"}, italic_{"I"}, colour_{"Colour"};
  bool updating_ = false;
};

class FontChooserWindow : public juce::DocumentWindow {
 public:
  FontChooserWindow() : juce::DocumentWindow("Fonts", juce::Colour::greyLevel(0.9f), closeButton) {
    zek::desktop_watch_window(*this);
    setUsingNativeTitleBar(true);
    // The window owns the content, so content_ is a borrowed pointer that is valid as long as the
    // window.
    setContentOwned(content_ = new FontChooserContent(), true);
    setAlwaysOnTop(true);
    setResizable(true, false);
    centreWithSize(getWidth(), getHeight());
  }
  void closeButtonPressed() override { fontchooser_show(false); }
  FontChooserContent *content_ = nullptr;
};

std::unique_ptr<FontChooserWindow> s_window;

}  // namespace

void fontchooser_show(bool show) {
  // The wish is recorded before the desktop test, so fontchooser_isvisible() can be true with no
  // window.
  s_visible = show;
  if (!zek::desktop_connected()) return;
  if (show) {
    if (!s_window) s_window = std::make_unique<FontChooserWindow>();
    s_window->content_->refresh();
    s_window->setVisible(true);
    s_window->toFront(false);
  } else if (s_window) {
    s_window->setVisible(false);
  }
}

bool fontchooser_isvisible() { return s_visible; }

// A null name clears the shown font but keeps the last size, face and colour.
void fontchooser_showselection(const char *name, double size, long face, const t_jrgba *colour) {
  s_shown = name ? name : "";
  if (name) {
    s_size = size;
    s_face = face;
    if (colour) s_colour = *colour;
  }
  if (s_window) s_window->content_->refresh();
}

// The pointer is valid until the shown name next changes.
const char *fontchooser_shownname() { return s_shown.c_str(); }

// Null, a size of 0 or less, and a negative face each mean "leave this unchanged", so a caller can
// report one property alone. Without the "zek" object nothing is stored or sent.
void fontchooser_choose(const char *name, double size, long face, const t_jrgba *colour) {
  t_object *z = gensym("zek")->s_thing;
  if (!z) return;
  /* the service hears the choice */
  fontpanel_getinstance();
  /* the names come from the toolkit in UTF-8 already */
  if (name) {
    s_shown = name;
    object_attr_setsym(z, gensym("fontpanelfontname"), gensym(name));
  }
  if (size > 0) {
    s_size = size;
    object_attr_setfloat(z, gensym("fontpanelfontsize"), size);
  }
  if (face >= 0) {
    s_face = face;
    object_attr_setchar(z, gensym("fontpanelfontface"), (char)face);
  }
  if (colour) {
    s_colour = *colour;
    // The fourth component is sent as 1 whatever alpha the caller gave.
    double c[4] = {colour->red, colour->green, colour->blue, 1.0};
    object_attr_setdouble_array(z, gensym("fontpanelfontcolor"), 4, c);
  }
}

}  // namespace zek::dialogs
