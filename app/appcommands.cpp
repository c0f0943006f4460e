/* The zek object's messages that serve as menu commands: windows and
   documents, the enumerated menus (recent files, templates, colours,
   windows, extras, preference editors, clippings), the enable answers and
   the named-command table.  Modules that are not linked are reached by
   weak calls; without them their commands do nothing.  Main thread. */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/objects/upcalls.h"
#include "app/interface.h"
#include "app/jmenu_internal.h"
#include "app/shell.h"
#include "app/zek_handlers.h"
#include "zek/zek_attrpanel.h"
#include "zek/zek_jdesktop.h"
#include "zek/zek_midisetup.h"
#include "zek/zek_wiretap.h"
#include "zek/zek_loader.h"
#include "zek/zek_preferences.h"
#include "app/bundle_install.h"
#include "app/loader.h"
#include "app/startupfolders.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jwind.h"
#include "patcher/jpatcher_private.h"

extern "C" {
}

namespace {

// Equal spellings give the same symbol, which is why names can be compared with == throughout.
t_symbol *S(const char *s) { return gensym(s); }

// Typed handlers call this first, so each early return leaves the caller's atom with a defined
// value. A null result pointer is accepted.
t_zek_err set_typed_result_none(t_atom *rv) {
  if (rv) atom_setsym(rv, S(""));
  return 0;
}

// A missing argument reads as 0: with one atom, index 1 gives 0 and nothing past the end is read.
long arg_long(long ac, t_atom *av, long index) {
  return ac > index ? atom_getlong(av + index) : 0;
}

// Samples the keyboard when the handler runs, not when the command was chosen.
bool option_key_down() { return (jkeyboard_getcurrentmodifiers() & 8) != 0; }

/* window-menu commands pass their item on to the menubar object */
void after_window_command(long ac, t_atom *av) {
  if (ac > 0) interface_menubar_process(atom_getlong(av));
}

// One menu that lists the files of a folder. looked, path and found cache a single folder lookup;
// table links the ids of the latest listing to their files and is null until the menu is first
// filled.
struct FileMenu {
  const char *folder;
  bool looked = false;
  short path = 0;
  bool found = false;
  t_hashtab *table = nullptr;
};
FileMenu g_extras{"extras"}, g_editors{"preference-editors"}, g_clippings{"clippings"};
// Set once the clippings folder is being watched, so repeated listings do not add further watches.
bool g_clippings_watched = false;

// looked is set before searching, so a failure is remembered as well: a folder created later is
// not noticed while the program runs.
bool folder_of(FileMenu &m) {
  if (!m.looked) {
    m.looked = true;
    // Extras are looked for inside the patches folder first; the general lookup below is used only
    // if that fails.
    if (!std::strcmp(m.folder, "extras")) {
      short patches = 0;
      if (path_sysnameinpath("patches", &patches) == 0 && path_getpath(patches, "extras", &m.path) == 0)
        m.found = true;
    }
    if (!m.found) m.found = path_sysnameinpath(m.folder, &m.path) == 0;
  }
  return m.found;
}

// Frees the previous table, so ids from the earlier listing stop resolving. Any pointer to the old
// table kept elsewhere must be renewed after this call, as zek_msg_listclippings does.
void fresh_table(FileMenu &m) {
  if (m.table) object_free(m.table);
  m.table = hashtab_new(0);
}

// A case-sensitive substring test: "My DSP Status" matches and "dsp status" does not.
long no_dsp_status(t_fourcc, const char *name, short) { return std::strstr(name, "DSP Status") != nullptr; }

void fill_files(FileMenu &m, t_jmenu *menu, t_jcommand *command, long flags, t_jmenu_filefilter filter) {
  // These checks come before the table is replaced, so a call that cannot fill the menu leaves the
  // last listing usable.
  if (!menu || !command || !folder_of(m)) return;
  fresh_table(m);
  jmenu_enumerate_path(menu, command, m.path, flags, filter, TYPELIST_PATCHERS, m.table);
}

// Resolves an id against the table of the latest listing. A menu that was never listed, or an id
// the table does not know, gives null and opens nothing.
t_object *open_from(FileMenu &m, long id) {
  if (!m.table) return nullptr;
  char name[ZEK_FILENAME_CHARS];
  short path = 0;
  t_fourcc type = 0;
  if (jmenu_enumerate_getfile(m.table, id, &type, name, &path, nullptr)) return nullptr;
  return (t_object *)onecopy_fileload(name, path);
}

/* the Window menu's items and the windows they stand for, rebuilt together */
struct WindowEntry {
  // The item belongs to this list and is freed when the menu is rebuilt; the window is only
  // referred to and may close earlier.
  t_object *item, *window;
};
/* never destroyed: the items live until the menu is next rebuilt, so they
   stay reachable past the static objects' end at exit */
std::vector<WindowEntry> &g_window_items = *new std::vector<WindowEntry>;

// The document window takes its arguments by position: name, style, then whether to open a new
// window. A missing style is passed as an empty symbol so the third keeps its place.
void doc_window(t_symbol *name, t_symbol *style, long newwindow) {
  t_atom av[3];
  atom_setsym(av, name);
  atom_setsym(av + 1, style ? style : S(""));
  atom_setlong(av + 2, newwindow);
  object_new_typed(S("nobox"), S("docwindow"), 3, av);
}

void doc_page(t_symbol *msg, const char *book) {
  char name[512];
  // Joins message name and book: "shortcuts" with "zekvig" gives "shortcuts.zekvig.xml". snprintf
  // cuts an overlong name and still ends it with a null.
  std::snprintf(name, sizeof name, "%s.%s.xml", msg->s_name, book);
  doc_window(S(name), nullptr, option_key_down());
}

// Two levels of tables: group name to group, then command name to its stored atoms. The outer
// table is null until the first definition, which zek_msg_lookupcommand has to allow for.
struct NamedCommands {
  t_hashtab *groups = nullptr;
} g_named;

long snap_notify(t_object *patcher, void *) {
  object_method(patcher, S("snaptogrid_notify"));
  return 0;
}

} // namespace

/* ---- windows and documents -------------------------------------------- */

#define NOTHING(sel) \
  extern "C" void zek_msg_##sel(t_zek *, t_symbol *, long, t_atom *) {}

extern "C" void zek_msg_about(t_zek *, t_symbol *, long, t_atom *) {
  sysabout_show();
}

/* "newtext" reaches this handler too */
extern "C" void zek_msg_runtime_newtext(t_zek *, t_symbol *, long, t_atom *) {
  t_symbol *title = jwind_nextuntitled();
  if (t_object *ed = zek::up::jed_new(nullptr, 0)) object_attr_setsym(ed, S("title"), title);
}

/* this edition creates no new documents and arranges no windows */
NOTHING(newpatcher) NOTHING(newjpatcher) NOTHING(newtable) NOTHING(newtimeline) NOTHING(template)
NOTHING(newfromclipboard) NOTHING(cascade) NOTHING(tilehorizontally) NOTHING(tilevertically) NOTHING(restoreall)
NOTHING(traceenable) NOTHING(tracedisable) NOTHING(tracestep) NOTHING(tracecontinue) NOTHING(traceabort)
NOTHING(tracepause) NOTHING(debugpanel) NOTHING(filepreferences) NOTHING(defaults)

extern "C" void zek_msg_traceautostep(t_zek *, long) {}

extern "C" void zek_msg_open(t_zek *, t_symbol *, long, t_atom *) {
  menuload();
}
extern "C" void zek_msg_jopen(t_zek *x, t_symbol *s, long ac, t_atom *av) { zek_msg_open(x, s, ac, av); }

extern "C" void zek_msg_openastext(t_zek *, t_symbol *, long, t_atom *) {
  jed_open();
}

extern "C" void zek_msg_openrecent(t_zek *, t_symbol *, long ac, t_atom *av) {
  // The id is the second argument; without it nothing is opened, rather than trying id 0.
  if (ac > 1) recent_fromcmd(atom_getlong(av + 1));
}

extern "C" void zek_msg_midisetup(t_zek *, t_symbol *, long, t_atom *) {
  zek::up::midisetup_show();
}

extern "C" void zek_msg_install(t_zek *, t_symbol *, long, t_atom *) {
  Install();
}

extern "C" void zek_msg_resume(t_zek *, t_symbol *, long, t_atom *) { sched_restart(); }

extern "C" void zek_msg_optionsdirty(t_zek *) { g_zek_optionsdirty = 1; }

extern "C" void zek_msg_newobjectlist(t_zek *, long n) {
  g_zek_usefinder = n != 0;
  jmenu_command_setstate(S("newobjectlist"), n);
}

extern "C" void zek_msg_snaptogrid(t_zek *, long n) {
  // An unchanged value ends here, which spares every patcher a needless notice.
  if (n == g_zek_snaptogrid) return;
  // Stored before the patchers are told, so one that reads the setting while handling the notice
  // sees the new value.
  g_zek_snaptogrid = n;
  jmenu_command_setstate(S("snaptogrid"), n);
  patcher_eachdo(snap_notify, nullptr);
}

extern "C" void zek_msg_editor(t_zek *, t_symbol *, long ac, t_atom *av) {
  long id = arg_long(ac, av, 1);
  post("prefeditors_fromcmd cmd %lx", id);
  // The id counts only against the listing zek_msg_listeditors made last; before any listing,
  // nothing opens.
  open_from(g_editors, id);
}

extern "C" t_zek_err zek_msg_extra(t_zek *, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  set_typed_result_none(rv);
  t_object *p = open_from(g_extras, arg_long(ac, av, 1));
  if (p && object_classname(p) == S("jpatcher")) {
    t_object *view = (t_object *)object_method(p, S("getfirstview"));
    // Takes the view out of the Window menu: add_listed_window skips windows whose listwindow is
    // 0. Only patchers are treated so, since other file kinds may open as other classes.
    if (view) object_attr_setlong(view, S("listwindow"), 0);
  }
  return 0;
}

extern "C" t_zek_err zek_msg_window(t_zek *, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  set_typed_result_none(rv);
  long id = arg_long(ac, av, 1);
  t_jmenuitem *item = jmenuitem_fromid(id);
  // zek_msg_listwindows stored the window here when it built the menu. It may have closed since
  // then, so it is checked before use.
  t_object *wo = item ? (t_object *)item->data : nullptr;
  if (wo && object_valid(wo)) {
    /* a view answers through its out argument, a window by its result */
    t_object *out = nullptr, *w = nullptr;
    if (object_getmethod(wo, S("getwind"))) w = (t_object *)object_method(wo, S("getwind"), &out);
    if (out && object_valid(out)) w = out;
    // A listed object that yields no usable window ends the command here. An item whose window is
    // already gone does not come this way and still has its id passed to the menubar below.
    if (!w || !object_valid(w)) return 0;
    /* a document window takes these untyped, which a typed send does not reach */
    auto send = [w](const char *m) {
      t_atom none;
      // A non-zero result means the typed send failed, and only then is the untyped one tried, so
      // the window does not act twice.
      if (object_method_typed(w, S(m), 0, nullptr, &none) != 0) object_method(w, S(m));
    };
    // The window is moved before it is raised, so it comes to the front at its new place.
    if (option_key_down()) send("movetomainscreen");
    send("bringtofront");
  }
  interface_menubar_process(id);
  return 0;
}

extern "C" void zek_msg_zekwindow(t_zek *, t_symbol *, long ac, t_atom *av) {
  post_shownew();
  after_window_command(ac, av);
}

extern "C" void zek_msg_hidesubs(t_zek *, t_symbol *, long ac, t_atom *av) {
  windowlist_hidesubwindows();
  after_window_command(ac, av);
}

extern "C" void zek_msg_closeall(t_zek *, t_symbol *, long ac, t_atom *av) {
  t_class *c = class_findbyname(S("nobox"), S("jwind"));
  // The method is fetched from the class and called without an object, since it acts on the
  // windows as a group. If the class is not registered or lacks the method, this step is skipped
  // and the menubar still gets its item.
  if (method m = c ? class_method(c, S("closeall")) : nullptr) {
    // The generic method pointer must be cast back to the function's real signature before the
    // call; a wrong type here would be undefined behaviour.
    typedef void (*fn)(long);
    ((fn)(void (*)(void))m)(0);
  }
  after_window_command(ac, av);
}

extern "C" void zek_msg_minimizeall(t_zek *, t_symbol *, long ac, t_atom *av) {
  SendCommandProcessEvent(SYSMENU_CMD_MINIMIZEALL);
  after_window_command(ac, av);
}

// Defined in SysMenuBarModel.cpp and declared here by hand, so a change to its parameters must be
// made in both places; otherwise it shows up only at link time.
void interface_bringalltofront(); /* the toolkit bar */

extern "C" void zek_msg_bringalltofront(t_zek *, t_symbol *, long ac, t_atom *av) {
  interface_bringalltofront();
  after_window_command(ac, av);
}

extern "C" void zek_msg_showclue(t_zek *, t_symbol *, long ac, t_atom *av) {
  jclue_show();
  after_window_command(ac, av);
}

extern "C" void zek_msg_preferences(t_zek *, t_symbol *, long, t_atom *) {
  preferences_openwindow();
}

/* ---- enumerated menus -------------------------------------------------- */

extern "C" void zek_msg_listrecent(t_zek *, void *menu, void *command) {
  recent_enumerate((t_object *)menu, (t_object *)command);
}

extern "C" void zek_msg_listtemplates(t_zek *, void *menu, void *command) {
  templates_enumerate((t_object *)menu, (t_object *)command);
}

extern "C" void zek_msg_listcolors(t_zek *, void *m, void *c) {
  auto *menu = (t_jmenu *)m;
  if (!menu || !c) return;
  // Old entries go first, so listing the colours again does not double them.
  jmenu_clearcommands(menu, (t_jcommand *)c);
  // 17 entries without text: icons 143 to 158 stand for box colours 0 to 15, and 159 is the "no
  // colour" entry. sysmenu_itemicon draws them from the same numbers, so the two ranges must
  // change together.
  for (long i = 0; i < 17; i++) {
    t_jmenuitem *item = nullptr;
    jmenu_addenum2(menu, (t_jcommand *)c, "", &item);
    if (item) sysmenu_seticon(item->native, item->index, 143 + i);
  }
}

extern "C" void zek_msg_listfonts(t_zek *, void *, void *) {}

extern "C" void zek_msg_listeditors(t_zek *, void *menu, void *command) {
  fill_files(g_editors, (t_jmenu *)menu, (t_jcommand *)command, 6, no_dsp_status);
}

extern "C" void zek_msg_listextras(t_zek *, void *menu, void *command) {
  fill_files(g_extras, (t_jmenu *)menu, (t_jcommand *)command, 3, nullptr);
}

extern "C" void zek_msg_listclippings(t_zek *, void *menu, void *command) {
  fill_files(g_clippings, (t_jmenu *)menu, (t_jcommand *)command, 3, nullptr);
  // Published again after each listing because filling the menu frees the former table; otherwise
  // the symbol would keep pointing at freed memory. If the fill stopped early, the table is the
  // same one as before.
  if (g_clippings.table) S("__clippings_hashtab__")->s_thing = (t_object *)g_clippings.table;
  // The path is usable only once the folder was found, and a command is needed to receive the
  // changes.
  if (!g_clippings_watched && g_clippings.found && command) {
    g_clippings_watched = true;
    jcommand_watchpath((t_jcommand *)command, g_clippings.path, nullptr);
  }
}

namespace {
// Called by the traversal for each window, with the list being built as its argument. Hidden
// windows and those with listwindow set to 0 are left out.
void add_listed_window(t_object *window, std::vector<WindowEntry> *items) {
  if (!window || !object_valid(window)) return;
  if (!object_attr_getlong(window, S("listwindow")) || !object_attr_getlong(window, S("visible"))) return;
  if (t_object *item = windowitem_new(window, 0)) items->push_back({item, window});
}
} // namespace

extern "C" void zek_msg_listwindows(t_zek *, void *m, void *c) {
  auto *menu = (t_jmenu *)m;
  auto *command = (t_jcommand *)c;
  // The items are freed before the entries holding them are dropped, and this happens even when no
  // menu was given.
  for (const WindowEntry &e : g_window_items) object_free(e.item);
  g_window_items.clear();
  if (!menu || !command) return;
  jmenu_clearcommands(menu, command);
  windowlist_traverse((method)(void (*)(void))add_listed_window, &g_window_items);
  // The stable sort keeps windows with equal titles in traversal order, so two windows both called
  // "Untitled" do not swap places between rebuilds.
  std::stable_sort(g_window_items.begin(), g_window_items.end(), [](const WindowEntry &a, const WindowEntry &b) {
    return windowitem_comparetitles(a.item, b.item) < 0;
  });
  for (const WindowEntry &e : g_window_items) {
    char title[SYSMENU_TEXT_MAX + 1] = {0};
    windowitem_makemenutitle(e.item, title, sizeof title);
    t_jmenuitem *item = nullptr;
    jmenu_addenum2(menu, command, title, &item);
    // The only link from a menu item back to its window; zek_msg_window reads it when the item is
    // chosen.
    if (item) item->data = (t_ptr_int)e.window;
  }
}

/* ---- enable answers ------------------------------------------------------ */

extern "C" long zek_msg_updatecommand(t_zek *x, t_symbol *name) {
  // -1 is also the final return, used for names that have no enable state of their own.
  if (!name) return -1;
  // Only marks the recent-files command as out of date, then continues to the attribute test
  // below.
  if (name == S("openrecent")) jmenu_command_invalidate(name, nullptr, nullptr);
  else if (name == S("tracestep") || name == S("tracecontinue") || name == S("traceabort"))
    return msg_debug_canstep();
  else if (name == S("tracepause")) return msg_debug_canpause();
  else if (name == S("traceenable") || name == S("tracedisable")) {
    // These two stay enabled whatever the trace state is; only their appearance follows the flag.
    jmenu_command_invert(name, g_zek_trace);
    return 1;
  } else if (name == S("resume")) return sched_isstopped();
  else if (name == S("removeallwiretaps")) return wiretap_count();
  /* option preferences show their state as check marks */
  if (x && object_attr_get(x, name)) {
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(x, name, &ac, &av) == 0 && ac > 0 && av && av[0].a_type == ATOM_LONG)
      jmenu_command_setstate(name, atom_getlong(av));
    // The value was fetched into memory that this function has to release, even when it was not an
    // integer and no check mark was set.
    sysmem_freeptr(av);
  }
  return -1;
}

extern "C" void zek_msg_updatemenu(t_zek *, void *menu) {
  interface_setmenus_forwindow(interface_gettopwindow(), (t_sysmenu *)menu);
}

/* ---- documentation and the web ------------------------------------------ */

/* "opendoc" reaches this handler too: it always opens a new window */
extern "C" void zek_msg_showdoc(t_zek *, t_symbol *s, long ac, t_atom *av) {
  // The symbol is read straight from the atom below, so its type has to be checked first. A style
  // of another type is ignored instead.
  if (ac < 1 || av[0].a_type != ATOM_SYMBOL) {
    error("zek showdoc needs URL/filename and optional style arg");
    return;
  }
  t_symbol *style = ac > 1 && av[1].a_type == ATOM_SYMBOL ? av[1].a_w.w_sym : nullptr;
  doc_window(av[0].a_w.w_sym, style, s == S("opendoc") ? 1 : option_key_down());
}


// The selector gives both the handler's name and the page's: zekindex with "zektut" defines
// zek_msg_zekindex, which opens "zekindex.zektut.xml".
#define DOCPAGE(sel, book) \
  extern "C" void zek_msg_##sel(t_zek *, t_symbol *, long, t_atom *) { doc_page(S(#sel), book); }
DOCPAGE(docintro, "zekvig") DOCPAGE(docnew, "zekvig") DOCPAGE(dockyvo, "zekvig") DOCPAGE(shortcuts, "zekvig")
DOCPAGE(keycommands, "zekvig") DOCPAGE(zekindex, "zektut") DOCPAGE(plxindex, "zektut") DOCPAGE(vdrindex, "zektut")

extern "C" void zek_msg_doctesting(t_zek *, t_symbol *, long, t_atom *) {
  // The version is packed four bits to a part: 0x512 is split into 5, 1 and 2 and gives
  // "version_5_1_2.html". Higher bits are dropped.
  long v = zekversion();
  char url[256];
  /* the update server is a setting of this edition's documentation */
  std::snprintf(url, sizeof url, "https://updates.zekruntime.invalid/support/version_%ld_%ld_%ld.html",
                (v >> 8) & 15, (v >> 4) & 15, v & 15);
  doc_window(S(url), nullptr, option_key_down());
}

extern "C" void zek_msg_openweb(t_zek *, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || av[0].a_type != ATOM_SYMBOL) {
    error("zek showweb needs URL/filename");
    return;
  }
  t_dictionary *d = dictionary_new();
  t_atom rect[4];
  // Position 50, 50 and size 600 by 700; the web object below is given the same size so that it
  // fills the window.
  atom_setfloat(rect, 50.0), atom_setfloat(rect + 1, 50.0), atom_setfloat(rect + 2, 600.0),
      atom_setfloat(rect + 3, 700.0);
  dictionary_appendatoms(d, S("defrect"), 4, rect);
  dictionary_appendsym(d, S("title"), S("Web Page"));
  t_atom white[4];
  for (auto &a : white) atom_setfloat(&a, 1.0);
  dictionary_appendatoms(d, S("bgcolor"), 4, white);
  dictionary_appendlong(d, S("presentation"), 0);
  t_atom a;
  atom_setobj(&a, d);
  auto *p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 1, &a);
  // The dictionary was only the recipe for the patcher, so it is freed before the null test and
  // does not leak when creation fails.
  object_free(d);
  if (!p) return;
  jpatcher_set_locked(p, 1);
  newobject_sprintf(p, "@zekclass jweb @patching_rect 0.0 0.0 600.0 700.0 @scrollbars 1 @autosize 1 @url %s",
                    av[0].a_w.w_sym->s_name);
  // Shown last, so the window appears with its web object already in place.
  object_method(p, S("vis"));
}

/* ---- named commands ------------------------------------------------------ */

extern "C" void zek_msg_definecommand(t_zek *, t_symbol *, long ac, t_atom *av) {
  // Needs at least a command name, a group name and the message to store.
  if (ac < 3 || !av || av[0].a_type != ATOM_SYMBOL || av[1].a_type != ATOM_SYMBOL) return;
  if (!g_named.groups) g_named.groups = hashtab_new(0);
  t_object *group = nullptr;
  // The lookup returns non-zero when the name is missing, so the first command of a group creates
  // that group.
  if (hashtab_lookup(g_named.groups, av[1].a_w.w_sym, &group) || !group) {
    group = (t_object *)hashtab_new(0);
    hashtab_store(g_named.groups, av[1].a_w.w_sym, group);
  }
  // A two-atom header followed by the message. For "foo grp bar 1 2", ac is 5 and the stored atoms
  // are 2, 0, bar, 1, 2, where the leading 2 counts the arguments after bar.
  std::vector<t_atom> stored(2 + (ac - 2));
  atom_setlong(&stored[0], ac - 2 - 1);
  atom_setlong(&stored[1], 0);
  std::copy(av + 2, av + ac, stored.begin() + 2);
  t_atomarray *arr = atomarray_new((long)stored.size(), stored.data());
  /* the table is read-only to others; a later definition replaces */
  auto *g = (t_hashtab *)group;
  hashtab_readonly(g, 0);
  hashtab_store(g, av[0].a_w.w_sym, (t_object *)arr);
  hashtab_readonly(g, 1);
}

extern "C" t_zek_err zek_msg_lookupcommand(t_zek *, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  set_typed_result_none(rv);
  // The order is the reverse of a definition: here the group comes first and the command name
  // second. Any miss leaves the empty symbol set above as the result.
  if (ac < 2 || !av || !g_named.groups || av[0].a_type != ATOM_SYMBOL || av[1].a_type != ATOM_SYMBOL) return 0;
  t_object *group = nullptr, *arr = nullptr;
  if (hashtab_lookup(g_named.groups, av[0].a_w.w_sym, &group) || !group) return 0;
  if (hashtab_lookup((t_hashtab *)group, av[1].a_w.w_sym, &arr) || !arr) return 0;
  /* a copy: typed results belong to the caller, who frees them */
  if (rv) atom_setobj(rv, atomarray_duplicate((t_atomarray *)arr));
  return 0;
}

/* ---- option setters ------------------------------------------------------ */

extern "C" void probe_enable(long state) {
  jmenu_command_invert(S("probeenable"), state);
  g_zek_probe_enable = (char)(state != 0);
}

extern unsigned char g_zek_lockpreempt; /* the overdrive lock depth */

extern "C" void zek_overdrive(t_object *, long state) {
  // Reduces any non-zero state to 1, so the scheduler, the flag and the check mark all get the
  // same value.
  short on = state != 0;
  // The current setting is read here as the first argument, so this call has to come before the
  // new one is stored.
  sched_preempt(sched_overdrive_get(), on);
  sched_overdrive_set(on);
  g_zek_wantpreempt = (char)on;
  jmenu_command_setstate(S("overdrive"), on);
  // The check mark follows the setting even while locked; only the ability to choose the command
  // depends on the lock depth being 0.
  jmenu_command_enable(S("overdrive"), g_zek_lockpreempt == 0);
}
