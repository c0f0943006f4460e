/* What the window tests of the documentation window read from the X
   server: the shown documentation window and the rows of the menu that is
   up.  Main thread. */
#ifndef ZEK_TESTS_DIALOGS_WEB_DOCSCREEN_H
#define ZEK_TESTS_DIALOGS_WEB_DOCSCREEN_H

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "tests/support/display.h"
#include "tests/support/program.h"

namespace zektest {

/* the shown window whose title begins with "Documentation: ", and its title */
inline unsigned long doc_window(std::string *title) {
  Display *d = XOpenDisplay(nullptr);
  if (!d) return 0;
  ::Window root = DefaultRootWindow(d);
  XCloseDisplay(d);
  for (long w : x_long_property(root, "_NET_CLIENT_LIST")) {
    std::string t = x_text_property((unsigned long)w, "_NET_WM_NAME");
    if (t.empty()) t = x_text_property((unsigned long)w, "WM_NAME");
    if (t.rfind("Documentation: ", 0) == 0 && x_window_viewable((unsigned long)w)) {
      *title = t;
      return (unsigned long)w;
    }
  }
  return 0;
}

/* the rows of text of the menu that is up, top down, on the screen */
inline std::vector<juce::Rectangle<int>> menu_rows() {
  unsigned long menu = x_window_named("menu");
  if (!menu || !x_window_viewable(menu)) return {};
  juce::Rectangle<int> r = x_window_rect(menu);
  juce::Image shot = screen_image(r);
  std::vector<juce::Rectangle<int>> rows;
  bool in = false;
  for (int y = 2; y < shot.getHeight() - 2; y++) {
    int ink = 0;
    /* inside the menu's border, which is no row */
    for (int x = 4; x < shot.getWidth() - 4; x++) ink += shot.getPixelAt(x, y).getPerceivedBrightness() < 0.4f;
    if (ink > shot.getWidth() * 3 / 4) ink = 0;
    if (ink > 2 && !in) rows.push_back({r.getX() + 4, r.getY() + y, r.getWidth() / 2, 1});
    else if (ink > 2) rows.back().setBottom(r.getY() + y + 1);
    in = ink > 2;
  }
  return rows;
}

}  // namespace zektest

#endif
