/* The speech bubble of the layout read-outs and the signal probe: a
   temporary desktop window that ignores clicks, drawn in the assistance
   colours with an arrow towards what it describes, placed on the side of
   its target with the most room in the work area of the target's
   display.  The message bubble lays its text out with balanced lines and
   may fade in and out; users end it only with deleteMe, after which it
   deletes itself.  Main thread. */
#ifndef ZEK_VIEW_MYBUBBLECOMPONENT_H
#define ZEK_VIEW_MYBUBBLECOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

namespace zek::view {

class PatcherComponent;

/* arrow sides */
enum { BUBBLE_ARROW_TOP = 0, BUBBLE_ARROW_LEFT, BUBBLE_ARROW_BOTTOM, BUBBLE_ARROW_RIGHT };

/* The bubble outline: body with rounded corners and an arrow of the given
   width on side, halfway along it, pointing at tip. */
juce::Path bubblePath(juce::Rectangle<float> body, float cornerSize, juce::Point<float> tip, int side,
                      float arrowWidth);

class MyBubbleComponent : public juce::Component {
public:
  explicit MyBubbleComponent(PatcherComponent *pc);

  virtual void getContentSize(int &width, int &height) = 0;
  virtual void paintContent(juce::Graphics &g, int width, int height) = 0;
  void paint(juce::Graphics &g) override;

  void setMargins(double x, double y, double extra) {
    marginX = x;
    marginY = y;
    extraHeight = extra;
  }
  void setMinimumWidth(double w) { minimumWidth = w; }
  void setRound(double c) { cornerSize = c; }
  /* beside a screen rectangle (the read-outs) */
  void setPosition(const juce::Rectangle<int> &target);
  /* at a screen point by a target (the probe) */
  void setPosition(int tipX, int tipY, const juce::Rectangle<int> &target);
  void updatePathAndBounds(int tipX, int tipY, const juce::Rectangle<int> &content, int side);
  void getAvailableSpace(int &left, int &right, int &above, int &below, const juce::Rectangle<int> &target);

  int getArrowSide() const { return arrowSide; }
  juce::Rectangle<int> getContentRect() const { return contentRect; }
  /* the content rectangle in screen coordinates */
  juce::Rectangle<int> getScreenContentRect() const { return contentRect + getPosition(); }

protected:
  juce::Colour backgroundColour, outlineColour;
  juce::Path bubble;
  juce::Rectangle<int> contentRect;
  double cornerSize = 3.0, marginX = 16.0, marginY = 16.0, extraHeight = 0, minimumWidth = 0;
  PatcherComponent *patcherComponent;
  int arrowSide = BUBBLE_ARROW_TOP;
};

class MyBubbleMessageComponent : public MyBubbleComponent, public juce::Timer {
public:
  explicit MyBubbleMessageComponent(PatcherComponent *pc);
  ~MyBubbleMessageComponent() override;

  void getContentSize(int &width, int &height) override;
  void paintContent(juce::Graphics &g, int width, int height) override;
  void paint(juce::Graphics &g) override;
  void timerCallback() override;
  virtual void paintExtraContent(juce::Graphics &) {}

  void setFadeTimes(int in, int out) {
    fadeInTime = in;
    fadeOutTime = out;
  }
  void setText(const juce::String &text);
  void showAt(const juce::Rectangle<int> &target, const juce::String &text);
  void showAt(int tipX, int tipY, const juce::Rectangle<int> &target, const juce::String &text);
  void fadeIn();
  /* the only way to end a bubble: it deletes itself, at once or faded */
  void deleteMe();

  const juce::String &getText() const { return text; }
  double getOpacity() const { return opacity; }
  bool isDeleting() const { return deleteWhenFaded; }
  /* adds the bubble to the desktop when there is one (style flags 6) */
  void addToDesktopIfPossible();

private:
  void layoutText(const juce::String &t);
  juce::Colour textColour;
  juce::Font font;
  juce::TextLayout textLayout;
  juce::String text;
  int fadeInTime = 0, fadeOutTime = 0;
  double opacity = 0, targetOpacity = 0;
  int timerInterval = 33;
  uint32_t fadeEndTime = 0;
  bool deleteWhenFaded = false;
  std::unique_ptr<juce::Image> snapshot;
};

}  // namespace zek::view

#endif
