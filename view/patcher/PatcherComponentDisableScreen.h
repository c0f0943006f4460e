/* The translucent screen over a disabled view: it takes every click and
   follows the patcher component's size.  Main thread. */
#ifndef ZEK_VIEW_PATCHERCOMPONENTDISABLESCREEN_H
#define ZEK_VIEW_PATCHERCOMPONENTDISABLESCREEN_H

#include <juce_gui_basics/juce_gui_basics.h>

namespace zek::view {

class PatcherComponent;

class PatcherComponentDisableScreen : public juce::Component, public juce::ComponentListener {
public:
  explicit PatcherComponentDisableScreen(PatcherComponent *covered);
  ~PatcherComponentDisableScreen() override;
  void paint(juce::Graphics &g) override;
  void componentMovedOrResized(juce::Component &c, bool wasMoved, bool wasResized) override;

private:
  PatcherComponent *covered;
};

}  // namespace zek::view

#endif
