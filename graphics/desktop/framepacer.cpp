// Painting on demand.  The toolkit paints each window from a timer at the
// display's refresh rate, so an idle window woke the toolkit's timer thread
// and the main thread sixty times a second to find nothing to paint.  Here
// the displays report a slow rate (a fallback pace that also releases the
// windows' spare images) and a window is painted within a frame of being
// asked: a repaint anywhere in a desktop window passes through its top
// component, which carries a notice that wakes the pacer, and the X events
// (exposures, maps, finished shared-memory blits) wake it too, since they
// reach the window's painter without passing a component.  The pacer then
// hands every window's pending repaints out, at most once a frame.  The
// same event watch tells the menu bars and the tooltip of pointer events
// before the toolkit dispatches them.  Main thread (the toolkit reads its
// events there).
#include "graphics/desktop/toolkit_x11.h"
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <vector>

#include "graphics/desktop/jdesktop_internal.h"
#include "platform/x11_loss.h"

namespace {

using juce::X11Symbols;

// One frame at 60 Hz, rounded down: a change reaches the screen within it.
constexpr juce::uint32 FRAME_MS = 16;

class Pacer : private juce::AsyncUpdater, private juce::Timer {
public:
  void kick() {
    if (scheduled) return;
    scheduled = true;
    const juce::uint32 since = juce::Time::getMillisecondCounter() - last;
    if (since >= FRAME_MS) triggerAsyncUpdate();
    else startTimer((int)(FRAME_MS - since));
  }

private:
  void handleAsyncUpdate() override { frame(); }
  void timerCallback() override { frame(); }
  void frame();

  bool scheduled = false;
  juce::uint32 last = 0;
};

Pacer *g_pacer;

void kick() {
  if (g_pacer) g_pacer->kick();
}

// A desktop window's top component: every repaint below it passes here
// on its way to the window.  The window paints its component directly,
// so paint is reached only if the component is later put inside another.
class RepaintNotice : public juce::CachedComponentImage {
public:
  explicit RepaintNotice(juce::Component &c) : owner(c) {}
  void paint(juce::Graphics &g) override { owner.paintEntireComponent(g, false); }
  bool invalidateAll() override {
    kick();
    return true;
  }
  bool invalidate(const juce::Rectangle<int> &) override {
    kick();
    return true;
  }
  void releaseResources() override {}

private:
  juce::Component &owner;
};

void Pacer::frame() {
  stopTimer();
  cancelPendingUpdate();
  scheduled = false;
  last = juce::Time::getMillisecondCounter();
  // a window put on the desktop since the last frame (a menu, a dialog)
  // is given its notice; one that keeps a picture of its own is painted
  // every frame while it shows, as it asks unheard
  bool unheard = false;
  auto &desk = juce::Desktop::getInstance();
  for (int i = 0; i < desk.getNumComponents(); i++) {
    auto *c = desk.getComponent(i);
    auto *image = c->getCachedComponentImage();
    if (!image) c->setCachedComponentImage(new RepaintNotice(*c));
    else if (c->isVisible() && !dynamic_cast<RepaintNotice *>(image)) unheard = true;
  }
  auto *xs = juce::XWindowSystem::getInstance();
  bool held = false;
  for (int i = 0; i < juce::ComponentPeer::getNumPeers(); i++) {
    auto *peer = juce::ComponentPeer::getPeer(i);
    const auto w = (::Window)(juce::pointer_sized_uint)peer->getNativeHandle();
    // a blit still in flight holds the window's next paint back: its end
    // may already wait in the queue, else the next frame looks again
    xs->processPendingPaintsForWindow(w);
    held = held || xs->getNumPaintsPendingForWindow(w) > 0;
    peer->performAnyPendingRepaintsNow();
  }
  if (unheard || held) kick();
  auto *d = xs->getDisplay();
  if (!d) return;
  // a blit waits in the connection's buffer until something sends it;
  // the toolkit's own pace did, a frame later
  X11Symbols::getInstance()->xFlush(d);
  // events read off the wire meanwhile (a blit, a new window's sync) would
  // wait unread for the next to arrive: hand them to the toolkit now
  if (X11Symbols::getInstance()->xEventsQueued(d, QueuedAlready) > 0)
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(ConnectionNumber(d));
}

// A new window's first events can sit unread in the toolkit's queue until
// something else arrives, so the windows coming and going are heard on a
// connection of our own.
::Display *g_watch;

void watch_root() {
  auto *own = (::Display *)zek::desktop_x_display();
  g_watch = own ? XOpenDisplay(DisplayString(own)) : nullptr;
  if (!g_watch) return;
  zek::platform::x11_outlive_loss(g_watch);
  XSelectInput(g_watch, DefaultRootWindow(g_watch), SubstructureNotifyMask);
  XFlush(g_watch);
  const int fd = ConnectionNumber(g_watch);
  juce::LinuxEventLoop::registerFdCallback(fd, [fd](int) {
    if (zek::platform::x11_display_lost()) {
      juce::LinuxEventLoop::unregisterFdCallback(fd);
      return;
    }
    XEvent e;
    while (XPending(g_watch)) XNextEvent(g_watch, &e);
    kick();
  });
}

struct PointerHook {
  void *owner;
  void (*fn)(void *);
};
std::vector<PointerHook> g_pointer_hooks;

int (*g_next_event)(::Display *, XEvent *);

int next_event(::Display *d, XEvent *e) {
  int r = g_next_event(d, e);
  switch (e->type) {
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify: {
      auto hooks = g_pointer_hooks; // a hook may remove itself
      for (auto &h : hooks) h.fn(h.owner);
      break;
    }
    default: break;
  }
  // before the toolkit hands a press to a blocked bar
  zek::menuBarsFollowModal();
  kick();
  return r;
}

}  // namespace

namespace zek {

void desktop_watch_events() {
  static bool done = false;
  if (done || !desktop_connected()) return;
  auto *xs = juce::XWindowSystem::getInstance();
  if (!xs || !xs->getDisplay()) return;
  done = true;
  g_pacer = new Pacer; // lives as long as the process: events may come until the end
  auto *sym = X11Symbols::getInstance();
  g_next_event = sym->xNextEvent;
  sym->xNextEvent = next_event;
  watch_root();
}

void desktop_settle_refresh_rates() {
  if (!desktop_connected()) return;
  desktop_watch_events();
  if (!g_pacer) return;
  // a window reads its display's rate when its timer (re)starts
  auto &list = const_cast<juce::Displays &>(juce::Desktop::getInstance().getDisplays());
  for (auto &d : list.displays) d.verticalFrequencyHz = 1.0;
}

void desktop_set_pointer_hook(void *owner, void (*fn)(void *owner)) {
  g_pointer_hooks.erase(std::remove_if(g_pointer_hooks.begin(), g_pointer_hooks.end(),
                                       [owner](const PointerHook &h) { return h.owner == owner; }),
                        g_pointer_hooks.end());
  if (fn) {
    desktop_watch_events();
    g_pointer_hooks.push_back({owner, fn});
  }
}

}  // namespace zek
