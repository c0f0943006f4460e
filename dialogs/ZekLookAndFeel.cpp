/* The application look-and-feel.  Sizes and colours are the system's own;
   everything not overridden is the old toolkit look.  Main thread. */
#include "dialogs/ZekLookAndFeel.h"

#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "graphics/text/utf8text.h"

namespace zek::dialogs {

namespace {
// Supplies the fonts, sizes and painting that components ask of their look-and-feel, and keeps one
// instance as the application's. getTooltipSize and drawTooltip share one layout function, so the
// measured box and the drawn text wrap alike, and getTooltipBounds builds on that size. s_app is a
// plain pointer that the constructor, the destructor and zeklookandfeel_new keep up to date.
enum { TOOLTIP_WRAP = 400 };
juce::LookAndFeel *s_app;
}  // namespace

// Falls back to Arial when the "zek" symbol has no object bound to it, or its attribute gives no
// symbol or an empty one. The attribute is read at each call, so a changed name shows in the next
// font made.
juce::String zekSystemFontName() {
  t_object *z = gensym("zek")->s_thing;
  t_symbol *f = z ? object_attr_getsym(z, gensym("system_fontname")) : nullptr;
  return f && f->s_name[0] ? zek::fromUTF8(f->s_name) : juce::String("Arial");
}

juce::TextLayout zekLookAndFeelLayoutTooltipText(const juce::String &text, juce::Colour colour) {
  juce::AttributedString s;
  s.setJustification(juce::Justification::left);
  s.append(text, juce::Font(zekSystemFontName(), 13.0f, juce::Font::plain), colour);
  juce::TextLayout tl;
  // Lines break at 400 pixels at most and are evened out in length, so a tip that wraps may come
  // out narrower than 400.
  tl.createLayoutWithBalancedLineLengths(s, (float)TOOLTIP_WRAP);
  return tl;
}

ZekLookAndFeel::ZekLookAndFeel() {
  setColour(juce::PopupMenu::headerTextColourId, juce::Colours::grey);
  // The first instance becomes the application's; later ones made directly leave it in place.
  if (!s_app) s_app = this;
}

ZekLookAndFeel::~ZekLookAndFeel() {
  // Clears the pointer only if it is this instance, so destroying another one does not unset the
  // application's.
  if (s_app == this) s_app = nullptr;
}

juce::Font ZekLookAndFeel::getPopupMenuFont() { return juce::Font(zekSystemFontName(), 14.0f, juce::Font::bold); }

juce::Label *ZekLookAndFeel::createSliderTextBox(juce::Slider &slider) {
  auto *l = new juce::Label("n", juce::String());
  l->setJustificationType(juce::Justification::centred);
  l->setFont(juce::Font("Arial", 14.0f, juce::Font::plain));
  // A LinearBar has its text on top of the bar itself, so the label gets no background and its
  // editor one of 0.7 opacity, letting the bar show through.
  const bool bar = slider.getSliderStyle() == juce::Slider::LinearBar;
  l->setColour(juce::Label::textColourId, slider.findColour(juce::Slider::textBoxTextColourId));
  l->setColour(juce::Label::backgroundColourId, bar ? juce::Colours::transparentBlack
                                                    : slider.findColour(juce::Slider::textBoxBackgroundColourId));
  l->setColour(juce::Label::outlineColourId, slider.findColour(juce::Slider::textBoxOutlineColourId));
  // The label hands these TextEditor colours to the editor it opens when the user types a value.
  l->setColour(juce::TextEditor::textColourId, slider.findColour(juce::Slider::textBoxTextColourId));
  l->setColour(juce::TextEditor::backgroundColourId,
               slider.findColour(juce::Slider::textBoxBackgroundColourId).withAlpha(bar ? 0.7f : 1.0f));
  l->setColour(juce::TextEditor::outlineColourId, slider.findColour(juce::Slider::textBoxOutlineColourId));
  return l;
}

void ZekLookAndFeel::getTooltipSize(const juce::String &text, int &width, int &height) {
  juce::TextLayout tl = zekLookAndFeelLayoutTooltipText(text, juce::Colours::black);
  // Leaves 4 pixels at the left and right and 2 above and below; drawTooltip takes off the same 8
  // and 4, so the two must change together.
  width = (int)tl.getWidth() + 8;
  height = (int)tl.getHeight() + 4;
}

juce::Rectangle<int> ZekLookAndFeel::getTooltipBounds(const juce::String &text, juce::Point<int> p,
                                                      juce::Rectangle<int> parent) {
  int w = 0, h = 0;
  getTooltipSize(text, w, h);
  // Puts the tip on the roomier side of the mouse. In an area from 0 to 1000 with a tip 200 wide,
  // a mouse at 600 gives a left edge of 600 - 212 = 388, and one at 400 gives 424. The result is
  // then moved, and if need be shrunk, to fit the area.
  return juce::Rectangle<int>(p.x > parent.getCentreX() ? p.x - (w + 12) : p.x + 24,
                              p.y > parent.getCentreY() ? p.y - (h + 6) : p.y + 6, w, h)
      .constrainedWithin(parent);
}

void ZekLookAndFeel::drawTooltip(juce::Graphics &g, const juce::String &text, int width, int height) {
  g.fillAll(findColour(juce::TooltipWindow::backgroundColourId));
  zekLookAndFeelLayoutTooltipText(text, findColour(juce::TooltipWindow::textColourId))
      .draw(g, juce::Rectangle<float>((float)width, (float)height)
                   .withSizeKeepingCentre((float)width - 8.0f, (float)height - 4.0f));
}

void ZekLookAndFeel::drawResizableWindowBorder(juce::Graphics &g, int w, int h, const juce::BorderSize<int> &border,
                                               juce::ResizableWindow &) {
  const float t = (float)border.getTop();
  g.setColour(juce::Colours::darkgrey);
  // A stroke is centred on its path, so an inset of t / 2 makes it cover exactly the outer t
  // pixels. The top border's thickness serves for all four sides.
  g.drawRoundedRectangle(t / 2, t / 2, (float)w - t, (float)h - t, 15.0f, t);
}

void ZekLookAndFeel::drawTableHeaderBackground(juce::Graphics &g, juce::TableHeaderComponent &header) {
  const int W = header.getWidth(), H = header.getHeight();
  g.fillAll(juce::Colours::white);
  g.setGradientFill(juce::ColourGradient(juce::Colour(0xFFEDEDED), 0.0f, 0.0f, juce::Colour(0xFFD4D4D4), 0.0f,
                                         (float)H, false));
  g.fillRect(0, 0, W, H);
  g.setColour(juce::Colours::black.withAlpha(0.2f));
  g.fillRect(0, H - 1, W, 1);
  // Counts visible columns only. A column ending at 100 gets its line at pixel 99, and the line
  // stops at H - 1 because the translucent black would darken where it crossed the bottom line.
  for (int i = header.getNumColumns(true); --i >= 0;)
    g.fillRect(header.getColumnPosition(i).getRight() - 1, 0, 1, H - 1);
}

void ZekLookAndFeel::drawTableHeaderColumn(juce::Graphics &g, juce::TableHeaderComponent &, const juce::String &name,
                                           int, int width, int height, bool mouseOver, bool mouseDown, int flags) {
  if (mouseDown) g.fillAll(juce::Colour(0x8899AADD));
  else if (mouseOver) g.fillAll(juce::Colour(0x5599AADD));
  int r = width - 6;
  const bool forwards = (flags & juce::TableHeaderComponent::sortedForwards) != 0;
  const bool backwards = (flags & juce::TableHeaderComponent::sortedBackwards) != 0;
  if (forwards || backwards) {
    // At height 20, forwards has its base at y 12 and its tip at 8, pointing up; backwards swaps
    // them and points down. The sides are a = 6 wide.
    const float H = (float)height, k = forwards ? 0.4f : 0.6f, a = 0.3f * H;
    const float x = (float)r - 1.25f * a;
    juce::Path p;
    p.addTriangle(x, H - k * H, x + a / 2, k * H, x + a, H - k * H);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.fillPath(p);
    // The name must end before the arrow: at width 100 and height 20, r falls from 94 to 86.
    r = (int)x;
  }
  g.setColour(juce::Colours::black);
  g.setFont(juce::Font("Arial", 14.0f, juce::Font::bold));
  // Keeps to one line, squeezing the text to 0.7 of its width at most before cutting it short.
  g.drawFittedText(name, 4, 0, r - 4, height, juce::Justification::centredLeft, 1, 0.7f);
}

void ZekLookAndFeel::paintToolbarButtonBackground(juce::Graphics &g, int width, int height, bool mouseOver,
                                                  bool mouseDown, juce::ToolbarItemComponent &) {
  if (!mouseOver && !mouseDown) return;
  g.setColour(juce::Colours::white);
  g.drawRoundedRectangle(1.5f, 1.5f, (float)width - 3.0f, (float)height - 3.0f, 4.0f, 2.0f);
}

}  // namespace zek::dialogs

extern "C" juce::LookAndFeel *zeklookandfeel_new(void) {
  auto *l = new zek::dialogs::ZekLookAndFeel();
  // Needed because the constructor registers an instance only when there is none: here the newest
  // one takes over. The one it replaces is not deleted.
  zek::dialogs::s_app = l;
  return l;
}

// Null before the first instance exists and after the registered one is destroyed, so callers must
// test it, as TrackingTooltipWindow does.
extern "C" juce::LookAndFeel *zeklookandfeel_get(void) { return zek::dialogs::s_app; }
