/* The application's one tooltip window.  After the mouse rests 700 ms on a
   component with a tooltip the tip shows; a move of more than 4 pixels or
   a click hides it, unless the window is tracking, when the patcher view
   names the component whose tip follows the mouse (trackMouse).  Built on
   a plain component and timer: the three decisions are overridable hooks.
   The timer polls only while a tip may show or is shown: a pointer event
   in any of our windows starts it, and it stops once nothing is due.
   Main thread. */
#ifndef ZEK_DIALOGS_TRACKINGTOOLTIPWINDOW_H
#define ZEK_DIALOGS_TRACKINGTOOLTIPWINDOW_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "view/TooltipTracking.h"

namespace zek::dialogs {

class TrackingTooltipWindow : public juce::Component, public view::TooltipTracking, private juce::Timer {
 public:
  enum { MOVE_SLACK = 4, POLL_MS = 50 };
  TrackingTooltipWindow(juce::Component *parent, int delayMs);
  ~TrackingTooltipWindow() override;

  void startTracking() override;
  void stopTracking() override;
  void setTracking(bool flag) override { tracking_ = flag; }
  bool isTracking() const override { return tracking_; }
  void trackMouse(juce::Component *c) override;

  virtual juce::Component *getTooltipComponent(int screenX, int screenY);
  virtual bool hideWhenMouseMoves() { return !tracking_; }
  virtual bool hideWhenMouseIsClicked() { return !tracking_; }

  /* shows the component's tip near the mouse at once */
  void showFor(juce::Component *c);
  void hideTip();
  bool isTipShown() const { return shown_; }
  bool isPolling() const { return isTimerRunning(); }
  const juce::String &getTipText() const { return tip_; }

  /* one step of the tooltip logic; the timer passes the real mouse, click
     count and millisecond counter, tests their own */
  void step(juce::Point<int> mouse, int clicks, juce::uint32 nowMs);

  /* the one window (null before the toolkit starts) */
  static TrackingTooltipWindow *getInstance();

  void paint(juce::Graphics &g) override;

 private:
  void timerCallback() override;
  void place(juce::Point<int> mouse);
  /* a tip shown, or the mouse moved and its rest not yet judged */
  bool pollDue() const { return shown_ || resting_; }
  void mouseActivity();

  juce::Component *parent_;
  int delay_;
  bool tracking_ = false;
  bool shown_ = false;
  juce::String tip_;
  juce::Component::SafePointer<juce::Component> last_;
  juce::Point<int> lastMouse_, shownAt_;
  int lastClicks_ = 0;
  bool resting_ = false;
  juce::uint32 restSince_ = 0;
  bool listening_ = false;
};

}  // namespace zek::dialogs

#endif
