/* The tracking tooltip window: the usual delayed tooltips, and a tracking
   mode in which moves and clicks leave the tip alone.  Main thread. */
#include "dialogs/TrackingTooltipWindow.h"

#include "dialogs/ZekLookAndFeel.h"
#include "graphics/desktop/jdesktop_internal.h"
#include "zek/zek_dialogs.h"

namespace zek::dialogs {

namespace {

// Decides from the mouse position, a click count and a clock when a tooltip shows, follows or
// hides. A pointer event reaches mouseActivity through the desktop hook and starts the timer; each
// tick feeds step, which calls showFor for the component under a rested mouse or hides a shown
// tip. In tracking mode trackMouse names the component, and step refreshes the tip. s_instance
// does not own the window it points to.
TrackingTooltipWindow *s_instance;

// Null is accepted, because dynamic_cast passes it through; step relies on this when the tracked
// component has been deleted and last_ reads null.
juce::String tip_of(juce::Component *c) {
  auto *client = dynamic_cast<juce::TooltipClient *>(c);
  return client ? client->getTooltip() : juce::String();
}

bool has_tip(juce::Component *c) { return tip_of(c).isNotEmpty(); }

}  // namespace

TrackingTooltipWindow::TrackingTooltipWindow(juce::Component *parent, int delayMs)
    : juce::Component("tooltip"), parent_(parent), delay_(delayMs) {
  if (juce::LookAndFeel *laf = zeklookandfeel_get()) setLookAndFeel(laf);
  setAlwaysOnTop(true);
  setOpaque(true);
  setInterceptsMouseClicks(false, false);
  if (parent_) parent_->addChildComponent(this);
  if (!s_instance) s_instance = this;
  /* told of pointer events by the desktop's event watch: a global mouse
     listener would keep the desktop polling the pointer */
  if (zek::desktop_connected()) {
    zek::desktop_set_pointer_hook(this, [](void *w) { static_cast<TrackingTooltipWindow *>(w)->mouseActivity(); });
    listening_ = true;
  }
}

TrackingTooltipWindow::~TrackingTooltipWindow() {
  stopTimer();
  if (listening_) zek::desktop_set_pointer_hook(this, nullptr);
  if (s_instance == this) s_instance = nullptr;
  setLookAndFeel(nullptr);
}

TrackingTooltipWindow *TrackingTooltipWindow::getInstance() { return s_instance; }

void TrackingTooltipWindow::mouseActivity() {
  // A running timer is left alone: starting it again would restart its interval, and a steady
  // stream of pointer events could hold off the tick.
  if (listening_ && !isTimerRunning()) startTimer(POLL_MS);
}

void TrackingTooltipWindow::startTracking() {
  // setTracking only flips the flag; startTracking and stopTracking also put away a tip shown
  // under the other mode's rules.
  if (shown_) hideTip();
  tracking_ = true;
}

void TrackingTooltipWindow::stopTracking() {
  if (shown_) hideTip();
  tracking_ = false;
}

void TrackingTooltipWindow::trackMouse(juce::Component *c) {
  showFor(c);
  repaint();
}

juce::Component *TrackingTooltipWindow::getTooltipComponent(int x, int y) {
  return zek::findAcceptableComponentAt(x, y, has_tip);
}

void TrackingTooltipWindow::place(juce::Point<int> mouse) {
  juce::Rectangle<int> area(0, 0, 1 << 16, 1 << 16);
  if (parent_) area = parent_->getLocalBounds();
  else if (const juce::Displays::Display *d = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(mouse))
    area = d->userArea;
  // A null source means that mouse is in screen coordinates.
  juce::Point<int> p = parent_ ? parent_->getLocalPoint(nullptr, mouse) : mouse;
  setBounds(getLookAndFeel().getTooltipBounds(tip_, p, area));
}

void TrackingTooltipWindow::showFor(juce::Component *c) {
  juce::String text = tip_of(c);
  if (text.isEmpty()) {
    hideTip();
    return;
  }
  // Set before place, which measures tip_ to size the window.
  tip_ = text;
  last_ = c;
  const juce::Point<int> mouse = juce::Desktop::getMousePosition();
  place(mouse);
  // shownAt_ stays fixed while the tip is up, so the slack counts from where it appeared: a drift
  // of one pixel per tick hides it at the fifth.
  shownAt_ = lastMouse_ = mouse;
  shown_ = true;
  if (!parent_ && !isOnDesktop() && zek::desktop_connected())
    addToDesktop(juce::ComponentPeer::windowHasDropShadow | juce::ComponentPeer::windowIsTemporary |
                 juce::ComponentPeer::windowIgnoresKeyPresses | juce::ComponentPeer::windowIgnoresMouseClicks);
  setVisible(true);
  toFront(false);
  repaint();
  // A tip shown by a direct call may find the timer stopped, and without ticks nothing would hide
  // or move it.
  mouseActivity();
}

void TrackingTooltipWindow::hideTip() {
  shown_ = false;
  tip_.clear();
  setVisible(false);
  if (isOnDesktop()) removeFromDesktop();
}

void TrackingTooltipWindow::step(juce::Point<int> mouse, int clicks, juce::uint32 now) {
  // clicks is a running count, so a click that began and ended between two ticks still shows as a
  // difference.
  const bool clicked = clicks != lastClicks_;
  lastClicks_ = clicks;
  if (shown_) {
    if (clicked && hideWhenMouseIsClicked()) {
      hideTip();
      resting_ = false;
    } else if (mouse.getDistanceFrom(shownAt_) > MOVE_SLACK && hideWhenMouseMoves()) {
      hideTip();
    } else if (tracking_ && last_) {
      /* the tip follows the tracked component's text and the mouse */
      juce::String text = tip_of(last_.getComponent());
      if (text.isNotEmpty() && text != tip_) tip_ = text, repaint();
      if (mouse != lastMouse_) place(mouse);
    }
    lastMouse_ = mouse;
    restSince_ = now;
    return;
  }
  if (tracking_) {
    // With no tip up, tracking leaves showing to trackMouse; the position is still noted, so
    // leaving the mode does not look like a move.
    lastMouse_ = mouse;
    return;
  }
  if (mouse != lastMouse_ || clicked) {
    /* a click ends the rest: the tip comes back only after a move */
    resting_ = !clicked;
    lastMouse_ = mouse;
    restSince_ = now;
    return;
  }
  // The subtraction is unsigned, so the wait survives the counter's wrap: a rest begun 100 ms
  // before it and judged 100 ms after gives 200.
  if (!resting_ || now - restSince_ < (juce::uint32)delay_) return;
  if (juce::Component *c = getTooltipComponent(mouse.x, mouse.y)) {
    if (!juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()) showFor(c);
  }
  // Each rest is judged once, tip or no tip; a new move must set resting_ again. With no tip
  // shown, pollDue is now false and the timer stops.
  resting_ = false;
}

void TrackingTooltipWindow::timerCallback() {
  step(juce::Desktop::getMousePosition(), juce::Desktop::getInstance().getMouseButtonClickCounter(),
       juce::Time::getMillisecondCounter());
  // Asked after step, which may just have begun a rest or shown a tip.
  if (!pollDue()) stopTimer();
}

void TrackingTooltipWindow::paint(juce::Graphics &g) {
  getLookAndFeel().drawTooltip(g, tip_, getWidth(), getHeight());
}

}  // namespace zek::dialogs

// The parent and s_instance hold plain pointers, so deleting the window is left to the caller.
extern "C" juce::Component *trackingtooltipwindow_new(juce::Component *parent, int delay) {
  return new zek::dialogs::TrackingTooltipWindow(parent, delay);
}
