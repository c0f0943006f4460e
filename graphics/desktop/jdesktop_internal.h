/* Host-internal side of the desktop calls: the conversions between the
   toolkit's key and mouse events and the host encoding, what the desktop
   calls need of the patcher views (a table the view subsystem fills in),
   the display list, and the window hooks.  Main thread only. */
#ifndef ZEK_GRAPHICS_JDESKTOP_INTERNAL_H
#define ZEK_GRAPHICS_JDESKTOP_INTERNAL_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "zek/zek.h"
#include "zek/zek_jdesktop.h"

/* The screen area a menu above a box is attached to. */
juce::Rectangle<int> zek_popupmenu_abovebox_area(t_object *box, t_object *view, long offset);

/* A menu's toolkit menu and the look it is shown with. */
juce::PopupMenu &zek_popupmenu_juce_menu(t_jpopupmenu *m);
juce::LookAndFeel &zek_popupmenu_look(t_jpopupmenu *m);

/* "hidecursor" and "showcursor": the pointer over every window; one show
   undoes any number of hides */
extern "C" void HideCursor(void);
extern "C" void ShowCursor(void);
/* what HideCursor and ShowCursor last asked: non-zero while hidden */
extern "C" long zek_pointer_hidden(void);

/* conversions */
long zek_modifiers_from_juce_modifier_keys(const juce::ModifierKeys &m, long repeat);
juce::ModifierKeys juce_modifiers_from_zek_modifiers(long bits);
long zek_keycode_from_juce_keycode(long code);
long juce_keycode_from_zek_keycode(long code);
long zek_character_from_juce_keypress(const juce::KeyPress &k);
long juce_textcharacter_from_zek_character(long c);

/* The standard cursor of a host cursor type (the normal one for numbers
   out of range). */
juce::MouseCursor::StandardCursorType zek_standard_cursor_for_type(long type);
/* The cursor of a type as boxes get it: the toolkit's standard one, but
   for the copying and dragging hands, drawn by the program itself. */
juce::MouseCursor zek_cursor_for_type(long type);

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

/* One display: the whole area and the part windows may use. */
struct DisplayArea {
  juce::Rectangle<int> total, work;
};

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

/* The displays as the queries see them: a list set by a test, else the
   toolkit's displays with the root window's work area clipped to each.
   Empty without a display. */
std::vector<DisplayArea> desktop_displays();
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

/* Replaces the display list (tests); null and 0 go back to the real one. */
void desktop_set_fake_displays(const DisplayArea *areas, size_t count);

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

/* A menu bar that opens only when menuBarClickAllowed() lets it.  A plain
   modal component lets the bar through.  The menu drops a moment after
   the press, once the window's new focus is in.  When its titles do not
   all fit, the last title is OVERFLOW_TITLE, whose menu holds the titles
   that do not fit as submenus. */
class MenuBarModalGate;
class MenuBarFocusWait;
class MenuBarOverflow;
class MenuBar : public juce::MenuBarComponent {
public:
  static constexpr const char *OVERFLOW_TITLE = "\xc2\xbb"; /* a right guillemet, UTF-8 */
  explicit MenuBar(juce::MenuBarModel *model = nullptr);
  ~MenuBar() override;
  void mouseDown(const juce::MouseEvent &e) override;
  void resized() override;
  void openFromBlockedClick(const juce::MouseEvent &e);
  void listenForBlockedClicks(bool listen);
  /* the titles of the model the bar shows before its overflow title: all of them when none */
  int getNumShownTitles() const;

private:
  std::unique_ptr<MenuBarModalGate> gate;
  std::unique_ptr<MenuBarFocusWait> focusWait;
  std::unique_ptr<MenuBarOverflow> overflow;
  bool gateListening = false, refitting = false;
};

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

/* Listeners of a pop-up menu. */
class PopupMenuListener {
public:
  virtual ~PopupMenuListener() = default;
  virtual void mouseOverMenuItem(juce::PopupMenu *menu, const juce::String &text, int itemId, bool isActive,
                                 bool isTicked, bool isSeparator) = 0;
  virtual bool mouseOutsideMenu(juce::PopupMenu *) { return false; }
};

/* A toolkit menu with its listeners (sorted, not owned). */
class ListenedPopupMenu {
public:
  juce::PopupMenu menu;
  void addPopupMenuListener(PopupMenuListener *l);
  void removePopupMenuListener(PopupMenuListener *l);
  /* every listener, the last added first */
  void highlightedItemChanged(int itemId, const juce::String &text, bool isActive, bool isTicked, bool isSeparator);
  /* the answer of the listener asked last; false with none */
  bool clickOutsideMenu();
  size_t numListeners() const { return listeners.size(); }

private:
  std::vector<PopupMenuListener *> listeners; /* in the order added */
};

/* The look every shown menu has: it notices, from the items it paints,
   which one is highlighted, and after each paint pass reports a change to
   the menu being shown. */
class TrackingPopupLook : public juce::LookAndFeel_V4 {
public:
  void drawPopupMenuItemWithOptions(juce::Graphics &g, const juce::Rectangle<int> &area, bool isHighlighted,
                                    const juce::PopupMenu::Item &item,
                                    const juce::PopupMenu::Options &options) override;
  /* the menu whose window is up (one at a time: menus are modal) */
  static void setShownMenu(ListenedPopupMenu *m);
  /* what the paint passes saw, as if the message loop had run (tests) */
  static void flushPendingReport();
};

} // namespace zek

#endif
