/* Tab order between the boxes of a locked view, by their "nextfocus" and
   "prevfocus" attributes; anything else goes to the content component.
   Main thread. */
#ifndef ZEK_VIEW_PATCHERKEYBOARDFOCUSTRAVERSER_H
#define ZEK_VIEW_PATCHERKEYBOARDFOCUSTRAVERSER_H

#include <juce_gui_basics/juce_gui_basics.h>

namespace zek::view {

class PatcherComponent;

class PatcherKeyboardFocusTraverser : public juce::KeyboardFocusTraverser {
public:
  explicit PatcherKeyboardFocusTraverser(PatcherComponent *pc) : owner(pc) {}
  juce::Component *getNextComponent(juce::Component *current) override;
  juce::Component *getPreviousComponent(juce::Component *current) override;
  juce::Component *getDefaultComponent(juce::Component *) override { return nullptr; }

private:
  juce::Component *follow(juce::Component *current, const char *attribute);
  PatcherComponent *owner;
};

}  // namespace zek::view

#endif
