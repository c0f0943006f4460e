// Window hooks over the toolkit's public API: the focus lock, the modal
// flags, temporary windows, predicate lookups and the menu listeners.
// The toolkit's Linux peer leaves raising and activation to a window
// manager; the calls here do both themselves through the native window.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <map>

#include "graphics/desktop/jdesktop_internal.h"
#include "graphics/text/utf8text.h"

namespace {

bool g_active_window_locked = false;

const juce::Identifier &ignore_modal_exit_id() {
  static const juce::Identifier id("zekIgnoreModalExitEvent");
  return id;
}

const juce::Identifier &system_modal_id() {
  static const juce::Identifier id("zekSystemModal");
  return id;
}

Display *x_display() { return (Display *)zek::desktop_x_display(); }

::Window native_window(juce::ComponentPeer *peer) { return peer ? (::Window)(uintptr_t)peer->getNativeHandle() : 0; }

// The child of the root that holds the window (itself without a window
// manager, the manager's frame with one).
::Window top_level_of(Display *dpy, ::Window w) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  while (w) {
    if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) return w;
    if (children) XFree(children);
    if (parent == root || parent == 0) return w;
    w = parent;
  }
  return w;
}

// Desktop components in stacking order, the front-most first.  Without
// a display, the order they were put on the desktop, the newest first.
std::vector<juce::Component *> desktop_front_to_back() {
  auto &desktop = juce::Desktop::getInstance();
  std::vector<juce::Component *> out;
  for (int i = desktop.getNumComponents(); --i >= 0;) out.push_back(desktop.getComponent(i));
  Display *dpy = x_display();
  if (!dpy) return out;
  XSync(dpy, False);
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) return out;
  std::map<::Window, unsigned int> rank; // bottom to top
  for (unsigned int i = 0; i < n; ++i) rank[children[i]] = i + 1;
  if (children) XFree(children);
  std::map<juce::Component *, unsigned int> key;
  for (auto *c : out) {
    auto w = native_window(c->getPeer());
    auto it = w ? rank.find(top_level_of(dpy, w)) : rank.end();
    key[c] = it == rank.end() ? 0 : it->second;
  }
  std::stable_sort(out.begin(), out.end(), [&](juce::Component *a, juce::Component *b) { return key[a] > key[b]; });
  return out;
}

// A window brought forward that lies mostly off every display comes back
// whole onto the nearest one's work area; one the user left half over an
// edge stays where it is.  Where the server has it counts: a manager may
// have moved it while it was minimised without the toolkit knowing yet.
void keep_on_screen(juce::Component *c) {
  if (!c->isOnDesktop() || c->getParentComponent()) return;
  Display *dpy = x_display();
  ::Window w = native_window(c->getPeer());
  juce::Rectangle<int> b = c->getScreenBounds();
  ::Window frame = dpy && w ? top_level_of(dpy, w) : 0;
  if (frame) {
    /* the manager's frame, title bar and all */
    int x = 0, y = 0;
    ::Window child = 0;
    XWindowAttributes a = {};
    if (XTranslateCoordinates(dpy, frame, DefaultRootWindow(dpy), 0, 0, &x, &y, &child) &&
        XGetWindowAttributes(dpy, frame, &a))
      b = {x, y, a.width, a.height};
  }
  long long area = (long long)b.getWidth() * b.getHeight(), shown = 0;
  std::vector<zek::DisplayArea> displays = zek::desktop_displays();
  if (displays.empty() || area <= 0) return;
  const zek::DisplayArea *nearest = &displays[0];
  long long best = -1;
  for (const auto &d : displays) {
    juce::Rectangle<int> in = d.work.getIntersection(b);
    shown += (long long)in.getWidth() * in.getHeight();
    long long dist = (long long)d.work.getCentre().getDistanceSquaredFrom(b.getCentre());
    if (best < 0 || dist < best) best = dist, nearest = &d;
  }
  if (shown * 2 >= area) return;
  juce::Point<int> to = b.constrainedWithin(nearest->work).getPosition();
  /* a client's move names its frame's corner (north-west gravity) */
  if (frame) {
    XMoveWindow(dpy, w, to.x, to.y);
    XSync(dpy, False);
  } else {
    c->setTopLeftPosition(to);
  }
}

// The windows to check again a moment after they were brought forward:
// one timer for all, kept for the process (a timer a call would still be
// pending at exit).
struct LaterOnScreen : juce::Timer {
  std::vector<juce::Component::SafePointer<juce::Component>> windows;
  void add(juce::Component *c) {
    windows.emplace_back(c);
    startTimer(400);
  }
  void timerCallback() override {
    stopTimer();
    auto due = std::move(windows);
    windows.clear();
    for (auto &w : due)
      if (w) keep_on_screen(w.getComponent());
  }
};

LaterOnScreen &later_on_screen() {
  static auto *later = new LaterOnScreen;
  return *later;
}

void set_net_wm_modal(Display *dpy, ::Window w, bool state) {
  Atom wm_state = XInternAtom(dpy, "_NET_WM_STATE", False);
  Atom modal = XInternAtom(dpy, "_NET_WM_STATE_MODAL", False);
  // The property for the window system without a manager...
  if (state)
    XChangeProperty(dpy, w, wm_state, XA_ATOM, 32, PropModeReplace, (unsigned char *)&modal, 1);
  else
    XDeleteProperty(dpy, w, wm_state);
  // ...and the request a manager acts on for a mapped window.
  XEvent ev = {};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = wm_state;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = state ? 1 : 0;
  ev.xclient.data.l[1] = (long)modal;
  ev.xclient.data.l[3] = 1;
  XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

} // namespace

namespace zek {

void setActiveWindowLocked(bool locked) { g_active_window_locked = locked; }
bool getActiveWindowLocked() { return g_active_window_locked; }

void windowToFront(juce::Component *c, bool makeActive) {
  auto *peer = c ? c->getPeer() : nullptr;
  if (!peer) return;
  /* raising leaves a minimised window hidden: it comes back first */
  windowRestore(c);
  keep_on_screen(c);
  /* and once the manager has shown it again */
  later_on_screen().add(c);
  if (Display *dpy = x_display()) {
    XRaiseWindow(dpy, top_level_of(dpy, native_window(peer)));
    XSync(dpy, False);
  }
  if (makeActive && !g_active_window_locked) peer->grabFocus();
}

/* The toolkit's peer only minimises.  Mapping the window again is how a
   client leaves the iconic state; the manager then shows it (and drops
   its hidden state) itself.  The server is not asked first: the
   toolkit's and our connection's answers trail the manager's change. */
void windowRestore(juce::Component *c) {
  auto *peer = c ? c->getPeer() : nullptr;
  Display *dpy = x_display();
  ::Window w = native_window(peer);
  if (!dpy || !w || !c->isVisible()) return;
  /* a mapped window stays as it is; an iconic one is shown */
  XMapRaised(dpy, w);
  XSync(dpy, False);
}

void windowGrabFocus(juce::Component *c) {
  auto *peer = c ? c->getPeer() : nullptr;
  if (peer && !g_active_window_locked) peer->grabFocus();
}

void setIgnoreModalExitEvent(juce::Component *c, bool state) {
  if (c) c->getProperties().set(ignore_modal_exit_id(), state);
}

bool getIgnoreModalExitEvent(const juce::Component *c) {
  return c && (bool)c->getProperties().getWithDefault(ignore_modal_exit_id(), false);
}

void setSystemModal(juce::Component *c, bool state) {
  if (!c) return;
  c->getProperties().set(system_modal_id(), state);
  if (c->isOnDesktop()) setSystemWindowModality(c->getPeer(), state);
}

bool isSystemModal(const juce::Component *c) {
  return c && (bool)c->getProperties().getWithDefault(system_modal_id(), false);
}

void setSystemWindowModality(juce::ComponentPeer *peer, bool state) {
  Display *dpy = x_display();
  ::Window w = native_window(peer);
  if (!dpy || !w) return;
  set_net_wm_modal(dpy, w, state);
  if (state) {
    for (auto *other : desktop_front_to_back()) {
      auto *op = other->getPeer();
      if (op && op != peer && other->isVisible()) {
        XSetTransientForHint(dpy, w, native_window(op));
        break;
      }
    }
  } else {
    XDeleteProperty(dpy, w, XA_WM_TRANSIENT_FOR);
  }
  XSync(dpy, False);
}

bool menuBarClickAllowed() {
  auto *mc = juce::Component::getCurrentlyModalComponent();
  if (!mc) return true;
  mc->inputAttemptWhenModal();
  return !isSystemModal(mc);
}

// A click on the bar while a component is modal never reaches mouseDown:
// the toolkit tells the modal component of the attempt and hands the
// click to the global listeners only.  This one opens the bar unless the
// modal component is system-modal.
class MenuBarModalGate : public juce::MouseListener {
public:
  explicit MenuBarModalGate(MenuBar &b) : bar(b) {}
  void mouseDown(const juce::MouseEvent &e) override {
    auto *target = e.eventComponent;
    if (!target || !(target == &bar || bar.isParentOf(target))) return;
    if (!bar.isCurrentlyBlockedByAnotherModalComponent()) return;
    if (isSystemModal(juce::Component::getCurrentlyModalComponent())) return;
    bar.openFromBlockedClick(e.getEventRelativeTo(&bar));
  }

private:
  MenuBar &bar;
};

// A press on a window asks the server for its focus, which the toolkit
// hears a moment later; a menu already up then (the modal component) is
// handed that focus, and as it closes it leaves none of our windows with
// it, so that the next menu closes at once and keys go nowhere.  The menu
// drops a few polls after the press, once any such news is in.
class MenuBarFocusWait : private juce::Timer {
public:
  explicit MenuBarFocusWait(MenuBar &b) : bar(b) {}
  void open(int index) {
    item = index;
    polls = 0;
    startTimer(10);
  }

private:
  enum { SETTLE_POLLS = 5 };
  void timerCallback() override {
    if (++polls < SETTLE_POLLS) return;
    stopTimer();
    bar.showMenu(item);
  }
  MenuBar &bar;
  int item = -1, polls = 0;
};

// A global listener keeps the desktop polling the pointer ten times a
// second, so the gate listens only while a component is modal.  Entering
// the modal state tells no one; the event watch asks before each event is
// dispatched, which is before any blocked press reaches the bar.
static std::vector<MenuBar *> g_bars;

void menuBarsFollowModal() {
  if (g_bars.empty()) return;
  // never made anew here: events can still come while the toolkit ends
  auto *mcm = juce::ModalComponentManager::getInstanceWithoutCreating();
  const bool modal = mcm && mcm->getNumModalComponents() > 0;
  for (auto *b : g_bars) b->listenForBlockedClicks(modal);
}

// The model the bar shows: the titles of the window's model that fit its
// width and, when some do not, an overflow title whose menu holds those
// as submenus.  The overflow menu's item ids carry the title they came
// from (one range of ITEM_RANGE ids a title), so a choice reaches the
// model as a choice in that title's own menu.
class MenuBarOverflow : public juce::MenuBarModel, private juce::MenuBarModel::Listener {
public:
  MenuBarOverflow(MenuBar &b, juce::MenuBarModel *m) : bar(b), inner(m) { inner->addListener(this); }
  ~MenuBarOverflow() override { inner->removeListener(this); }

  /* how many of the model's titles fit before an overflow title; all of them when all fit */
  int fit(const juce::StringArray &names) const {
    auto &lf = bar.getLookAndFeel();
    const int width = bar.getWidth();
    int total = 0;
    for (int i = 0; i < names.size(); i++) total += lf.getMenuBarItemWidth(bar, i, names[i]);
    if (total <= width) return names.size();
    const int room = width - lf.getMenuBarItemWidth(bar, names.size(), zek::fromUTF8(MenuBar::OVERFLOW_TITLE));
    int n = 0;
    for (int x = 0; n < names.size(); n++) {
      x += lf.getMenuBarItemWidth(bar, n, names[n]);
      if (x > room) break;
    }
    return n;
  }
  bool fitChanged() { return fit(inner->getMenuBarNames()) != shown; }

  juce::StringArray getMenuBarNames() override {
    juce::StringArray names = inner->getMenuBarNames();
    all = names.size();
    shown = fit(names);
    if (shown == all) return names;
    names.removeRange(shown, all - shown);
    names.add(zek::fromUTF8(MenuBar::OVERFLOW_TITLE));
    return names;
  }
  juce::PopupMenu getMenuForIndex(int index, const juce::String &name) override {
    if (shown == all || index < shown) return inner->getMenuForIndex(index, name);
    juce::PopupMenu p;
    juce::StringArray names = inner->getMenuBarNames();
    for (int j = shown; j < names.size() && j < MAX_TITLES; j++)
      p.addSubMenu(names[j], ranged(inner->getMenuForIndex(j, names[j]), (j + 1) * ITEM_RANGE));
    return p;
  }
  void menuItemSelected(int id, int index) override {
    if (shown == all || index < shown) inner->menuItemSelected(id, index);
    else if (id >= ITEM_RANGE) inner->menuItemSelected(id % ITEM_RANGE, id / ITEM_RANGE - 1);
  }
  void menuBarActivated(bool active) override { inner->menuBarActivated(active); }

  int shown = 0, all = 0;

private:
  enum { ITEM_RANGE = 1 << 16, MAX_TITLES = 0x7fff };
  static juce::PopupMenu ranged(const juce::PopupMenu &m, int base) {
    juce::PopupMenu out;
    for (juce::PopupMenu::MenuItemIterator it(m); it.next();) {
      juce::PopupMenu::Item item(it.getItem());
      if (item.subMenu) item.subMenu = std::make_unique<juce::PopupMenu>(ranged(*item.subMenu, base));
      if (item.itemID > 0 && item.itemID < ITEM_RANGE) item.itemID += base;
      out.addItem(std::move(item));
    }
    return out;
  }
  void menuBarItemsChanged(juce::MenuBarModel *) override { menuItemsChanged(); }
  void menuCommandInvoked(juce::MenuBarModel *, const juce::ApplicationCommandTarget::InvocationInfo &) override {}

  MenuBar &bar;
  juce::MenuBarModel *inner;
};

MenuBar::MenuBar(juce::MenuBarModel *model) : juce::MenuBarComponent(nullptr) {
  gate = std::make_unique<MenuBarModalGate>(*this);
  focusWait = std::make_unique<MenuBarFocusWait>(*this);
  if (model) {
    overflow = std::make_unique<MenuBarOverflow>(*this, model);
    setModel(overflow.get());
  }
  g_bars.push_back(this);
  desktop_watch_events();
  listenForBlockedClicks(juce::Component::getCurrentlyModalComponent() != nullptr);
}

MenuBar::~MenuBar() {
  g_bars.erase(std::remove(g_bars.begin(), g_bars.end(), this), g_bars.end());
  listenForBlockedClicks(false);
  setModel(nullptr);
}

void MenuBar::resized() {
  // a new width may fit more titles or fewer: the titles are read again,
  // which lays them out once more
  if (overflow && !refitting && overflow->fitChanged()) {
    refitting = true;
    menuBarItemsChanged(overflow.get());
    refitting = false;
  }
  juce::MenuBarComponent::resized();
}

int MenuBar::getNumShownTitles() const { return overflow ? overflow->shown : 0; }

void MenuBar::listenForBlockedClicks(bool listen) {
  if (listen == gateListening) return;
  gateListening = listen;
  if (listen) juce::Desktop::getInstance().addGlobalMouseListener(gate.get());
  else juce::Desktop::getInstance().removeGlobalMouseListener(gate.get());
}

/* A menu is modal while it is up: the bar that opened it hears the same
   press again as a global listener, and telling the menu of an input
   attempt then would close it as it opens. */
static bool modal_is_menu() {
  auto *mc = juce::Component::getCurrentlyModalComponent();
  auto *peer = mc ? mc->getPeer() : nullptr;
  return peer && (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary);
}

void MenuBar::mouseDown(const juce::MouseEvent &e) {
  if (modal_is_menu()) {
    juce::MenuBarComponent::mouseDown(e);
    return;
  }
  if (!menuBarClickAllowed()) return;
  juce::Point<int> at = e.getEventRelativeTo(this).getPosition();
  for (int i = 0; i < getNumChildComponents(); i++)
    if (getChildComponent(i)->getBounds().contains(at)) {
      focusWait->open(i);
      return;
    }
  juce::MenuBarComponent::mouseDown(e);
}

void MenuBar::openFromBlockedClick(const juce::MouseEvent &e) { juce::MenuBarComponent::mouseDown(e); }

void removeTemporaryWindows() {
  /* without a display no window was ever shown; asking the desktop would
     make it, which first waits for a child process to tell the theme */
  if (!x_display()) return;
  std::vector<juce::Component::SafePointer<juce::Component>> temporary;
  for (auto *c : desktop_front_to_back()) {
    auto *peer = c->getPeer();
    if (peer && (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary)) temporary.emplace_back(c);
  }
  // hiding one may delete others (a menu's sub-menus)
  for (auto &c : temporary)
    if (c) c->setVisible(false);
}

juce::Component *getAcceptableComponentAt(juce::Component *c, int x, int y, AcceptComponent accept) {
  if (!c || !c->isVisible() || x < 0 || y < 0 || x >= c->getWidth() || y >= c->getHeight()) return nullptr;
  for (int i = c->getNumChildComponents(); --i >= 0;) {
    auto *child = c->getChildComponent(i);
    auto p = child->getLocalPoint(c, juce::Point<int>(x, y));
    if (auto *found = getAcceptableComponentAt(child, p.x, p.y, accept)) return found;
  }
  return accept && accept(c) ? c : nullptr;
}

juce::Component *findAcceptableComponentAt(int screenX, int screenY, AcceptComponent accept) {
  for (auto *c : desktop_front_to_back()) {
    if (!c->isVisible()) continue; // a hidden window is not on the screen
    auto p = c->getLocalPoint(nullptr, juce::Point<int>(screenX, screenY));
    if (c->getLocalBounds().contains(p)) return getAcceptableComponentAt(c, p.x, p.y, accept);
  }
  return nullptr;
}

void ListenedPopupMenu::addPopupMenuListener(PopupMenuListener *l) {
  if (l && std::find(listeners.begin(), listeners.end(), l) == listeners.end()) listeners.push_back(l);
}

void ListenedPopupMenu::removePopupMenuListener(PopupMenuListener *l) {
  listeners.erase(std::remove(listeners.begin(), listeners.end(), l), listeners.end());
}

void ListenedPopupMenu::highlightedItemChanged(int itemId, const juce::String &text, bool isActive, bool isTicked,
                                               bool isSeparator) {
  auto copy = listeners; // a listener may remove itself
  for (auto it = copy.rbegin(); it != copy.rend(); ++it)
    (*it)->mouseOverMenuItem(&menu, text, itemId, isActive, isTicked, isSeparator);
}

bool ListenedPopupMenu::clickOutsideMenu() {
  bool answer = false;
  auto copy = listeners;
  for (auto it = copy.rbegin(); it != copy.rend(); ++it) answer = (*it)->mouseOutsideMenu(&menu);
  return answer;
}

namespace {

void (*g_windows_changed)(void) = nullptr;

// One listener for all windows: a window being deleted drops it with
// its other listeners, so nothing is left to remove.
class WindowChangeWatch : public juce::ComponentListener {
public:
  void componentVisibilityChanged(juce::Component &) override { tell(); }
  void componentBeingDeleted(juce::Component &) override { tell(); }

private:
  static void tell() {
    if (g_windows_changed) g_windows_changed();
  }
};

} // namespace

void desktop_watch_window(juce::Component &window) {
  static WindowChangeWatch watch;
  window.removeComponentListener(&watch);
  window.addComponentListener(&watch);
}

void desktop_set_windows_changed_hook(void (*hook)(void)) { g_windows_changed = hook; }

static const juce::Identifier &window_object_id() {
  static const juce::Identifier id("zekWindowObject");
  return id;
}

void desktop_set_window_object(juce::Component &window, void *object) {
  window.getProperties().set(window_object_id(), (juce::int64)(uintptr_t)object);
}

void *desktop_window_object(void *native_handle) {
  if (!native_handle) return nullptr;
  auto &d = juce::Desktop::getInstance();
  for (int i = 0; i < d.getNumComponents(); i++) {
    auto *c = d.getComponent(i);
    auto *peer = c ? c->getPeer() : nullptr;
    if (peer && peer->getNativeHandle() == native_handle)
      return (void *)(uintptr_t)(juce::int64)c->getProperties().getWithDefault(window_object_id(), (juce::int64)0);
  }
  return nullptr;
}

} // namespace zek
