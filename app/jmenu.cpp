/* Commands, menus, menu bars and toolbars: the classes, the tables that
   find them by name and item id, the reading of the interface dictionary
   and the building of native menus.  Item ids start at 1 and are never
   reused; native menu ids start at 256.  Main thread only. */
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>

#include "app/jmenu_internal.h"
#include "kernel/objects/method_cast.h"

namespace {

// g_command_class is also the guard of jmenu_init: once it is set, the classes are not made again.
t_class *g_command_class, *g_menu_class, *g_menubar_class, *g_toolbar_class, *g_toolbaritem_class, *g_jenum_class;
t_class *g_watcher_class;

/* enumerated folders deeper than this are not walked */
constexpr int ENUMERATE_DEPTH = 8;

t_symbol *S(const char *s) { return gensym(s); }

/* one shared separator item: it carries nothing of its own */
t_jmenuitem g_separator = {JMENUITEM_SEPARATOR, nullptr, nullptr, nullptr, 0, 0, {0, 0, 0, 0}, 0, 0, 0, 0, nullptr};

bool is_sym(const t_atom &a) { return a.a_type == ATOM_SYMBOL && a.a_w.w_sym; }

/* ---- dictionary reading --------------------------------------------------- */

bool has(t_dictionary *d, const std::string &key) { return dictionary_hasentry(d, S(key.c_str())) != 0; }

t_symbol *atom_to_symbol(const t_atom &a) {
  if (is_sym(a)) return a.a_w.w_sym;
  if (a.a_type == ATOM_OBJECT && a.a_w.w_obj && object_classname(a.a_w.w_obj) == S("string"))
    return S(string_getptr(a.a_w.w_obj));
  return nullptr;
}

// The default also stands in for a value that is there but is neither a symbol nor a string
// object.
t_symbol *get_sym(t_dictionary *d, const std::string &key, t_symbol *def) {
  t_atom a;
  if (dictionary_getatom(d, S(key.c_str()), &a) == 0) {
    if (t_symbol *s = atom_to_symbol(a)) return s;
  }
  return def;
}

/* a value by platform: the key, else its "_mac" form */
t_symbol *get_sym_platform(t_dictionary *d, const std::string &key, t_symbol *def) {
  if (has(d, key)) return get_sym(d, key, def);
  return get_sym(d, key + "_mac", def);
}

// The plain key wins when both exist: "flags_mac" is read only if there is no "flags".
long get_long_platform(t_dictionary *d, const std::string &key, long def) {
  std::string k = has(d, key) ? key : key + "_mac";
  t_atom_long v = def;
  if (dictionary_getlong(d, S(k.c_str()), &v) != 0) return def;
  return v;
}

/* a list by edition: "%s_runtime", its "_mac" form, the key, its "_mac" form */
std::vector<t_atom> get_list_edition(t_dictionary *d, const std::string &key) {
  std::vector<t_atom> out;
  // The first key present is the only one used, even if its list is empty: a "commands_runtime"
  // hides "commands" completely, and the two are not merged.
  for (const std::string &k : {key + "_runtime", key + "_runtime_mac", key, key + "_mac"}) {
    if (!has(d, k)) continue;
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, S(k.c_str()), &ac, &av) == 0)
      for (long i = 0; i < ac; i++) {
        t_atom a = av[i];
        // String objects become symbols here because the builders that take these lists skip
        // whatever is not a symbol.
        if (t_symbol *s = atom_to_symbol(a)) atom_setsym(&a, s);
        out.push_back(a);
      }
    break;
  }
  return out;
}

/* the dictionaries of a plain list */
std::vector<t_dictionary *> get_dicts(t_dictionary *d, const char *key) {
  // The pointers are borrowed from d: they hold only while d lives and are not the caller's to
  // free.
  std::vector<t_dictionary *> out;
  long ac = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(d, S(key), &ac, &av) != 0) return out;
  for (long i = 0; i < ac; i++)
    if (av[i].a_type == ATOM_OBJECT && av[i].a_w.w_obj && object_classname(av[i].a_w.w_obj) == S("dictionary"))
      out.push_back((t_dictionary *)av[i].a_w.w_obj);
  return out;
}

/* ---- classes -------------------------------------------------------------- */

/* what was made while a mark is held, newest last; null without a mark */
std::vector<t_object *> *g_made;
// Native menus are listed apart from the objects because menu_free leaves them alive;
// jmenu_rollback disposes of them itself.
std::vector<t_sysmenu *> *g_made_natives;

void made(void *x) {
  if (g_made && x) g_made->push_back((t_object *)x);
}

// Called by the free functions so that an object freed in the ordinary way is not freed a second
// time by a later rollback.
void unmade(void *x) {
  if (!g_made) return;
  /* freed newest first, so this is the last one */
  auto it = std::find(g_made->rbegin(), g_made->rend(), (t_object *)x);
  // next(it).base() turns the reverse iterator into the forward one for the same element;
  // it.base() alone would point one past it.
  if (it != g_made->rend()) g_made->erase(std::next(it).base());
}

std::map<std::pair<t_jcommand *, t_symbol *>, t_symbol *> &attr_kinds();

void command_free(t_jcommand *x) {
  unmade(x);
  /* a freed command must not be found again by name, id or a pass over
     all commands; a later command may be made at the same address */
  auto &t = zek::jmenu_tables();
  auto it = t.commands.find(x->name);
  // A later command can have taken over the name, so the entry goes only if it still leads to x.
  // The menu and toolbar frees make the same test.
  if (it != t.commands.end() && it->second == x) t.commands.erase(it);
  auto o = std::find(t.command_order.rbegin(), t.command_order.rend(), x);
  if (o != t.command_order.rend()) t.command_order.erase(std::next(o).base());
  // One command can own many ids, one for each of its items plus a fixed one, so the whole table
  // is walked.
  for (auto i = t.command_ids.begin(); i != t.command_ids.end();)
    i = i->second == x ? t.command_ids.erase(i) : std::next(i);
  auto &kinds = attr_kinds();
  // The keys sort by command address first, so the range from x to x + 1 holds exactly the
  // attributes of x.
  kinds.erase(kinds.lower_bound({x, nullptr}), kinds.lower_bound({x + 1, nullptr}));
  delete x->menus;
  x->menus = nullptr;
}

void menu_free(t_jmenu *x) {
  unmade(x);
  auto &t = zek::jmenu_tables();
  /* a merged Help menu may carry a later menu's reference by now */
  if (x->native && sysmenu_getreference(x->native, JMENU_REFTAG) == (t_ptr_int)x)
    sysmenu_setreference(x->native, JMENU_REFTAG, 0);
  // As with commands, a newer menu of this name keeps its entry.
  auto it = t.menus.find(x->name);
  if (it != t.menus.end() && it->second == x) t.menus.erase(it);
  /* the native menu and the items stay: ids may still name them */
}

void menubar_free(t_jmenubar *x) {
  unmade(x);
  // Only the list goes; the menus on it are not owned by the bar.
  delete x->menus;
}

void toolbar_free(t_jtoolbar *x) {
  unmade(x);
  auto &t = zek::jmenu_tables();
  auto it = t.toolbars.find(x->name);
  if (it != t.toolbars.end() && it->second == x) t.toolbars.erase(it);
  if (x->items)
    for (t_jtoolbaritem *i : *x->items) object_free(i);
  delete x->items;
}

// Stands between a file watcher and a command: the watcher tells this object of a change, and the
// object has the command enumerated again. ob must stay first, since the struct is passed around
// as a t_object.
struct t_pathwatcher {
  t_object ob;
  t_jcommand *command;
  short path;
  t_ptr_int data;
  t_object *watcher;
};

void pathwatcher_filechanged(t_pathwatcher *x, char *, short) {
  // The null menu means all menus that list the command.
  if (x->command) jmenu_command_invalidate(x->command->name, nullptr, nullptr);
}

void pathwatcher_free(t_pathwatcher *x) {
  if (x->watcher) object_free(x->watcher);
}

// The obex offset is that of t_jcommand, so obex may be true only for the command class. reg is
// false for a class that still needs a method added before it is registered, or that is not
// registered at all.
t_class *make_class(const char *name, method freefn, long size, bool obex, bool reg) {
  t_class *c = class_new(name, nullptr, freefn, size, nullptr, 0);
  if (obex) class_obexoffset_set(c, (long)offsetof(t_jcommand, obex));
  if (reg) class_register(S("nobox"), c);
  return c;
}

/* ---- building ------------------------------------------------------------- */

t_jmenuitem *new_item(long kind, t_jmenu *menu) {
  // The parentheses zero the remaining fields. appenditem depends on it: a null native means the
  // item has no place yet, and an id of 0 means it has none.
  auto *i = new t_jmenuitem();
  i->kind = kind;
  i->menu = menu;
  i->enabled = 1;
  return i;
}

// Increments before returning, which keeps 0 free to mean "no id".
long next_id() { return ++zek::jmenu_tables().next_item_id; }

// Drops an id from each table only where the entry still belongs to this item or its command. Must
// run before the item is deleted, or jmenuitem_fromid would return a dangling pointer.
void forget_ids(t_jmenuitem *i) {
  auto &t = zek::jmenu_tables();
  if (!i->id) return;
  auto c = t.command_ids.find(i->id);
  if (c != t.command_ids.end() && c->second == i->command) t.command_ids.erase(c);
  auto m = t.item_ids.find(i->id);
  if (m != t.item_ids.end() && m->second == i) t.item_ids.erase(m);
}

// Keeps the list free of duplicates, so that an invalidation enumerates each menu once.
void add_menu_to_command(t_jcommand *c, t_jmenu *m) {
  if (!c || !m) return;
  for (t_jmenu *x : *c->menus)
    if (x == m) return;
  c->menus->push_back(m);
}

/* whether showing sub inside menu would put a menu inside itself */
bool contains(t_jmenu *outer, t_jmenu *inner, std::set<t_jmenu *> &seen) {
  if (outer == inner) return true;
  // seen stops the walk at menus already searched: one shared by two parents is searched once, and
  // a loop that already exists cannot trap it.
  if (!outer || !seen.insert(outer).second) return false;
  for (t_jmenuitem *i : *outer->items)
    if (i->submenu && contains(i->submenu, inner, seen)) return true;
  return false;
}
// Searches downwards from sub for menu. If A already shows B, adding A to B asks whether B can be
// reached from A, finds it and refuses. A menu added to itself is caught at the first comparison.
bool would_cycle(t_jmenu *menu, t_jmenu *sub) {
  std::set<t_jmenu *> seen;
  return contains(sub, menu, seen);
}

// after counts from 1 while the vector counts from 0, so the new item is found at items[after]:
// inserted after item 2, it is the third item, items[2]. The text "x" lasts only until the lines
// below turn the item into a separator.
void insert_app_separator(long after) {
  t_sysmenu *app = zek::sysmenu_appmenu();
  sysmenu_insertitem(app, after, "x");
  app->items[after].separator = true;
  app->items[after].enabled = false;
  app->items[after].text = "-";
}

// Adds the item to the menu's own list and to a native menu. That is normally the menu's own
// native, but after the preferences command has been met, appindex is set and all that follows
// goes into the application menu, each item after the last.
void appenditem(t_jmenu *menu, t_jmenuitem *item, const char *text) {
  menu->items->push_back(item);
  t_sysmenu *app = zek::sysmenu_appmenu();
  if (item->kind == JMENUITEM_SEPARATOR) {
    if (menu->appindex) {
      insert_app_separator(menu->appindex);
      menu->appindex++;
    } else {
      sysmenu_appendseparator(menu->native);
    }
    // Returns before the item is written to: the separator is one object shared by all menus, so a
    // native or index stored in it would be wrong for the others.
    return;
  }
  bool carried = false;
  // The application menu can already hold a Preferences item. The command then takes that one over
  // instead of getting an item of its own, and the rest of this menu follows it there.
  if (item->kind == JMENUITEM_COMMAND && item->command && item->command->name == S("preferences") &&
      !menu->appindex) {
    long p = 0;
    for (size_t k = 0; k < app->items.size(); k++)
      if (app->items[k].cmdid == SYSMENU_CMD_PREFERENCES) p = (long)k + 1;
    if (p) {
      sysmenu_setitem(app, p, 1);
      // With Preferences at 3, this separator takes 3 and Preferences moves to 4. The item after
      // it is then 5, the second separator lands at 6, and appindex becomes 5, so the next item
      // goes in at 6, ahead of that separator.
      insert_app_separator(p - 1);
      p++;
      /* after the item that follows Preferences */
      insert_app_separator(p + 1);
      menu->appindex = p + 1;
      item->native = app;
      item->index = (short)p;
      carried = true;
    }
  }
  // Skipped for the carried Preferences item, which already has its native menu and index.
  if (!item->native) {
    if (menu->appindex) {
      sysmenu_insertitem(app, menu->appindex, text);
      item->native = app;
      item->index = (short)(menu->appindex + 1);
      menu->appindex++;
    } else {
      item->native = menu->native;
      // A label of "-" gives a native separator, yet the item stays a full one with its own index.
      if (text && !std::strcmp(text, "-")) sysmenu_appendseparator(menu->native);
      else sysmenu_appenditem(menu->native, text);
      item->index = (short)sysmenu_itemcount(menu->native);
    }
  }
  if (item->kind == JMENUITEM_COMMAND && item->command) {
    t_jcommand *c = item->command;
    // The carried item keeps SYSMENU_CMD_PREFERENCES as its native command id; the other items
    // send their own item id.
    if (!carried) sysmenu_cmdid_set(item->native, item->index, item->id);
    if (item->shortcut.has)
      sysmenu_setshortcut(item->native, item->index, 1, item->shortcut.key, item->shortcut.modifiers, 0,
                          item->shortcut.glyph);
    if (c->state) sysmenu_checkitem(item->native, item->index, 1);
    if (c->icon && c->icon->s_name[0]) zek::sysmenu_seticonname(item->native, item->index, c->icon);
    if (item->id) {
      auto &t = zek::jmenu_tables();
      // Both tables learn the id: one leads to the command to run, the other to the item chosen.
      // cmdid holds only the latest id, but a command shown in two menus is still found by either.
      t.command_ids[item->id] = c;
      t.item_ids[item->id] = item;
      c->cmdid = item->id;
    }
  } else if (item->kind == JMENUITEM_SUBMENU && item->submenu) {
    sysmenu_assignsubmenu(item->native, item->index, item->submenu->native);
  }
  // Comes last because native and index are settled only by now; native items are taken to start
  // enabled.
  if (!item->enabled) sysmenu_setitem(item->native, item->index, 0);
}

// Separators take up a position too: the items A, separator, B get the indexes 1 and 3 for A and
// B. Items placed in another native menu keep the index they were given there.
void renumber(t_jmenu *menu) {
  long n = 0;
  for (t_jmenuitem *i : *menu->items) {
    ++n;
    if (i != &g_separator && i->native == menu->native) i->index = (short)n;
  }
}

void clear_commands(t_jmenu *menu, t_jcommand *command, int depth);

void clear_submenu(t_jmenu *sub, t_jcommand *command, int depth) {
  if (!sub) return;
  // A submenu can have been freed while an item still points at it, so it is tested before its
  // items are touched.
  if (!object_valid((t_object *)sub)) {
    cpost("bad submenu\n");
    return;
  }
  clear_commands(sub, command, depth + 1);
}

void clear_commands(t_jmenu *menu, t_jcommand *command, int depth) {
  // The depth limit ends the recursion even if the submenus should form a loop.
  if (!menu || !command || depth > 64) return;
  auto &items = *menu->items;
  // Goes from the last item to the first, so erasing one leaves the positions still to be visited
  // unchanged.
  for (long k = (long)items.size() - 1; k >= 0; k--) {
    t_jmenuitem *i = items[k];
    if (i == &g_separator || i->command != command) continue;
    // An item that shows its command's enumeration as a submenu stays where it is; only the
    // submenu is detached and emptied. If the item were removed, the next enumeration would put it
    // at the end of the menu.
    if (i->kind == JMENUITEM_COMMAND && i->submenu) {
      t_jmenu *sub = i->submenu;
      sysmenu_assignsubmenu(i->native, i->index, nullptr);
      long was = command->flags;
      command->flags &= ~JCOMMAND_SUBMENU;
      clear_submenu(sub, command, depth);
      command->flags = was;
      auto &t = zek::jmenu_tables();
      auto m = t.menus.find(sub->name);
      // The name is given up too, so the next enumeration finds no menu under it and makes a new
      // one.
      if (m != t.menus.end() && m->second == sub) t.menus.erase(m);
      continue;
    }
    if (i->kind == JMENUITEM_COMMAND) {
      // Keeps a marked item as long as its command has JCOMMAND_SUBMENU set; the branch above
      // clears that flag when such items have to go.
      if ((command->flags & JCOMMAND_SUBMENU) && (i->flags & 1)) continue;
      forget_ids(i);
    } else if (i->kind == JMENUITEM_SUBMENU) {
      clear_submenu(i->submenu, command, depth);
    }
    // The native item goes first, while i->index is still right. With items at 1 to 4, deleting 2
    // then turns 3 into 2 and 4 into 3 in the loop below.
    sysmenu_deleteitem(i->native, i->index);
    items.erase(items.begin() + k);
    /* later items of the same native menu moved up by one */
    for (size_t j = k; j < items.size(); j++)
      if (items[j] != &g_separator && items[j]->native == i->native && items[j]->index > i->index) items[j]->index--;
    // Deleted only now, since the loop above still reads its native and index.
    delete i;
  }
  renumber(menu);
}

/* every item of a menu, whatever its command */
void clear_all(t_jmenu *menu) {
  for (t_jmenuitem *i : *menu->items) {
    // The shared separator is not this menu's to delete.
    if (i == &g_separator) continue;
    forget_ids(i);
    delete i;
  }
  menu->items->clear();
  sysmenu_deleteallitems(menu->native);
}

// jmenu_new files the menu by name, which is how a later enumeration finds it again with
// jmenu_lookup.
t_jmenu *make_bare_menu(t_symbol *name, t_symbol *label, t_symbol *navkey) {
  t_symbol *e = zek::jmenu_empty();
  return jmenu_new(name, label, e, nullptr, nullptr, nullptr, nullptr, nullptr, navkey, 0, nullptr);
}

/* An interface file may name any message as a command's "enummsg"; only an
   untyped method takes the menu and command pointers it is called with, and
   a typed one would read them as atoms. */
bool is_enumerator(t_object *o, t_symbol *msg) {
  t_messlist *m = class_fastmess(object_class(o), msg);
  return m && m->m_type[0] == ATOM_UNTYPED;
}

void enumerate(t_jmenu *menu, t_jcommand *command) {
  // A menu with this flag was itself filled by an enumeration and is also on the command's list.
  // Without the test, an invalidation would enumerate the command inside its own result.
  if (!menu || !command || (menu->flags & JMENU_ENUMERATED)) return;
  t_jmenu *target = menu;
  if (command->flags & JCOMMAND_SUBMENU) {
    char name[512];
    // The name is derived from the command, so a command "recent" reuses the menu "recent_submenu"
    // if it is still filed.
    std::snprintf(name, sizeof name, "%s_submenu", command->name->s_name);
    t_jmenu *sub = jmenu_lookup(S(name));
    if (sub) clear_all(sub);
    else {
      char nk[2] = {(char)command->navkey, 0};
      sub = make_bare_menu(S(name), command->label, S(nk));
    }
    if (!sub) return;
    sub->flags |= JMENU_ENUMERATED;
    target = sub;
  }
  // The object is taken from the symbol at the time of the call, which is why
  // jmenu_command_invalidate can put another owner behind it for a moment.
  t_object *o = command->enumtarget ? (t_object *)command->enumtarget->s_thing : nullptr;
  if (o && object_valid(o) && command->enummsg && command->enummsg != zek::jmenu_empty() &&
      is_enumerator(o, command->enummsg)) {
    object_method(o, command->enummsg, target, command);
  } else {
    // When no valid object answers the message, one item marked 1 fills the list in its place.
    t_jmenuitem *it = nullptr;
    jmenu_addenum2(target, command, "standin", &it);
    if (it) it->flags |= 1;
  }
  if (target != menu) {
    // If the command already has an item here, the new submenu is hung on it, so the item keeps
    // its place. Only a menu without one gets a new item, below.
    for (t_jmenuitem *i : *menu->items)
      if (i != &g_separator && i->command == command) {
        if (i->submenu) sysmenu_assignsubmenu(i->native, i->index, nullptr);
        i->submenu = target;
        sysmenu_assignsubmenu(i->native, i->index, target->native);
        return;
      }
    t_jmenuitem *i = jmenu_addsubmenu(menu, target, command);
    if (i) {
      // Turned from a submenu item into a command item so that clear_commands takes the branch
      // that keeps it and just empties its submenu.
      i->kind = JMENUITEM_COMMAND;
      i->flags |= 1;
    }
  }
}

bool is_symlink(short path, const char *name) {
  char folder[4096];
  if (path_folderpath(path, folder, sizeof folder)) return false;
  std::string full = std::string(folder) + "/" + name;
  struct stat st;
  // lstat looks at the link itself, where stat would follow it. If the file cannot be examined,
  // the answer is no.
  return lstat(full.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Fills menu with the files of a folder. The bits of flags add up: 1 makes submenus of folders, 2
// strips the suffix from the text, 4 adds "..." to it. So 3 walks folders and strips suffixes.
void enumerate_path(t_jmenu *menu, t_jcommand *command, short path, long flags, t_jmenu_filefilter filter,
                    long typeflags, t_hashtab *table, int depth) {
  if (!menu || !command) return;
  clear_commands(menu, command, 0);
  t_fourcc types[64];
  short count = 0;
  // With no typeflags count stays 0, which lets files of all types through the test further down.
  if (typeflags) typelist_make(types, typeflags, &count);
  t_folderstate *s = path_openfolder(path);
  if (!s) return;
  struct Entry {
    std::string name;
    t_fourcc type;
  };
  // The names are gathered first and the folder closed, so the recursion below does not hold one
  // folder open for each level.
  std::vector<Entry> entries;
  char name[ZEK_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(s, &type, name, 1)) entries.push_back({name, type});
  path_closefolder(s);
  for (const Entry &e : entries) {
    // Names that begin with a dot are left out, which covers "." and "..".
    if (e.name[0] == '.') continue;
    if (e.type == FILETYPE_FOLDER) {
      if (!(flags & 1)) continue;
      /* a linked folder can lead back up the tree */
      if (depth >= ENUMERATE_DEPTH || is_symlink(path, e.name.c_str())) continue;
      short sub_path = 0;
      if (path_getpath(path, e.name.c_str(), &sub_path)) continue;
      // Only the last part of the path goes into the name, so a folder "a" inside a folder "a"
      // finds the menu "enumeratepath_a" that is being filled. would_cycle then sees the menu
      // inside itself, and the folder is skipped with an error.
      std::string subname = "enumeratepath_" + e.name;
      t_jmenu *sub = jmenu_lookup(S(subname.c_str()));
      if (sub && would_cycle(menu, sub)) {
        error("jmenu: %s: submenu cycle", subname.c_str());
        continue;
      }
      if (sub) clear_commands(sub, command, 0);
      else sub = make_bare_menu(S(subname.c_str()), S(e.name.c_str()), zek::jmenu_empty());
      if (!sub) continue;
      // JMENU_ENUMERATED keeps enumerate out of this menu. JMENU_LEAVES makes jmenu_clearenums
      // take it off the command's list once it is emptied.
      sub->flags |= JMENU_ENUMERATED | JMENU_LEAVES;
      jmenu_addsubmenu(menu, sub, command);
      enumerate_path(sub, command, sub_path, flags, filter, typeflags, table, depth + 1);
      continue;
    }
    if (count > 0 && !typelist_included(e.type, types, count)) continue;
    // A filter that returns nonzero leaves the file out.
    if (filter && filter(e.type, e.name.c_str(), path)) continue;
    char text[ZEK_FILENAME_CHARS + 4];
    std::snprintf(text, sizeof text, "%s", e.name.c_str());
    if (flags & 2) fileformat_stripsuffix(text, count > 0 ? types : nullptr, count > 0 ? count : 0);
    // The last argument is the room left in text, less one byte for the terminator.
    if (flags & 4) std::strncat(text, "...", sizeof text - std::strlen(text) - 1);
    long id = jmenu_addenum(menu, command, text);
    // The table is keyed by the item id cast to a symbol pointer, not by a real symbol. The entry
    // keeps the full file name, which the menu text may have lost, and jmenu_enumerate_getfile
    // reads it back.
    if (table && id) hashtab_store(table, (t_symbol *)(t_ptr_int)id, (t_object *)zek::jenum_new(S(e.name.c_str()), path, e.type, 0));
  }
}

// Modifiers are found by searching the text for their names, and the last character is the key:
// "shift-ctrl-S" gives modifiers 1 + 4 = 5 and the key S. Text with "del" in it replaces the key
// and sets a glyph. Empty or null text leaves has at 0, meaning no shortcut.
void parse_shortcut(t_jshortcut &sc, const char *text) {
  sc = {0, 0, 0, 0};
  if (!text || !*text) return;
  std::string t = text;
  if (t.find("shift") != std::string::npos) sc.modifiers |= 1;
  if (t.find("alt") != std::string::npos || t.find("opt") != std::string::npos) sc.modifiers |= 2;
  if (t.find("ctrl") != std::string::npos) sc.modifiers |= 4;
  sc.key = (unsigned char)t.back();
  if (t.find("del") != std::string::npos) {
    sc.key = 9;
    sc.glyph = 23;
  }
  sc.has = 1;
}

} // namespace

/* ---- module state --------------------------------------------------------- */

zek::JmenuTables &zek::jmenu_tables() {
  // Reaching for the tables is what triggers a pending read of the interface file, so a look-up by
  // name sees the commands of that file without its caller having to load anything.
  interface_read_pending();
  // Allocated and not destroyed at exit, so the free functions can still use the tables while the
  // program shuts down.
  static auto *t = new JmenuTables;
  return *t;
}

t_symbol *zek::jmenu_empty() { return S(""); }

t_jmenu *zek::jmenu_fromnative(t_sysmenu *native) {
  t_jmenu *m = (t_jmenu *)sysmenu_getreference(native, JMENU_REFTAG);
  // The reference is a bare address kept in the native menu, so it is checked before use.
  return m && object_valid((t_object *)m) ? m : nullptr;
}

t_jenum *zek::jenum_new(t_symbol *filename, short path, t_fourcc type, t_ptr_int data) {
  jmenu_init();
  auto *e = (t_jenum *)object_alloc(g_jenum_class);
  if (!e) return nullptr;
  e->filename = filename;
  e->path = path;
  e->type = type;
  e->data = data;
  return e;
}

void jmenu_update_method(t_jmenu *x, t_object *target); /* processing */

extern "C" void jmenu_init(void) {
  if (g_command_class) return;
  g_command_class = make_class("command", as_method(command_free), sizeof(t_jcommand), true, true);
  // The menu class is registered only after its "update" method has been added.
  g_menu_class = make_class("menu", as_method(menu_free), sizeof(t_jmenu), false, false);
  class_addmethod(g_menu_class, as_method(jmenu_update_method), "update", ATOM_UNTYPED, 0);
  class_register(S("nobox"), g_menu_class);
  g_menubar_class = make_class("jmenubar", as_method(menubar_free), sizeof(t_jmenubar), false, true);
  g_toolbar_class = make_class("toolbar", as_method(toolbar_free), sizeof(t_jtoolbar), false, true);
  g_toolbaritem_class = make_class("toolbaritem", nullptr, sizeof(t_jtoolbaritem), false, true);
  g_jenum_class = make_class("jenum", nullptr, sizeof(t_jenum), false, true);
  g_watcher_class = make_class("jmenu_pathwatcher", as_method(pathwatcher_free), sizeof(t_pathwatcher), false, false);
  class_addmethod(g_watcher_class, as_method(pathwatcher_filechanged), "filechanged", ATOM_UNTYPED, 0);
  // Comes last: it can start the reading of the interface file, which makes objects of the classes
  // above. Their calls to jmenu_init return at once, since g_command_class is set.
  zek::jmenu_tables();
}

/* ---- reading the interface ------------------------------------------------ */

extern "C" long jmenu_interface_fromjsonfile(const char *filename, short path) {
  jmenu_init();
  t_dictionary *file = nullptr;
  if (!filename || dictionary_read(filename, path, &file) != 0 || !file) return -1;
  t_object *inner = nullptr;
  if (dictionary_getdictionary(file, S("interface"), &inner) != 0 || !inner) {
    object_free(file);
    return -1;
  }
  /* detach it: the file dictionary goes, the interface stays */
  dictionary_chuckentry(file, S("interface"));
  object_free(file);
  auto &t = zek::jmenu_tables();
  // Commands and menus took only symbols and numbers from the earlier dictionary, so they survive
  // its release.
  if (t.interface) object_free(t.interface);
  t.interface = (t_dictionary *)inner;
  return jmenu_interface_fromdictionary(t.interface);
}

extern "C" long jmenu_interface_fromfile(const char *filename, short path) {
  if (!filename) return -1;
  char name[ZEK_FILENAME_CHARS];
  std::snprintf(name, sizeof name, "%s", filename);
  t_fileinfo info;
  if (path_fileinfo(name, path, &info) != 0) return -1;
  /* only JSON or plain text is read */
  std::string n = name;
  // Either the file type or the name is enough: "zekinterface.json" passes by its suffix whatever
  // its type. The size test asks for at least one character before ".json".
  bool json = info.type == FILETYPE_JSON || info.type == ZEK_FOURCC('T', 'E', 'X', 'T') ||
              (n.size() > 5 && n.compare(n.size() - 5, 5, ".json") == 0);
  if (!json) return -1;
  return jmenu_interface_fromjsonfile(name, path);
}

extern "C" long jmenu_interface_fromdictionary(t_dictionary *d) {
  jmenu_init();
  if (!d) return -1;
  // The order matters, since names are resolved as each thing is built: menus look up commands,
  // and bars and toolbars look up both. For the same reason a submenu has to stand before its
  // parent in "menus", or the parent reports it as undefined.
  for (t_dictionary *c : get_dicts(d, "commands")) jcommand_fromdictionary(c);
  for (t_dictionary *m : get_dicts(d, "menus")) jmenu_fromdictionary(m);
  t_object *bar = nullptr;
  if (dictionary_getdictionary(d, S("menubar"), &bar) == 0 && bar) {
    t_jmenubar *b = jmenubar_fromdictionary((t_dictionary *)bar, nullptr, S("menus"));
    if (b) zek::jmenu_tables().menubar = b;
  }
  for (t_dictionary *tb : get_dicts(d, "toolbars")) jtoolbar_fromdictionary(tb);
  return 0;
}

extern "C" t_dictionary *jmenu_interface_getdictionary(void) { return zek::jmenu_tables().interface; }

/* ---- marks ------------------------------------------------------------------ */

zek::JmenuMark zek::jmenu_mark() {
  jmenu_init();
  // Made at the first mark and kept from then on, so later objects are still recorded; each mark
  // is just a position in these lists.
  if (!g_made) g_made = new std::vector<t_object *>, g_made_natives = new std::vector<t_sysmenu *>;
  JmenuMark m;
  m.tables = jmenu_tables();
  // Whole copies, because appenditem can add to the application menu and jmenubar_addmenu to the
  // Help menu.
  m.app_items = sysmenu_appmenu()->items;
  t_sysmenu *help = sysmenu_helpmenu();
  m.help_items = help->items;
  m.help_reference = sysmenu_getreference(help, JMENU_REFTAG);
  t_sysmenubar *b = sysmenu_getbar();
  // The bar's menus are copied out before the bar obtained here is destroyed.
  m.bar = b->menus;
  sysmenu_destroybar(b);
  m.made = g_made->size();
  m.natives = g_made_natives->size();
  return m;
}

void zek::jmenu_rollback(const JmenuMark &mark) {
  if (!g_made) return;
  auto &t = jmenu_tables();
  /* the tables first: the frees below then find nothing of theirs to erase */
  t_dictionary *interface = t.interface;
  t = mark.tables;
  // The current interface pointer is kept: a load after the mark can have freed the dictionary the
  // marked tables point to.
  t.interface = interface;
  // Frees the newest first until the list is as long as at the mark: marked at 10 with 13 now, the
  // last three go.
  while (g_made->size() > mark.made) {
    t_object *o = g_made->back();
    if (object_classname(o) == S("menu")) {
      /* the items and the native menu are the menu's owner's to free */
      auto *m = (t_jmenu *)o;
      // menu_free leaves the items alone, so they are deleted here, before the object that holds
      // the list goes.
      for (t_jmenuitem *i : *m->items)
        if (i != &g_separator) delete i;
      delete m->items;
      m->items = nullptr;
    }
    object_free(o);
    // The free functions normally take the object off the list through unmade. If it is still
    // there it has to be removed here, or the loop would free it again.
    if (!g_made->empty() && g_made->back() == o) g_made->pop_back();
  }
  // Follows the objects because menu_free still reads its menu's native.
  while (g_made_natives->size() > mark.natives) {
    sysmenu_dispose(g_made_natives->back());
    g_made_natives->pop_back();
  }
  t_sysmenu *app = sysmenu_appmenu(), *help = sysmenu_helpmenu();
  // Puts back the items as they were at the mark, including the state of a Preferences item that
  // was taken over.
  app->items = mark.app_items;
  help->items = mark.help_items;
  sysmenu_setreference(help, JMENU_REFTAG, mark.help_reference);
  _sysmenubar bar;
  bar.menus = mark.bar;
  sysmenu_setbar(&bar);
}

/* ---- lookup --------------------------------------------------------------- */

template <class M, class K> static typename M::mapped_type find_in(M &m, K k) {
  // Uses find and not the index operator, which would add a null entry for each unknown name or
  // id.
  auto it = m.find(k);
  return it == m.end() ? nullptr : it->second;
}

extern "C" t_jcommand *jcommand_lookup(t_symbol *name) { return find_in(zek::jmenu_tables().commands, name); }
extern "C" t_jmenu *jmenu_lookup(t_symbol *name) { return find_in(zek::jmenu_tables().menus, name); }
extern "C" t_jtoolbar *jtoolbar_lookup(t_symbol *name) { return find_in(zek::jmenu_tables().toolbars, name); }
extern "C" t_jcommand *jcommand_fromid(long id) { return find_in(zek::jmenu_tables().command_ids, id); }
extern "C" t_jmenuitem *jmenuitem_fromid(long id) { return find_in(zek::jmenu_tables().item_ids, id); }

/* ---- commands ------------------------------------------------------------- */

namespace {

/* the matching kind of each command attribute, by command and name */
std::map<std::pair<t_jcommand *, t_symbol *>, t_symbol *> &attr_kinds() {
  static auto *m = new std::map<std::pair<t_jcommand *, t_symbol *>, t_symbol *>;
  return *m;
}

bool item_matches(t_jmenuitem *i, long position, t_symbol *kind, const t_atom &v) {
  // Three ways to match a value: "index" compares the place in the menu counted from 0, "number"
  // the number at the start of the text, so "12 pt" matches 12, and any other kind the whole text
  // against a symbol.
  if (kind == S("index")) return v.a_type == ATOM_LONG && position == v.a_w.w_long;
  char text[SYSMENU_TEXT_MAX + 1];
  sysmenu_gettext(i->native, i->index, text);
  if (kind == S("number")) {
    char *end = nullptr;
    long n = std::strtol(text, &end, 10);
    return end != text && v.a_type == ATOM_LONG && n == v.a_w.w_long;
  }
  return is_sym(v) && !std::strcmp(v.a_w.w_sym->s_name, text);
}

void mark_matching(t_jcommand *x, t_symbol *kind, const t_atom &v, long check) {
  for (t_jmenu *m : *x->menus) {
    long position = -1;
    for (t_jmenuitem *i : *m->items) {
      // Counted before the test below, so separators and other commands' items count too: after
      // one item and a separator, the next is at position 2.
      position++;
      if (i == &g_separator || i->kind != JMENUITEM_COMMAND || i->command != x) continue;
      if (item_matches(i, position, kind, v)) sysmenu_checkitem(i->native, i->index, check);
    }
  }
}

/* a command attribute's set filter: the check mark follows the value */
t_zek_err attr_set_filter(t_jcommand *x, t_object *attr, long ac, t_atom *av) {
  if (!x || !attr) return 0;
  t_symbol *name = ((t_attr *)attr)->name;
  auto k = attr_kinds().find({x, name});
  if (k == attr_kinds().end()) return 0;
  long oc = 0;
  t_atom *ov = nullptr;
  // The filter runs while the attribute still has its old value, so the old mark can be found and
  // removed. Removing comes before setting; otherwise setting the same value again would lose the
  // mark.
  if (object_attr_getvalueof(x, name, &oc, &ov) == 0 && oc > 0 && ov) mark_matching(x, k->second, ov[0], 0);
  sysmem_freeptr(ov);
  // The empty symbol selects nothing and leaves all items unchecked.
  if (ac > 0 && av && !(is_sym(av[0]) && av[0].a_w.w_sym == zek::jmenu_empty()))
    mark_matching(x, k->second, av[0], 1);
  return 0;
}

} // namespace

extern "C" t_jcommand *jcommand_new(t_symbol *name, t_symbol *label, t_symbol *target, t_symbol *enumtarget,
                                    t_symbol *enummsg, t_symbol *invmsg, t_symbol *invlabel, t_symbol *shortcut,
                                    long flags, t_symbol *navkey, t_symbol *icon, t_symbol *downicon,
                                    t_symbol *caption, t_symbol *downcaption, t_symbol *cluename, long attrcount,
                                    t_atom *attrs) {
  jmenu_init();
  if (!name) return nullptr;
  t_symbol *e = zek::jmenu_empty();
  auto *x = (t_jcommand *)object_alloc(g_command_class);
  if (!x) return nullptr;
  x->menus = new std::vector<t_jmenu *>;
  x->name = name;
  x->label = label ? label : e;
  x->target = target ? target : S("zek");
  x->enumtarget = enumtarget;
  x->enummsg = enummsg ? enummsg : e;
  x->invmsg = invmsg ? invmsg : e;
  x->invlabel = invlabel ? invlabel : e;
  x->icon = icon;
  x->downicon = downicon;
  x->caption = caption;
  x->downcaption = downcaption;
  x->extra = nullptr;
  x->cluename = cluename ? cluename : e;
  x->flags = flags;
  // The check state starts from the flags, and appenditem copies it to each item added.
  x->state = (flags & JCOMMAND_CHECKED) ? 1 : 0;
  x->navkey = navkey && navkey->s_name[0] ? (unsigned char)navkey->s_name[0] : 0;
  jcommand_setshortcut(x, shortcut ? shortcut->s_name : "");
  /* each attribute moves the check mark among the command's items */
  for (long i = 0; i < attrcount && attrs; i++) {
    /* an entry of the file that is no dictionary (a list, a string) names
       no attribute */
    if (!atomisdictionary(attrs + i)) continue;
    auto *ad = (t_dictionary *)attrs[i].a_w.w_obj;
    t_symbol *an = get_sym(ad, "name", nullptr), *ty = get_sym(ad, "type", nullptr);
    if (!an) continue;
    t_atom zero;
    atom_setlong(&zero, 0);
    t_object *attr = attribute_new_atoms(an->s_name, S("atom"), 771, 1, &zero);
    if (!attr) continue;
    // The kind has to be on record for the set filter to do anything. Without a "type" it is
    // "name", which compares the item's text.
    attr_kinds()[{x, an}] = ty ? ty : S("name");
    attr_addfilterset_proc(attr, as_method(attr_set_filter));
    object_addattr(x, attr);
  }
  auto &t = zek::jmenu_tables();
  // A duplicate is reported but still made, and it takes over the name. The earlier command stays
  // in command_order and stays reachable through its ids.
  if (t.commands.count(name)) cpost("jcommand_new: duplicate command for %s\n", name->s_name);
  t.commands[name] = x;
  t.command_order.push_back(x);
  made(x);
  return x;
}

extern "C" void jcommand_setshortcut(t_jcommand *command, const char *text) {
  if (command) parse_shortcut(command->shortcut, text);
}

extern "C" t_jcommand *jcommand_fromdictionary(t_dictionary *d) {
  if (!d) return nullptr;
  t_symbol *e = zek::jmenu_empty();
  t_symbol *name = get_sym(d, "message", nullptr);
  // "message" is the one key that must be there; the others have defaults.
  if (!name) return nullptr;
  long ac = 0;
  t_atom *av = nullptr;
  // The result can be ignored: without the entry, ac and av stay at zero and null, and the command
  // gets no attributes.
  dictionary_getatoms(d, S("attributes"), &ac, &av);
  return jcommand_new(name, get_sym_platform(d, "label", e), get_sym(d, "target", S("zek")),
                      get_sym(d, "enumtarget", nullptr), get_sym(d, "enummsg", e), get_sym(d, "invmsg", e),
                      get_sym_platform(d, "invlabel", e), get_sym_platform(d, "shortcut", e),
                      get_long_platform(d, "flags", 0), get_sym(d, "navkey", e), get_sym(d, "icon", nullptr),
                      get_sym(d, "downicon", nullptr), get_sym(d, "caption", nullptr),
                      get_sym(d, "downcaption", nullptr), get_sym(d, "cluename", e), ac, av);
}

extern "C" void jmenu_command_setid(t_symbol *name, long id) {
  t_jcommand *c = jcommand_lookup(name);
  auto &t = zek::jmenu_tables();
  // The first owner of an id keeps it. The entry made here remains even after appenditem has
  // changed cmdid to an item id, so the fixed id goes on finding the command.
  if (!c || !id || t.command_ids.count(id)) return;
  t.command_ids[id] = c;
  c->cmdid = id;
}

/* ---- menus ---------------------------------------------------------------- */

extern "C" t_jmenu *jmenu_new(t_symbol *name, t_symbol *label, t_symbol *enabler, t_symbol *icon, t_symbol *downicon,
                              t_symbol *caption, t_symbol *downcaption, t_symbol *defaultcommand, t_symbol *navkey,
                              long count, t_atom *names) {
  jmenu_init();
  t_symbol *e = zek::jmenu_empty();
  auto *x = (t_jmenu *)object_alloc(g_menu_class);
  if (!x) return nullptr;
  auto &t = zek::jmenu_tables();
  x->items = new std::vector<t_jmenuitem *>;
  x->name = name ? name : e;
  x->label = label ? label : e;
  x->enabler = enabler ? enabler : e;
  x->icon = icon;
  x->downicon = downicon;
  x->caption = caption;
  x->downcaption = downcaption;
  x->defaultcommand = defaultcommand;
  x->navkey = navkey && navkey->s_name[0] ? (unsigned char)navkey->s_name[0] : 0;
  // Filed before its items are added, so a menu that lists its own name finds itself below and is
  // turned away as a cycle.
  t.menus[x->name] = x;
  const char *title = x->label->s_name;
  char marker[2] = {0x14, 0}; /* the application menu's one-character title */
  if (x->label == S("<apple>")) title = marker;
  x->native = sysmenu_new(t.next_menu_id++, title);
  // The way back from the native menu, used by jmenu_fromnative.
  sysmenu_setreference(x->native, JMENU_REFTAG, (t_ptr_int)x);
  made(x);
  if (g_made_natives) g_made_natives->push_back(x->native);
  for (long i = 0; i < count && names; i++) {
    if (!is_sym(names[i])) continue;
    t_symbol *n = names[i].a_w.w_sym;
    if (n == S("-")) {
      jmenu_addseparator(x);
    } else if (t_jcommand *c = jcommand_lookup(n)) {
      jmenu_add(x, c);
    } else if (t_jmenu *sub = jmenu_lookup(n)) {
      if (would_cycle(x, sub)) {
        error("jmenu: %s: submenu cycle", n->s_name);
        continue;
      }
      // The submenu's enabler becomes the command of the item, and the submenu joins that
      // command's list, so invalidating the enabler reaches the submenu as well.
      t_jcommand *en = sub->enabler != e ? jcommand_lookup(sub->enabler) : nullptr;
      jmenu_addsubmenu(x, sub, en);
      if (en) add_menu_to_command(en, sub);
    } else {
      error("jmenu: %s: reference to undefined command or submenu", n->s_name);
    }
  }
  return x;
}

extern "C" t_jmenu *jmenu_fromdictionary(t_dictionary *d) {
  if (!d) return nullptr;
  t_symbol *e = zek::jmenu_empty();
  std::vector<t_atom> names = get_list_edition(d, "commands");
  return jmenu_new(get_sym(d, "id", e), get_sym_platform(d, "label", e), get_sym(d, "enabler", e),
                   get_sym(d, "icon", nullptr), get_sym(d, "downicon", nullptr), get_sym(d, "caption", nullptr),
                   get_sym(d, "downcaption", nullptr), get_sym(d, "defaultcommand", nullptr),
                   get_sym(d, "navkey", e), (long)names.size(), names.data());
}

extern "C" t_jmenuitem *jmenu_add(t_jmenu *menu, t_jcommand *command) {
  if (!menu || !command) return nullptr;
  add_menu_to_command(command, menu);
  // A command with an enumeration message adds a whole list here. The null returned then does not
  // mean failure, only that there is no single item to return.
  if (command->enummsg && command->enummsg != zek::jmenu_empty()) {
    enumerate(menu, command);
    return nullptr;
  }
  t_jmenuitem *i = new_item(JMENUITEM_COMMAND, menu);
  i->command = command;
  i->id = next_id();
  // Copied at this moment: a later jcommand_setshortcut does not change items that already exist.
  i->shortcut = command->shortcut;
  // The first command added without an enumeration becomes the default, which a toolbar uses when
  // it names the whole menu.
  if (!menu->defaultcommand) menu->defaultcommand = command->name;
  appenditem(menu, i, command->label->s_name);
  return i;
}

extern "C" t_jmenuitem *jmenu_addsubmenu(t_jmenu *menu, t_jmenu *submenu, t_jcommand *command) {
  if (!menu || !submenu) return nullptr;
  // A submenu item gets no id, so the look-ups by id do not find it.
  t_jmenuitem *i = new_item(JMENUITEM_SUBMENU, menu);
  i->submenu = submenu;
  i->command = command;
  appenditem(menu, i, submenu->label->s_name);
  return i;
}

extern "C" void jmenu_addseparator(t_jmenu *menu) {
  if (menu) appenditem(menu, &g_separator, "-");
}

// Adds one enumerated item and returns its id, or 0 on failure, so callers can test the id before
// filing data under it. Such items take neither a shortcut nor the place of default command.
extern "C" long jmenu_addenum2(t_jmenu *menu, t_jcommand *command, const char *text, t_jmenuitem **item) {
  if (item) *item = nullptr;
  if (!menu || !command) return 0;
  add_menu_to_command(command, menu);
  t_jmenuitem *i = new_item(JMENUITEM_COMMAND, menu);
  i->command = command;
  i->id = next_id();
  appenditem(menu, i, text ? text : "");
  if (item) *item = i;
  return i->id;
}

extern "C" long jmenu_addenum(t_jmenu *menu, t_jcommand *command, const char *text) {
  return jmenu_addenum2(menu, command, text, nullptr);
}

extern "C" void jmenu_clearcommands(t_jmenu *menu, t_jcommand *command) { clear_commands(menu, command, 0); }

extern "C" void jmenu_clearenums(t_jmenu *menu, t_jcommand *command) {
  if (!command) return;
  if (menu) {
    clear_commands(menu, command, 0);
    return;
  }
  auto &ms = *command->menus;
  for (size_t k = 0; k < ms.size();) {
    t_jmenu *m = ms[k];
    clear_commands(m, command, 0);
    // When an entry is erased, the next one moves into position k, so k must not advance.
    if (m->flags & JMENU_LEAVES) ms.erase(ms.begin() + k);
    else k++;
  }
}

// index is the item's place in its native menu, counted from 1, not its place in the list. The
// place of a separator gives null.
static t_jmenuitem *item_at_index(t_jmenu *menu, long index) {
  if (!menu) return nullptr;
  for (t_jmenuitem *i : *menu->items)
    if (i != &g_separator && i->index == index) return i;
  return nullptr;
}

extern "C" void jmenu_checkitem(t_jmenu *menu, long index, long state) {
  if (menu) sysmenu_checkitem(menu->native, index, state);
}

extern "C" void jmenu_enableitem(t_jmenu *menu, long index, long state) {
  if (!menu) return;
  // Kept in step with the native menu, so the item's own flag tells the same state.
  if (t_jmenuitem *i = item_at_index(menu, index)) i->enabled = state != 0;
  sysmenu_setitem(menu->native, index, state);
}

extern "C" void jmenu_markitem(t_jmenu *menu, long index, long mark) {
  if (menu) sysmenu_setmark(menu->native, index, mark);
}

/* ---- bars and toolbars ---------------------------------------------------- */

extern "C" t_jmenubar *jmenubar_new(t_symbol *name, long count, t_atom *names) {
  jmenu_init();
  auto *b = (t_jmenubar *)object_alloc(g_menubar_class);
  if (!b) return nullptr;
  b->name = name ? name : zek::jmenu_empty();
  b->menus = new std::vector<t_jmenu *>;
  made(b);
  for (long i = 0; i < count && names; i++)
    if (is_sym(names[i]))
      if (t_jmenu *m = jmenu_lookup(names[i].a_w.w_sym)) jmenubar_addmenu(b, m);
  return b;
}

extern "C" void jmenubar_addmenu(t_jmenubar *bar, t_jmenu *menu) {
  if (!bar || !menu) return;
  bar->menus->push_back(menu);
  if (menu->name == S("helpmenu")) {
    /* merged into the system Help menu, which from now on is its native */
    t_sysmenu *help = nullptr;
    sysmenu_gethelp(&help);
    // merged already (named twice, or by an earlier bar): copying again
    // would copy the Help menu into itself, doubling it each time
    if (menu->native == help) return;
    // The Help menu's length before the copy is the offset of the copied items: with 2 items
    // already there, item 1 of this menu becomes item 3.
    long at = sysmenu_itemcount(help);
    sysmenu_copyitems(menu->native, 1, sysmenu_itemcount(menu->native), help, at);
    for (t_jmenuitem *i : *menu->items)
      if (i != &g_separator && i->native == menu->native) i->native = help, i->index = (short)(i->index + at);
    // The old native must stop leading to this menu before the Help menu takes that role; from
    // here on the Help menu's reference is the one that finds it.
    sysmenu_setreference(menu->native, JMENU_REFTAG, 0);
    menu->native = help;
    sysmenu_setreference(help, JMENU_REFTAG, (t_ptr_int)menu);
  } else {
    sysmenu_insert(menu->native, 0);
  }
}

extern "C" t_jmenubar *jmenubar_fromdictionary(t_dictionary *d, t_symbol *name, t_symbol *listkey) {
  if (!d) return nullptr;
  std::vector<t_atom> names = get_list_edition(d, listkey ? listkey->s_name : "menus");
  return jmenubar_new(name ? name : get_sym(d, "id", zek::jmenu_empty()), (long)names.size(), names.data());
}

extern "C" long jtoolbar_appendcommand(t_jtoolbar *toolbar, t_symbol *name) {
  if (!toolbar || !name) return -1;
  t_jcommand *c = jcommand_lookup(name);
  t_jmenu *m = nullptr;
  /* "-", " " and "--" stay in the list: the toolbar shows them as a
     separator, a spacer and a flexible spacer */
  bool spacer = name == S("-") || name == S(" ") || name == S("--");
  if (!c && !spacer) {
    // A name that is no command can be a menu: the item keeps the menu and also gets its default
    // command, if it has one. A name that is neither adds nothing and returns -1.
    m = jmenu_lookup(name);
    if (!m) return -1;
    if (m->defaultcommand) c = jcommand_lookup(m->defaultcommand);
  }
  auto *i = (t_jtoolbaritem *)object_alloc(g_toolbaritem_class);
  if (!i) return -1;
  i->name = name;
  i->command = c;
  i->menu = m;
  toolbar->items->push_back(i);
  return 0;
}

extern "C" t_jtoolbar *jtoolbar_new(t_symbol *name, long count, t_atom *names) {
  jmenu_init();
  auto *t = (t_jtoolbar *)object_alloc(g_toolbar_class);
  if (!t) return nullptr;
  t->name = name ? name : zek::jmenu_empty();
  t->items = new std::vector<t_jtoolbaritem *>;
  // Filed by name; a later toolbar of the same name replaces this entry, which toolbar_free allows
  // for.
  zek::jmenu_tables().toolbars[t->name] = t;
  made(t);
  for (long i = 0; i < count && names; i++)
    if (is_sym(names[i])) jtoolbar_appendcommand(t, names[i].a_w.w_sym);
  return t;
}

extern "C" t_jtoolbar *jtoolbar_fromdictionary(t_dictionary *d) {
  if (!d) return nullptr;
  std::vector<t_atom> names = get_list_edition(d, "commands");
  return jtoolbar_new(get_sym(d, "id", zek::jmenu_empty()), (long)names.size(), names.data());
}

/* ---- enumerations --------------------------------------------------------- */

extern "C" void jmenu_command_invalidate(t_symbol *name, t_jmenu *menu, t_object *owner) {
  t_jcommand *c = jcommand_lookup(name);
  // Commands without an enumeration message have nothing to rebuild.
  if (!c || !c->enummsg || c->enummsg == zek::jmenu_empty()) return;
  t_symbol *o = S("owner");
  t_object *was = o->s_thing;
  // A command that enumerates through "owner" is pointed at the given owner for this call only.
  // The code up to the last line has no early return, so the earlier owner is put back.
  bool bind = owner && c->enumtarget == o;
  if (bind) o->s_thing = owner;
  if (menu) {
    jmenu_clearenums(menu, c);
    enumerate(menu, c);
  } else {
    jmenu_clearenums(nullptr, c);
    // A copy, because enumerate can add menus to the command's own list, which would invalidate an
    // iterator over it.
    std::vector<t_jmenu *> ms = *c->menus;
    for (t_jmenu *m : ms) enumerate(m, c);
  }
  if (bind) o->s_thing = was;
}

extern "C" void jmenu_enumerate_path(t_jmenu *menu, t_jcommand *command, short path, long flags,
                                     t_jmenu_filefilter filter, long typeflags, t_hashtab *table) {
  enumerate_path(menu, command, path, flags, filter, typeflags, table, 0);
}

extern "C" void jmenu_enumerate_data(t_jmenu *menu, t_jcommand *command, long, t_jmenu_enumfn fn, void *data,
                                     t_hashtab *table) {
  if (!menu || !command || !fn) return;
  clear_commands(menu, command, 0);
  // fn is asked for item 0, 1, 2 and so on until it returns zero; text is cleared for each call.
  for (long index = 0;; index++) {
    char text[SYSMENU_TEXT_MAX + 1] = {0};
    t_object *itemdata = nullptr;
    if (!fn(index, data, text, &itemdata)) break;
    // Ends the text even if fn filled the whole buffer.
    text[SYSMENU_TEXT_MAX] = 0;
    long id = jmenu_addenum(menu, command, text);
    // Filed under the item's id, as in enumerate_path, but only where fn gave an object.
    if (table && itemdata && id) hashtab_store(table, (t_symbol *)(t_ptr_int)id, itemdata);
  }
}

extern "C" long jmenu_enumerate_getfile(t_hashtab *table, long id, t_fourcc *type, char *filename, short *path,
                                        t_object **data) {
  t_object *o = nullptr;
  if (!table) return -1;
  long err = hashtab_lookup(table, (t_symbol *)(t_ptr_int)id, &o);
  if (err) return err;
  auto *e = (t_jenum *)o;
  // A table filled by jmenu_enumerate_data can hold objects of other classes, which have none of
  // these fields.
  if (!e || object_classname(o) != S("jenum")) return -1;
  if (type) *type = e->type;
  // filename must have room for ZEK_FILENAME_CHARS bytes. Any output pointer may be null.
  if (filename) std::snprintf(filename, ZEK_FILENAME_CHARS, "%s", e->filename->s_name);
  if (path) *path = e->path;
  if (data) *data = (t_object *)e->data;
  return 0;
}

extern "C" void jmenu_enumerate_symbolarray(t_jmenu *menu, t_jcommand *command, long count, t_symbol **texts,
                                            long *ids) {
  if (!menu || !command || !texts) return;
  // Adds to what is there without clearing the command's items first. ids runs parallel to texts,
  // with 0 for a separator: for A, "-", B, with 7 as the next id, it gets 7, 0, 8.
  for (long i = 0; i < count; i++) {
    if (texts[i] == S("-")) {
      jmenu_addseparator(menu);
      if (ids) ids[i] = 0;
    } else {
      long id = jmenu_addenum(menu, command, texts[i] ? texts[i]->s_name : "");
      if (ids) ids[i] = id;
    }
  }
}

extern "C" void jcommand_watchpath(t_jcommand *command, short path, t_object *data) {
  if (!command) return;
  jmenu_init();
  auto *w = (t_pathwatcher *)object_alloc(g_watcher_class);
  if (!w) return;
  w->command = command;
  w->path = path;
  w->data = (t_ptr_int)data;
  // The watcher reports to w, whose "filechanged" method invalidates the command.
  w->watcher = filewatcher_new((t_object *)w, path, "");
  if (w->watcher) filewatcher_start(w->watcher);
}

extern "C" t_jmenuitem *jmenu_getitemformenuindex(long menuidindex, t_jmenuitem **item) {
  // The upper 16 bits are the menu id and the lower 16 the item index: 0x01000003 means item 3 of
  // menu 256.
  short id = (short)(menuidindex >> 16);
  long index = menuidindex & 0xFFFF;
  t_jmenu *m = zek::jmenu_fromnative(sysmenu_menufromid(id));
  t_jmenuitem *i = item_at_index(m, index);
  if (item) *item = i;
  return i;
}

extern "C" void jmenu_delete(t_jmenu *menu) {
  // Acts on the native menu only; the t_jmenu, its items and its entry by name are not touched
  // here.
  if (menu) sysmenu_deletemh(menu->native);
}
