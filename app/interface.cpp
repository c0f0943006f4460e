/* Interface start-up, localisation, and the hooks that join the native
   menus and the application's command event to the command objects.  The
   tables here live until the program ends.  Main thread only. */
#include <cstring>
#include <string>

#include "app/interface.h"
#include "app/jmenu_internal.h"
#include "graphics/desktop/jdesktop_calls.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jwind.h"

// Needs a fixed address for the whole run: interface_init hands that address out through a symbol.
long g_zek_snaptogrid = 0;
char g_zek_optionsdirty = 0;
char g_zek_usefinder = 1;
char g_zek_trace = 0;

extern "C" {
}

void interface_minimizeall(); /* the toolkit bar */
void *interface_frontnativewindow();

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// Two levels: a class name leads to an inner table, and that leads from an element id to its label
// symbol.
t_hashtab *g_localize;
// Stays at NONE when no interfaces folder is found. PENDING means the folder is known but the file
// unread; READ is set just once, before the reading starts.
enum { INTERFACE_NONE, INTERFACE_PENDING, INTERFACE_READ } g_interface_state = INTERFACE_NONE;
short g_interface_folder;
method g_withnativehandle;
// Remembers that the look-up was done, even when it found nothing, so the jwind class has to be
// registered before the first call of interface_gettopwindow.
bool g_withnative_looked;

long command_handler(long cmdid) {
  if (cmdid == SYSMENU_CMD_MINIMIZEALL) {
    interface_minimizeall();
    return 0;
  }
  return interface_process(cmdid, interface_gettopwindow());
}

t_dictionary *dict_of(const t_atom &a) {
  if (a.a_type != ATOM_OBJECT || !a.a_w.w_obj || object_classname(a.a_w.w_obj) != S("dictionary")) return nullptr;
  return (t_dictionary *)a.a_w.w_obj;
}

// Text in a dictionary can be a symbol or a string object; both end as a symbol here, and anything
// else gives null.
t_symbol *sym_of(const t_atom &a) {
  if (a.a_type == ATOM_SYMBOL) return a.a_w.w_sym;
  if (a.a_type == ATOM_OBJECT && a.a_w.w_obj && object_classname(a.a_w.w_obj) == S("string"))
    return S(string_getptr(a.a_w.w_obj));
  return nullptr;
}

t_symbol *dict_sym(t_dictionary *d, const char *key) {
  t_atom a;
  if (dictionary_getatom(d, S(key), &a)) return nullptr;
  return sym_of(a);
}

void set_enable_for_target(t_symbol *target, long state) { jmenu_command_enableall_fortarget(target, state); }

} // namespace

/* ---- start-up --------------------------------------------------------- */

extern "C" void interface_init(void) {
  static bool bound = false;
  if (!bound) {
    // This s_thing is the address of a plain long, not an object: a reader must cast it back and
    // must not send it messages.
    S("g_zek_snaptogrid")->s_thing = (t_object *)&g_zek_snaptogrid;
    bound = true;
  }
  short folder = 0;
  if (path_sysnameinpath("interfaces", &folder) != 0) {
    cpost("no interfaces folder, you are in serious trouble!\n");
    return;
  }
  jmenu_init();
  /* a run without a window never builds a menu: the file is read when a
     menu, command or the bar is first asked for */
  g_interface_folder = folder;
  g_interface_state = INTERFACE_PENDING;
  zek::sysmenu_setcommandhandler(command_handler);
}

void zek::interface_read_pending() {
  if (g_interface_state != INTERFACE_PENDING) return;
  // Must change before the read: the loading calls jmenu_tables, which calls this function again,
  // and with PENDING still set it would recurse.
  g_interface_state = INTERFACE_READ;
  jmenu_interface_fromfile("zekinterface.json", g_interface_folder);
  // These follow the read because jmenu_command_setid ignores a name that has no command yet.
  jmenu_command_setid(S("quit"), SYSMENU_CMD_QUIT);
  jmenu_command_setid(S("about"), SYSMENU_CMD_ABOUT);
  jmenu_command_setid(S("preferences"), SYSMENU_CMD_PREFERENCES);
}

namespace {
short g_localize_folder;
bool g_localize_pending;

void localize_read(short folder) {
  if (!g_localize) g_localize = hashtab_new(0);
  t_dictionary *d = nullptr;
  if (dictionary_read("zekelements.json", folder, &d) != 0 || !d) return;
  long ac = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(d, S("zekelements"), &ac, &av) == 0) {
    for (long i = 0; i < ac; i++) {
      t_dictionary *c = dict_of(av[i]);
      t_symbol *cls = c ? dict_sym(c, "class") : nullptr;
      if (!cls) continue;
      t_hashtab *inner = hashtab_new(0);
      // The values are symbols, which belong to the symbol table, so this table only refers to
      // them and must not free them.
      hashtab_flags(inner, OBJ_FLAG_REF);
      long ec = 0;
      t_atom *ev = nullptr;
      if (dictionary_getatoms(c, S("elements"), &ec, &ev) == 0)
        for (long k = 0; k < ec; k++) {
          t_dictionary *e = dict_of(ev[k]);
          t_symbol *id = e ? dict_sym(e, "id") : nullptr;
          t_symbol *label = e ? dict_sym(e, "label") : nullptr;
          // An id without a label is stored too, so its look-up succeeds instead of falling back
          // to the caller's text.
          if (id) hashtab_store(inner, id, (t_object *)(label ? label : S("")));
        }
      /* a later class dictionary replaces the earlier table */
      hashtab_store(g_localize, cls, (t_object *)inner);
    }
  }
  // The tables kept only symbols, which outlive the dictionary.
  object_free(d);
}

}  // namespace

/* a run that shows no localised text never reads the file: it is read at
   the first look-up, from the folder found now */
extern "C" void localize_init(void) {
  short folder = 0;
  if (path_sysnameinpath("interfaces", &folder) != 0) return;
  g_localize_folder = folder;
  g_localize_pending = true;
}

extern "C" long localize_lookupstring(t_symbol *classname, const char *text, const char **result) {
  // Set before anything can fail: on a return of -1 the caller still has its own text to show.
  if (result) *result = text;
  if (g_localize_pending) {
    // Cleared before the read, so a missing or broken file is tried once and not at each look-up.
    g_localize_pending = false;
    localize_read(g_localize_folder);
  }
  if (!g_localize || !classname || !text) return -1;
  t_object *inner = nullptr, *label = nullptr;
  if (hashtab_lookup(g_localize, classname, &inner) || !inner) return -1;
  if (hashtab_lookup((t_hashtab *)inner, S(text), &label) || !label) return -1;
  if (result) *result = ((t_symbol *)label)->s_name;
  return 0;
}

/* ---- hooks ------------------------------------------------------------ */

extern "C" long interface_process(long id, t_object *window) { return jmenu_process(id, window); }

extern "C" t_object *interface_gettopwindow(void) {
  if (!g_withnative_looked) {
    t_class *c = class_findbyname(S("nobox"), S("jwind"));
    g_withnativehandle = c ? class_method(c, S("withnativehandle")) : nullptr;
    g_withnative_looked = true;
  }
  if (!g_withnativehandle) return nullptr;
  void *front = interface_frontnativewindow();
  /* class methods take a null first argument */
  typedef t_object *(*fn)(void *, void *);
  if (t_object *w = ((fn)(void (*)(void))g_withnativehandle)(nullptr, front)) return w;
  /* the console's window is no document window, but takes the commands */
  t_object *o = (t_object *)zek::desktop_window_object(front);
  return o && object_valid(o) ? o : nullptr;
}

extern "C" void interface_setmenus_default(void) {
  set_enable_for_target(S("owner"), 0);
  set_enable_for_target(S("window"), 0);
}

/* a document window as its flags say; another window (the console's)
   when it takes "close" */
static long window_canclose(t_object *window) {
  if (object_classname(window) == S("jwind")) return jwind_canclose(window);
  return object_getmethod(window, S("close")) ? 1 : 0;
}

extern "C" void interface_setmenus_forwindow(t_object *window, t_sysmenu *native) {
  // A target window set in the menu code takes precedence over the window passed in.
  if (t_object *w = jmenu_gettargetwind()) window = w;
  t_jmenu *menu = nullptr;
  // Without a native menu only the commands' enabled states are brought up to date; with one, its
  // menu is updated as well.
  if (native) {
    menu = zek::jmenu_fromnative(native);
    if (!menu) return;
  }
  t_object *assoc = nullptr;
  if (window && object_valid(window)) {
    set_enable_for_target(S("window"), 1);
    if (object_getmethod(window, S("getassoc"))) assoc = (t_object *)object_method(window, S("getassoc"));
    jmenu_command_enable(S("close"), window_canclose(window));
    // Selecting a window makes sense only for one that is not already in front.
    jmenu_command_enable(S("selectwindow"), window != interface_gettopwindow());
  } else {
    interface_setmenus_default();
  }
  if (!menu) return;
  // assoc is null when there is no valid window or it has no "getassoc" method.
  object_method(menu, S("update"), assoc);
  // Invalidating "window" drops its entries and enumerates them again, so these two menus show the
  // windows open now.
  if (menu->name == S("windowmenu") || menu->name == S("windowsubmenu"))
    jmenu_command_invalidate(S("window"), nullptr, nullptr);
}

extern "C" void interface_updatemenu(t_sysmenu *native) {
  interface_setmenus_forwindow(interface_gettopwindow(), native);
}

extern "C" void interface_menubar_process(long id) {
  t_jmenuitem *item = jmenuitem_fromid(id);
  t_object *bar = (t_object *)S("menubar")->s_thing;
  if (!item || !bar || !object_valid(bar)) return;
  object_method_long(bar, S("windowmenuindex"), item->index, nullptr);
}

extern "C" void zek_refreshall(void) {
  t_class *c = class_findbyname(S("nobox"), S("jwind"));
  method list = c ? class_method(c, S("windowlist")) : nullptr;
  if (!list) return;
  typedef t_linklist *(*fn)(void);
  t_linklist *l = ((fn)(void (*)(void))list)();
  // Runs from the end, so a window that leaves the list during its own refresh does not shift
  // those still to be visited.
  for (long i = linklist_getsize(l) - 1; i >= 0; i--) {
    t_object *w = (t_object *)linklist_getindex(l, i);
    if (w && object_valid(w)) object_method(w, S("refresh"));
  }
}

extern "C" void SendCommandProcessEvent(long cmdid) { zek::sysmenu_sendcommand(cmdid); }
