/* The menubar box: a patcher's own menu bar (About, File and Edit items of
   its choosing, the Window menu, and box menus 5 up to its count), from a
   script of "#X" messages stored with the box.  Choosing an item sends its
   number out of the outlet of its menu.  One "mbreceiver", bound to
   "menubar", receives every command of these menus and tells the boxes
   attached to it.  Main thread (menus), any thread for "int". */
#include "kernel/objects/class_pending.h"
#include "kernel/objects/method_table.h"
#include "zek/zek_menubar.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/jmenu_internal.h"
#include "builtins/builtins.h"
#include "zek/zek.h"
#include "zek/zek_jdialog.h"
#include "zek/zek_jmenu.h"
#include "zek/zek_jpatcher_api.h"

namespace {

// The MENU_ numbers double as indexes into t_menubar::menus. The four fixed menus exist in each
// box, which is why the count is raised to at least 4; MENUBAR_MAXMENUS sizes the array.
enum {
  MENU_APP = 1,
  MENU_FILE = 2,
  MENU_EDIT = 3,
  MENU_WINDOW = 4,
  MENU_FIRSTBOX = 5,
  MENUBAR_MINMENUS = 4,
  MENUBAR_MAXMENUS = 64,
  ITEMTABLE_SLOTS = 59
};
// Bits of the box's second argument, each turning a command off while the box's bar is installed:
// flags 3 disables both "overdrive" and "resume".
enum { FLAG_NOOVERDRIVE = 1, FLAG_NORESUME = 2 };

// One line of a menu, held by the items list of its slot. The menu field is not the slot number:
// an item of box menu 5 stores 4, and menubar_notify converts it back.
struct t_mbitem {
  t_object ob;
  long menu;   /* 1 File, 2 Edit, n - 1 for box menu n */
  long number; /* sent out when chosen */
  t_symbol *text;
  char shortcut;
  char enabled;
  // Set for items added by "append". They get their command at once, and build_menu then leaves
  // that command in place.
  char appended;
  t_jcommand *command; /* while it stands in a menu */
};

// One menu of the box. The items list holds the t_mbitem records; the commands list merely refers
// to commands that belong elsewhere.
struct t_menuslot {
  t_linklist *items;
  t_symbol *title;
  // Set from the start for menus 1 to 4, and for box menus once "menutitle" has created the menu.
  // Most code skips a slot without it.
  char init;
  t_outlet *outlet;
  t_linklist *commands;
  // The name slot_menu looks the menu up by. File and Edit have fixed names, so all menubar boxes
  // share those two menus; the others get a unique name per box.
  t_symbol *name;
  t_symbol *label;
};

struct t_menubar {
  t_object ob;
  void *obex;
  t_symbol *about;
  long open, newitem, saveas;
  long close;
  t_menuslot menus[MENUBAR_MAXMENUS + 1]; /* by menu number, slot 0 unused */
  long count;
  // Maps a menu item id, as a decimal symbol, to its t_mbitem. It holds references, so clearing it
  // frees no item.
  t_hashtab *table;
  long flags;
  t_jmenubar *bar;
  long installed;
  // Set around menubar_save by menubar_scripttext, to leave out the "#N" line.
  char saving_for_editor;
  // Set by "about" and cleared by "end". The messages that add titles and items are refused
  // outside that span, so a script has to begin with its "about" line.
  char reading;
};

struct t_mbreceiver {
  t_object ob;
  void *obex;
};

t_class *s_menubar_class, *s_item_class, *s_receiver_class;
t_object *s_receiver;
/* the system bar before the first box installed its menus */
t_sysmenubar *s_saved_bar;

t_symbol *S(const char *s) { return gensym(s); }

/* ---- the receiver ---- */

void receiver_anything(t_object *x, t_symbol *, long ac, t_atom *av) {
  // The first atom is the id of the chosen menu item. It travels inside the data pointer itself,
  // and menubar_notify casts it back to a number.
  if (ac >= 1) object_notify(x, S("itemchosen"), (void *)(t_ptr_int)atom_getlong(av));
}
void receiver_windowmenuindex(t_object *x, t_symbol *, long ac, t_atom *av) {
  object_notify(x, S("windowmenuindex"), (void *)(t_ptr_int)(ac ? atom_getlong(av) : 0));
}
// Defines a handler that passes its own message name on to the attached boxes and drops the
// arguments. The name is both pasted and turned into a string, so it has to equal the name
// menubar_notify compares with.
#define RECEIVER_FORWARD(name)                                                       \
  void receiver_##name(t_object *x, t_symbol *, long, t_atom *) { object_notify(x, S(#name), nullptr); }
RECEIVER_FORWARD(customabout)
RECEIVER_FORWARD(customnew)
RECEIVER_FORWARD(customopen)
RECEIVER_FORWARD(customclose)
RECEIVER_FORWARD(customsaveas)
RECEIVER_FORWARD(customsave)
RECEIVER_FORWARD(backtozek)

void make_receiver() {
  s_receiver_class = class_new("mbreceiver", nullptr, nullptr, sizeof(t_mbreceiver), nullptr, 0);
  class_obexoffset_set(s_receiver_class, offsetof(t_mbreceiver, obex));
  static const t_method_row receiver_methods[] = {
      {"anything", (method)receiver_anything, {ATOM_VARIABLE}},
      {"windowmenuindex", (method)receiver_windowmenuindex, {ATOM_VARIABLE}},
      {"customabout", (method)receiver_customabout, {ATOM_VARIABLE}},
      {"customnew", (method)receiver_customnew, {ATOM_VARIABLE}},
      {"customopen", (method)receiver_customopen, {ATOM_VARIABLE}},
      {"customclose", (method)receiver_customclose, {ATOM_VARIABLE}},
      {"customsaveas", (method)receiver_customsaveas, {ATOM_VARIABLE}},
      {"customsave", (method)receiver_customsave, {ATOM_VARIABLE}},
      {"backtozek", (method)receiver_backtozek, {ATOM_VARIABLE}},
  };
  class_addmethods(s_receiver_class, receiver_methods);
  class_register(S("nobox"), s_receiver_class);
  s_receiver = (t_object *)object_alloc(s_receiver_class);
  if (!s_receiver) return;
  // Registered under a unique name so that boxes can attach to it by pointer and be notified.
  object_register(S("nobox"), symbol_unique(), s_receiver);
  // Item commands are created with the symbol "menubar" as their target; this binding is what
  // leads them to the receiver.
  S("menubar")->s_thing = s_receiver;
}

/* ---- items ---- */

t_symbol *atoms_text(long ac, t_atom *av) {
  char *text = nullptr;
  long size = 0;
  // No atoms, a failed conversion and a null text all give the empty symbol, so callers need not
  // test for null.
  if (ac <= 0 || atom_gettext(ac, av, &size, &text, 0) != 0 || !text) return S("");
  t_symbol *s = S(text);
  sysmem_freeptr(text);
  return s;
}

// Splits a script text into its parts. "(Save/S" gives a disabled item "Save" with shortcut S: the
// "(" is cut first, then the last two characters.
t_mbitem *item_new(long menu, long number, t_symbol *text) {
  auto *i = (t_mbitem *)object_alloc(s_item_class);
  if (!i) return nullptr;
  std::string t = text ? text->s_name : "";
  i->enabled = 1;
  if (!t.empty() && t[0] == '(') {
    i->enabled = 0;
    t.erase(0, 1);
  }
  size_t n = t.size();
  // A length of at least 3 keeps one character of text, so "/S" stays a plain label. The shortcut
  // has to be printable ASCII other than a space; otherwise the slash remains part of the text.
  if (n >= 3 && t[n - 2] == '/' && t[n - 1] > ' ' && t[n - 1] < 127) {
    i->shortcut = t[n - 1];
    t.resize(n - 2);
  }
  i->menu = menu;
  i->number = number;
  i->text = S(t.c_str());
  return i;
}

/* the saved form: "(" for disabled, "/" and the shortcut after */
t_symbol *item_savedtext(const t_mbitem *i) {
  // The inverse of item_new: a disabled "Save" with shortcut S becomes "(Save/S" again, so saving
  // and reloading keep the item's state.
  std::string t = i->enabled ? "" : "(";
  t += i->text->s_name;
  if (i->shortcut) {
    t += '/';
    t += i->shortcut;
  }
  return S(t.c_str());
}

// Storing and looking up both build their key here, so the two forms cannot drift apart.
t_symbol *id_key(long id) {
  char k[32];
  std::snprintf(k, sizeof k, "%ld", id);
  return S(k);
}

// Looked up by name on each use instead of being cached. The answer is null for a menu that does
// not exist, and callers have to test for it.
t_jmenu *slot_menu(t_menubar *x, long n) { return jmenu_lookup(x->menus[n].name); }

/* one command of its own, in the menu, found again through the item table */
void add_item_command(t_menubar *x, long n, t_mbitem *i) {
  t_menuslot &m = x->menus[n];
  t_jmenu *menu = slot_menu(x, n);
  if (!menu) return;
  // A unique command name keeps items with equal texts apart. The target "menubar" sends the
  // choice to the receiver.
  t_jcommand *c = jcommand_new(symbol_unique(), i->text, S("menubar"), nullptr, nullptr, nullptr, nullptr, nullptr,
                               0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  if (!c) return;
  // Without a shortcut the first character is 0, which makes this an empty string.
  char key[2] = {i->shortcut, 0};
  jcommand_setshortcut(c, key);
  t_jmenuitem *mi = jmenu_add(menu, c);
  if (!mi) return;
  if (!i->enabled) jmenu_enableitem(menu, mi->index, 0);
  i->command = c;
  // The id under which the item is stored is the one "itemchosen" later brings to menubar_notify.
  hashtab_storeflags(x->table, id_key(mi->id), (t_object *)i, OBJ_FLAG_REF);
  linklist_append(m.commands, c);
}

/* ---- menus ---- */

void init_menus(t_menubar *x) {
  // Indexed by menu number, so the first entry is a filler for the unused slot 0.
  static const char *labels[] = {"", "Application", "File", "Edit", "Window"};
  for (long n = 1; n <= x->count; n++) {
    t_menuslot &m = x->menus[n];
    m.init = n <= MENU_WINDOW;
    m.title = nullptr;
    m.label = n <= MENU_WINDOW ? S(labels[n]) : nullptr;
    m.name = n == MENU_FILE ? S("customfilemenu") : n == MENU_EDIT ? S("customeditmenu") : symbol_unique();
    m.commands = linklist_new();
    /* the menus' commands belong to the command tables */
    if (m.commands) linklist_flags(m.commands, OBJ_FLAG_REF);
    // The Application and Window menus take no script items and get no list, so these pointers
    // stay null.
    m.items = (n == MENU_FILE || n == MENU_EDIT || n >= MENU_FIRSTBOX) ? linklist_new() : nullptr;
  }
  // The table outlives a change of script: menubar_evalscript runs this again on the same box, and
  // the existing table is reused.
  if (!x->table) x->table = hashtab_new(ITEMTABLE_SLOTS);
  if (x->table) hashtab_flags(x->table, OBJ_FLAG_REF);
}

// Takes the box's commands out of the menus, then frees the box menus and the items. It leaves
// each slot empty with init 0, so init_menus has to run before the box can be used again.
void destroy_menus(t_menubar *x) {
  for (long n = 1; n <= x->count; n++) {
    t_menuslot &m = x->menus[n];
    if (m.init && m.commands) {
      if (t_jmenu *menu = slot_menu(x, n))
        for (long k = 0, c = linklist_getsize(m.commands); k < c; k++) {
          auto *cmd = (t_jcommand *)linklist_getindex(m.commands, k);
          jmenu_clearcommands(menu, cmd);
          /* the command outlives the menu: it must not name it any more */
          if (n >= MENU_FIRSTBOX && cmd->menus)
            cmd->menus->erase(std::remove(cmd->menus->begin(), cmd->menus->end(), menu), cmd->menus->end());
        }
    }
    // The list was flagged as holding references, so this frees the list and not the commands.
    if (m.commands) object_free(m.commands);
    m.commands = nullptr;
    // Just the box menus are destroyed. File and Edit are looked up by shared names, so they lose
    // this box's commands but stay in existence.
    if (n >= MENU_FIRSTBOX && m.init)
      if (t_jmenu *menu = slot_menu(x, n)) {
        /* the menu record leaves its item list and native menu to its owner */
        t_sysmenu *native = menu->native;
        // The native menu was noted above because the record that names it is freed here. The
        // pointer is cleared so that the record does not keep a deleted list.
        delete menu->items;
        menu->items = nullptr;
        object_free(menu);
        sysmenu_deletemh(native);
      }
    if (m.items) object_free(m.items);
    m.items = nullptr;
    m.init = 0;
  }
  // The table still refers to items freed above, so its entries have to go as well.
  if (x->table) hashtab_clear(x->table);
}

// Rebuilds a menu in two passes: first the commands left from an earlier build are removed, then
// each script item gets a new one. Appended items are passed over both times.
void build_menu(t_menubar *x, long n) {
  t_menuslot &m = x->menus[n];
  t_jmenu *menu = slot_menu(x, n);
  if (!menu || !m.commands) return;
  // Runs backwards because removing an entry moves the later ones down, which would make a forward
  // loop skip some.
  for (long k = linklist_getsize(m.commands) - 1; k >= 0; k--) {
    auto *c = (t_jcommand *)linklist_getindex(m.commands, k);
    bool appended = false;
    for (long j = 0, ni = linklist_getsize(m.items); j < ni; j++) {
      auto *i = (t_mbitem *)linklist_getindex(m.items, j);
      if (i->command == c && i->appended) appended = true;
    }
    if (appended) continue;
    jmenu_clearcommands(menu, c);
    linklist_chuckindex(m.commands, k);
  }
  for (long j = 0, ni = linklist_getsize(m.items); j < ni; j++) {
    auto *i = (t_mbitem *)linklist_getindex(m.items, j);
    if (!i->appended) add_item_command(x, n, i);
  }
}

void menubar_insertmenus(t_menubar *x, t_symbol *, long, t_atom *) {
  // Tested again although menubar_int tests it too: two quick 1s can both be deferred before the
  // first one runs.
  if (x->installed) return;
  // The bar is saved once. A second box installing its menus would otherwise save the first box's
  // bar as the system's.
  if (!s_saved_bar) s_saved_bar = sysmenu_getbar();
  sysmenu_clearbar();
  t_symbol *about = x->about;
  // A script without an About text falls back to the label of the standard "about" command, or to
  // an empty one.
  if (!about || !about->s_name[0]) {
    t_jcommand *a = jcommand_lookup(S("about"));
    about = a ? a->label : S("");
  }
  jmenu_command_settext(S("customabout"), about->s_name);
  if (t_jcommand *a = jcommand_lookup(S("customabout"))) a->label = about;
  t_dictionary *d = jmenu_interface_getdictionary();
  t_dictionary *interface = nullptr;
  if (d && dictionary_getdictionary(d, S("interface"), (t_object **)&interface) != 0) interface = nullptr;
  t_dictionary *bardict = nullptr;
  // menubar_stop leaves the bar object in place, so one from an earlier installation is freed here
  // before it is replaced.
  if (x->bar) object_free(x->bar);
  x->bar = nullptr;
  // The "interface" dictionary is tried before the top level. The first "menubar" entry found
  // settles the search, because bardict is then set.
  for (t_dictionary *from : {interface, d})
    if (from && !bardict && dictionary_getdictionary(from, S("menubar"), (t_object **)&bardict) == 0 && bardict)
      x->bar = jmenubar_fromdictionary(bardict, S("menus_menubar"), S("menus_menubar"));
  // With no usable description the box still gets an empty bar to put its menus on.
  if (!x->bar) x->bar = jmenubar_new(S("menus_menubar"), 0, nullptr);
  if (x->table) hashtab_clear(x->table);
  jmenu_command_enable(S("close"), x->close != 0);
  build_menu(x, MENU_FILE);
  jmenu_command_enable(S("overdrive"), !(x->flags & FLAG_NOOVERDRIVE));
  jmenu_command_enable(S("resume"), !(x->flags & FLAG_NORESUME));
  build_menu(x, MENU_EDIT);
  // Numbers without a "menutitle" leave no gap: with a count of 7 and titles for 5 and 7, those
  // two stand side by side.
  for (long n = MENU_FIRSTBOX; n <= x->count; n++) {
    if (!x->menus[n].init) continue;
    build_menu(x, n);
    if (x->bar) jmenubar_addmenu(x->bar, slot_menu(x, n));
  }
  // Added after the box menus, so that the Window menu follows them.
  if (x->bar) jmenubar_addmenu(x->bar, jmenu_lookup(S("windowmenu")));
  sysmenu_drawbar();
  x->installed = 1;
  // From here on the receiver's notifications reach menubar_notify; menubar_stop undoes this while
  // installed is still set.
  if (s_receiver) object_attach_byptr(x, s_receiver);
}

void menubar_stop(t_menubar *x) {
  if (x->installed && s_receiver) object_detach_byptr(x, s_receiver);
  x->installed = 0;
  // Set while a custom bar has replaced the system's. The two commands are enabled again because
  // the box's flags may have turned them off.
  if (s_saved_bar) {
    jmenu_command_enable(S("overdrive"), 1);
    jmenu_command_enable(S("resume"), 1);
    sysmenu_clearbar();
    sysmenu_setbar(s_saved_bar);
    sysmenu_drawbar();
    sysmenu_destroybar(s_saved_bar);
    // Cleared so that the next installation saves the system bar afresh.
    s_saved_bar = nullptr;
  }
}

// Gives menubar_stop the argument list that a deferred method is called with.
void menubar_remove_deferred(t_menubar *x, t_symbol *, long, t_atom *) { menubar_stop(x); }

/* ---- script messages ---- */

bool reading(t_menubar *x, t_symbol *s) {
  if (x->reading) return true;
  object_error((t_object *)x, "%s: not reading a script", s->s_name);
  return false;
}

// True means the message is refused and the error already posted. A line needs a whole number
// first and at least one atom of text after it.
bool bad_args(t_menubar *x, t_symbol *s, long ac, t_atom *av) {
  if (ac >= 2 && atom_gettype(av) == ATOM_LONG) return false;
  object_error((t_object *)x, "%s: bad or missing arguments", s->s_name);
  return true;
}

void menubar_about(t_menubar *x, t_symbol *s, long ac, t_atom *av) {
  // Set before the arguments are checked, so an "about" without text reports an error but still
  // opens the script.
  x->reading = 1;
  if (ac < 1) {
    object_error((t_object *)x, "%s: bad or missing arguments", s->s_name);
    return;
  }
  x->about = atoms_text(ac, av);
}

// The first atom is the number to send and the rest is the text. The slot says where the item is
// kept, the index what it stores as its menu; the two differ.
void add_script_item(t_menubar *x, long slot, long index, long ac, t_atom *av) {
  t_mbitem *i = item_new(index, atom_getlong(av), atoms_text(ac - 1, av + 1));
  // The list takes the item over. A slot without a list cannot, so the item is freed.
  if (i && x->menus[slot].items) linklist_append(x->menus[slot].items, i);
  else if (i) object_free(i);
}

void menubar_file(t_menubar *x, t_symbol *s, long ac, t_atom *av) {
  if (!reading(x, s) || bad_args(x, s, ac, av)) return;
  // "file 3 Save/S" goes into slot 2 with menu 1 and sends 3 when chosen.
  add_script_item(x, MENU_FILE, 1, ac, av);
}

void menubar_edit(t_menubar *x, t_symbol *s, long ac, t_atom *av) {
  if (!reading(x, s) || bad_args(x, s, ac, av)) return;
  add_script_item(x, MENU_EDIT, 2, ac, av);
}

void menubar_menutitle(t_menubar *x, t_symbol *s, long ac, t_atom *av) {
  if (!reading(x, s) || bad_args(x, s, ac, av)) return;
  long n = atom_getlong(av);
  if (n < MENU_FIRSTBOX) {
    object_error((t_object *)x, "menutitle: index must be >= 5 (was %ld)", n);
    return;
  }
  if (n > x->count) {
    object_error((t_object *)x, "menutitle: index must be <= %ld (was %ld)", x->count, n);
    return;
  }
  t_menuslot &m = x->menus[n];
  m.title = atoms_text(ac - 1, av + 1);
  m.label = m.title;
  // The menu is created at the first title. A repeated "menutitle" must not create another one
  // under the same name.
  if (!m.init) jmenu_new(m.name, m.title, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  m.init = 1;
}

void menubar_item(t_menubar *x, t_symbol *s, long ac, t_atom *av) {
  if (!reading(x, s)) return;
  if (ac < 3 || (atom_gettype(av) != ATOM_LONG && atom_gettype(av + 1) != ATOM_LONG)) {
    object_error((t_object *)x, "%s: bad or missing arguments", s->s_name);
    return;
  }
  long n = atom_getlong(av);
  if (n < MENU_FIRSTBOX || n > x->count) {
    object_error((t_object *)x, "item: %ld illegal as item number", n);
    return;
  }
  if (!x->menus[n].init) {
    object_error((t_object *)x, "item: menu %ld not initialized with menutitle message", n);
    return;
  }
  // The leading menu number is skipped here: "item 5 12 Play" goes into slot 5 with menu 4, number
  // 12 and text "Play".
  add_script_item(x, n, n - 1, ac - 1, av + 1);
}

// For this and the next two, a nonzero number is sent out of the File outlet in place of the
// standard action; zero keeps that action.
void menubar_open(t_menubar *x, long n) { x->open = n; }
void menubar_newitem(t_menubar *x, long n) { x->newitem = n; }
void menubar_saveas(t_menubar *x, long n) { x->saveas = n; }
void menubar_closeitem(t_menubar *x) { x->close = 1; }

void menubar_end(t_menubar *x) {
  // Unbound just when it still points to this box, since another box may have taken the binding.
  if (S("#X")->s_thing == (t_object *)x) S("#X")->s_thing = nullptr;
  x->reading = 0;
}

/* ---- run-time messages ---- */

void menubar_int(t_menubar *x, long n) {
  // The message may arrive on any thread while menus belong to the main one, so the work is
  // deferred. Asking for the state the box is already in does nothing.
  if (n && !x->installed) defer(x, (method)menubar_insertmenus, nullptr, 0, nullptr);
  else if (!n && x->installed) defer(x, (method)menubar_remove_deferred, nullptr, 0, nullptr);
}

// Adds an item while the box runs, without a script being read: "append 5 9 Extra" gives menu 5 an
// item "Extra" that sends 9.
void menubar_append(t_menubar *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 3) {
    object_error((t_object *)x, "append: bad or missing arguments");
    return;
  }
  long n = atom_getlong(av);
  if (n < MENU_FIRSTBOX || n > x->count) {
    object_error((t_object *)x, "append: %d illegal as item number", (int)n);
    return;
  }
  t_menuslot &m = x->menus[n];
  if (!m.items || !m.init) {
    object_error((t_object *)x, "append: menu %d not initialized", (int)n);
    return;
  }
  t_mbitem *i = item_new(n - 1, atom_getlong(av + 1), atoms_text(ac - 2, av + 2));
  if (!i) return;
  i->appended = 1;
  // In the same list as the script's items, so a later save writes it out as an ordinary "item"
  // line.
  linklist_append(m.items, i);
  add_item_command(x, n, i);
}

// The run-time messages number the menus 1 for File, 2 for Edit and from 5 on for box menus. Other
// numbers, such as 3 and 4, give null, and the callers then ignore the message.
t_jmenu *menu_for_number(t_menubar *x, long n) {
  if (n == 1) return slot_menu(x, MENU_FILE);
  if (n == 2) return slot_menu(x, MENU_EDIT);
  if (n >= MENU_FIRSTBOX && n <= x->count) return slot_menu(x, n);
  return nullptr;
}

void menubar_checkitem(t_menubar *x, long menu, long item, long state) {
  if (t_jmenu *m = menu_for_number(x, menu)) jmenu_checkitem(m, item, state);
}
void menubar_enableitem(t_menubar *x, long menu, long item, long state) {
  if (t_jmenu *m = menu_for_number(x, menu)) jmenu_enableitem(m, item, state);
}
void menubar_markitem(t_menubar *x, long menu, long item, long state) {
  if (t_jmenu *m = menu_for_number(x, menu)) jmenu_markitem(m, item, state);
}

void line(t_binbuf *b, std::initializer_list<t_atom> atoms) {
  // Copied because the elements of an initializer list are constant, while binbuf_insert takes a
  // pointer to modifiable atoms.
  std::vector<t_atom> v(atoms);
  binbuf_insert(b, nullptr, (short)v.size(), v.data());
}
t_atom A(t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s);
  return a;
}
t_atom A(long n) {
  t_atom a;
  atom_setlong(&a, n);
  return a;
}

// Writes one message per item, the head first: with the head "#X item 5", an item "Play" with
// shortcut P and number 12 becomes "#X item 5 12 Play/P".
void save_items(t_binbuf *b, t_linklist *items, std::initializer_list<t_atom> head) {
  for (long j = 0, n = linklist_getsize(items); j < n; j++) {
    auto *i = (t_mbitem *)linklist_getindex(items, j);
    std::vector<t_atom> v(head);
    v.push_back(A(i->number));
    v.push_back(A(item_savedtext(i)));
    binbuf_insert(b, nullptr, (short)v.size(), v.data());
  }
}

// Writes the script in the order the readers demand: "about" opens it, each "menutitle" precedes
// its items, and "end" closes it.
void menubar_save(t_menubar *x, t_binbuf *b) {
  if (!b) return;
  t_symbol *X = S("#X");
  // This line creates the box with its count and flags when a document is loaded. The editor's
  // text omits it because the box already exists.
  if (!x->saving_for_editor) line(b, {A(S("#N")), A(S("menubar")), A(x->count), A(x->flags)});
  {
    std::vector<t_atom> v = {A(X), A(S("about"))};
    long ac = 0;
    t_atom *av = nullptr;
    // The text is parsed back into atoms, so "About Zek" is written as two words; menubar_about
    // joins them again.
    if (x->about && x->about->s_name[0] && atom_setparse(&ac, &av, x->about->s_name) == 0)
      v.insert(v.end(), av, av + ac);
    sysmem_freeptr(av);
    binbuf_insert(b, nullptr, (short)v.size(), v.data());
  }
  if (x->open) line(b, {A(X), A(S("open")), A(x->open)});
  if (x->newitem) line(b, {A(X), A(S("newitem")), A(x->newitem)});
  if (x->saveas) line(b, {A(X), A(S("saveas")), A(x->saveas)});
  if (x->close) line(b, {A(X), A(S("closeitem"))});
  save_items(b, x->menus[MENU_FILE].items, {A(X), A(S("file"))});
  save_items(b, x->menus[MENU_EDIT].items, {A(X), A(S("edit"))});
  for (long n = MENU_FIRSTBOX; n <= x->count; n++) {
    t_menuslot &m = x->menus[n];
    if (!m.init) continue;
    line(b, {A(X), A(S("menutitle")), A(n), A(m.title ? m.title : S(""))});
    save_items(b, m.items, {A(X), A(S("item")), A(n)});
  }
  line(b, {A(X), A(S("end"))});
}

t_object *box_of(t_menubar *x) {
  t_object *box = nullptr;
  object_obex_lookup(x, S("#B"), &box);
  return box;
}

}  // namespace

/* Evaluates a script in place of the box's menus: what "dblclick" does
   with the edited text.  0, or -1 when the text does not parse. */
extern "C" long menubar_evalscript(t_object *o, const char *text) {
  auto *x = (t_menubar *)o;
  if (!x || !text) return -1;
  t_binbuf *b = binbuf_new();
  if (!b) return -1;
  long len = (long)std::strlen(text);
  char *copy = (char *)sysmem_newptr(len + 1);
  if (!copy) {
    freeobject((t_object *)b);
    return -1;
  }
  // The parser is given a modifiable copy, with the terminating zero included.
  std::memcpy(copy, text, (size_t)len + 1);
  char *h = copy;
  long err = binbuf_text(b, &h, len);
  sysmem_freeptr(copy);
  // Parsing comes before anything is torn down, so a text that fails to parse leaves the present
  // menus untouched.
  if (err) {
    freeobject((t_object *)b);
    return -1;
  }
  long was = x->installed;
  // The bar has to come down before destroy_menus, or it would still show menus that are being
  // freed.
  if (was) menubar_stop(x);
  t_object *before = S("#X")->s_thing;
  // Binds "#X" to the box while the script runs, so its lines arrive here. The earlier binding
  // comes back afterwards, unless it was this box itself.
  S("#X")->s_thing = (t_object *)x;
  destroy_menus(x);
  x->about = nullptr;
  x->open = x->newitem = x->saveas = 0;
  x->close = 0;
  init_menus(x);
  binbuf_eval(b, 0, nullptr, nullptr);
  S("#X")->s_thing = before == (t_object *)x ? nullptr : before;
  // Closes the reading state even if the script had no "end" line.
  x->reading = 0;
  freeobject((t_object *)b);
  if (was) menubar_insertmenus(x, nullptr, 0, nullptr);
  return 0;
}

/* The script as the editor shows it: the box's saved form without its
   first line.  A new text (sysmem_freeptr), or null. */
extern "C" char *menubar_scripttext(t_object *o) {
  auto *x = (t_menubar *)o;
  if (!x) return nullptr;
  t_binbuf *b = binbuf_new();
  if (!b) return nullptr;
  x->saving_for_editor = 1;
  menubar_save(x, b);
  // Reset at once, so that the next save of the document has its first line again.
  x->saving_for_editor = 0;
  t_handle h = sysmem_newhandle(0);
  long len = 0;
  char *text = nullptr;
  // One byte more than the text, for the zero added below. If any step fails, text stays null and
  // that is the answer.
  if (h && binbuf_totext(b, h, &len) == 0 && (text = (char *)sysmem_newptr(len + 1))) {
    std::memcpy(text, *h, (size_t)len);
    text[len] = 0;
  }
  if (h) sysmem_freehandle(h);
  freeobject((t_object *)b);
  return text;
}

namespace {

void menubar_dblclick(t_menubar *x) {
  char *text = menubar_scripttext((t_object *)x);
  char *edited = nullptr;
  long r = jdialog_boxeditorwindow(box_of(x), nullptr, "menubar script", text ? text : "", 0, &edited);
  sysmem_freeptr(text);
  // The menus are replaced just when the editor answers 0 and hands back a text; otherwise the box
  // stays as it is.
  if (r == 0 && edited) menubar_evalscript((t_object *)x, edited);
  sysmem_freeptr(edited);
}

void menubar_notify(t_menubar *x, t_symbol *, t_symbol *msg, void *, void *data) {
  t_outlet *file = x->menus[MENU_FILE].outlet;
  t_object *zekobj = S("zek")->s_thing;
  // Follows the target window to its view and on to its patcher. A missing window or view gives
  // null, and the command is then dropped.
  auto patcher_of_target = []() -> t_object * {
    t_object *w = jmenu_gettargetwind();
    t_object *view = w ? (t_object *)object_method(w, S("getassoc")) : nullptr;
    return view ? patcherview_get_patcher(view) : nullptr;
  };
  if (msg == S("itemchosen")) {
    t_object *found = nullptr;
    // The receiver tells all attached boxes, so an id missing from this box's table is ignored.
    if (!x->table || hashtab_lookup(x->table, id_key((long)(t_ptr_int)data), &found) != 0 || !found) return;
    auto *i = (t_mbitem *)found;
    // Turns the stored menu back into a slot number: 1 becomes 2, 2 becomes 3, and 4 becomes box
    // menu 5.
    long n = i->menu == 1 ? (long)MENU_FILE : i->menu == 2 ? (long)MENU_EDIT : i->menu + 1;
    if (n >= 1 && n <= x->count && x->menus[n].init && x->menus[n].outlet) outlet_int(x->menus[n].outlet, i->number);
  } else if (msg == S("customabout")) {
    if (x->menus[MENU_APP].outlet) outlet_int(x->menus[MENU_APP].outlet, 1);
  } else if (msg == S("customnew")) {
    if (x->newitem) outlet_int(file, x->newitem);
    else if (zekobj) object_method_typed(zekobj, S("newjpatcher"), 0, nullptr, nullptr);
  } else if (msg == S("customopen")) {
    if (x->open) outlet_int(file, x->open);
    else if (zekobj) object_method_typed(zekobj, S("jopen"), 0, nullptr, nullptr);
  } else if (msg == S("customsaveas")) {
    if (x->saveas) outlet_int(file, x->saveas);
    else if (t_object *p = patcher_of_target()) object_method(p, S("windsaveas"));
  } else if (msg == S("customsave")) {
    // Save sends one less than the number for Save As: after "saveas 4", Save As sends 4 and Save
    // sends 3.
    if (x->saveas) outlet_int(file, x->saveas - 1);
    else if (t_object *p = patcher_of_target()) object_method(p, S("windsave"));
  } else if (msg == S("backtozek")) {
    // Put off until later because stopping detaches the box from the receiver, which is in the
    // middle of notifying it.
    defer_low(x, (method)menubar_remove_deferred, nullptr, 0, nullptr);
  } else if (msg == S("windowmenuindex")) {
    if (x->menus[MENU_WINDOW].outlet) outlet_int(x->menus[MENU_WINDOW].outlet, (long)(t_ptr_int)data);
  }
}

void menubar_assist(t_menubar *x, void *, long kind, long index, char *dst) {
  if (kind == builtins::ASSIST_INLET) {
    builtins::assist_write(dst, "1 Enables Menus, 0 Disables Menus");
    return;
  }
  long n = index + 1;
  t_symbol *label = n >= 1 && n <= x->count ? x->menus[n].label : nullptr;
  if (label && label->s_name[0]) builtins::assist_write(dst, "%s Menu Item Index Chosen", label->s_name);
  else builtins::assist_write(dst, "Menu %ld Item Index Chosen", n + 1);
}

void *menubar_new(t_symbol *, long ac, t_atom *av) {
  auto *x = (t_menubar *)object_alloc(s_menubar_class);
  if (!x) return nullptr;
  long count = ac >= 1 ? atom_getlong(av) : 0;
  // Clamped to what the array can hold: no argument or 2 gives 4 menus, 100 gives 64.
  x->count = count < MENUBAR_MINMENUS ? (long)MENUBAR_MINMENUS : count > MENUBAR_MAXMENUS ? (long)MENUBAR_MAXMENUS : count;
  x->flags = ac >= 2 ? atom_getlong(av + 1) : 0;
  x->about = S("About Zek");
  x->close = 1;
  init_menus(x);
  // Each new outlet is placed to the left of the earlier ones, so counting down leaves menu 1 with
  // the leftmost.
  for (long n = x->count; n >= 1; n--) x->menus[n].outlet = intout(x);
  // The "#X" lines that follow the box in a document now reach it, until "end" releases the
  // binding.
  S("#X")->s_thing = (t_object *)x;
  return x;
}

void menubar_free(t_menubar *x) {
  // The system's bar is put back while the box's menus still exist. The table goes after
  // destroy_menus, which still clears it.
  menubar_stop(x);
  if (S("#X")->s_thing == (t_object *)x) S("#X")->s_thing = nullptr;
  destroy_menus(x);
  if (x->table) object_free(x->table);
  if (x->bar) object_free(x->bar);
}

}  // namespace

/* The box's classes, built on the first look-up of either name (a
   document's first menubar box). */
static void menubar_makeclasses(void) {
  // This builder is registered under two names, so it may be asked for again after the classes
  // exist.
  if (s_menubar_class) return;
  s_item_class = class_new("mbitem", nullptr, nullptr, sizeof(t_mbitem), nullptr, 0);
  class_register(S("nobox"), s_item_class);
  t_class *c = class_new("menubar", (method)menubar_new, (method)menubar_free, sizeof(t_menubar), nullptr,
                         ATOM_VARIABLE, 0);
  class_obexoffset_set(c, offsetof(t_menubar, obex));
  static const t_method_row methods[] = {
      {"about", (method)menubar_about, {ATOM_VARIABLE}},
      {"apple", (method)menubar_about, {ATOM_VARIABLE}},
      {"file", (method)menubar_file, {ATOM_VARIABLE}},
      {"edit", (method)menubar_edit, {ATOM_VARIABLE}},
      {"menutitle", (method)menubar_menutitle, {ATOM_VARIABLE}},
      {"item", (method)menubar_item, {ATOM_VARIABLE}},
      {"open", (method)menubar_open, {ATOM_LONG}},
      {"newitem", (method)menubar_newitem, {ATOM_LONG}},
      {"saveas", (method)menubar_saveas, {ATOM_LONG}},
      {"closeitem", (method)menubar_closeitem, {}},
      {"end", (method)menubar_end, {}},
      {"int", (method)menubar_int, {ATOM_LONG}},
      {"append", (method)menubar_append, {ATOM_VARIABLE}},
      {"checkitem", (method)menubar_checkitem, {ATOM_LONG, ATOM_LONG, ATOM_LONG}},
      {"enableitem", (method)menubar_enableitem, {ATOM_LONG, ATOM_LONG, ATOM_LONG}},
      {"markitem", (method)menubar_markitem, {ATOM_LONG, ATOM_LONG, ATOM_LONG}},
      {"stop", (method)menubar_stop, {}},
      {"dblclick", (method)menubar_dblclick, {ATOM_UNTYPED}},
      {"save", (method)menubar_save, {ATOM_OBJECT}},
      {"notify", (method)menubar_notify, {ATOM_UNTYPED}},
      {"assist", (method)menubar_assist, {ATOM_UNTYPED}},
  };
  class_addmethods(c, methods);
  class_register(S("box"), c);
  s_menubar_class = c;
}

/* The receiver the menus' commands reach is there from start-up. */
extern "C" void menubar_initclass(void) {
  static bool started = false;
  if (started) return;
  started = true;
  // Made at once, unlike the box's classes, whose building waits for the first look-up of either
  // name.
  make_receiver();
  zek::class_pending_add(S("nobox"), S("mbitem"), menubar_makeclasses);
  zek::class_pending_add(S("box"), S("menubar"), menubar_makeclasses);
}
