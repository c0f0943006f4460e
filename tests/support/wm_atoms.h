/* Without a window manager nobody has named the window-manager atoms, and
   the toolkit's peer sets and reads them on every window it shows (it
   looks them up only if they exist): a display test names them first and
   holds its connection open, since the server resets, forgetting them,
   when its last client leaves. */
#ifndef ZEK_TESTS_SUPPORT_WM_ATOMS_H
#define ZEK_TESTS_SUPPORT_WM_ATOMS_H

#include <X11/Xlib.h>
#include <gtest/gtest.h>

namespace zektest {

struct WindowManagerAtoms : ::testing::Environment {
  void SetUp() override {
    static const char *const names[] = {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
        "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
        "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_WIN_HINTS", "KWM_WIN_DECORATION",
        "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_WINDOW_TYPE_COMBO",
        "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE_ABOVE"};
    dpy = XOpenDisplay(nullptr);
    if (dpy)
      for (const char *n : names) XInternAtom(dpy, n, False);
  }
  void TearDown() override {
    if (dpy) XCloseDisplay(dpy);
  }
  Display *dpy = nullptr;
};

}  // namespace zektest

#endif
