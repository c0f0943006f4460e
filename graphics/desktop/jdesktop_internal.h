/* Host-internal side of the desktop calls that takes the toolkit's own
   types: the conversions between the toolkit's key and mouse events and
   the host encoding, the cursors, the display list, the menu bar and the
   pop-up menus' listeners (the rest, which names toolkit types by pointer
   only, is in jdesktop_calls.h).  Main thread only. */
#ifndef ZEK_GRAPHICS_JDESKTOP_INTERNAL_H
#define ZEK_GRAPHICS_JDESKTOP_INTERNAL_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "graphics/desktop/jdesktop_calls.h"

/* The screen area a menu above a box is attached to. */
juce::Rectangle<int> zek_popupmenu_abovebox_area(t_object *box, t_object *view, long offset);

/* A menu's toolkit menu and the look it is shown with. */
juce::PopupMenu &zek_popupmenu_juce_menu(t_jpopupmenu *m);
juce::LookAndFeel &zek_popupmenu_look(t_jpopupmenu *m);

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

namespace zek {

/* One display: the whole area and the part windows may use. */
struct DisplayArea {
  juce::Rectangle<int> total, work;
};

/* The displays as the queries see them: a list set by a test, else the
   toolkit's displays with the root window's work area clipped to each.
   Empty without a display. */
std::vector<DisplayArea> desktop_displays();
/* Replaces the display list (tests); null and 0 go back to the real one. */
void desktop_set_fake_displays(const DisplayArea *areas, size_t count);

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
