/* The native window of a "jwind".  Our own front-to-back list gives the
   window order (the desktop's raise calls keep it, the toolkit's toFront
   only asks a window manager); the cascade counters and the list are
   main-thread statics. */
#include "view/window/ZekTopLevelWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/menu_shortcuts.h"
#include "graphics/desktop/jdesktop_internal.h"
#include "graphics/drawing/direct_pixels.h"
#include "zek/zek_jwind.h"
#include "graphics/text/utf8text.h"

namespace zek::view {

namespace {

// Runs a native window on behalf of an owner object: title, dirty flag and colour are read from
// the owner's attributes, and the owner is told about activation and re-creation. Changes of
// border or floating state go through recreateDesktopWindow, which takes the window off the
// desktop and puts it back with its bounds and visibility. The window list and the cascade
// counters are shared by the windows, so each window has to remove its own entry and give back its
// slot.
unsigned char s_wind_canons[ZekTopLevelWindow::CANON_SLOTS];
std::vector<ZekTopLevelWindow *> s_order; /* front first */

t_symbol *S(const char *s) { return gensym(s); }

// An empty frame stands for a missing peer or a size that is not known yet, so callers can do
// their sums without a check.
juce::BorderSize<int> frame_of(juce::ComponentPeer *peer) {
  if (!peer) return {};
  if (auto f = peer->getFrameSizeIfPresent()) return *f;
  return {};
}

juce::Rectangle<int> main_work_area() {
  auto displays = zek::desktop_displays();
  if (!displays.empty()) return displays.front().work;
  if (auto *d = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) return d->userArea;
  return {};
}

}  // namespace

const std::vector<ZekTopLevelWindow *> &ZekTopLevelWindow::order() { return s_order; }

ZekTopLevelWindow::ZekTopLevelWindow(t_jwind *jwind, t_object *owner)
    : juce::DocumentWindow("", juce::Colours::white, 7, false), jwind_(jwind), owner_(owner) {
  setWantsKeyboardFocus(false);
  setUsingNativeTitleBar(true);
  setDropShadowEnabled(false);
  setResizable(true, false);
  setResizeLimits(50, 50, 32768, 32768);
  setBounds(0, 0, 800, 600);
  setMenuBarComponent(new zek::MenuBar(zek::sysmenu_barmodel()));
  addKeyListener(this);
  // A new window starts at the back of the order; bringToFront moves it up when it is shown.
  s_order.push_back(this);
  zek::desktop_keep_window_states();
  zek::desktop_watch_window(*this);
  zek::desktop_settle_refresh_rates();
  addToDesktop(getDesktopWindowStyleFlags());
  // Needs the peer made by addToDesktop, from which it reads the frame.
  placeInCascade();
  updateTitle();
  updateDirty();
  updateBackgroundColor();
}

ZekTopLevelWindow::~ZekTopLevelWindow() {
  // A queued colour update must not reach a window that is being destroyed.
  cancelPendingUpdate();
  makeInvisible();
  removeKeyListener(this);
  // The list holds bare pointers, so the entry has to go before the object does.
  s_order.erase(std::remove(s_order.begin(), s_order.end(), this), s_order.end());
  removeFromDesktop();
}

// Takes the least used slot, the lowest one on a tie. If the counters begin 2, 1, 1 and none is
// lower, slot 1 is chosen and the window sits two steps in from the corner of the work area.
void ZekTopLevelWindow::placeInCascade() {
  int slot = 0;
  for (int i = 1; i < CANON_SLOTS; i++)
    if (s_wind_canons[i] < s_wind_canons[slot]) slot = i;
  juce::Rectangle<int> area = main_work_area();
  juce::BorderSize<int> frame = frame_of(getPeer());
  int offset = CANON_STEP + CANON_STEP * slot;
  setTopLeftPosition(area.getX() + frame.getLeft() + offset, area.getY() + frame.getTop() + offset);
  // Counted only after the move, because setTopLeftPosition calls moved(), which gives back
  // whatever slot the window holds.
  s_wind_canons[slot]++;
  canon_ = slot;
}

void ZekTopLevelWindow::clearCanon() {
  // Makes a second release harmless: a window that was moved and is then hidden lowers its counter
  // once.
  if (canon_ == NO_CANON) return;
  if (s_wind_canons[canon_] > 0) s_wind_canons[canon_]--;
  canon_ = NO_CANON;
}

/* ---- owner look ---- */

void ZekTopLevelWindow::updateTitle() {
  t_symbol *t = owner_ ? object_attr_getsym(owner_, S("title")) : nullptr;
  setName(zek::fromUTF8(t && t->s_name ? t->s_name : ""));
  setProxyIcon();
  /* the name change resets the peer's title: show the mark again */
  if (auto *peer = getPeer()) {
    if (modified_) peer->setTitle("*" + getName());
    set_net_wm_name(peer, modified_ ? "*" + getName() : getName());
  }
}

void ZekTopLevelWindow::updateDirty() {
  bool dirty = owner_ && object_attr_getchar(owner_, S("dirty")) != 0;
  if (dirty == modified_) return;
  modified_ = dirty;
  /* this desktop has no native modified mark: the title carries one */
  if (auto *peer = getPeer()) {
    peer->setTitle(dirty ? "*" + getName() : getName());
    set_net_wm_name(peer, dirty ? "*" + getName() : getName());
  }
}

// White unless the owner has a bgcolor of at least three values, read as red, green and blue from
// 0 to 1. A missing fourth value means opaque, and where transparency is not allowed the alpha is
// forced to 1.
juce::Colour ZekTopLevelWindow::ownerColour() const {
  juce::Colour c = juce::Colours::white;
  if (owner_ && object_attr_get(owner_, S("bgcolor"))) {
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(owner_, S("bgcolor"), &ac, &av) == 0 && ac >= 3) {
      double a = ac >= 4 ? atom_getfloat(av + 3) : 1.0;
      c = juce::Colour::fromFloatRGBA((float)atom_getfloat(av), (float)atom_getfloat(av + 1),
                                      (float)atom_getfloat(av + 2), (float)a);
    }
    // Freed outside the count test, so that a value with too few atoms is released as well.
    if (av) sysmem_freeptr(av);
  }
  return transparencyAllowed() ? c : c.withAlpha(1.0f);
}

void ZekTopLevelWindow::updateBackgroundColor() {
  juce::Colour c = ownerColour();
  // A new alpha can switch the window between opaque and not, for which the toolkit makes a new
  // native window. Full screen is left for that time and entered again afterwards.
  if (fullScreenMode_ && c.getAlpha() != getBackgroundColour().getAlpha() && isFullScreen()) {
    juce::ResizableWindow::setFullScreen(false);
    setBackgroundColour(c);
    juce::ResizableWindow::setFullScreen(true);
    return;
  }
  setBackgroundColour(c);
  set_window_background(getPeer(), c);
}

void ZekTopLevelWindow::paint(juce::Graphics &g) {
  juce::Colour c = ownerColour();
  /* never change the window inside its own paint */
  if (transparencyAllowed() && c.getAlpha() != getBackgroundColour().getAlpha()) triggerAsyncUpdate();
  if (!graphics::direct_fill_all(g, c)) g.fillAll(c);
}

// Runs from the message loop once the paint that asked for it is over; requests made in the
// meantime merge into one call.
void ZekTopLevelWindow::handleAsyncUpdate() { updateBackgroundColor(); }

/* ---- showing, order, activation ---- */

void ZekTopLevelWindow::makeVisible() {
  if (!owner_) return;
  juce::Rectangle<int> bounds = getBounds();
  juce::Component *content = nullptr;
  object_method(owner_, S("getcomponent"), &content);
  // The component stays the owner's: makeInvisible detaches it without deleting it.
  if (content) setContentNonOwned(content, false);
  // Put back so that taking in the content leaves the window's place and size as they were.
  setBounds(bounds);
  setVisible(true);
  bringToFront(true);
  t_object *zek = S("zek")->s_thing;
  bool allActive = zek && object_valid(zek) && object_attr_getchar(zek, S("allwindowsactive"));
  setBroughtToFrontOnMouseClick(!allActive && clicksBringToFront_);
}

void ZekTopLevelWindow::makeInvisible() {
  setVisible(false);
  t_object *zek = S("zek")->s_thing;
  // Cleared only when it names this window, so that hiding a background window leaves the active
  // one in place.
  if (zek && object_valid(zek) && object_attr_getobj(zek, S("activewindow")) == (t_object *)jwind_)
    object_attr_setobj(zek, S("activewindow"), nullptr);
  if (getContentComponent()) clearContentComponent();
  clearCanon();
}

void ZekTopLevelWindow::moveToFrontOfOrder() {
  auto it = std::find(s_order.begin(), s_order.end(), this);
  if (it != s_order.end()) s_order.erase(it);
  s_order.insert(s_order.begin(), this);
}

void ZekTopLevelWindow::bringToFront(bool makeActive) {
  moveToFrontOfOrder();
  // The list changes even for a hidden window; only the native raise needs one that is on the
  // desktop and visible.
  if (isOnDesktop() && isVisible()) zek::windowToFront(this, makeActive);
}

void ZekTopLevelWindow::sendToBack() {
  s_order.erase(std::remove(s_order.begin(), s_order.end(), this), s_order.end());
  s_order.push_back(this);
  if (isOnDesktop()) toBack();
}

void ZekTopLevelWindow::sendBehind(ZekTopLevelWindow *other) {
  if (!other || other == this) return;
  s_order.erase(std::remove(s_order.begin(), s_order.end(), this), s_order.end());
  // Searched after the erase, which shifts positions. With the order A, B, C, sending A behind B
  // gives B, A, C; if the other window is not listed, this one goes last.
  auto it = std::find(s_order.begin(), s_order.end(), other);
  s_order.insert(it == s_order.end() ? s_order.end() : it + 1, this);
  if (isOnDesktop() && other->isOnDesktop()) toBehind(other);
}

void ZekTopLevelWindow::activeWindowStatusChanged() {
  juce::DocumentWindow::activeWindowStatusChanged();
  if (!jwind_) return;
  bool now = isActiveWindow();
  jwind_->active = now ? 1 : 0;
  // Only gaining activation writes activewindow. On losing it the entry stays until another window
  // takes over or makeInvisible clears it.
  if (now) {
    moveToFrontOfOrder();
    t_object *zek = S("zek")->s_thing;
    if (zek && object_valid(zek)) object_attr_setobj(zek, S("activewindow"), (t_object *)jwind_);
  }
  // The owner receives -1 when the window becomes active and 0 when it stops being so.
  if (owner_ && jwind_owner_has(jwind_, "activate"))
    object_method(owner_, S("activate"), (void *)(t_ptr_int)(now ? -1 : 0));
}

/* ---- layout ---- */

void ZekTopLevelWindow::resized() {
  juce::DocumentWindow::resized();
  /* the content fills the area below the menu bar (the toolkit's layout) */
}

void ZekTopLevelWindow::moved() {
  juce::DocumentWindow::moved();
  // A moved window no longer covers its cascade position, so the slot becomes free for a new one.
  clearCanon();
}

void ZekTopLevelWindow::closeButtonPressed() {
  if (jwind_) jwind_close((t_object *)jwind_);
}

bool ZekTopLevelWindow::keyPressed(const juce::KeyPress &key, juce::Component *) {
  return zek::sysmenu_processkey(key);
}

/* ---- styles and re-creation ---- */

int ZekTopLevelWindow::getDesktopWindowStyleFlags() const { return juce::DocumentWindow::getDesktopWindowStyleFlags(); }

int ZekTopLevelWindow::getStyleBits() const {
  int bits = getDesktopWindowStyleFlags();
  /* the buttons we keep count even while the title bar is hidden */
  bits &= ~(juce::ComponentPeer::windowHasMinimiseButton | juce::ComponentPeer::windowHasMaximiseButton |
            juce::ComponentPeer::windowHasCloseButton);
  if (hasMinimize_) bits |= juce::ComponentPeer::windowHasMinimiseButton;
  if (hasZoom_) bits |= juce::ComponentPeer::windowHasMaximiseButton;
  if (hasClose_) bits |= juce::ComponentPeer::windowHasCloseButton;
  if (isResizable()) bits |= juce::ComponentPeer::windowIsResizable;
  else bits &= ~juce::ComponentPeer::windowIsResizable;
  // These two bits exist only in this result; addToDesktop is given the toolkit's flags without
  // them.
  if (floating_) bits |= STYLE_FLOATING;
  if (plainBorder_) bits |= STYLE_PLAINBORDER;
  return bits;
}

void ZekTopLevelWindow::applyTitleBar() {
  if (plainBorder_ || fullScreenMode_) {
    setUsingNativeTitleBar(false);
    setTitleBarHeight(0);
    setTitleBarButtonsRequired(0, false);
  } else {
    setUsingNativeTitleBar(true);
    // The toolkit's button mask is 1 for minimise, 2 for maximise and 4 for close, so close and
    // zoom without minimise give 6.
    setTitleBarButtonsRequired((hasClose_ ? 4 : 0) | (hasZoom_ ? 2 : 0) | (hasMinimize_ ? 1 : 0), false);
  }
}

void ZekTopLevelWindow::recreateDesktopWindow() {
  if (!isOnDesktop()) return;
  // While re-creation is held off, requests only leave a mark, so several changes in a row cost a
  // single re-creation when setRecreateDisabled(false) is called.
  if (recreateDisabled_) {
    recreatePending_ = true;
    return;
  }
  recreations_++;
  juce::Rectangle<int> bounds = getBounds();
  bool visible = isVisible();
  // The owner hears of it while the old native window still exists, and again through recreate_vis
  // once the new one is up.
  if (owner_ && jwind_owner_has(jwind_, "recreate_invis")) object_method(owner_, S("recreate_invis"));
  setVisible(false);
  // Both tests count. On the way into full screen the mode flag is already set but the window is
  // not full yet, so this is false and setFullScreenMode makes the switch itself.
  bool wasFull = isFullScreen() && fullScreenMode_;
  if (wasFull) juce::ResizableWindow::setFullScreen(false);
  removeFromDesktop();
  updateBackgroundColor();
  // Has to come before addToDesktop, since the style flags passed there depend on the title bar
  // settings.
  applyTitleBar();
  zek::desktop_settle_refresh_rates();
  addToDesktop(getDesktopWindowStyleFlags());
  // Background and title property belonged to the old native window and have to be set again on
  // the new one.
  set_window_background(getPeer(), ownerColour());
  set_net_wm_name(getPeer(), modified_ ? "*" + getName() : getName());
  setAlwaysOnTop(floating_);
  if (wasFull) juce::ResizableWindow::setFullScreen(true);
  setVisible(visible);
  if (owner_ && jwind_owner_has(jwind_, "recreate_vis")) object_method(owner_, S("recreate_vis"));
  /* a nudge makes the native window and the content lay out again */
  setBounds(bounds.getX() + 1, bounds.getY() + 1, bounds.getWidth() + 1, bounds.getHeight() + 1);
  setBounds(bounds);
}

void ZekTopLevelWindow::setRecreateDisabled(bool flag) {
  recreateDisabled_ = flag;
  if (!flag && recreatePending_) {
    recreatePending_ = false;
    recreateDesktopWindow();
  }
}

void ZekTopLevelWindow::setFloating(bool flag) {
  if (flag == floating_) return;
  // Set before the two calls below, which both read it: the re-creation takes always-on-top from
  // it, and showMenuBar refuses a bar to a floating window.
  floating_ = flag;
  recreateDesktopWindow();
  showMenuBar(!flag);
}

void ZekTopLevelWindow::setPlainBorder(bool flag) {
  if (flag == plainBorder_) return;
  plainBorder_ = flag;
  recreateDesktopWindow();
}

/* a floating window (a palette, the clue window) is too small for the bar
   and always stands beside a window that has one */
void ZekTopLevelWindow::showMenuBar(bool show) {
  if (toolWindow_ || floating_) show = false;
  if (show == (getMenuBarComponent() != nullptr)) return;
  // The window takes ownership of the bar and deletes the previous one, hence the plain new.
  setMenuBarComponent(show ? new zek::MenuBar(zek::sysmenu_barmodel()) : nullptr);
}

void ZekTopLevelWindow::setToolWindow(bool flag) {
  toolWindow_ = flag;
  // Leaving tool mode does not bring the bar back by itself: a window that is still floating goes
  // without.
  showMenuBar(!flag);
}

void ZekTopLevelWindow::setFullScreenMode(bool flag) {
  // Set first, because applyTitleBar reads it during the re-creation. Going in, the title bar is
  // removed before the window fills the screen; coming out, full screen ends before the bar
  // returns. A plain-bordered window has no title bar in either mode and skips the re-creation.
  fullScreenMode_ = flag;
  if (flag) {
    if (!plainBorder_) recreateDesktopWindow();
    juce::ResizableWindow::setFullScreen(true);
    showMenuBar(false);
  } else {
    juce::ResizableWindow::setFullScreen(false);
    if (!plainBorder_) recreateDesktopWindow();
    showMenuBar(true);
  }
}

void ZekTopLevelWindow::setTopmost(bool flag) {
  /* the utility and document window groups become always-on-top or not */
  if (getPeer()) setAlwaysOnTop(flag || floating_);
}

void ZekTopLevelWindow::setMaximised(bool flag) {
  // Also protects restoreBounds_: maximising twice would otherwise store the maximised bounds as
  // the ones to return to.
  if (flag == maximised_) return;
  if (flag) {
    restoreBounds_ = getBounds();
    juce::Rectangle<int> area = main_work_area();
    for (auto &d : zek::desktop_displays())
      if (d.total.contains(getBounds().getCentre())) area = d.work;
    juce::BorderSize<int> frame = frame_of(getPeer());
    maximised_ = true;
    // The bounds exclude the native frame, so it is taken off the area: 1920 by 1040 at the origin
    // with a 30 pixel top frame and no other sides gives 1920 by 1010 at y 30.
    setBounds(frame.subtractedFrom(area));
  } else {
    maximised_ = false;
    setBounds(restoreBounds_);
  }
}

void ZekTopLevelWindow::moveIfOffDisplay() {
  auto displays = zek::desktop_displays();
  juce::ComponentPeer *peer = getPeer();
  if (!peer || displays.empty()) return;
  juce::BorderSize<int> frame = frame_of(peer);
  int top = frame.getTop();
  // A window with a title bar whose frame reports no top is tested as if it had 20 pixels there.
  if (!plainBorder_ && top == 0) top = 20;
  juce::Rectangle<int> b = getBounds();
  // Only the strip above the content is tested, so a window whose lower part hangs off the screen
  // is left where it is.
  juce::Rectangle<int> strip(b.getX() - frame.getLeft(), b.getY() - top,
                             b.getWidth() + frame.getLeft() + frame.getRight(), top);
  juce::RectangleList<int> areas;
  // Joined into one region, so that a strip lying across two adjoining displays still counts as
  // covered.
  for (auto &d : displays) areas.add(d.work);
  if (areas.containsRectangle(strip)) return;
  double best = 1e9;
  juce::Rectangle<int> display;
  for (auto &d : displays) {
    // Nearest means the smallest distance between the top left corners of work area and strip.
    double dx = d.work.getX() - strip.getX(), dy = d.work.getY() - strip.getY();
    double dist = std::sqrt(dx * dx + dy * dy);
    if (dist < best) {
      best = dist;
      display = d.work;
    }
  }
  int h = 0, v = 0;
  if (strip.getRight() > display.getRight()) h = display.getRight() - strip.getRight();
  // Overrides the shift for the right edge, so a strip wider than the display ends up aligned with
  // its left side.
  if (strip.getX() < display.getX()) h = display.getX() - strip.getX();
  // Half the window's height is added so that part of the content comes into view too: strip
  // bottom 1100, display bottom 1080 and height 400 give 1080 - 1300 = -220.
  if (strip.getBottom() > display.getBottom()) v = display.getBottom() - (strip.getBottom() + b.getHeight() / 2);
  if (strip.getY() < display.getY()) v = display.getY() - strip.getY();
  setTopLeftPosition(b.getX() + h, b.getY() + v);
}

}  // namespace zek::view
