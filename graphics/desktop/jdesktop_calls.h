/* Host-internal side of the desktop calls that needs none of the toolkit's
   headers: what the desktop calls need of the patcher views (a table the
   view subsystem fills in), the window hooks and the focus lock.  Toolkit
   types appear by pointer or reference only; jdesktop_internal.h holds the
   rest.  Main thread only. */
#ifndef ZEK_GRAPHICS_JDESKTOP_CALLS_H
#define ZEK_GRAPHICS_JDESKTOP_CALLS_H

#include <cstddef>

#include "zek/zek.h"
#include "zek/zek_jdesktop.h"

namespace juce {
class Component;
class ComponentPeer;
}

/* "hidecursor" and "showcursor": the pointer over every window; one show
   undoes any number of hides */
extern "C" void HideCursor(void);
extern "C" void ShowCursor(void);
/* what HideCursor and ShowCursor last asked: non-zero while hidden */
extern "C" long zek_pointer_hidden(void);

/* What the desktop calls ask of the views and boxes.  Every entry may be
   null; until the view subsystem installs its table every answer is
   "none". */
extern "C" {
typedef struct zek_desktop_services {
  /* the box's rectangle in the view's canvas coordinates */
  bool (*box_rect_for_view)(t_object *box, t_object *view, t_rect *out);
  /* "canvastoscreen": false without a component */
  bool (*canvas_to_screen)(t_object *view, double x, double y, double *sx, double *sy);
  /* "boxcomponent": the box's component in that view */
  juce::Component *(*box_component)(t_object *view, t_object *box);
  /* "patchercontentcomponent" */
  juce::Component *(*content_component)(t_object *view);
  /* the views of the box's patcher, written to out (at most max), the count */
  long (*box_views)(t_object *box, t_object **out, long max);
  /* the box a component shows, when it is a box component */
  t_object *(*component_box)(juce::Component *c);
  /* the patcher whose content component it is */
  t_object *(*content_patcher)(juce::Component *c);
} t_zek_desktop_services;
}

/* null restores the "none" answers */
void zek_desktop_services_set(const t_zek_desktop_services *services);
const t_zek_desktop_services &zek_desktop_services();

namespace zek {

/* True when an X display is connected (opened once, on first use). */
bool desktop_connected();
/* Our own connection to the display, for the calls the toolkit's Linux
   peer leaves to a window manager; null without one. */
void *desktop_x_display();
/* A run without a display starts the views' look-and-feels and tooltip
   window (the toolkit's desktop they need first asks a child process for
   the theme) only when the first view class is made: the application
   sets this before start-up, the views read and clear it.  Main thread. */
void desktop_defer_views(bool defer);
bool desktop_views_deferred();
/* From now on whether a toolkit window is minimised is read from its own
   events, not asked of the server at every question (once per process;
   nothing without a display). */
void desktop_keep_window_states();
/* Whether any window is left is asked when one shows, hides or goes,
   not polled: each of our window classes hands itself here once, and the
   hook (set by the application, null for none) runs after every such
   change.  Main thread. */
void desktop_watch_window(juce::Component &window);
void desktop_set_windows_changed_hook(void (*hook)(void));
/* A window that is no document window can still take the bar's commands
   through an object of its own (answering "getassoc" and "close"); the
   object of the desktop window with this native handle, or null. */
void desktop_set_window_object(juce::Component &window, void *object);
void *desktop_window_object(void *native_handle);

/* A caller's double as a screen coordinate: NaN is 0, the rest is
   clamped to +-1e9 before truncation. */
int desktop_clamp_coord(double v);
/* Windows are painted when something in them asks, within a frame, not
   from a timer at the display's rate: the displays are given a slow rate
   (a fallback pace) and the pacer of desktop_watch_events hands out the
   repaints.  Call before a window goes on the desktop and after the
   display list is read again.  Main thread. */
void desktop_settle_refresh_rates();
/* Starts watching the toolkit's X events (once per process; nothing
   without a display): they wake the pacer, the menu bars and the pointer
   hooks. */
void desktop_watch_events();
/* fn(owner) runs on every pointer press, release, move, entry or exit in
   a toolkit window, before the toolkit dispatches it; one hook an owner,
   a null fn removes it.  Main thread. */
void desktop_set_pointer_hook(void *owner, void (*fn)(void *owner));

/* Hides or shows the pointer over every window (X fixes extension);
   nothing without a display. */
void desktop_show_pointer(bool show);

/* Window focus lock: while set, raising or focusing a window through the
   calls below leaves the keyboard focus where it is. */
void setActiveWindowLocked(bool locked);
bool getActiveWindowLocked();
/* Raises the component's window; gives it focus too when makeActive is set
   and the lock is not. */
void windowToFront(juce::Component *c, bool makeActive);
/* Shows a minimised window again; nothing for one that is not. */
void windowRestore(juce::Component *c);
/* Focuses the component's window unless the lock is set. */
void windowGrabFocus(juce::Component *c);

/* The component flags, kept in the component's properties. */
void setIgnoreModalExitEvent(juce::Component *c, bool state);
bool getIgnoreModalExitEvent(const juce::Component *c);
/* Stores the flag and, when the component is on the desktop, makes its
   window system-modal (or not). */
void setSystemModal(juce::Component *c, bool state);
bool isSystemModal(const juce::Component *c);
/* Marks a native window modal for the window system, transient for the
   front-most other desktop window. */
void setSystemWindowModality(juce::ComponentPeer *peer, bool state);

/* A click on our menu bar: the modal component, if any, is told of the
   input attempt; false (swallow the click) when it is system-modal. */
bool menuBarClickAllowed();

/* Each bar listens for blocked clicks only while a component is modal;
   the event watch asks before every event is dispatched. */
void menuBarsFollowModal();

/* Hides every desktop component whose window has the temporary style,
   front-most first. */
void removeTemporaryWindows();

/* The predicate lookups of the tooltip window. */
using AcceptComponent = bool (*)(juce::Component *);
juce::Component *getAcceptableComponentAt(juce::Component *c, int x, int y, AcceptComponent accept);
juce::Component *findAcceptableComponentAt(int screenX, int screenY, AcceptComponent accept);

} // namespace zek

#endif
