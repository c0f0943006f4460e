// The display connection the desktop calls share, and the table of what
// they need of the views.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdlib>

#include "graphics/desktop/jdesktop_calls.h"
#include "platform/x11_loss.h"

namespace {

Display *g_display = nullptr;
bool g_display_tried = false;

const t_zek_desktop_services k_none = {};
t_zek_desktop_services g_services = {};

// Xlib's default handler ends the process on any error.  The toolkit's
// Linux peer names window-manager atoms that a bare server (no manager)
// has never made, and a window may go between a request and its reply;
// neither is worth ending the program for.
int ignore_x_error(Display *, XErrorEvent *) { return 0; }

} // namespace

namespace zek {

// The toolkit opens the display only when something first asks for it
// and dereferences it unchecked afterwards, so every desktop call asks
// here first and answers "none" without a server.
bool desktop_connected() { return desktop_x_display() != nullptr; }

namespace {
bool s_views_deferred;
}
void desktop_defer_views(bool defer) { s_views_deferred = defer; }
bool desktop_views_deferred() { return s_views_deferred; }

void *desktop_x_display() {
  if (!g_display_tried) {
    g_display_tried = true;
    const char *name = std::getenv("DISPLAY");
    if (name && *name) g_display = XOpenDisplay(name);
    if (g_display) XSetErrorHandler(ignore_x_error);
    /* The toolkit looks the window manager's atoms up without making
       them; on a server where no manager ever ran they do not exist, and
       its requests naming them fail (BadAtom).  Made here, before the
       toolkit starts, they exist and those requests are sound. */
    static const char *const wm_atoms[] = {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
        "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
        "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS",
        "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO"};
    if (g_display) {
      for (const char *a : wm_atoms) XInternAtom(g_display, a, False);
      XSync(g_display, False);
    }
    platform::x11_outlive_loss(g_display);
  }
  /* a lost connection answers nothing: callers see no display */
  return platform::x11_display_lost() ? nullptr : g_display;
}

void desktop_show_pointer(bool show) {
  auto *dpy = (Display *)desktop_x_display();
  if (!dpy) return;
  int event = 0, error = 0;
  if (!XFixesQueryExtension(dpy, &event, &error)) return;
  if (show) XFixesShowCursor(dpy, DefaultRootWindow(dpy));
  else XFixesHideCursor(dpy, DefaultRootWindow(dpy));
  XFlush(dpy);
}

} // namespace zek

void zek_desktop_services_set(const t_zek_desktop_services *services) { g_services = services ? *services : k_none; }

const t_zek_desktop_services &zek_desktop_services() { return g_services; }
