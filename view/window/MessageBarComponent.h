/* The message bar at the top of a patcher window: the patcher's first
   obtrusive error, a click on it to show the object, and a clear button
   at its right end.  0 pixels high while there is no error.  Main thread. */
#ifndef ZEK_VIEW_MESSAGEBARCOMPONENT_H
#define ZEK_VIEW_MESSAGEBARCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace zek::view {

class MessageBarComponent;

class MessageBarComponentListener {
 public:
  virtual ~MessageBarComponentListener() = default;
  virtual void messageBarClicked(MessageBarComponent *bar) = 0;
  virtual void messageBarClearButtonClicked(MessageBarComponent *bar) = 0;
};

class MessageBarComponent : public juce::Component, public juce::TooltipClient {
 public:
  enum { BAR_HEIGHT = 26 };
  MessageBarComponent();

  void setMessage(const juce::String &objectName, const juce::String &text);
  const juce::String &getObjectName() const { return objectName_; }
  const juce::String &getMessage() const { return text_; }
  void addListener(MessageBarComponentListener *l);
  void removeListener(MessageBarComponentListener *l);
  bool isPressed() const { return pressed_; }
  bool isOver() const { return over_; }

  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g) override;
  juce::String getTooltip() override { return text_; }

 private:
  std::vector<MessageBarComponentListener *> listeners_;
  juce::String objectName_, text_;
  juce::Font font_;
  bool pressed_ = false, over_ = false;
};

}  // namespace zek::view

#endif
