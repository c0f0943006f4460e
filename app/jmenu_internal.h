/* The records of commands, menus, bars and toolbars, and the tables that
   find them; shared by building, processing and the interface.  Main
   thread only. */
#ifndef ZEK_APP_JMENU_INTERNAL_H
#define ZEK_APP_JMENU_INTERNAL_H

#include <unordered_map>
#include <vector>

#include "app/sysmenu_internal.h"
#include "zek/zek_jmenu.h"

enum { JMENUITEM_COMMAND = 1, JMENUITEM_SUBMENU = 2, JMENUITEM_SEPARATOR = 3 };

enum {
  JCOMMAND_TOGGLE = 1,
  JCOMMAND_NODIRTY = 2,
  JCOMMAND_SUBMENU = 8,
  JCOMMAND_CHECKED = 16,
  JMENU_ENUMERATED = 1,
  JMENU_LEAVES = 2
};

#define JMENU_REFTAG ZEK_FOURCC('j', 'm', 'e', 'n')

struct t_jshortcut {
  long key;
  short has;
  short modifiers;
  short glyph;
};

struct _jcommand {
  t_object ob;
  t_symbol *name, *label, *target, *invmsg, *invlabel, *enummsg, *enumtarget;
  t_symbol *icon, *downicon, *downcaption, *caption, *extra, *cluename;
  long flags;
  t_jshortcut shortcut;
  long state;
  long navkey;
  long cmdid;
  std::vector<t_jmenu *> *menus; /* each once */
  void *obex;
};

struct _jmenu {
  t_object ob;
  t_symbol *name, *label, *enabler, *icon, *downicon, *downcaption, *caption, *defaultcommand;
  long navkey;
  std::vector<t_jmenuitem *> *items;
  long flags;
  t_sysmenu *native;
  long appindex; /* 0 while not tied to the application menu */
};

struct _jmenuitem {
  long kind;
  t_jmenu *menu;
  t_jmenu *submenu;
  t_jcommand *command;
  long id;
  long enabled;
  t_jshortcut shortcut;
  short index;
  short textchanged;
  long flags;
  t_ptr_int data;
  t_sysmenu *native; /* the native menu it stands in (the application menu when tied) */
};

struct _jmenubar {
  t_object ob;
  t_symbol *name;
  std::vector<t_jmenu *> *menus;
};

struct _jtoolbar {
  t_object ob;
  t_symbol *name;
  std::vector<t_jtoolbaritem *> *items;
};

struct _jtoolbaritem {
  t_object ob;
  t_symbol *name;
  t_jcommand *command;
  t_jmenu *menu;
};

struct t_jenum {
  t_object ob;
  t_symbol *filename;
  short path;
  t_fourcc type;
  t_ptr_int data;
};

namespace zek {

struct JmenuTables {
  std::unordered_map<t_symbol *, t_jcommand *> commands;
  std::unordered_map<t_symbol *, t_jmenu *> menus;
  std::unordered_map<t_symbol *, t_jtoolbar *> toolbars;
  std::unordered_map<long, t_jcommand *> command_ids;
  std::unordered_map<long, t_jmenuitem *> item_ids;
  std::vector<t_jcommand *> command_order; /* definition order, for passes over all commands */
  long next_item_id = 0;
  short next_menu_id = 256;
  t_jmenubar *menubar = nullptr;
  t_dictionary *interface = nullptr;
};
JmenuTables &jmenu_tables();

/* A moment of the tables and of the system menus they extend.  While a
   mark is held, every command, menu, bar and toolbar made is recorded, so
   that a process building one interface after another (a fuzzer) can take
   everything back to the mark instead of keeping every past interface. */
struct JmenuMark {
  JmenuTables tables;
  std::vector<SysMenuItem> app_items, help_items;
  std::vector<t_sysmenu *> bar;
  t_ptr_int help_reference = 0;
  size_t made = 0, natives = 0;
};
JmenuMark jmenu_mark();
/* Frees what was made since the mark, with its items and native menus,
   and puts back the tables, the application and Help menus and the bar. */
void jmenu_rollback(const JmenuMark &mark);

/* the menu object of a native menu, through its reference word */
t_jmenu *jmenu_fromnative(t_sysmenu *native);
t_jenum *jenum_new(t_symbol *filename, short path, t_fourcc type, t_ptr_int data);
t_symbol *jmenu_empty();
/* the pop-up target of the menu being popped up, or null */
t_object *jmenu_popuptarget();

} // namespace zek

#endif
