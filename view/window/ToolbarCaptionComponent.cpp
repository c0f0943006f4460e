/* Caption placement: centred below the rectangle, kept inside the work
   area of the display under it, and put above it at the bottom edge. */
#include "view/window/ToolbarCaptionComponent.h"

#include "graphics/desktop/jdesktop_internal.h"
#include "zek/zek.h"
#include "zek/zek_preferences.h"
#include "graphics/text/utf8text.h"

namespace zek::view {

namespace {
// Places a caption window next to an anchor rectangle and draws it as a rounded box. The
// constructor settles the font, on which both measuring and painting depend; showing then computes
// the bounds, sets them and adds the window to the desktop if it is not there yet. A point on no
// display falls back to the first display, and without displays the area is empty and the position
// is left unclamped.
juce::Rectangle<int> work_area_at(juce::Point<int> p) {
  auto displays = zek::desktop_displays();
  for (auto &d : displays)
    if (d.total.contains(p) || d.work.contains(p)) return d.work;
  return displays.empty() ? juce::Rectangle<int>() : displays.front().work;
}
}  // namespace

ToolbarCaptionComponent::ToolbarCaptionComponent(const juce::String &text, bool enabled)
    : text_(text), enabled_(enabled) {
  t_symbol *name = preferences_getsym("system_fontname");
  font_ = juce::Font(14.0f, juce::Font::bold);
  if (name && name->s_name && name->s_name[0]) font_.setTypefaceName(zek::fromUTF8(name->s_name));
  setInterceptsMouseClicks(false, false);
}

ToolbarCaptionComponent::~ToolbarCaptionComponent() { setVisible(false); }

void ToolbarCaptionComponent::showBelow(juce::Component *c) {
  if (!c) return;
  auto r = c->getScreenBounds();
  showBelowGlobalRect(r.getX(), r.getY(), r.getWidth(), r.getHeight());
}

void ToolbarCaptionComponent::showBelowGlobalRect(int x, int y, int w, int h) {
  below_ = {x, y, w, h};
  int tw = font_.getStringWidth(text_);
  int width = tw + 5, height = (int)font_.getHeight() + 4;
  // Centres the text, not the slightly wider box: x 100, w 40 and a text 60 wide give left 100 +
  // 20 - 30 = 90, and the box ends at 155.
  int left = x + w / 2 - tw / 2, top = y + h + 2;
  juce::Rectangle<int> area = work_area_at({x + w / 2, y + h + 2 + h / 2});
  if (!area.isEmpty()) {
    if (left < area.getX()) left = area.getX();
    else if (left + width > area.getRight()) left = area.getRight() - width;
    if (top < area.getY()) top = area.getY();
    else if (top + height > area.getBottom()) top = y - height - 2;
  }
  setBounds(left, top, width, height);
  setVisible(true);
  // A caption already on the desktop is only moved. Without a desktop connection the bounds and
  // visibility are set but no native window is made.
  if (zek::desktop_connected() && !isOnDesktop())
    addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks);
}

void ToolbarCaptionComponent::getShowBelowLocation(int &x, int &y, int &width, int &height) const {
  x = below_.getX();
  y = below_.getY();
  width = below_.getWidth();
  height = below_.getHeight();
}

void ToolbarCaptionComponent::paint(juce::Graphics &g) {
  g.setColour(enabled_ ? juce::Colours::black.withAlpha(0.75f) : juce::Colours::grey.withAlpha(0.82f));
  g.fillRoundedRectangle(getLocalBounds().toFloat(), 4.0f);
  g.setColour(juce::Colours::white);
  g.setFont(font_);
  g.drawText(text_, getLocalBounds(), juce::Justification::centred, false);
}

}  // namespace zek::view
