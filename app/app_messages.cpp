/* The zek object's application, query and diagnostic messages: quitting,
   refreshing, version and platform queries, listings of paths, classes,
   formats and ports, and developer diagnostics.  Queries reply to the
   object bound to the name they are given.  The thread is the sender's;
   "quit" and "refresh" move their work to the main thread. */
#include <sys/stat.h>
#include <csignal>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "app/keys.h"
#include "zek/zek_dsp.h"
#include "app/shell.h"
#include "app/zek_handlers.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jdialog.h"

/* the remote-control code writes its trace lines while this is set */
char g_zekremote_cpost_enable;

namespace {

constexpr t_fourcc kTypeFolder = ZEK_FOURCC('f', 'o', 'l', 'd'), kTypeBundle = ZEK_FOURCC('i', 'L', 'a', 'X'),
                   kTypeCodeFile = ZEK_FOURCC('i', 'L', 'a', 'F');

// Has the argument list that defer calls with; none of the arguments is used.
void quit_deferred(t_zek *, t_symbol *, short, t_atom *) { wind_quit(); }

/* The top-level windows, last in the list first. */
void collect_window(t_object *w, void *arg) {
  t_linklist *list = (t_linklist *)arg;
  linklist_append(list, w);
}

// The windows are gathered first and messaged afterwards, so a window that opens or closes while
// handling "refresh" does not disturb the traversal.
void refresh_deferred(t_zek *, t_symbol *, short, t_atom *) {
  t_linklist *list = linklist_new();
  if (!list) return;
  // The list only refers to the windows; without this flag, freeing the list would free the
  // windows with it.
  linklist_flags(list, OBJ_FLAG_REF);
  windowlist_traverse((method)collect_window, list);
  // The test comes before the decrement takes effect in the body: three windows are visited as 2,
  // 1, 0, and an empty list is skipped.
  for (long i = linklist_getsize(list); i-- > 0;)
    if (t_object *w = (t_object *)linklist_getindex(list, i)) object_method(w, gensym("refresh"));
  object_free(list);
}

/* Stops in a debugger only when one is attached; a trap with none would
   end the process. */
bool debugger_attached() {
  // The kernel reports the tracing process here, with 0 for none. If the file cannot be opened,
  // the loop does not run and the answer is false.
  std::ifstream status("/proc/self/status");
  std::string line;
  // The prefix is 10 characters long and atoi skips the tab after it, so "TracerPid:" followed by
  // 4242 gives true.
  while (std::getline(status, line))
    if (line.compare(0, 10, "TracerPid:") == 0) return atoi(line.c_str() + 10) != 0;
  return false;
}

// Joins the path number and name, then converts the result to the native form that system calls
// such as lstat take. The output string is written only on success.
bool native_path(short path, const char *name, std::string *out) {
  char full[ZEK_PATH_CHARS], native[ZEK_PATH_CHARS];
  if (path_topathname(path, name, full) != 0) return false;
  if (path_nameconform(full, native, 3, 3) != 0) return false;
  *out = native;
  return true;
}

/* A folder reached through a link is not walked: the link may lead back
   up the tree. */
bool is_link(short path, const char *name) {
  std::string native;
  struct stat st;
  // lstat describes the link itself, where stat would follow it to the folder. A name that cannot
  // be resolved counts as no link, and path_getpath in report_folder then decides whether it can
  // be entered.
  return native_path(path, name, &native) && lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

void report_folder(short path, int depth) {
  /* a tree deeper than this is a loop the link test did not see */
  if (depth > 64) return;
  // The folder stays open while its subfolders are walked, so a chain that reaches the depth limit
  // holds 65 open at once, depths 0 to 64.
  t_folderstate *fs = path_openfolder(path);
  if (!fs) return;
  char name[ZEK_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(fs, &type, name, 1)) {
    if (type == kTypeFolder) {
      short sub = 0;
      // The link test comes first, so a linked folder is not even given a path number.
      if (!is_link(path, name) && path_getpath(path, name, &sub) == 0) report_folder(sub, depth + 1);
    } else if (type == kTypeBundle || type == kTypeCodeFile) {
      t_symbol *v = classfilename_getproperty(gensym(name), gensym("qrlfactoryexternal"));
      // gensym gives one symbol per spelling, so comparing pointers is enough. A file without the
      // property yields something other than "yes" and is reported too.
      if (v != gensym("yes")) post("%s: non-factory external\n", name);
    }
  }
  path_closefolder(fs);
}

void print_list(const char *heading, long which) {
  post("%s", heading);
  // The call gives the address of the list's head, hence the second dereference. With no such list
  // only the heading is printed.
  if (t_pathlink **head = path_listhead(which)) path_printlist(*head);
}

enum { LIST_DEFAULT = 2, LIST_ACTION = 5 };

}  // namespace

extern "C" void zek_msg_quit(t_zek *x, t_symbol *, long, t_atom *) {
  defer(x, (method)quit_deferred, nullptr, 0, nullptr);
}

// Unlike zek_msg_quit, this runs wind_quit directly on the sender's thread, before the message
// returns.
extern "C" void zek_msg_quitnow(t_zek *, t_symbol *, long, t_atom *) { wind_quit(); }

extern "C" void zek_msg_clean(t_zek *) { wind_allclean(); }

extern "C" void zek_msg_refresh(t_zek *x) { defer(x, (method)refresh_deferred, nullptr, 0, nullptr); }

extern "C" void zek_msg_debug(t_zek *, long n) {
  // The trap comes before the flag changes, so a debugger stops with the old value still in place.
  if (debugger_attached()) raise(SIGTRAP);
  g_zek_debug = (short)n;
  post(n ? "turning on debugging" : "turning off debugging");
}

extern "C" void zek_msg_size(t_zek *) { post("%ld symbols in memory", symtab_total()); }

extern "C" void zek_msg_counter(t_zek *) { utils_report(); }

extern "C" void zek_msg_reset(t_zek *) { utils_resetcount(); }

extern "C" void zek_msg_getversion(t_zek *, t_symbol *name) { zek_reply_int(name, (short)zekversion()); }

// Passes the rest of the message back to the same object when the platform name matches: "system
// macintosh foo 1 2" arrives with four atoms and sends foo with the two arguments 1 and 2. Any
// other name is ignored without an error.
extern "C" void zek_msg_system(t_zek *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || atom_gettype(av) != ATOM_SYMBOL || atom_getsym(av) != gensym("macintosh")) return;
  if (atom_gettype(av + 1) != ATOM_SYMBOL) return;
  typedmess((t_object *)x, atom_getsym(av + 1), ac - 2, av + 2);
}

// Replies the same name that zek_msg_system accepts, so a patch gets one consistent answer
// whichever way it asks.
extern "C" void zek_msg_getsystem(t_zek *, t_symbol *name) { zek_reply_anything(name, gensym("macintosh"), 0, nullptr); }

// Works like zek_msg_system, with a number as the condition: "runtime 1 foo 5" sends foo 5 to this
// object, while "runtime 0 foo 5" does nothing. This matches the 1 that zek_msg_getruntime
// replies.
extern "C" void zek_msg_runtime(t_zek *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || atom_gettype(av) != ATOM_LONG || atom_getlong(av) == 0) return;
  if (atom_gettype(av + 1) != ATOM_SYMBOL) return;
  typedmess((t_object *)x, atom_getsym(av + 1), ac - 2, av + 2);
}

extern "C" void zek_msg_getruntime(t_zek *, t_symbol *name) { zek_reply_int(name, 1); }

extern "C" void zek_msg_paths(t_zek *) {
  post("-- startup paths:");
  path_printnamed("zek-startup");
  print_list("-- search paths:", PATHLIST_SEARCH);
  print_list("-- help paths:", PATHLIST_HELP);
  print_list("-- action paths:", LIST_ACTION);
  print_list("-- current default paths:", LIST_DEFAULT);
}

extern "C" void zek_msg_externs(t_zek *) {
  post("Installed external objects:");
  long n = 0;
  t_symbol **names = nullptr;
  // The name array is handed over to this function, which frees it at the end; the classes
  // themselves are only looked up.
  if (class_namespace_getclassnames(gensym("box"), &n, &names) != 0 || !names) return;
  for (long i = 0; i < n; i++) {
    t_class *c = names[i] ? class_findbyname(gensym("box"), names[i]) : nullptr;
    if (!c) continue;
    short path = (short)class_getpath(c);
    // The sign of the path number picks the case: 0 is left out of the listing, a positive number
    // is reported as coming from a collective, and a negative one is resolved to a folder.
    if (path == 0) continue;
    if (path > 0) {
      post(" %s (installed from a collective)", names[i]->s_name);
      continue;
    }
    char full[ZEK_PATH_CHARS];
    if (path_topathname(path, "", full) != 0) continue;
    std::string line = full;
    // Adds the separator only when it is lacking, so "/a/b" and "/a/b/" both give "/a/b/foo" for a
    // class foo.
    if (line.empty() || line.back() != '/') line += '/';
    line += names[i]->s_name;
    post(" %s", line.c_str());
  }
  sysmem_freeptr(names);
}

extern "C" void zek_msg_formats(t_zek *) { fileformat_printlist(); }

extern "C" void zek_msg_midilist(t_zek *) { sysmidi_listinfo(); }

extern "C" void zek_msg_midi(t_zek *, t_symbol *, long ac, t_atom *av) {
  t_object *sm = gensym("#SM")->s_thing;
  // The symbol may have nothing bound to it or hold an object that has since been freed, so both
  // are ruled out before the message is sent on.
  if (!sm || !object_valid(sm) || ac < 1 || atom_gettype(av) != ATOM_SYMBOL) return;
  typedmess(sm, atom_getsym(av), ac - 1, av + 1);
}

extern "C" void zek_msg_printsymvalue(t_zek *, t_symbol *s) {
  if (!s) return;
  // The bound value is printed as a number in hex and decimal and is not followed, so it need not
  // be a valid object.
  post("%s value %lx (%ld)", s->s_name, (unsigned long)(uintptr_t)s->s_thing, (long)(intptr_t)s->s_thing);
}

extern "C" void zek_msg_printproperty(t_zek *, t_symbol *cls, t_symbol *prop) {
  /* a class not yet loaded has no bundle to ask */
  t_class *c = cls ? class_getifloaded(gensym("box"), cls) : nullptr;
  t_symbol *v = c && prop ? class_getproperty(c, prop) : nullptr;
  // A value is found only when both class and property were given, so neither name can be null
  // here. An unset property posts nothing.
  if (v) post("property %s of %s is %s", prop->s_name, cls->s_name, v->s_name);
}

extern "C" void zek_msg_portenforce(t_zek *, long) {
  post("cmd %d shift %d option %d ctrl %d", (int)CmdKeyDown(), (int)ShiftKeyDown(), (int)OptionKeyDown(),
       (int)CtrlKeyDown());
}

extern "C" void zek_msg_dspstatus(t_zek *, t_symbol *, long, t_atom *) {
  // the engine is loaded on demand, as a signal class would bring it in
  t_object *engine = dsp_engine_load();
  // If the engine cannot be loaded, the message ends without output.
  if (!engine || !object_valid(engine)) return;
  t_atom rv;
  object_method_typed(engine, gensym("status"), 0, nullptr, &rv);
}

extern "C" void zek_msg_setcontext(t_zek *, long n) { utils_setcontext(n); }

extern "C" void zek_msg_usecontext(t_zek *, long flag) { utils_usecontext(flag); }

extern "C" void zek_msg_test2floats(t_zek *, double a, double b) { post("f1=%f, f2=%f", a, b); }
extern "C" void zek_msg_test3floats(t_zek *, double a, double b, double c) { post("f1=%f, f2=%f, f3=%f", a, b, c); }
extern "C" void zek_msg_test4floats(t_zek *, double a, double b, double c, double d) {
  post("f1=%f, f2=%f, f3=%f, f4=%f", a, b, c, d);
}
extern "C" void zek_msg_test5floats(t_zek *, double a, double b, double c, double d, double e) {
  post("f1=%f, f2=%f, f3=%f, f4=%f, f5=%f", a, b, c, d, e);
}

extern "C" void zek_msg_testdialog(t_zek *, t_symbol *prompt, t_symbol *text) {
  /* the dialog keeps the text it hands out */
  char *entered = nullptr;
  // Missing symbols become empty C strings, so the dialog is not given null text.
  long result = jdialog_showtext(prompt ? prompt->s_name : "", text ? text->s_name : "", 0, &entered);
  post("result is %d", (int)result);
  // Stays null unless the dialog handed out text, and then only the result line is posted.
  if (entered) post("and text is %s", entered);
}

extern "C" void zek_msg_debugipc(t_zek *, long flag) { g_zekremote_cpost_enable = (char)flag; }

/* Ends the process only for developers; anyone else gets one line. */
extern "C" void zek_msg_crash(t_zek *) {
  const char *dev = getenv("ZEK_DEVELOPER");
  // Only the exact text "1" counts; "true" or "01" leads to the error line.
  if (dev && !strcmp(dev, "1")) abort();
  error("zek: crash is a developer message (set ZEK_DEVELOPER=1)");
}

extern "C" void zek_msg_debugbreak(t_zek *) {}

extern "C" void zek_msg_reportnonfactoryexternals(t_zek *) { report_folder(path_getsupportpath(), 0); }

extern "C" long zek_msg_within_freeobject(t_zek *) { return within_freeobject(); }

extern "C" void zek_msg_flange(t_zek *) {}

extern "C" void zek_msg_enabledspstatus(t_zek *) {}
