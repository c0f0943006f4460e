/* What window tests need of the X server besides input (xdo.h) and the
   message loop (message_loop.h), both included here: our own windows found
   by title and given the focus, the menu window that is up, windows of
   other programs found by title with their properties, pictures of what
   the screen shows and its pixels, and a window manager started beside the
   test.  No X header is included, so this may come before the toolkit's
   headers or after them.  Pictures for a person to look at go to
   build/test-output (save_test_png).  Main thread. */
#ifndef ZEK_TESTS_SUPPORT_DISPLAY_H
#define ZEK_TESTS_SUPPORT_DISPLAY_H

#include <juce_gui_basics/juce_gui_basics.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/message_loop.h"
#include "tests/support/test_output_png.h"
#include "tests/support/xdo.h"

namespace zektest {

/* ---- our own windows ---- */

/* the visible desktop window named so (a document window's title), front
   first; null when none */
juce::Component *desktop_window_named(const juce::String &title);
/* the front-most visible menu or other temporary window; null when none */
juce::Component *popup_menu_window();
/* the number of such windows up (a menu and its open submenus) */
int popup_menu_count();
/* Keys typed into the next menu that comes up, a modal one too: a timer of
   the toolkit's loop, which runs inside a menu's own, types them (xdotool's
   names: "Down Down Return") once the menu shows.  Main thread. */
class MenuKeys : public juce::Timer {
 public:
  explicit MenuKeys(juce::String keys) : keys_(std::move(keys)) { startTimer(20); }
  ~MenuKeys() override { stopTimer(); }
  bool typed() const { return typed_; }
  void timerCallback() override;
  MenuKeys(const MenuKeys &) = delete;
  MenuKeys &operator=(const MenuKeys &) = delete;

 private:
  juce::String keys_;
  bool typed_ = false;
};

/* waits until the window shows and gives it the keyboard focus, asking
   again now and then (a window manager may be slow to map it) */
[[nodiscard]] bool show_and_focus(juce::Component *top, int ms = 10000);

/* ---- windows of the X server, ours or another program's ---- */

/* a top-level client window whose title (_NET_WM_NAME, else WM_NAME) is
   the text, one on the screen first; 0 when none */
unsigned long x_window_named(const std::string &title);
/* the native window of one of ours (its peer's), 0 without a peer */
unsigned long x_window_of(const juce::Component *top);
/* a text property (UTF8_STRING or STRING) of a window; empty when unset */
std::string x_text_property(unsigned long window, const char *property);
/* a property of 32-bit items (CARDINAL, ATOM, the window manager's hint
   words) as numbers; empty when unset */
std::vector<long> x_long_property(unsigned long window, const char *property);
/* an atom list property (_NET_WM_STATE, _NET_WM_ALLOWED_ACTIONS) as names */
std::vector<std::string> x_atom_names_property(unsigned long window, const char *property);
/* where a window is on the screen (its inside, without a manager's
   frame); empty when it is not there */
juce::Rectangle<int> x_window_bounds(unsigned long window);
/* whether a window is mapped and all its ancestors are (on the screen) */
bool x_window_viewable(unsigned long window);

/* one of the program's pop-up menus is on the screen */
bool menu_up();
/* A click on the first title of the bar of the window at `window` (its
   menu drops down), then Right to the menu wanted and the keys in it;
   a test failure when no menu came. */
[[nodiscard]] bool choose_from_bar(juce::Rectangle<int> window, int rights, const juce::String &keys);
/* the window that has the keyboard focus, 0 for none or the pointer's */
unsigned long x_focus_window();
/* whether window a is stacked above window b (their frames, under a
   manager) */
bool x_window_above(unsigned long a, unsigned long b);
/* the middle of one of our components where the server has its window:
   the toolkit's own idea of a framed window's place can lag behind a
   window manager's */
juce::Point<int> x_screen_centre(const juce::Component *c);

/* ---- what the screen shows ---- */

/* what the X server shows in a screen area (every window over it,
   menus included), clipped to the screen; an empty image without one */
juce::Image screen_image(juce::Rectangle<int> area);
/* what the screen shows where a component is */
juce::Image screen_image_of(const juce::Component *c);
juce::Colour screen_pixel(juce::Point<int> p);
/* a component painted into a picture, saved under the name in
   build/test-output when one is given, for a person to look at */
juce::Image snapshot(juce::Component *c, const char *png_name = nullptr);

/* colours equal within a tolerance on each of red, green and blue */
bool colour_near(juce::Colour a, juce::Colour b, int tolerance = 8);
/* the pixels of an area of a picture that satisfy a test */
int count_pixels(const juce::Image &img, juce::Rectangle<int> area, const std::function<bool(juce::Colour)> &test);
/* the bounding box of the pixels darker than the brightness (text, lines) */
juce::Rectangle<int> ink_bounds(const juce::Image &img, float brightness = 0.5f);

/* ---- a window manager beside the test ---- */

/* Starts openbox for its lifetime and waits until it manages the screen;
   running() is false when it is not installed or did not come up. */
class WindowManager {
 public:
  WindowManager();
  ~WindowManager();
  bool running() const { return running_; }
  WindowManager(const WindowManager &) = delete;
  WindowManager &operator=(const WindowManager &) = delete;

 private:
  pid_t pid_ = 0;
  bool running_ = false;
};

}  // namespace zektest

#endif
