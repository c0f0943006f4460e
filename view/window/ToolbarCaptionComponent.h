/* The floating caption under a toolbar button (and a box's caption): a
   temporary window that ignores the mouse.  Main thread. */
#ifndef ZEK_VIEW_TOOLBARCAPTIONCOMPONENT_H
#define ZEK_VIEW_TOOLBARCAPTIONCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

namespace zek::view {

class ToolbarCaptionComponent : public juce::Component {
 public:
  ToolbarCaptionComponent(const juce::String &text, bool enabled);
  ~ToolbarCaptionComponent() override;

  void showBelow(juce::Component *c);
  void showBelowGlobalRect(int x, int y, int width, int height);
  void getShowBelowLocation(int &x, int &y, int &width, int &height) const;
  const juce::String &getText() const { return text_; }
  void paint(juce::Graphics &g) override;

 private:
  juce::String text_;
  juce::Font font_;
  bool enabled_;
  juce::Rectangle<int> below_;
};

}  // namespace zek::view

#endif
