/* The default look-and-feel of the views: the old toolkit look with the
   system's typeface search, except that the menu of toolbar items that do
   not fit (which the toolkit opens itself, from its own overflow button)
   gets the toolbar's grey gradient.  Stateless; main thread. */
#ifndef ZEK_VIEW_PATCHERTOOLBARLOOKANDFEEL_H
#define ZEK_VIEW_PATCHERTOOLBARLOOKANDFEEL_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/text/typefaces.h"

namespace zek::view {

class PatcherToolbarLookAndFeel : public zek::TypefaceLookAndFeel<juce::LookAndFeel_V1> {
 public:
  /* the overflow gradient: grey 202 down to the same grey darker by 0.3 */
  static void drawOverflowBackground(juce::Graphics &g, int width, int height);
  void drawPopupMenuBackgroundWithOptions(juce::Graphics &g, int width, int height,
                                          const juce::PopupMenu::Options &options) override;
  /* a toggle without text, or too narrow for any (a table's check cell),
     is its box alone */
  void drawToggleButton(juce::Graphics &g, juce::ToggleButton &button, bool highlighted, bool down) override;
};

}  // namespace zek::view

#endif
