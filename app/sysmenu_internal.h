/* The in-memory menus behind the system menu layer, shared by the layer,
   the menu bar the toolkit shows and the command menus.  Main thread. */
#ifndef ZEK_APP_SYSMENU_INTERNAL_H
#define ZEK_APP_SYSMENU_INTERNAL_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "zek/zek.h"
#include "zek/zek_sysmenu.h"

struct SysMenuItem {
  std::string text;
  bool separator = false;
  bool enabled = true;
  short mark = 0;
  short key = 0;       /* command-key character, 0 for none */
  short modifiers = 0; /* SYSMENU_MOD_* besides the implied command key */
  short glyph = 0;     /* a key glyph shown instead of the key */
  long icon = 0;
  t_symbol *iconname = nullptr; /* a picture file the interface names */
  long cmdid = 0;
  t_sysmenu *submenu = nullptr;
};

struct _sysmenu {
  short id = 0;
  std::string title;
  std::vector<SysMenuItem> items;
  short font = 0, size = 12;
  std::map<std::pair<t_fourcc, t_fourcc>, t_ptr_int> references; /* (creator, tag) */
  bool hierarchical = false;
};

struct _sysmenubar {
  std::vector<t_sysmenu *> menus;
};

namespace zek {

/* The first menu of every window's bar: About, Preferences and Quit, which
   a tied command menu extends. */
t_sysmenu *sysmenu_appmenu();
/* Our own last menu of the bar. */
t_sysmenu *sysmenu_helpmenu();
/* The menus of the bar in order, the application menu first and the Help
   menu last. */
std::vector<t_sysmenu *> sysmenu_barmenus();
bool sysmenu_isvalid(t_sysmenu *menu);

/* Called, on the main thread, after any change that moves the generation;
   a listener is known by its owner. */
void sysmenu_addchangelistener(void *owner, void (*fn)(void *owner));
void sysmenu_removechangelistener(void *owner);

/* Reads the interface files the start-up left for the first use of a menu
   or command; nothing before start-up names them, or once they are read. */
void interface_read_pending();

/* Runs the update hook: a menu is about to open. */
void sysmenu_willopen(t_sysmenu *menu);

/* The application's command event: a chosen item's command id.  Ignored
   while a pop-up is open (its choice is the pop-up's answer). */
typedef long (*t_sysmenu_commandhandler)(long cmdid);
void sysmenu_setcommandhandler(t_sysmenu_commandhandler fn);
long sysmenu_sendcommand(long cmdid);

/* Tests choose pop-up items with this instead of a mouse: it answers the
   chosen menu and its item index (0: dismissed). */
typedef long (*t_sysmenu_popupchooser)(t_sysmenu *menu, long item, t_sysmenu **chosen);
void sysmenu_setpopupchooser(t_sysmenu_popupchooser fn);

/* A pop-up of choices for the layers below (a null text is a separator):
   the chosen item's number, or 0. */
long sysmenu_popup_choice(const char *const *items, long count, long checked, long top, long left);

/* Bumped on every change of a menu or the bar, so shown bars rebuild. */
unsigned long sysmenu_generation();

/* The picture file an item shows before its text (null for none). */
void sysmenu_seticonname(t_sysmenu *menu, long item, t_symbol *name);

} // namespace zek

#endif
