// Pop-up menus over the toolkit's menu, with their own colours and font,
// reporting the item under the mouse while one is open.
#include "graphics/desktop/jdesktop_internal.h"
#include "graphics/drawing/jgraphics_internal.h"
#include "graphics/text/utf8text.h"

namespace {

struct ItemCallbackListener : zek::PopupMenuListener {
  t_jpopupmenu_itemcallback callback = nullptr;
  void *user_data = nullptr;
  void mouseOverMenuItem(juce::PopupMenu *, const juce::String &text, int itemId, bool isActive, bool isTicked,
                         bool isSeparator) override {
    if (callback) callback(user_data, text.toRawUTF8(), itemId, isActive, isTicked, isSeparator);
  }
};

// Made on first use and kept for the whole run.
ItemCallbackListener &shared_listener() {
  static auto *l = new ItemCallbackListener;
  return *l;
}

// The look a menu without colours or a font of its own is shown with.
zek::TrackingPopupLook &plain_look() {
  static auto *look = new zek::TrackingPopupLook;
  return *look;
}

} // namespace

// The menu's own look: its font and colours.
struct JPopupMenuLookAndFeel : zek::TrackingPopupLook {
  juce::Font font = juce::LookAndFeel_V4().getPopupMenuFont();
  juce::Font getPopupMenuFont() override { return font; }
};

struct _jpopupmenu {
  zek::ListenedPopupMenu menu;
  JPopupMenuLookAndFeel *look = nullptr; /* owned; made on first colour or font */
  bool owncolours = false;
};

namespace {

JPopupMenuLookAndFeel &look_of(t_jpopupmenu *m) {
  if (!m->look) m->look = new JPopupMenuLookAndFeel;
  return *m->look;
}

int clamp_int(double v) { return zek::desktop_clamp_coord(v); }

// Menus run modally, so one at a time is being tracked.
long show(t_jpopupmenu *m, juce::PopupMenu::Options options) {
  if (!m || !zek::desktop_connected()) return 0;
  juce::LookAndFeel &look = zek_popupmenu_look(m);
  /* a menu given no colours shows on the application's menu background
     (a drop's menu turns it light yellow, for later menus too) */
  if (!m->owncolours) {
    auto id = juce::PopupMenu::backgroundColourId;
    look.setColour(id, juce::LookAndFeel::getDefaultLookAndFeel().findColour(id));
  }
  m->menu.menu.setLookAndFeel(&look);
  zek::TrackingPopupLook::setShownMenu(&m->menu);
  int chosen = m->menu.menu.showMenu(options);
  zek::TrackingPopupLook::flushPendingReport();
  zek::TrackingPopupLook::setShownMenu(nullptr);
  m->menu.menu.setLookAndFeel(nullptr);
  return chosen;
}

juce::Image *icon_image(t_jsurface *s) { return s && s->image && s->image->isValid() ? s->image : nullptr; }

} // namespace

juce::PopupMenu &zek_popupmenu_juce_menu(t_jpopupmenu *m) { return m->menu.menu; }

juce::LookAndFeel &zek_popupmenu_look(t_jpopupmenu *m) {
  return m->look ? (juce::LookAndFeel &)*m->look : (juce::LookAndFeel &)plain_look();
}

/* ---- tracking of the highlighted item -------------------------------- */

namespace {

struct Seen {
  const juce::PopupMenu::Item *item = nullptr;
  int id = 0;
};

// What the paint passes since the last report saw.
struct TrackState {
  zek::ListenedPopupMenu *shown = nullptr;
  Seen current;                /* the item last reported, or none */
  Seen highlighted;            /* an item painted highlighted in this pass */
  bool current_unhighlighted = false;
  bool pending = false;
  juce::String text;
  bool active = false, ticked = false, separator = false;
} g_track;

void report() {
  g_track.pending = false;
  auto *menu = g_track.shown;
  const Seen seen = g_track.highlighted;
  const bool cleared = g_track.current_unhighlighted;
  g_track.highlighted = {};
  g_track.current_unhighlighted = false;
  if (!menu) return;
  if (seen.item) {
    if (seen.item == g_track.current.item && seen.id == g_track.current.id) return;
    g_track.current = seen;
    menu->highlightedItemChanged(seen.id, g_track.text, g_track.active, g_track.ticked, g_track.separator);
  } else if (cleared && g_track.current.item) {
    g_track.current = {};
    menu->highlightedItemChanged(0, {}, false, false, false);
  }
}

} // namespace

void zek::TrackingPopupLook::drawPopupMenuItemWithOptions(juce::Graphics &g, const juce::Rectangle<int> &area,
                                                          bool isHighlighted, const juce::PopupMenu::Item &item,
                                                          const juce::PopupMenu::Options &options) {
  juce::LookAndFeel_V4::drawPopupMenuItemWithOptions(g, area, isHighlighted, item, options);
  if (!g_track.shown) return;
  // Items repaint as the highlight moves; the change is read once the
  // whole pass is painted, so moving from one item to the next is not
  // seen as passing through "nothing".
  if (isHighlighted) {
    g_track.highlighted = {&item, item.itemID};
    g_track.text = item.text;
    g_track.active = item.isEnabled;
    g_track.ticked = item.isTicked;
    g_track.separator = item.isSeparator;
  } else if (&item == g_track.current.item) {
    g_track.current_unhighlighted = true;
  } else {
    return;
  }
  if (!g_track.pending) {
    g_track.pending = true;
    juce::MessageManager::callAsync([] {
      if (g_track.pending) report();
    });
  }
}

void zek::TrackingPopupLook::setShownMenu(ListenedPopupMenu *m) {
  g_track = TrackState();
  g_track.shown = m;
}

void zek::TrackingPopupLook::flushPendingReport() {
  if (g_track.pending) report();
}

/* ---- the published calls ---------------------------------------------- */

extern "C" t_jpopupmenu *jpopupmenu_create(void) {
  auto *m = new _jpopupmenu;
  m->menu.addPopupMenuListener(&shared_listener());
  return m;
}

extern "C" void jpopupmenu_destroy(t_jpopupmenu *m) {
  if (!m) return;
  m->menu.removePopupMenuListener(&shared_listener());
  if (g_track.shown == &m->menu) g_track.shown = nullptr;
  auto *look = m->look;
  delete m;
  delete look; // the menu's items may refer to it until the menu is gone
}

extern "C" void jpopupmenu_clear(t_jpopupmenu *m) {
  if (m) m->menu.menu.clear();
}

extern "C" void jpopupmenu_setitemcallback(t_jpopupmenu_itemcallback callback, void *user_data) {
  auto &l = shared_listener();
  l.callback = callback;
  l.user_data = user_data;
}

extern "C" void jpopupmenu_setcolors(t_jpopupmenu *m, t_jrgba text, t_jrgba background, t_jrgba highlightedtext,
                                     t_jrgba highlightedbackground) {
  if (!m) return;
  auto &look = look_of(m);
  m->owncolours = true;
  look.setColour(juce::PopupMenu::textColourId, juce_color_from_jrgba(&text));
  look.setColour(juce::PopupMenu::backgroundColourId, juce_color_from_jrgba(&background));
  look.setColour(juce::PopupMenu::highlightedTextColourId, juce_color_from_jrgba(&highlightedtext));
  look.setColour(juce::PopupMenu::highlightedBackgroundColourId, juce_color_from_jrgba(&highlightedbackground));
}

extern "C" void jpopupmenu_setheadercolor(t_jpopupmenu *m, const t_jrgba *c) {
  if (!m || !c) return;
  look_of(m).setColour(juce::PopupMenu::headerTextColourId, juce_color_from_jrgba(c));
}

extern "C" void jpopupmenu_setfont(t_jpopupmenu *m, t_jfont *f) {
  if (!m || !f) return;
  look_of(m).font = f->font;
}

extern "C" void jpopupmenu_additem(t_jpopupmenu *m, long id, const char *utf8, const t_jrgba *textcolor, long checked,
                                   long disabled, t_jsurface *icon) {
  if (!m) return;
  juce::PopupMenu::Item item(zek::fromUTF8(utf8 ? utf8 : ""));
  item.itemID = (int)id;
  item.isEnabled = disabled == 0;
  item.isTicked = checked != 0;
  if (textcolor) item.colour = juce_color_from_jrgba(textcolor);
  if (auto *image = icon_image(icon)) {
    auto drawable = std::make_unique<juce::DrawableImage>();
    drawable->setImage(*image);
    item.image = std::move(drawable);
  }
  m->menu.menu.addItem(std::move(item));
}

extern "C" void jpopupmenu_addsubmenu(t_jpopupmenu *m, const char *utf8, t_jpopupmenu *submenu, long disabled) {
  if (!m || !submenu) return;
  m->menu.menu.addSubMenu(zek::fromUTF8(utf8 ? utf8 : ""), submenu->menu.menu, disabled == 0);
}

extern "C" void jpopupmenu_addseperator(t_jpopupmenu *m) {
  if (m) m->menu.menu.addSeparator();
}

extern "C" void jpopupmenu_addheader(t_jpopupmenu *m, const char *utf8) {
  if (m) m->menu.menu.addSectionHeader(zek::fromUTF8(utf8 ? utf8 : ""));
}

extern "C" void jpopupmenu_addownerdrawitem(t_jpopupmenu *, long, t_object *) {}

static juce::PopupMenu::Options base_options(long defitemid) {
  return juce::PopupMenu::Options()
      .withItemThatMustBeVisible((int)defitemid)
      .withMinimumWidth(0)
      .withMaximumNumColumns(0)
      .withStandardItemHeight(0);
}

extern "C" long jpopupmenu_popup(t_jpopupmenu *m, t_pt screen, long defitemid) {
  return show(m, base_options(defitemid).withTargetScreenArea({clamp_int(screen.x), clamp_int(screen.y), 0, 0}));
}

extern "C" long jpopupmenu_popup_nearbox(t_jpopupmenu *m, t_object *box, t_object *view, long defitemid) {
  if (!m) return 0;
  auto &s = zek_desktop_services();
  t_rect r = {0, 0, 0, 0};
  if (s.box_rect_for_view) s.box_rect_for_view(box, view, &r);
  double sx = r.x, sy = r.y;
  if (s.canvas_to_screen) s.canvas_to_screen(view, r.x, r.y, &sx, &sy);
  return show(m, base_options(defitemid).withTargetScreenArea(
                     {clamp_int(sx), clamp_int(sy), clamp_int(r.width), clamp_int(r.height)}));
}

/* The attachment area of a menu above a box: the offset moves it in
   canvas units and again in screen units, as callers expect. */
juce::Rectangle<int> zek_popupmenu_abovebox_area(t_object *box, t_object *view, long offset) {
  auto &s = zek_desktop_services();
  t_rect r = {0, 0, 0, 0};
  if (s.box_rect_for_view) s.box_rect_for_view(box, view, &r);
  r.x += offset;
  double sx = r.x, sy = r.y;
  if (s.canvas_to_screen) s.canvas_to_screen(view, r.x, r.y, &sx, &sy);
  const double x = sx + offset;
  t_rect display = {0, 0, 0, 0};
  jmonitor_getdisplayrect_forpoint(1, {x, sy}, &display);
  return {clamp_int(x), clamp_int(sy), clamp_int(r.width), clamp_int(display.y + display.height - sy)};
}

extern "C" long jpopupmenu_popup_abovebox(t_jpopupmenu *m, t_object *box, t_object *view, long offset,
                                          long defitemid) {
  if (!m) return 0;
  return show(m, base_options(defitemid).withTargetScreenArea(zek_popupmenu_abovebox_area(box, view, offset)));
}

extern "C" void jpopupmenu_closeall(void) { juce::PopupMenu::dismissAllActiveMenus(); }
