/* The message bar: listeners hear clicks from the last added to the
   first; the clear button is the square of the bar's height at the right. */
#include "view/window/MessageBarComponent.h"

#include <algorithm>

#include "zek/zek.h"
#include "zek/zek_preferences.h"
#include "graphics/text/utf8text.h"

namespace zek::view {

namespace {
// Without a "system_fontname" preference the toolkit's default typeface stays, at the same height.
juce::Font system_font(float height) {
  t_symbol *name = preferences_getsym("system_fontname");
  juce::Font f(height);
  if (name && name->s_name && name->s_name[0]) f.setTypefaceName(zek::fromUTF8(name->s_name));
  return f;
}
}  // namespace

MessageBarComponent::MessageBarComponent() : font_(system_font(14.0f)) { setSize(0, 0); }

// The bar shows and hides through its height alone. Empty text collapses it to 0 even when
// objectName is given; the width is kept.
void MessageBarComponent::setMessage(const juce::String &objectName, const juce::String &text) {
  objectName_ = objectName;
  text_ = text;
  if (text.isEmpty()) {
    if (getHeight() > 0) setSize(getWidth(), 0);
  } else if (getHeight() != BAR_HEIGHT) {
    setSize(getWidth(), BAR_HEIGHT);
  }
  repaint();
}

// Null and repeated listeners are ignored, so a click reaches each one once. The bar does not own
// them: a listener must be removed before it is deleted.
void MessageBarComponent::addListener(MessageBarComponentListener *l) {
  if (l && std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

void MessageBarComponent::removeListener(MessageBarComponentListener *l) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

// In a bar 300 wide and 20 high, the button starts at x 280. A press there only arms it, and
// mouseUp decides; a press elsewhere reaches the listeners at once.
void MessageBarComponent::mouseDown(const juce::MouseEvent &e) {
  int W = getWidth(), H = getHeight();
  if (e.x >= W - H) {
    pressed_ = over_ = true;
    repaint();
    return;
  }
  // Walking a copy lets a listener add or remove listeners during the call without upsetting the
  // loop.
  auto copy = listeners_;
  for (auto it = copy.rbegin(); it != copy.rend(); ++it) (*it)->messageBarClicked(this);
}

void MessageBarComponent::mouseDrag(const juce::MouseEvent &e) {
  if (!pressed_) return;
  int W = getWidth(), H = getHeight();
  bool over = e.y >= 0 && e.y < H && e.x >= W - H && e.x < W;
  if (over != over_) {
    over_ = over;
    repaint();
  }
}

// Fires only if the pointer was last seen over the button, so dragging off before release cancels.
// The pressed state is cleared before the listeners run.
void MessageBarComponent::mouseUp(const juce::MouseEvent &) {
  if (!pressed_) return;
  bool fire = over_;
  over_ = pressed_ = false;
  repaint();
  if (!fire) return;
  auto copy = listeners_;
  for (auto it = copy.rbegin(); it != copy.rend(); ++it) (*it)->messageBarClearButtonClicked(this);
}

void MessageBarComponent::paint(juce::Graphics &g) {
  int W = getWidth(), H = getHeight();
  if (W <= 0 || H <= 0) return;
  g.setGradientFill(juce::ColourGradient(juce::Colour(255, 242, 182), 0, 0, juce::Colour(250, 231, 147), 0, (float)H,
                                         false));
  g.fillAll();
  g.setColour(juce::Colours::black);
  int x = 16;
  if (objectName_.isNotEmpty()) {
    juce::Font underlined = font_;
    underlined.setUnderline(true);
    g.setFont(underlined);
    g.drawText(objectName_, 10, 0, W - H, H, juce::Justification::centredLeft, true);
    int n = underlined.getStringWidth(objectName_);
    g.setFont(font_);
    g.drawText(":", n + 10, 0, 100, H, juce::Justification::centredLeft, true);
    // A name 60 pixels wide and a colon of 4 put the text at 80; without a name it starts at 16.
    x = n + font_.getStringWidth(":") + 16;
  }
  g.setFont(font_);
  g.drawText(text_, x, 0, W - x - 22, H, juce::Justification::centredLeft, true);
  int h = H / 2;
  // Centres the 12 pixel disc in the button square: with W 300 and H 24 it starts at 282, 6 and
  // its middle is 288, 12.
  float cx = (float)(W - h - 6), cy = (float)(h - 6);
  if (pressed_ && over_) {
    cx += 1;
    cy += 1;
  }
  g.setColour(juce::Colours::grey);
  g.fillEllipse(cx, cy, 12, 12);
  g.setColour(juce::Colours::white.withAlpha(0.8f));
  g.drawLine(cx + 3, cy + 3, cx + 9, cy + 9, 1.5f);
  g.drawLine(cx + 3, cy + 9, cx + 9, cy + 3, 1.5f);
  g.setColour(juce::Colour(182, 186, 192));
  g.fillRect(0, H - 1, W, 1);
}

}  // namespace zek::view
