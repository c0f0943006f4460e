/* System menu layer: menus, items, the bar, submenus, command ids and
   reference words, kept in memory for the toolkit to show (no global menu
   bar on Linux).  Item indexes are 1-based; an index out of range does
   nothing.  Main thread only. */
#include <algorithm>
#include <cstring>
#include <set>

#include "app/interface.h"
#include "app/sysmenu_internal.h"
#include "kernel/text/utf8_cut.h"
#include "zek/zek_jdesktop.h"

namespace {

// Keeps menus as plain data in memory and gives them to the toolkit in two ways: sysmenu_barmenus
// lists the menus of the bar, and run_popup builds a pop-up from one menu and maps the answer back
// to an item. make_menu enters a menu in two lists, one to test pointers and one to search in
// creation order, and sysmenu_dispose takes it out of both. Item edits find their target through
// item_at or find_cmdid, then call changed, which moves the generation and tells the listeners.
// Reaching a list first reads any pending interface files, so the reading comes before the lookup.
constexpr t_fourcc CREATOR = ZEK_FOURCC('z', 'e', 'k', '2');

// The set behind sysmenu_isvalid: make_menu adds to it and sysmenu_dispose takes away. It is made
// with new and not deleted, so it still stands while static objects are destroyed at exit.
std::set<t_sysmenu *> &live() {
  zek::interface_read_pending();
  static auto *s = new std::set<t_sysmenu *>;
  return *s;
}
/* every menu in creation order, for the command-id lookups */
std::vector<t_sysmenu *> &ordered() {
  zek::interface_read_pending();
  static auto *v = new std::vector<t_sysmenu *>;
  return *v;
}
// Holds what callers placed in the bar. The application menu and the Help menu are added by
// sysmenu_barmenus and need not be in here.
std::vector<t_sysmenu *> &bar() {
  zek::interface_read_pending();
  static auto *v = new std::vector<t_sysmenu *>;
  return *v;
}

unsigned long g_generation = 1;
std::vector<std::pair<void *, void (*)(void *)>> &change_listeners() {
  static auto *v = new std::vector<std::pair<void *, void (*)(void *)>>;
  return *v;
}
// The loop walks the vector itself, so a listener that added or removed one from its callback
// would invalidate the iterator.
void changed() {
  ++g_generation;
  /* listeners only ask for a later update: none comes or goes while told */
  for (auto &l : change_listeners()) l.second(l.first);
}

zek::t_sysmenu_commandhandler g_handler = nullptr;
zek::t_sysmenu_popupchooser g_chooser = nullptr;
// True while run_popup waits for a choice; sysmenu_sendcommand then refuses commands, so that one
// choice is not answered twice.
bool g_popup_open = false;

t_sysmenu *g_tracked = nullptr;
// At most one tracking qelem exists; sysmenu_track frees the old one before it makes another.
t_qelem *g_trackq = nullptr;

// The range check for the calls that take an item index. With three items, 1 gives items[0], while
// 0 and 4 give null. The pointer goes into the vector, so it must not be kept across an insert or
// erase in the same menu.
SysMenuItem *item_at(t_sysmenu *m, long item) {
  if (!m || !zek::sysmenu_isvalid(m) || item < 1 || item > (long)m->items.size()) return nullptr;
  return &m->items[item - 1];
}

/* the layer's texts are at most 256 bytes, cut on a character boundary */
void copy_text(const std::string &s, char *buffer) {
  if (!buffer) return;
  size_t n = zek::utf8_cut(s, SYSMENU_TEXT_MAX);
  std::memcpy(buffer, s.data(), n);
  // The terminator follows the n copied bytes, so the caller's buffer needs one byte more than the
  // longest cut text.
  buffer[n] = 0;
}

// Makes a text that cannot turn into a separator by accident: null or empty becomes one space and
// "-Foo" becomes " -Foo". A lone "-" passes unchanged, and build_popup draws it as a separator.
std::string rule_text(const char *text) {
  std::string t = text ? text : "";
  if (t.empty()) return " ";
  /* a leading "-" would read as a separator */
  if (t[0] == '-' && t.size() > 1) return " " + t;
  return t;
}

/* the first item, in any menu, that carries the command id */
SysMenuItem *find_cmdid(long id, t_sysmenu **owner = nullptr) {
  // Items without a command carry 0, so a search for 0 would otherwise hit the first untagged
  // item.
  if (!id) return nullptr;
  for (t_sysmenu *m : ordered())
    for (auto &it : m->items)
      if (it.cmdid == id) {
        // Written on a match only; after a null result the caller's owner is as it was.
        if (owner) *owner = m;
        return &it;
      }
  return nullptr;
}

void remove_from_bar(t_sysmenu *m) {
  auto &b = bar();
  b.erase(std::remove(b.begin(), b.end(), m), b.end());
}

// Counts the items reachable from m. An item with a live submenu counts as that submenu's
// contents, not as itself: two plain items plus one whose submenu holds three give 2 + 3 = 5.
// Separators count as one each.
long subcount(t_sysmenu *m, std::set<t_sysmenu *> &path) {
  if (!path.insert(m).second) return 0; /* a cycle adds nothing */
  long n = 0;
  for (auto &it : m->items)
    n += (it.submenu && zek::sysmenu_isvalid(it.submenu)) ? subcount(it.submenu, path) : 1;
  // The path holds the menus now being descended, not all those seen, so a submenu hung on two
  // items is counted both times and only a true cycle is stopped.
  path.erase(m);
  return n;
}

// Enters the menu in both lists but does not call changed; sysmenu_new does that for its callers.
t_sysmenu *make_menu(short id, const char *title) {
  auto *m = new _sysmenu;
  m->id = id;
  m->title = title ? title : "";
  live().insert(m);
  ordered().push_back(m);
  return m;
}

} // namespace

/* ---- what the toolkit side and the command menus share ------------------ */

t_sysmenu *zek::sysmenu_appmenu() {
  /* the interface extends this menu: read first, so that its building
     never starts inside the menu's own making */
  zek::interface_read_pending();
  static t_sysmenu *m = [] {
    t_sysmenu *a = make_menu(1, "Zek");
    sysmenu_appendrawitem(a, "About Zek");
    sysmenu_cmdid_set(a, 1, SYSMENU_CMD_ABOUT);
    sysmenu_appendrawitem(a, "Preferences...");
    sysmenu_cmdid_set(a, 2, SYSMENU_CMD_PREFERENCES);
    sysmenu_setcmd(a, 2, ',');
    /* disabled until a command stands for it */
    sysmenu_setitem(a, 2, 0);
    sysmenu_appendseparator(a);
    sysmenu_appendrawitem(a, "Quit Zek");
    // Indexes follow the order of the appends: About is 1, Preferences 2, the separator 3, so Quit
    // is 4. An item added in between would shift these numbers.
    sysmenu_cmdid_set(a, 4, SYSMENU_CMD_QUIT);
    sysmenu_setcmd(a, 4, 'Q');
    return a;
  }();
  return m;
}

// Made empty on first use, and left out of the bar by sysmenu_barmenus until it has an item.
t_sysmenu *zek::sysmenu_helpmenu() {
  zek::interface_read_pending();
  static t_sysmenu *m = make_menu(2, "Help");
  return m;
}

std::vector<t_sysmenu *> zek::sysmenu_barmenus() {
  std::vector<t_sysmenu *> v{sysmenu_appmenu()};
  // The Help menu is passed over here because it may also have been put in the bar by hand; it
  // would then appear in the middle and again at the end.
  for (t_sysmenu *m : bar())
    if (m != sysmenu_helpmenu()) v.push_back(m);
  if (!sysmenu_helpmenu()->items.empty()) v.push_back(sysmenu_helpmenu());
  return v;
}

// Looks the pointer up without following it, so a menu already disposed can be asked about.
bool zek::sysmenu_isvalid(t_sysmenu *menu) { return menu && live().count(menu); }

void zek::sysmenu_willopen(t_sysmenu *menu) {
  if (!sysmenu_isvalid(menu)) return;
  /* the zek object answers "updatemenu"; before it exists the interface
     is asked directly */
  t_object *z = (t_object *)gensym("zek")->s_thing;
  // Exactly one of the two routes runs. The method is looked up before the call, so an object
  // without "updatemenu" still leaves the interface to do the update.
  if (z && object_valid(z) && object_getmethod(z, gensym("updatemenu")))
    object_method(z, gensym("updatemenu"), menu);
  else
    interface_updatemenu(menu);
}

void zek::sysmenu_setcommandhandler(t_sysmenu_commandhandler fn) { g_handler = fn; }

// Gives -1 when the command was not passed on: a pop-up is open, no handler is set or the id is 0.
// Otherwise the answer is the handler's own.
long zek::sysmenu_sendcommand(long cmdid) {
  if (g_popup_open || !g_handler || !cmdid) return -1;
  return g_handler(cmdid);
}

void zek::sysmenu_setpopupchooser(t_sysmenu_popupchooser fn) { g_chooser = fn; }

unsigned long zek::sysmenu_generation() { return g_generation; }

// Both pointers are required. An owner may be entered more than once and is then told once for
// each entry.
void zek::sysmenu_addchangelistener(void *owner, void (*fn)(void *)) {
  if (owner && fn) change_listeners().emplace_back(owner, fn);
}

// Drops each entry of this owner. An owner must be removed before it is freed, because changed
// passes its pointer to the callback.
void zek::sysmenu_removechangelistener(void *owner) {
  auto &v = change_listeners();
  v.erase(std::remove_if(v.begin(), v.end(), [&](const std::pair<void *, void (*)(void *)> &l) { return l.first == owner; }),
          v.end());
}

/* ---- items ---------------------------------------------------------------- */

extern "C" t_sysmenu *sysmenu_new(short id, const char *title) {
  changed();
  return make_menu(id, title);
}

// Keeps the text as given, without the changes of rule_text. Null becomes an empty text.
extern "C" void sysmenu_appendrawitem(t_sysmenu *menu, const char *text) {
  if (!zek::sysmenu_isvalid(menu)) return;
  SysMenuItem it;
  it.text = text ? text : "";
  menu->items.push_back(it);
  changed();
}

extern "C" void sysmenu_appenditem(t_sysmenu *menu, const char *text) {
  // For "Open/O" n is 6 and text[4] is the slash, so the text goes in raw. "1/2" has its slash in
  // the same place, but the leading digit sends it to rule_text.
  size_t n = text ? std::strlen(text) : 0;
  /* "Open/O" keeps its old shortcut form; "1/2" is a text */
  if (n >= 2 && text[n - 2] == '/' && !(text[0] >= '0' && text[0] <= '9')) sysmenu_appendrawitem(menu, text);
  else if (n == 1 && text[0] == '-') sysmenu_appendrawitem(menu, text);
  else {
    sysmenu_appendrawitem(menu, "x");
    // The append does nothing for an invalid menu, so validity is tested again before back() is
    // touched; on success the placeholder just added is the last item.
    if (zek::sysmenu_isvalid(menu)) menu->items.back().text = rule_text(text);
  }
}

extern "C" void sysmenu_appendseparator(t_sysmenu *menu) {
  if (!zek::sysmenu_isvalid(menu)) return;
  SysMenuItem it;
  // The flag and the "-" text each suffice for build_popup to draw a separator; disabling it as
  // well keeps it from being an enabled item.
  it.separator = true;
  it.enabled = false;
  it.text = "-";
  menu->items.push_back(it);
  changed();
}

extern "C" void sysmenu_insertitem(t_sysmenu *menu, long after, const char *text) {
  if (!zek::sysmenu_isvalid(menu)) return;
  // The new item lands behind item number after. With three items, 1 makes it item 2, 0 or less
  // puts it first, and 9 is cut to 3 and makes it item 4.
  after = std::clamp(after, 0L, (long)menu->items.size());
  SysMenuItem it;
  it.text = rule_text(text);
  menu->items.insert(menu->items.begin() + after, it);
  changed();
}

extern "C" long sysmenu_itemcount(t_sysmenu *menu) {
  return zek::sysmenu_isvalid(menu) ? (long)menu->items.size() : 0;
}

extern "C" void sysmenu_setitem(t_sysmenu *menu, long item, long enable) {
  // The comma keeps changed() under the if, so a bad index neither moves the generation nor wakes
  // a listener. The one-line setters that follow work the same way.
  if (SysMenuItem *it = item_at(menu, item)) it->enabled = enable != 0, changed();
}

// The check mark shares its field with sysmenu_setmark, so checking or unchecking replaces any
// mark set there.
extern "C" void sysmenu_checkitem(t_sysmenu *menu, long item, long check) {
  if (SysMenuItem *it = item_at(menu, item)) it->mark = check ? SYSMENU_CHECKMARK : 0, changed();
}

extern "C" void sysmenu_setmark(t_sysmenu *menu, long item, long mark) {
  if (SysMenuItem *it = item_at(menu, item)) it->mark = (short)mark, changed();
}

// A bad index still writes 0, so the caller's variable is defined afterwards.
extern "C" void sysmenu_getmark(t_sysmenu *menu, long item, short *mark) {
  SysMenuItem *it = item_at(menu, item);
  if (mark) *mark = it ? it->mark : 0;
}

extern "C" void sysmenu_getcheck(t_sysmenu *menu, long item, short *mark) { sysmenu_getmark(menu, item, mark); }

extern "C" void sysmenu_setcmd(t_sysmenu *menu, long item, long key) {
  if (SysMenuItem *it = item_at(menu, item)) it->key = (short)key, changed();
}

extern "C" void sysmenu_getcmd(t_sysmenu *menu, long item, short *key) {
  SysMenuItem *it = item_at(menu, item);
  if (key) *key = it ? it->key : 0;
}

extern "C" void sysmenu_setcmdmod(t_sysmenu *menu, long item, long modifiers) {
  // Bits outside SYSMENU_MOD_MASK are dropped before the value is narrowed to a short.
  if (SysMenuItem *it = item_at(menu, item)) it->modifiers = (short)(modifiers & SYSMENU_MOD_MASK), changed();
}

// Takes effect only when hasshortcut is exactly 1. A nonzero glyph is stored and the key left
// alone, otherwise the key is replaced; zero modifiers leave the earlier ones in place.
extern "C" void sysmenu_setshortcut(t_sysmenu *menu, long item, long hasshortcut, long key, long modifiers,
                                    long, long glyph) {
  SysMenuItem *it = item_at(menu, item);
  if (!it || hasshortcut != 1) return;
  if (glyph) it->glyph = (short)glyph;
  else it->key = (short)key;
  if (modifiers) it->modifiers = (short)(modifiers & SYSMENU_MOD_MASK);
  changed();
}

extern "C" void sysmenu_seticon(t_sysmenu *menu, long item, long icon) {
  if (SysMenuItem *it = item_at(menu, item)) it->icon = icon, changed();
}

// Stores the text unchanged, so "-" makes build_popup draw the item as a separator. The separator
// flag is not touched.
extern "C" void sysmenu_settext(t_sysmenu *menu, long item, const char *text) {
  if (SysMenuItem *it = item_at(menu, item)) it->text = text ? text : "", changed();
}

extern "C" void sysmenu_setrawtext(t_sysmenu *menu, long item, const char *text) { sysmenu_settext(menu, item, text); }

extern "C" void sysmenu_gettext(t_sysmenu *menu, long item, char *buffer) {
  SysMenuItem *it = item_at(menu, item);
  if (buffer) copy_text(it ? it->text : std::string(), buffer);
}

extern "C" void sysmenu_gettitle(t_sysmenu *menu, char *buffer) {
  if (buffer) copy_text(zek::sysmenu_isvalid(menu) ? menu->title : std::string(), buffer);
}

// The items behind the deleted one move down by one, so indexes a caller holds for them are off
// afterwards.
extern "C" void sysmenu_deleteitem(t_sysmenu *menu, long item) {
  if (!item_at(menu, item)) return;
  menu->items.erase(menu->items.begin() + (item - 1));
  changed();
}

// Deletes item 1 until none is left, since the rest move up each time. Listeners are told once per
// item; an invalid menu counts 0 items and ends the loop at once.
extern "C" void sysmenu_deleteallitems(t_sysmenu *menu) {
  while (sysmenu_itemcount(menu) > 0) sysmenu_deleteitem(menu, 1);
}

// The item at first goes too: with five items and first 3, items 1 and 2 remain. Listeners are
// told once for the whole range.
extern "C" void sysmenu_deleteitemsfrom(t_sysmenu *menu, long first) {
  if (!item_at(menu, first)) return;
  menu->items.erase(menu->items.begin() + (first - 1), menu->items.end());
  changed();
}

extern "C" void sysmenu_copyitems(t_sysmenu *source, long first, long count, t_sysmenu *destination, long after) {
  if (!zek::sysmenu_isvalid(source) || !zek::sysmenu_isvalid(destination) || count <= 0 || !item_at(source, first))
    return;
  // The last copied item, 1-based, which is also the 0-based end of the range. With five items,
  // first 4 and count 10, it is min(13, 5) = 5, so items 4 and 5 are copied.
  long last = std::min(first + count - 1, (long)source->items.size());
  // The copies go through a vector of their own because source and destination may be the same
  // menu, and inserting would invalidate iterators into it. Command ids and submenu links are
  // copied along.
  std::vector<SysMenuItem> copies(source->items.begin() + (first - 1), source->items.begin() + last);
  after = std::clamp(after, 0L, (long)destination->items.size());
  destination->items.insert(destination->items.begin() + after, copies.begin(), copies.end());
  changed();
}

// Swaps the menu's font and size with the caller's variables, so a second call with the same
// variables restores them. The result is the former size, or 0 if an argument is unusable.
extern "C" short sysmenu_setfont(t_sysmenu *menu, short *font, short *size) {
  if (!zek::sysmenu_isvalid(menu) || !font || !size) return 0;
  std::swap(menu->font, *font);
  std::swap(menu->size, *size);
  return *size;
}

/* ---- menus, the bar and submenus ------------------------------------------ */

extern "C" void sysmenu_insert(t_sysmenu *menu, short beforeid) {
  if (!zek::sysmenu_isvalid(menu)) return;
  // -1 marks the menu as a submenu and leaves the bar as it is.
  if (beforeid == -1) {
    menu->hierarchical = true;
    changed();
    return;
  }
  // Taken out first, so the menu stands in the bar once however often it is inserted. The position
  // is searched afterwards because the erase would invalidate it.
  remove_from_bar(menu);
  auto &b = bar();
  // 0 means the end, and an id that is not in the bar leads there too, since find_if then returns
  // end().
  auto at = beforeid == 0 ? b.end()
                          : std::find_if(b.begin(), b.end(), [&](t_sysmenu *m) { return m->id == beforeid; });
  b.insert(at, menu);
  changed();
}

extern "C" void sysmenu_insertsubmenu(t_sysmenu *menu) { sysmenu_insert(menu, -1); }

// An invalid submenu clears the link. A valid one is also marked hierarchical; the item holds a
// plain pointer and does not own it.
extern "C" void sysmenu_assignsubmenu(t_sysmenu *menu, long item, t_sysmenu *submenu) {
  SysMenuItem *it = item_at(menu, item);
  if (!it) return;
  it->submenu = zek::sysmenu_isvalid(submenu) ? submenu : nullptr;
  if (it->submenu) sysmenu_insertsubmenu(submenu);
  changed();
}

// Reads the encoding by numbers, not the submenu field: a key of SYSMENU_SUBMENU_CMD says that the
// mark holds the id of the submenu.
extern "C" long sysmenu_getsubmenu(t_sysmenu *menu, long item, t_sysmenu **submenu) {
  SysMenuItem *it = item_at(menu, item);
  if (!it || it->key != SYSMENU_SUBMENU_CMD) return 0;
  t_sysmenu *s = sysmenu_menufromid(it->mark);
  if (!s) return 0;
  if (submenu) *submenu = s;
  return 1;
}

extern "C" long sysmenu_itemsubcount(t_sysmenu *menu) {
  if (!zek::sysmenu_isvalid(menu)) return 0;
  std::set<t_sysmenu *> path;
  return subcount(menu, path);
}

// Takes the first bar menu with this id out of the bar but does not free it; sysmenu_menufromid
// still finds it until sysmenu_dispose.
extern "C" void sysmenu_delete(short id) {
  auto &b = bar();
  auto at = std::find_if(b.begin(), b.end(), [&](t_sysmenu *m) { return m->id == id; });
  if (at != b.end()) b.erase(at), changed();
}

extern "C" void sysmenu_deletemh(t_sysmenu *menu) {
  if (!zek::sysmenu_isvalid(menu)) return;
  remove_from_bar(menu);
  menu->hierarchical = false;
  changed();
}

extern "C" short sysmenu_getid(t_sysmenu *menu) { return zek::sysmenu_isvalid(menu) ? menu->id : 0; }

// Ids are not kept unique; among equal ones the menu created first is returned.
extern "C" t_sysmenu *sysmenu_menufromid(short id) {
  for (t_sysmenu *m : ordered())
    if (m->id == id) return m;
  return nullptr;
}

extern "C" void sysmenu_dispose(t_sysmenu *menu) {
  // The application and Help menus are held in static pointers that are made once, so freeing them
  // would leave those pointers dangling.
  if (!zek::sysmenu_isvalid(menu) || menu == zek::sysmenu_appmenu() || menu == zek::sysmenu_helpmenu()) return;
  remove_from_bar(menu);
  // Items that open this menu lose their link before it is freed. The submenus of the disposed
  // menu itself live on.
  for (t_sysmenu *m : ordered())
    for (auto &it : m->items)
      if (it.submenu == menu) it.submenu = nullptr;
  if (g_tracked == menu) g_tracked = nullptr;
  live().erase(menu);
  auto &o = ordered();
  o.erase(std::remove(o.begin(), o.end(), menu), o.end());
  delete menu;
  changed();
}

extern "C" void sysmenu_clearbar(void) {
  bar().clear();
  changed();
}

extern "C" void sysmenu_setbar(t_sysmenubar *b) {
  if (!b) return;
  bar().clear();
  // A saved bar may name menus disposed since it was taken; those are left out. The bar object
  // stays the caller's.
  for (t_sysmenu *m : b->menus)
    if (zek::sysmenu_isvalid(m)) bar().push_back(m);
  changed();
}

// A copy of the list that later changes to the bar do not touch. The caller owns it and frees it
// with sysmenu_destroybar, which leaves the menus alone.
extern "C" t_sysmenubar *sysmenu_getbar(void) {
  auto *b = new _sysmenubar;
  b->menus = bar();
  return b;
}

// Draws nothing itself: moving the generation is what makes shown bars rebuild.
extern "C" void sysmenu_drawbar(void) { changed(); }

extern "C" void sysmenu_destroybar(t_sysmenubar *b) { delete b; }

/* there are no menu resources on this system */
extern "C" t_sysmenubar *sysmenu_getnewbar(short) { return nullptr; }
extern "C" t_sysmenu *sysmenu_getnew(short) { return nullptr; }
extern "C" void sysmenu_hilite(short) {}

extern "C" long sysmenu_gethelp(t_sysmenu **menu) {
  if (!menu) return -50;
  *menu = zek::sysmenu_helpmenu();
  return 0;
}

// A value of 0 removes the entry, which fits sysmenu_getreference answering 0 for a missing tag.
// All entries share the one creator code, so the tag alone tells them apart.
extern "C" void sysmenu_setreference(t_sysmenu *menu, t_fourcc tag, t_ptr_int value) {
  if (!zek::sysmenu_isvalid(menu)) return;
  if (value) menu->references[{CREATOR, tag}] = value;
  else menu->references.erase({CREATOR, tag});
}

extern "C" t_ptr_int sysmenu_getreference(t_sysmenu *menu, t_fourcc tag) {
  if (!zek::sysmenu_isvalid(menu)) return 0;
  auto it = menu->references.find({CREATOR, tag});
  return it == menu->references.end() ? 0 : it->second;
}

/* ---- command ids ---------------------------------------------------------- */

extern "C" void sysmenu_cmdid_set(t_sysmenu *menu, long item, long id) {
  if (SysMenuItem *it = item_at(menu, item)) it->cmdid = id, changed();
}

// Like the other calls by command id, this reaches only the first item that carries the id, in
// menu creation order; further items with it stay as they are.
extern "C" void sysmenu_cmdid_enable(long id, long enable) {
  if (SysMenuItem *it = find_cmdid(id)) it->enabled = enable != 0, changed();
}

extern "C" void sysmenu_cmdid_settext(long id, const char *text) {
  if (SysMenuItem *it = find_cmdid(id)) it->text = text ? text : "", changed();
}

extern "C" void sysmenu_cmdid_gettext(long id, char *buffer) {
  SysMenuItem *it = find_cmdid(id);
  if (buffer) copy_text(it ? it->text : std::string(), buffer);
}

extern "C" void sysmenu_cmdid_setcmd(long id, long key) {
  if (SysMenuItem *it = find_cmdid(id)) it->key = (short)key, changed();
}

extern "C" void sysmenu_cmdid_check(long id, long check) {
  if (SysMenuItem *it = find_cmdid(id)) it->mark = check ? SYSMENU_CHECKMARK : 0, changed();
}

extern "C" void sysmenu_cmdid_getcheck(long id, short *mark) {
  SysMenuItem *it = find_cmdid(id);
  if (mark) *mark = it ? it->mark : 0;
}

extern "C" void sysmenu_cmdid_delete(long id) {
  t_sysmenu *m = nullptr;
  if (SysMenuItem *it = find_cmdid(id, &m)) {
    // The pointer's distance from data() is the 0-based position: 2 for the third item.
    m->items.erase(m->items.begin() + (it - m->items.data()));
    changed();
  }
}

void zek::sysmenu_seticonname(t_sysmenu *menu, long item, t_symbol *name) {
  if (SysMenuItem *it = item_at(menu, item)) it->iconname = name, changed();
}

extern "C" void sysmenu_cmdid_seticonindex(long id, long icon) {
  if (SysMenuItem *it = find_cmdid(id)) it->icon = icon, changed();
}

/* ---- pop-ups and tracking ------------------------------------------------- */

namespace {

// A null menu stands for no choice; item is 1-based.
struct Choice {
  t_sysmenu *menu = nullptr;
  long item = 0;
};

/* one toolkit menu from the model, each item given a result id that maps
   back to its menu and index */
void build_popup(t_jpopupmenu *p, t_sysmenu *m, std::vector<Choice> &map, std::set<t_sysmenu *> &path,
                 long preselect, long *preselect_id) {
  // Holds the menus from the top down to this one. A submenu already among them is shown as an
  // ordinary item, which ends the recursion on a cycle.
  path.insert(m);
  for (size_t i = 0; i < m->items.size(); i++) {
    const SysMenuItem &it = m->items[i];
    if (it.separator || it.text == "-") {
      jpopupmenu_addseperator(p);
    } else if (it.submenu && zek::sysmenu_isvalid(it.submenu) && !path.count(it.submenu)) {
      t_jpopupmenu *sub = jpopupmenu_create();
      // The preselection concerns the top menu only, so submenus get none.
      build_popup(sub, it.submenu, map, path, 0, nullptr);
      jpopupmenu_addsubmenu(p, it.text.c_str(), sub, !it.enabled);
      jpopupmenu_destroy(sub);
    } else {
      map.push_back({m, (long)i + 1});
      // Ids count from 1 across all levels, which leaves 0 free for a dismissed pop-up. For A, a
      // separator and B, A gets id 1 and B id 2, and map[1] leads back to item 3.
      long id = (long)map.size();
      if (preselect_id && preselect == (long)i + 1) *preselect_id = id;
      jpopupmenu_additem(p, id, it.text.c_str(), nullptr, it.mark != 0, !it.enabled, nullptr);
    }
  }
  path.erase(m);
}

Choice run_popup(t_sysmenu *menu, long top, long left, long item) {
  Choice c;
  if (!zek::sysmenu_isvalid(menu)) return c;
  sysmenu_insertsubmenu(menu);
  // The update hook runs before the items are read, so the pop-up shows what it changed.
  zek::sysmenu_willopen(menu);
  g_popup_open = true;
  if (g_chooser) {
    t_sysmenu *chosen = nullptr;
    long index = g_chooser(menu, item, &chosen);
    // The chooser's answer is checked like user input: a null or disposed menu, or an index out of
    // range, counts as no choice.
    if (index > 0 && item_at(chosen, index)) c = {chosen, index};
  } else {
    t_jpopupmenu *p = jpopupmenu_create();
    std::vector<Choice> map;
    std::set<t_sysmenu *> path;
    long pre = 0;
    build_popup(p, menu, map, path, item, &pre);
    // The caller gives top before left, while the point takes the horizontal value first.
    long id = jpopupmenu_popup(p, t_pt{(double)left, (double)top}, pre);
    jpopupmenu_destroy(p);
    // The menu is tested again because it may have been disposed while the pop-up was open.
    if (id > 0 && id <= (long)map.size() && zek::sysmenu_isvalid(map[id - 1].menu)) c = map[id - 1];
  }
  g_popup_open = false;
  return c;
}

} // namespace

extern "C" long sysmenu_popup(t_sysmenu *menu, long top, long left, long item) {
  Choice c = run_popup(menu, top, left, item);
  // The menu id goes above the low 16 bits and the item into them: item 2 of menu 3 gives 3 *
  // 65536 + 2 = 196610. 0 means nothing was chosen.
  return c.menu ? ((long)c.menu->id << 16) + c.item : 0;
}

extern "C" long sysmenu_cmdid_popup(t_sysmenu *menu, long top, long left, long item) {
  Choice c = run_popup(menu, top, left, item);
  // Looked up anew by index, so a menu that has become shorter gives 0. An item without a command
  // also gives 0.
  SysMenuItem *it = c.menu ? item_at(c.menu, c.item) : nullptr;
  return it ? it->cmdid : 0;
}

// Replaces any earlier tracking. A null fn just ends it; otherwise the function is queued once,
// and sysmenu_keeptracking queues it again.
extern "C" void sysmenu_track(t_sysmenu *menu, method fn) {
  g_tracked = zek::sysmenu_isvalid(menu) ? menu : nullptr;
  if (g_trackq) qelem_free(g_trackq), g_trackq = nullptr;
  if (fn) {
    g_trackq = qelem_new(nullptr, fn);
    qelem_set(g_trackq);
  }
}

extern "C" void sysmenu_keeptracking(void) {
  if (g_trackq) qelem_set(g_trackq);
}

/* the toolkit does not report tracking of a bar menu item by item */
extern "C" long sysmenu_gettrackitem(void) { return 0; }

extern "C" long sysmenu_popupitem(void) { return 0; }

namespace zek {
/* The lower layers' pop-up of choices (the MIDI port menus), in the small
   menu font; each item's command id is its number. */
long sysmenu_popup_choice(const char *const *items, long count, long checked, long top, long left) {
  t_sysmenu *menu = sysmenu_new(0, "");
  if (!menu) return 0;
  short font = 0, size = 9;
  sysmenu_setfont(menu, &font, &size);
  // A null text still takes up a number: for "A", null, "C" the separator is item 2 and C is item
  // 3, so choosing C returns 3.
  for (long i = 0; i < count; i++) {
    if (items[i]) sysmenu_appenditem(menu, items[i]);
    else sysmenu_appendseparator(menu);
  }
  for (long item = 1; item <= count; item++) sysmenu_cmdid_set(menu, item, item);
  // A checked value of 0 is out of range and checks nothing.
  sysmenu_checkitem(menu, checked, 1);
  long chosen = sysmenu_cmdid_popup(menu, top, left, 0);
  // The menu lives only for this call; the choice is already a plain number when it is disposed.
  sysmenu_dispose(menu);
  return chosen;
}
}  // namespace zek

/* ---- stubs ---------------------------------------------------------------- */

extern "C" void sysmenu_init(void) {}
extern "C" void sysmenu_accessory(void) {}
extern "C" void sysmenu_restorehook(void) {}
extern "C" long sysmenu_systemedit(void) { return 0; }
extern "C" long sysmenu_sethook(void) { return 0; }
/* there are no desk accessories */
extern "C" void sysmenu_appendaccessories(t_sysmenu *) {}

// The first call adds the single item and later calls reuse it. Null or empty text shows "Zek
// Help" disabled, other text is shown enabled.
extern "C" void sysmenu_sethelptext(const char *text) {
  t_sysmenu *h = zek::sysmenu_helpmenu();
  if (h->items.empty()) sysmenu_appendrawitem(h, "Zek Help");
  sysmenu_settext(h, 1, text && *text ? text : "Zek Help");
  sysmenu_setitem(h, 1, text && *text);
}
