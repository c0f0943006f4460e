/* The X side of the window tests' support, over a connection of its own
   (kept open: the server resets when its last client leaves).  Xlib's
   macros stay inside this file. */
#include "tests/support/display.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "tests/support/spawn.h"
#include "tests/support/test_output_png.h"
#include "tests/support/xdo.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zektest {

namespace {

// Opened on first use and kept, a failure included: a null result stays null for the rest of the
// process.
Display *dpy() {
  static Display *d = XOpenDisplay(nullptr);
  return d;
}

/* Windows of other programs come and go while they are read: their
   errors are expected (Xlib's own handler would end the test). */
class IgnoreXErrors {
 public:
  // Xlib sends requests asynchronously. This first sync delivers errors from earlier requests to
  // the previous handler, and the one in the destructor collects errors from the guarded requests
  // while they are still ignored. The handler is process-wide, so guards must nest.
  IgnoreXErrors() {
    XSync(dpy(), False);
    old_ = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
  }
  ~IgnoreXErrors() {
    XSync(dpy(), False);
    XSetErrorHandler(old_);
  }

 private:
  XErrorHandler old_;
};

bool is_temporary(juce::Component *c) {
  auto *peer = c->getPeer();
  return c->isVisible() && peer && (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary);
}

/* a property's raw items; false when unset */
bool read_property(::Window w, const char *name, Atom want, std::vector<unsigned char> &bytes, int &format,
                   unsigned long &items, Atom &type) {
  Display *d = dpy();
  if (!d || !w) return false;
  IgnoreXErrors quiet;
  // True asks only for an existing atom: a name no client has interned gives None, so no window
  // can carry the property.
  Atom prop = XInternAtom(d, name, True);
  if (prop == None) return false;
  unsigned long after = 0;
  unsigned char *data = nullptr;
  // The length counts four-byte units, so at most 65536 of them, 256 KiB, are read; a longer value
  // is cut there.
  if (XGetWindowProperty(d, w, prop, 0, 1 << 16, False, want, &type, &format, &items, &after, &data) != Success)
    return false;
  bool ok = data && type != None;
  if (ok) {
    /* 32-bit items come as longs, whatever the long's width */
    size_t size = format == 32 ? items * sizeof(long) : items * (size_t)(format / 8);
    // Three 32-bit items take 24 bytes here when a long has eight, not 12.
    bytes.assign(data, data + size);
  }
  if (data) XFree(data);
  return ok;
}

std::string title_of(::Window w) {
  std::string t = x_text_property(w, "_NET_WM_NAME");
  return t.empty() ? x_text_property(w, "WM_NAME") : t;
}

bool viewable(::Window w) {
  XWindowAttributes a;
  return XGetWindowAttributes(dpy(), w, &a) && a.map_state == IsViewable;
}

::Window find_named(::Window w, const std::string &title, int depth, bool shown_only) {
  if (title_of(w) == title && (!shown_only || viewable(w))) return w;
  // The root is depth 0, so windows down to depth 5 are compared by title, but the children of
  // those at depth 5 are not visited.
  if (depth > 4) return 0;
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(dpy(), w, &root, &parent, &children, &n)) return 0;
  ::Window found = 0;
  /* the top of the stacking order first */
  for (unsigned int i = n; i-- > 0 && !found;) found = find_named(children[i], title, depth + 1, shown_only);
  if (children) XFree(children);
  return found;
}

/* whether some client holds the root's redirection, as a manager does:
   asking for it ourselves fails then */
bool root_redirected() {
  Display *d = dpy();
  // Static because a lambda passed as a C callback cannot capture; it is reset on each call.
  static bool refused;
  refused = false;
  XSync(d, False);
  XErrorHandler old = XSetErrorHandler([](Display *, XErrorEvent *e) {
    if (e->error_code == BadAccess) refused = true;
    return 0;
  });
  // The server lets one client at a time hold this mask on a window and answers a second with
  // BadAccess. The sync after it makes that answer arrive before refused is read.
  XSelectInput(d, DefaultRootWindow(d), SubstructureRedirectMask);
  XSync(d, False);
  if (!refused) XSelectInput(d, DefaultRootWindow(d), NoEventMask); /* it was ours: give it back */
  XSync(d, False);
  XSetErrorHandler(old);
  return refused;
}

bool wm_manages_screen(pid_t pid) {
  // With WNOHANG this returns 0 while the child still runs and its pid once it has exited.
  if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
  Display *d = dpy();
  std::vector<long> check = x_long_property(DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK");
  if (check.empty()) return false;
  /* a manager that has gone leaves the root's word behind: its window must
     still name itself */
  std::vector<long> self = x_long_property((unsigned long)check[0], "_NET_SUPPORTING_WM_CHECK");
  return !self.empty() && self[0] == check[0] && root_redirected();
}

}  // namespace

// Searches from the last index down, so of several visible windows with the same name the
// highest-indexed one is returned.
juce::Component *desktop_window_named(const juce::String &title) {
  auto &desk = juce::Desktop::getInstance();
  for (int i = desk.getNumComponents(); i-- > 0;)
    if (auto *c = desk.getComponent(i); c && c->isVisible() && c->getName() == title) return c;
  return nullptr;
}

juce::Component *popup_menu_window() {
  auto &desk = juce::Desktop::getInstance();
  for (int i = desk.getNumComponents(); i-- > 0;)
    if (auto *c = desk.getComponent(i); c && is_temporary(c)) return c;
  return nullptr;
}

void MenuKeys::timerCallback() {
  juce::Component *menu = popup_menu_window();
  if (!menu || !menu->isShowing()) return;
  // Stopped before typing, so the keys go out once even if further timer callbacks run during
  // key().
  stopTimer();
  typed_ = key(keys_);
}

int popup_menu_count() {
  auto &desk = juce::Desktop::getInstance();
  int n = 0;
  for (int i = 0; i < desk.getNumComponents(); i++)
    if (auto *c = desk.getComponent(i); c && is_temporary(c)) n++;
  return n;
}

// ms goes to each of two waits in turn: first for the window to have a peer and show, then for it
// to take the focus.
bool show_and_focus(juce::Component *top, int ms) {
  if (!top || !wait_for([&] { return top->getPeer() && top->isShowing(); }, ms)) return false;
  // Counts polls without focus: the toolkit is asked at polls 0, 50, 100 and the server directly
  // at 25, 75, 125.
  int waited = 0;
  return wait_for(
      [&] {
        auto *peer = top->getPeer();
        if (!peer) return false;
        if (peer->isFocused()) return true;
        /* about once a second; the toolkit asks with the window's last user
           time, which the server ignores once a manager has moved the focus
           later, so the second ask is the server's own */
        if (waited % 50 == 0) peer->grabFocus();
        if (waited % 50 == 25 && dpy()) {
          XSetInputFocus(dpy(), (::Window)x_window_of(top), RevertToParent, CurrentTime);
          XSync(dpy(), False);
        }
        waited++;
        return false;
      },
      ms);
}

unsigned long x_window_named(const std::string &title) {
  Display *d = dpy();
  if (!d) return 0;
  IgnoreXErrors quiet;
  // A viewable window wins over a hidden one of the same title; the second search accepts either,
  // and 0 means neither was found.
  if (::Window w = find_named(DefaultRootWindow(d), title, 0, true)) return w;
  return find_named(DefaultRootWindow(d), title, 0, false);
}

unsigned long x_window_of(const juce::Component *top) {
  auto *peer = top ? top->getPeer() : nullptr;
  return peer ? (unsigned long)(uintptr_t)peer->getNativeHandle() : 0;
}

std::string x_text_property(unsigned long window, const char *property) {
  std::vector<unsigned char> bytes;
  int format = 0;
  unsigned long items = 0;
  Atom type = None;
  // Any property type is accepted as long as its items are bytes, so both STRING and UTF8_STRING
  // values are read.
  if (!read_property(window, property, AnyPropertyType, bytes, format, items, type) || format != 8) return {};
  return std::string(bytes.begin(), bytes.end());
}

std::vector<long> x_long_property(unsigned long window, const char *property) {
  std::vector<unsigned char> bytes;
  int format = 0;
  unsigned long items = 0;
  Atom type = None;
  if (!read_property(window, property, AnyPropertyType, bytes, format, items, type) || format != 32) return {};
  // read_property kept the items as whole longs, so the bytes can be viewed as longs again without
  // widening.
  const long *v = reinterpret_cast<const long *>(bytes.data());
  return std::vector<long>(v, v + items);
}

std::vector<std::string> x_atom_names_property(unsigned long window, const char *property) {
  std::vector<std::string> names;
  IgnoreXErrors quiet;
  // An atom the server cannot name is skipped, so the list can be shorter than the property.
  for (long a : x_long_property(window, property))
    if (char *n = XGetAtomName(dpy(), (Atom)a)) {
      names.emplace_back(n);
      XFree(n);
    }
  return names;
}

juce::Rectangle<int> x_window_bounds(unsigned long window) {
  Display *d = dpy();
  if (!d || !window) return {};
  IgnoreXErrors quiet;
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, (::Window)window, &a)) return {};
  int x = 0, y = 0;
  ::Window child = 0;
  // The attributes' x and y are relative to the parent, which is the frame under a reparenting
  // manager. A borderless client at (1, 20) inside a frame whose origin is (100, 100) must give
  // (101, 120), so its origin is translated to the root.
  if (!XTranslateCoordinates(d, (::Window)window, DefaultRootWindow(d), 0, 0, &x, &y, &child)) return {};
  return {x, y, a.width, a.height};
}

bool x_window_viewable(unsigned long window) {
  Display *d = dpy();
  if (!d || !window) return false;
  IgnoreXErrors quiet;
  XSync(d, False);
  XWindowAttributes a;
  // IsViewable also requires every ancestor to be mapped, so a mapped window inside an unmapped
  // frame counts as not viewable.
  return XGetWindowAttributes(d, (::Window)window, &a) && a.map_state == IsViewable;
}

unsigned long x_focus_window() {
  Display *d = dpy();
  if (!d) return 0;
  ::Window w = 0;
  int revert = 0;
  XGetInputFocus(d, &w, &revert);
  // PointerRoot and None are special values, not windows, so both become 0.
  return w == PointerRoot || w == None ? 0 : (unsigned long)w;
}

namespace {

/* the child of the root that holds the window (its frame, under a manager) */
::Window top_of(::Window w) {
  Display *d = dpy();
  for (int depth = 0; w && depth < 16; depth++) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
    if (children) XFree(children);
    // The root has no parent, so passing the root itself sets w to 0 and ends the loop with 0.
    if (parent == root) return w;
    w = parent;
  }
  return 0;
}

}  // namespace

bool x_window_above(unsigned long a, unsigned long b) {
  Display *d = dpy();
  if (!d || !a || !b) return false;
  IgnoreXErrors quiet;
  ::Window ta = top_of((::Window)a), tb = top_of((::Window)b), root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!ta || !tb || !XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return false;
  int ia = -1, ib = -1; /* bottom first */
  for (unsigned int i = 0; i < n; i++) {
    if (children[i] == ta) ia = (int)i;
    if (children[i] == tb) ib = (int)i;
  }
  if (children) XFree(children);
  // XQueryTree lists children from bottom to top, so the larger index is above: 2 against 0 is
  // true. Two windows under the same top-level ancestor compare equal and give false, as does one
  // no longer in the list.
  return ia >= 0 && ib >= 0 && ia > ib;
}

juce::Point<int> x_screen_centre(const juce::Component *c) {
  const juce::Component *top = c ? c->getTopLevelComponent() : nullptr;
  if (!top) return {};
  juce::Point<int> local = top->getLocalPoint(c, c->getLocalBounds().getCentre());
  juce::Rectangle<int> at = x_window_bounds(x_window_of(top));
  // Adds the offset inside the window to the position the server reports: a window at (100, 50)
  // and a local centre of (30, 12) give (130, 62). The toolkit's own position is used only when
  // the server gives no bounds.
  return at.isEmpty() ? c->localPointToGlobal(c->getLocalBounds().getCentre()) : at.getPosition() + local;
}

juce::Image screen_image(juce::Rectangle<int> area) {
  Display *d = dpy();
  if (!d) return {};
  XSync(d, False);
  ::Window root = DefaultRootWindow(d);
  XWindowAttributes ra;
  XGetWindowAttributes(d, root, &ra);
  // XGetImage fails with BadMatch for a rectangle reaching outside the root, so the area is
  // clipped. The image then starts at the clipped corner and can be smaller than asked for.
  area = area.getIntersection({0, 0, ra.width, ra.height});
  if (area.isEmpty()) return {};
  XImage *shot = XGetImage(d, root, area.getX(), area.getY(), (unsigned)area.getWidth(), (unsigned)area.getHeight(),
                           AllPlanes, ZPixmap);
  if (!shot) return {};
  juce::Image img(juce::Image::RGB, area.getWidth(), area.getHeight(), false);
  {
    juce::Image::BitmapData px(img, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < area.getHeight(); y++)
      for (int x = 0; x < area.getWidth(); x++) {
        // Unpacks the pixel as 0xRRGGBB: 0x336699 becomes red 51, green 102, blue 153. This relies
        // on a root visual with that channel layout.
        unsigned long v = XGetPixel(shot, x, y);
        px.setPixelColour(x, y,
                          juce::Colour((juce::uint8)((v >> 16) & 0xff), (juce::uint8)((v >> 8) & 0xff),
                                       (juce::uint8)(v & 0xff)));
      }
  }
  XDestroyImage(shot);
  return img;
}

juce::Image screen_image_of(const juce::Component *c) { return c ? screen_image(c->getScreenBounds()) : juce::Image(); }

// A point off the screen gives the default colour, which is transparent black.
juce::Colour screen_pixel(juce::Point<int> p) {
  juce::Image one = screen_image({p.x, p.y, 1, 1});
  return one.isValid() ? one.getPixelAt(0, 0) : juce::Colour();
}

juce::Image snapshot(juce::Component *c, const char *png_name) {
  if (!c) return {};
  juce::Image img = c->createComponentSnapshot(c->getLocalBounds(), true, 1.0f);
  if (png_name) save_test_png(img, png_name);
  return img;
}

// Compares each channel on its own and ignores alpha. With a tolerance of 8, reds of 100 and 108
// match, while 100 and 109 do not.
bool colour_near(juce::Colour a, juce::Colour b, int tolerance) {
  return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
         std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

int count_pixels(const juce::Image &img, juce::Rectangle<int> area, const std::function<bool(juce::Colour)> &test) {
  area = area.getIntersection(img.getBounds());
  int n = 0;
  for (int y = area.getY(); y < area.getBottom(); y++)
    for (int x = area.getX(); x < area.getRight(); x++) n += test(img.getPixelAt(x, y));
  return n;
}

juce::Rectangle<int> ink_bounds(const juce::Image &img, float brightness) {
  // The minimums start past the image and the maximums at -1, so the first dark pixel sets all
  // four, and x1 still at -1 means none was found.
  int x0 = img.getWidth(), y0 = img.getHeight(), x1 = -1, y1 = -1;
  for (int y = 0; y < img.getHeight(); y++)
    for (int x = 0; x < img.getWidth(); x++) {
      juce::Colour c = img.getPixelAt(x, y);
      if (c.getAlpha() > 128 && c.getPerceivedBrightness() < brightness) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
    }
  // Both ends are inclusive, hence the added one: ink from column 3 to column 7 is 5 wide.
  return x1 < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

WindowManager::WindowManager() {
  // Without a display or openbox no process is started, and pid_ and running_ keep their initial
  // values.
  if (!dpy() || !have("openbox")) return;
  pid_ = spawn({"openbox", "--sm-disable"});
  if (pid_ <= 0) return;
  running_ = eventually([&] { return wm_manages_screen(pid_); }, 150);
  /* it takes over the windows already there before it reads requests */
  if (running_) std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

WindowManager::~WindowManager() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Waits for the exit, so the manager has gone before the sync and no zombie process remains.
  waitpid(pid_, nullptr, 0);
  /* the windows it framed go back to the root: let the server settle */
  if (dpy()) XSync(dpy(), False);
}

bool menu_up() { return x_window_viewable(x_window_named("menu")); }

bool choose_from_bar(juce::Rectangle<int> window, int rights, const juce::String &keys) {
  /* a click the manager took to raise or focus a window that has just
     come back opens nothing: clicked again, once */
  bool up = false;
  // The second click happens only if the first brought up no menu, as another click on an open one
  // could close it.
  for (int click = 0; click < 2 && !up; click++) {
    // The click lands at a fixed offset from the window's corner: for a window at (100, 50) that
    // is (116, 61).
    if (window.isEmpty() || !click_at(window.getPosition() + juce::Point<int>(16, 11))) return false;
    up = eventually(menu_up, 50);
  }
  if (!up) {
    ADD_FAILURE() << "a click on the bar opened no menu";
    return false;
  }
  /* the menu takes no keys in its first moments, longer on a loaded machine */
  usleep(700000);
  // Each Right press is sent to the menu opened by the click, so rights of 2 sends two before the
  // keys that make the choice. A press that fails ends the attempt with false.
  for (int i = 0; i < rights; i++)
    if (!key("Right")) return false;
  usleep(200000);
  return key(keys);
}

}  // namespace zektest
