/* The toolkit cannot be told which look-and-feel its overflow menu uses,
   so the default one recognises the menu by its target instead of being
   swapped while the menu is open. */
#include "view/PatcherToolbarLookAndFeel.h"

#include "view/PatcherToolbarComponent.h"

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

}  // namespace zek::view
