/* The patcher viewport: immediate and animated scrolling, the view
   position kept inside the content, and drag auto-scroll.  The animation
   reads the view clock, so tests drive it with a simulated counter.
   Main thread. */
#include "view/patcher/PatcherViewport.h"

#include "view/patcher/PatcherComponent.h"
#include "view/ViewClock.h"

namespace zek::view {

namespace {
double rir(double a, double b) { return a > b ? a : b; }
}  // namespace

PatcherViewport::PatcherViewport(PatcherComponent *o) : owner(o) {
  /* the look's drop shadow blurs a whole bar at every paint: a bar keeps
     its picture until it changes itself */
  for (juce::ScrollBar *bar : {&getHorizontalScrollBar(), &getVerticalScrollBar()}) bar->setBufferedToImage(true);
}

PatcherViewport::~PatcherViewport() {
  // The timer goes first so that no animation tick can run against a viewport losing its content.
  // Clearing the content here also takes this object off the content's mouse listeners while it is
  // still a whole PatcherViewport.
  stopTimer();
  setViewedComponent(nullptr);
}

void PatcherViewport::addMouseListenerDeep(juce::Component *c) {
  if (c) c->addMouseListener(this, true);
}
void PatcherViewport::removeMouseListenerDeep(juce::Component *c) {
  if (c) c->removeMouseListener(this);
}

void PatcherViewport::setViewedComponent(juce::Component *c) {
  // The outgoing component must lose its listener before the base call, which was given ownership
  // by the true flag and deletes the old content when it is replaced.
  removeMouseListenerDeep(getViewedComponent());
  juce::Viewport::setViewedComponent(c, true);
  addMouseListenerDeep(c);
}

// These getters hide the toolkit's non-virtual ones rather than override them. Callers in this
// class that add to or clamp the position therefore work on the destination of a running scroll,
// while the toolkit's own code still sees the real position.
int PatcherViewport::getViewPositionX() const {
  return animationEndTime ? targetX : juce::Viewport::getViewPositionX();
}
int PatcherViewport::getViewPositionY() const {
  return animationEndTime ? targetY : juce::Viewport::getViewPositionY();
}

void PatcherViewport::setViewPosition(int x, int y) {
  // The end time stays as it was, so the timer covers the new distance in whatever time is left.
  if (animationEndTime) {
    targetX = x;
    targetY = y;
    return;
  }
  juce::Viewport::setViewPosition(x, y);
}

void PatcherViewport::setViewPosition(int x, int y, int ms) {
  stopTimer();
  animationEndTime = 0;
  if (ms == 0) {
    juce::Viewport::setViewPosition(x, y);
    return;
  }
  animationEndTime = millisecondCounter() + (uint32_t)ms;
  /* 0 marks "no animation": a counter that lands there is nudged */
  if (animationEndTime == 0) animationEndTime = 1;
  targetX = x;
  targetY = y;
  startTimer(SCROLL_TIMER_INTERVAL);
}

void PatcherViewport::timerCallback() {
  uint32_t now = millisecondCounter();
  int cx = juce::Viewport::getViewPositionX(), cy = juce::Viewport::getViewPositionY();
  int interval = getTimerInterval();
  // A stopped timer reports interval 0. A tick called by hand then still needs a divisor for the
  // step count below.
  if (interval == 0 && animationEndTime) interval = SCROLL_TIMER_INTERVAL;
  if (interval != 0 && animationEndTime) {
    // The step is worked out afresh from the time left, so a late tick catches up. With 330 ms and
    // 100 pixels to go there are 10 steps and the view moves 10 pixels; one interval later it is
    // 90 pixels over 9 steps.
    int32_t steps = counterDifference(animationEndTime, now) / interval;
    if (steps >= 1) {
      int sx = roundCoordinate((double)(targetX - cx) / steps);
      int sy = roundCoordinate((double)(targetY - cy) / steps);
      // When both steps come out as 0, for instance 4 pixels over 10 steps, the scroll ends early
      // with a jump to the target.
      if (sx != 0 || sy != 0) {
        // The base call is needed here: the class's own setViewPosition would just store a new
        // target while animating.
        juce::Viewport::setViewPosition(cx + sx, cy + sy);
        return;
      }
    }
  }
  if (animationEndTime) juce::Viewport::setViewPosition(targetX, targetY);
  stopTimer();
  animationEndTime = 0;
}

void PatcherViewport::constrainVisibleArea() {
  if (!constrainViewPosition) return;
  juce::Component *c = getViewedComponent();
  if (!c) return;
  int x = getViewPositionX(), y = getViewPositionY();
  // Content smaller than the view would give a negative limit: 300 wide in a view of 500 is -200,
  // raised to 0 so that jlimit gets a valid range.
  int maxX = (int)rir(0, c->getWidth() - getMaximumVisibleWidth());
  int maxY = (int)rir(0, c->getHeight() - getMaximumVisibleHeight());
  int nx = juce::jlimit(0, maxX, x), ny = juce::jlimit(0, maxY, y);
  if (nx != x || ny != y) setViewPosition(nx, ny);
}

void PatcherViewport::visibleAreaChanged(const juce::Rectangle<int> &) {
  if (owner && owner->getPatcherView()) object_method(owner->getPatcherView(), gensym("visiblecanvasrectnotify"));
}

void PatcherViewport::autoScrollFor(int ex, int ey) {
  juce::Component *c = getViewedComponent();
  if (!c) return;
  int vw = getMaximumVisibleWidth(), vh = getMaximumVisibleHeight();
  if (0 < ex && ex < vw && 0 < ey && ey < vh) return;
  int dx = ex < 0 ? ex : ex > vw ? ex - vw : 0;
  int dy = ey < 0 ? ey : ey > vh ? ey - vh : 0;
  // The step is a fifth of the distance past the edge, cut to a whole number: a pointer at 650 in
  // a view 600 wide scrolls by 10, and one less than 5 pixels outside does not scroll.
  int sx = (int)(dx * 0.2), sy = (int)(dy * 0.2);
  if (sx > AUTOSCROLL_MAX_STEP) sx = AUTOSCROLL_MAX_STEP;
  if (sy > AUTOSCROLL_MAX_STEP) sy = AUTOSCROLL_MAX_STEP;
  // The outer max wins when the content is smaller than the view, which leaves the position at 0.
  int x = std::max(0, std::min(getViewPositionX() + sx, c->getWidth() - vw));
  int y = std::max(0, std::min(getViewPositionY() + sy, c->getHeight() - vh));
  setViewPosition(x, y);
}

void PatcherViewport::mouseDrag(const juce::MouseEvent &e) {
  if (!getViewedComponent() || !dragAutoScroll) return;
  // The event may come from the content or a component nested in it, so its coordinates are
  // converted before they are compared with the view's edges.
  juce::MouseEvent r = e.getEventRelativeTo(this);
  int ex = r.x, ey = r.y;
  int vw = getMaximumVisibleWidth(), vh = getMaximumVisibleHeight();
  // Drag events normally stop when the pointer rests. The repeat keeps them coming every 50 ms, so
  // scrolling goes on while the pointer is held still past an edge.
  if (!(0 < ex && ex < vw && 0 < ey && ey < vh)) juce::Desktop::getInstance().beginDragAutoRepeat(DRAG_REPEAT_INTERVAL);
  autoScrollFor(ex, ey);
}

/* the scroll bars and the corner between them take the background colour */
void PatcherViewport::paint(juce::Graphics &g) {
  juce::Colour c = owner->getCurrentBackgroundColour();
  for (juce::ScrollBar *bar : {&getHorizontalScrollBar(), &getVerticalScrollBar()})
    if (bar->findColour(juce::ScrollBar::backgroundColourId) != c) {
      bar->setColour(juce::ScrollBar::backgroundColourId, c);
      bar->repaint(); /* its picture holds the old colour */
    }
  // The corner needs filling when both bars take up room; with one bar, either w or h is 0.
  int w = getWidth() - getMaximumVisibleWidth(), h = getHeight() - getMaximumVisibleHeight();
  if (w > 0 && h > 0) {
    g.setColour(c);
    g.fillRect(getMaximumVisibleWidth(), getMaximumVisibleHeight(), w, h);
  }
}

}  // namespace zek::view
