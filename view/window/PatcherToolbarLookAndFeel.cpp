/* The toolkit cannot be told which look-and-feel its overflow menu uses,
   so the default one recognises the menu by its target instead of being
   swapped while the menu is open. */
#include "view/window/PatcherToolbarLookAndFeel.h"

#include "view/window/PatcherToolbarComponent.h"

namespace zek::view {

void PatcherToolbarLookAndFeel::drawOverflowBackground(juce::Graphics &g, int width, int height) {
  juce::ignoreUnused(height);
  const juce::Colour top = juce::Colour::greyLevel(202.0f / 255.0f);
  const float bottom = (float)(g.getClipBounds().getHeight() - 1);
  g.setGradientFill(juce::ColourGradient(top, 0.0f, 0.0f, top.darker(0.3f), 0.0f, bottom, false));
  g.fillRect(0, 0, width, g.getClipBounds().getBottom());
}

void PatcherToolbarLookAndFeel::drawPopupMenuBackgroundWithOptions(juce::Graphics &g, int width, int height,
                                                                   const juce::PopupMenu::Options &options) {
  if (isInPatcherToolbar(options.getTargetComponent())) drawOverflowBackground(g, width, height);
  else juce::LookAndFeel_V1::drawPopupMenuBackgroundWithOptions(g, width, height, options);
}

void PatcherToolbarLookAndFeel::drawToggleButton(juce::Graphics &g, juce::ToggleButton &button, bool highlighted,
                                                 bool down) {
  /* the old look lays its text out after the box whatever the room, and a
     negative width is a fault to the toolkit */
  const int tick = juce::jmin(20, button.getHeight() - 4);
  if (!button.getButtonText().isEmpty() && button.getWidth() > tick + 7 && button.getHeight() > 8) {
    juce::LookAndFeel_V1::drawToggleButton(g, button, highlighted, down);
    return;
  }
  if (button.hasKeyboardFocus(true)) {
    g.setColour(button.findColour(juce::TextEditor::focusedOutlineColourId));
    g.drawRect(0, 0, button.getWidth(), button.getHeight());
  }
  if (tick <= 0) return;
  drawTickBox(g, button, 4.0f, (float)(button.getHeight() - tick) * 0.5f, (float)tick, (float)tick,
              button.getToggleState(), button.isEnabled(), highlighted, down);
}

}  // namespace zek::view
