/* The desktop calls against a real X server (Xvfb, no window manager):
   keys and clicks typed with xdotool, the pointer, the work area, pop-up
   menus driven while they run, and the window hooks. */
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xmd.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/Xrender.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "graphics/desktop/jdesktop_internal.h"
#undef SIZEOF
#undef KeyPress
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>
#include <juce_gui_basics/native/x11/juce_linux_X11_Symbols.h>

#include "zek/zek_dialogs.h"
#include "tests/support/display_environment.h"
#include "tests/support/display.h"

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::DisplayEnvironment);

Display *dpy() { return (Display *)zek::desktop_x_display(); }

using zektest::xdo;

// Runs the message loop until the condition holds, at most ~5 s of polls.
bool pump_until(const std::function<bool()> &done) { return zektest::wait_for(done, 5000); }

void pump(int polls = 10) { zektest::run_loop(polls * 10); }

struct Window : juce::Component {
  explicit Window(juce::Rectangle<int> r, int style = 0) {
    setBounds(r);
    setWantsKeyboardFocus(true);
    addToDesktop(style);
    setVisible(true);
  }
  ~Window() override { removeFromDesktop(); }
  void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::grey); }
  bool focused() { return getPeer() && getPeer()->isFocused(); }
  juce::String click_spot() const { return zektest::at(zektest::centre_on_screen(this)); }
};

struct KeyWindow : Window {
  struct Key {
    long code, character, modifiers;
  };
  std::vector<Key> keys;
  std::vector<long> clicks;
  using Window::Window;
  bool keyPressed(const juce::KeyPress &k) override {
    keys.push_back({zek_keycode_from_juce_keycode(k.getKeyCode()), zek_character_from_juce_keypress(k),
                    zek_modifiers_from_juce_modifier_keys(k.getModifiers(), 0)});
    return true;
  }
  void mouseDown(const juce::MouseEvent &e) override {
    clicks.push_back(zek_modifiers_from_juce_modifier_keys(e.mods, 0));
  }
};

TEST(DisplayInput, KeysAndClicksArriveInTheHostEncoding) {
  KeyWindow w({100, 100, 300, 200});
  ASSERT_TRUE(pump_until([&] { return w.isShowing() && w.getPeer(); }));
  zek::windowGrabFocus(&w);
  ASSERT_TRUE(pump_until([&] { return w.focused(); }));
  w.grabKeyboardFocus();
  xdo("key shift+a Escape F5 ctrl+c");
  ASSERT_TRUE(pump_until([&] { return w.keys.size() >= 4; }));
  EXPECT_EQ(w.keys[0].code, 'a');
  EXPECT_EQ(w.keys[0].modifiers, eShiftKey);
  EXPECT_EQ(w.keys[1].code, JKEY_ESC);
  EXPECT_EQ(w.keys[2].code, -21);
  EXPECT_EQ(w.keys[2].character, 16);
  EXPECT_EQ(w.keys[3].character, 3);
  EXPECT_EQ(w.keys[3].modifiers, eCommandKey | eControlKey);

  xdo("mousemove " + w.click_spot() + " click 3");
  ASSERT_TRUE(pump_until([&] { return !w.clicks.empty(); }));
  EXPECT_EQ(w.clicks[0], eRightButton | ePopupMenu);
}

TEST(DisplayInput, PointerAndRealtimeModifiers) {
  jmouse_setposition_global(123, 77);
  long x = 0, y = 0;
  jmouse_getposition_global(&x, &y);
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 77);
  xdo("keydown shift");
  EXPECT_EQ(jkeyboard_getcurrentmodifiers_realtime() & eShiftKey, eShiftKey);
  xdo("keyup shift");
  EXPECT_EQ(jkeyboard_getcurrentmodifiers_realtime() & eShiftKey, 0);
}

TEST(DisplayScreens, WorkAreaLeavesOutTheBar) {
  ASSERT_GE(jmonitor_getnumdisplays(), 1);
  t_rect whole;
  jmonitor_getdisplayrect(0, 0, &whole);
  ASSERT_GT(whole.height, 24);
  Atom hint = XInternAtom(dpy(), "_NET_WORKAREA", False);
  long area[4] = {(long)whole.x, (long)whole.y + 24, (long)whole.width, (long)whole.height - 24};
  XChangeProperty(dpy(), DefaultRootWindow(dpy()), hint, XA_CARDINAL, 32, PropModeReplace, (unsigned char *)area, 4);
  XSync(dpy(), False);
  t_rect work;
  jmonitor_getdisplayrect_forpoint(1, {whole.x + 5, whole.y + 5}, &work);
  EXPECT_EQ(work.y, whole.y + 24);
  EXPECT_EQ(work.height, whole.height - 24);
  EXPECT_EQ(work.width, whole.width);
  XDeleteProperty(dpy(), DefaultRootWindow(dpy()), hint);
  XSync(dpy(), False);
  jmonitor_getdisplayrect_forpoint(1, {whole.x + 5, whole.y + 5}, &work);
}

// A window is painted when something in it asks, not from a timer at the
// display's rate, which now wakes it about once a second: its first paint,
// a repaint, a child's repaint and an exposure still reach the screen (as
// another client reads it) at once, well inside that second.
struct ColourWindow : Window {
  using Window::Window;
  juce::Colour colour = juce::Colours::red;
  juce::Component child;
  void paint(juce::Graphics &g) override { g.fillAll(colour); }
};

unsigned long pixel_on_screen(juce::Component &c, int x, int y) {
  XImage *im = XGetImage(dpy(), (::Window)(uintptr_t)c.getPeer()->getNativeHandle(), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!im) return 0;
  unsigned long p = XGetPixel(im, 0, 0) & 0xffffff;
  XDestroyImage(im);
  return p;
}

TEST(DisplayPaint, RepaintsAndExposuresReachTheScreenAtOnce) {
  zek::desktop_settle_refresh_rates();
  for (auto &d : juce::Desktop::getInstance().getDisplays().displays) ASSERT_LE(*d.verticalFrequencyHz, 1.0);
  ColourWindow w({400, 300, 200, 150});
  w.child.setBounds(10, 10, 50, 50);
  w.addAndMakeVisible(w.child);
  auto shows = [&](juce::Colour c, int x, int y) {
    return zektest::wait_for([&] { return pixel_on_screen(w, x, y) == (c.getARGB() & 0xffffff); }, 250);
  };
  ASSERT_TRUE(zektest::wait_for([&] { return w.isShowing(); }, 2000));
  EXPECT_TRUE(shows(juce::Colours::red, 100, 100));
  const juce::Colour colours[] = {juce::Colours::blue, juce::Colours::green, juce::Colours::yellow};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    w.colour = colours[i];
    w.repaint(150, 100, 20, 20);
    EXPECT_TRUE(shows(w.colour, 160, 110));
    w.child.repaint();
    EXPECT_TRUE(shows(w.colour, 20, 20));
    // the server's own exposure (this server keeps what a window covers,
    // so it is asked for)
    XClearArea(dpy(), (::Window)(uintptr_t)w.getPeer()->getNativeHandle(), 100, 20, 40, 30, True);
    XSync(dpy(), False);
    EXPECT_TRUE(shows(w.colour, 110, 30));
  }
}

// Nothing polls the pointer while nothing happens: a window with our menu
// bar and the tooltip window listen to the window's own events instead of
// the desktop's global listeners, which the desktop serves by asking the
// server for the pointer ten times a second.
int (*g_query_pointer)(::Display *, ::Window, ::Window *, ::Window *, int *, int *, int *, int *, unsigned int *);
int g_queries;
int counted_query_pointer(::Display *d, ::Window w, ::Window *r, ::Window *c, int *rx, int *ry, int *wx, int *wy,
                          unsigned int *m) {
  g_queries++;
  return g_query_pointer(d, w, r, c, rx, ry, wx, wy, m);
}

TEST(DisplayPaint, AnIdleWindowWithABarAndTooltipsPollsNothing) {
  struct Model : juce::MenuBarModel {
    juce::StringArray getMenuBarNames() override { return {"File"}; }
    juce::PopupMenu getMenuForIndex(int, const juce::String &) override { return {}; }
    void menuItemSelected(int, int) override {}
  } model;
  Window w({300, 300, 300, 200});
  zek::MenuBar bar(&model);
  bar.setBounds(0, 0, 300, 24);
  w.addAndMakeVisible(bar);
  std::unique_ptr<juce::Component> tips(trackingtooltipwindow_new(nullptr, 100));
  ASSERT_TRUE(pump_until([&] { return w.isShowing(); }));
  // the tooltip's own poll runs until the pointer's rest is judged
  xdo("mousemove " + zektest::at(zektest::centre_on_screen(&w)));
  pump(40);
  auto *sym = juce::X11Symbols::getInstance();
  g_query_pointer = sym->xQueryPointer;
  sym->xQueryPointer = counted_query_pointer;
  g_queries = 0;
  pump(50);
  sym->xQueryPointer = g_query_pointer;
  EXPECT_EQ(g_queries, 0);
}

using zektest::popup_menu_window;

juce::String item_spot(int index) {
  auto *w = popup_menu_window();
  if (!w || index >= w->getNumChildComponents()) return "0 0";
  return zektest::at(zektest::centre_on_screen(w->getChildComponent(index)));
}

/* Steps run one per poll while a menu is up, each once the one before it
   has been handled and its condition holds.  The toolkit's menu ignores
   releases in its first 250 ms, so clicks wait 20 polls after it shows. */
struct MenuScript : juce::Timer {
  struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
  };
  std::vector<Step> steps;
  size_t next = 0;
  int polls = 0;
  MenuScript() { startTimer(20); }
  ~MenuScript() override {
    stopTimer();
    if (held) xdo("mouseup 1");
    EXPECT_FALSE(stalled) << "the menu stalled before step " << next;
  }
  bool stalled = false;
  void add(std::function<void()> act, std::function<bool()> ready = [] { return true; }) {
    steps.push_back({std::move(ready), std::move(act)});
  }
  // The menu samples the button state as it polls: press and release
  // are sent a few polls apart so it sees both.
  void click_when(std::function<bool()> ready) {
    add([this] {
      xdo("mousedown 1");
      pressed_at = polls;
      held = true;
    }, [this, ready] { return polls >= 20 && ready(); });
    add([this] {
      xdo("mouseup 1");
      held = false;
    }, [this] { return polls >= pressed_at + 5; });
  }
  int pressed_at = 0;
  bool held = false; /* a press that closed the menu is released after it */
  void timerCallback() override {
    if (!popup_menu_window() || !popup_menu_window()->isShowing()) return;
    if (++polls > 400) { // the menu did not react: close it rather than hang
      stalled = true;
      jpopupmenu_closeall();
      return;
    }
    if (next >= steps.size()) {
      retry_last_click();
      return;
    }
    if (!steps[next].ready()) return;
    steps[next++].act();
    done_at = polls;
  }
  // A loaded machine can starve the menu's own polling between a press
  // and its release, so it never sees the closing click: give it again.
  int done_at = 0;
  void retry_last_click() {
    if (steps.empty()) return;
    int since = polls - done_at;
    if (since == 50 && !held) {
      xdo("mousedown 1");
      held = true;
    } else if (since == 55 && held) {
      xdo("mouseup 1");
      held = false;
      done_at = polls;
    }
  }
};

/* The toolkit follows the pointer only over its own windows (a bare
   server grabs nothing for the menu), so "outside the menu" is the
   owner window below: the centre of its bounds. */
const juce::String k_outside = "70 50";

struct Hover {
  long id;
  std::string text;
  long active;
};

void record_hover(void *data, const char *utf8, long id, long active, long, long) {
  ((std::vector<Hover> *)data)->push_back({id, utf8, active});
}

/* The toolkit closes a menu at once while none of the program's windows
   has the focus, so the menus open over a focused window, as they do
   from a patcher.  Its centre is k_outside. */
struct FocusedOwner : Window {
  FocusedOwner() : Window({20, 20, 100, 60}) {
    pump_until([&] { return isShowing() && getPeer(); });
    zek::windowGrabFocus(this);
    pump_until([&] { return focused(); });
  }
};

TEST(DisplayPopup, OutsideClickDisabledItemAndTick) {
  FocusedOwner owner;
  ASSERT_TRUE(owner.focused());
  t_jpopupmenu *m = jpopupmenu_create();
  jpopupmenu_additem(m, 1, "same", nullptr, 1, 0, nullptr);
  jpopupmenu_additem(m, 2, "same", nullptr, 0, 0, nullptr);
  jpopupmenu_additem(m, 3, "off", nullptr, 0, 1, nullptr);
  std::vector<Hover> log;
  jpopupmenu_setitemcallback(record_hover, &log);
  bool tick_differs = false;
  {
    MenuScript s;
    s.add([&] {
      auto *w = popup_menu_window();
      auto a = w->getChildComponent(0)->createComponentSnapshot(w->getChildComponent(0)->getLocalBounds());
      auto b = w->getChildComponent(1)->createComponentSnapshot(w->getChildComponent(1)->getLocalBounds());
      for (int y = 0; y < a.getHeight() && !tick_differs; ++y)
        for (int x = 0; x < a.getWidth() / 4; ++x)
          if (a.getPixelAt(x, y) != b.getPixelAt(x, y)) tick_differs = true;
      xdo("mousemove " + item_spot(2));
    });
    s.click_when([] { return true; }); // on the disabled item
    s.add([&] { xdo("mousemove " + k_outside); }, [&] { return s.polls >= 40; });
    s.click_when([] { return true; });
    EXPECT_EQ(jpopupmenu_popup(m, {200, 200}, 0), 0);
  }
  EXPECT_TRUE(tick_differs);
  {
    MenuScript s;
    s.add([&] { xdo("mousemove " + k_outside); });
    s.click_when([] { return true; });
    EXPECT_EQ(jpopupmenu_popup(m, {200, 200}, 0), 0);
  }
  log.clear();
  {
    MenuScript s;
    s.add([&] { xdo("mousemove " + item_spot(1)); });
    s.click_when([&] { return !log.empty() && log.back().id == 2; });
    EXPECT_EQ(jpopupmenu_popup(m, {200, 200}, 2), 2);
  }
  jpopupmenu_setitemcallback(nullptr, nullptr);
  jpopupmenu_destroy(m);
}

TEST(DisplayPopup, ReportsTheItemUnderTheMouse) {
  FocusedOwner owner;
  ASSERT_TRUE(owner.focused());
  t_jpopupmenu *m = jpopupmenu_create();
  t_jrgba dark = {0.1, 0.1, 0.1, 1}, light = {0.9, 0.9, 0.9, 1};
  jpopupmenu_setcolors(m, dark, light, light, dark);
  for (long i = 1; i <= 4; ++i) jpopupmenu_additem(m, i, juce::String("item " + juce::String(i)).toRawUTF8(), nullptr, 0, 0, nullptr);
  std::vector<Hover> log;
  jpopupmenu_setitemcallback(record_hover, &log);
  {
    MenuScript s;
    s.add([&] { xdo("mousemove " + item_spot(2)); });
    s.add([&] { xdo("mousemove " + k_outside); }, [&] { return !log.empty(); });
    s.click_when([&] { return log.size() >= 2; });
    EXPECT_EQ(jpopupmenu_popup(m, {150, 150}, 0), 0);
  }
  jpopupmenu_setitemcallback(nullptr, nullptr);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0].id, 3);
  EXPECT_EQ(log[0].text, "item 3");
  EXPECT_EQ(log[0].active, 1);
  EXPECT_EQ(log.back().id, 0);
  EXPECT_EQ(log.back().text, "");
  EXPECT_EQ(log.back().active, 0);
  jpopupmenu_destroy(m);
}

::Window top_of_stack() {
  ::Window root, parent, *children = nullptr;
  unsigned int n = 0;
  XQueryTree(dpy(), DefaultRootWindow(dpy()), &root, &parent, &children, &n);
  ::Window top = n ? children[n - 1] : 0;
  if (children) XFree(children);
  return top;
}

TEST(DisplayWindows, FocusLockKeepsTheFocus) {
  Window a({50, 50, 200, 150}), b({120, 80, 200, 150});
  ASSERT_TRUE(pump_until([&] { return a.getPeer() && b.getPeer() && a.isShowing() && b.isShowing(); }));
  zek::windowGrabFocus(&a);
  ASSERT_TRUE(pump_until([&] { return a.focused(); }));
  zek::windowToFront(&a, false);
  zek::setActiveWindowLocked(true);
  zek::windowToFront(&b, true);
  zek::windowGrabFocus(&b);
  pump();
  EXPECT_EQ(top_of_stack(), (::Window)(uintptr_t)b.getPeer()->getNativeHandle());
  EXPECT_TRUE(a.focused());
  EXPECT_FALSE(b.focused());
  zek::setActiveWindowLocked(false);
  zek::windowToFront(&b, true);
  EXPECT_TRUE(pump_until([&] { return b.focused(); }));
}

struct Model : juce::MenuBarModel {
  int activations = 0;
  juce::StringArray getMenuBarNames() override { return {"File"}; }
  juce::PopupMenu getMenuForIndex(int, const juce::String &) override {
    juce::PopupMenu m;
    m.addItem(1, "Open");
    return m;
  }
  void menuItemSelected(int, int) override {}
  void menuBarActivated(bool active) override { activations += active; }
};

struct BarWindow : Window {
  zek::MenuBar bar;
  explicit BarWindow(Model *m) : Window({300, 300, 300, 200}), bar(m) {
    bar.setBounds(0, 0, 300, 24);
    addAndMakeVisible(bar);
  }
  juce::String bar_spot() const {
    auto p = getScreenPosition() + juce::Point<int>(20, 12);
    return juce::String(p.x) + " " + juce::String(p.y);
  }
};

TEST(DisplayWindows, SystemModalBlocksTheMenuBar) {
  Model model;
  BarWindow w(&model);
  Window dialog({700, 100, 150, 100});
  ASSERT_TRUE(pump_until([&] { return w.isShowing() && dialog.isShowing(); }));
  for (bool system : {true, false}) {
    SCOPED_TRACE(system ? "system-modal" : "modal");
    model.activations = 0;
    zek::setSystemModal(&dialog, system);
    dialog.enterModalState(false);
    xdo("mousemove " + w.bar_spot() + " click 1");
    bool opened = pump_until([&] { return model.activations > 0; });
    EXPECT_EQ(opened, !system);
    juce::PopupMenu::dismissAllActiveMenus();
    dialog.exitModalState(0);
    pump();
  }
}

/* Every cursor type of a box, made against the X server: each standard
   type is the toolkit's cursor of that place in the list, the copying
   and dragging hands (a press with command and shift on a picture or a
   bpatcher) are pictures of the program's own, any other number is the
   arrow.  None may read outside what it is made from. */
TEST(DisplayCursor, EveryTypeOfABoxCursor) {
  static Window *shown;
  Window w({100, 100, 120, 80});
  shown = &w;
  ASSERT_TRUE(pump_until([&] { return w.isShowing(); }));
  t_zek_desktop_services s = {};
  s.box_component = [](t_object *, t_object *) -> juce::Component * { return shown; };
  zek_desktop_services_set(&s);
  t_object *view = (t_object *)&w, *box = (t_object *)&s;
  using C = juce::MouseCursor;
  std::vector<C> seen;
  for (long type = JMOUSE_CURSOR_NONE; type <= JMOUSE_CURSOR_RESIZE_BOTTOMRIGHTCORNER; ++type) {
    jmouse_setcursor(view, box, type);
    C got = w.getMouseCursor();
    if (type == JMOUSE_CURSOR_COPYING || type == JMOUSE_CURSOR_DRAGGINGHAND)
      EXPECT_FALSE(got == C::NormalCursor) << type;
    else
      EXPECT_TRUE(got == (C::StandardCursorType)(type + 1)) << type;
    for (const C &before : seen) EXPECT_FALSE(got == before) << type << " looks like an earlier type";
    seen.push_back(got);
  }
  /* shown over the window, the way a press on a picture shows it */
  jmouse_setcursor(view, box, JMOUSE_CURSOR_DRAGGINGHAND);
  xdo("mousemove " + w.click_spot());
  pump();
  jmouse_setcursor(view, box, 42);
  EXPECT_TRUE(w.getMouseCursor() == C::NormalCursor);
  zek_desktop_services_set(nullptr);
}

TEST(DisplayWindows, TemporaryWindowsAndAcceptableLookup) {
  Window document({40, 40, 200, 200});
  Window temporary({60, 60, 80, 80}, juce::ComponentPeer::windowIsTemporary);
  ASSERT_TRUE(pump_until([&] { return document.isShowing() && temporary.isShowing(); }));
  zek::removeTemporaryWindows();
  EXPECT_TRUE(document.isVisible());
  EXPECT_FALSE(temporary.isVisible());

  // an accepting window behind a window whose components all refuse
  Window back({400, 400, 200, 200}), front({420, 420, 150, 150});
  juce::Component refusing;
  refusing.setBounds(0, 0, 150, 150);
  front.addAndMakeVisible(refusing);
  back.setName("yes");
  ASSERT_TRUE(pump_until([&] { return back.isShowing() && front.isShowing(); }));
  zek::windowToFront(&front, false);
  auto accept = [](juce::Component *c) { return c->getName() == "yes"; };
  EXPECT_EQ(zek::findAcceptableComponentAt(450, 450, accept), nullptr);
  EXPECT_EQ(zek::findAcceptableComponentAt(405, 405, accept), &back);
}

} // namespace
