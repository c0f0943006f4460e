/* The patcher library's start-up, the class-name openers and the
   clipboard data-type query.  Start-up runs the library's class set-ups
   in their fixed order, as far as their modules exist; main thread. */
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "graphics/drawing/jgraphics_tester.h"
#include "patcher/jpatcher_syms.h"
#include "zek/zek.h"
#include "zek/zek_boxlayer.h"
#include "zek/zek_jdataview.h"
#include "zek/zek_jdatatest.h"
#include "zek/zek_attrpanel.h"
#include "zek/zek_objectlist.h"
#include "zek/zek_wiretap.h"
#include "zek/zek_qd.h"
#include "patcher/patcher_upcalls.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jbox.h"
#include "zek/zek_refpage.h"
#include "zek/zek_jdialog.h"
#include "kernel/objects/class_pending.h"

extern "C" {
/* modules of the application shell and the documentation windows */
/* the object box and the patcher inlet and outlet boxes */
void jnewobj_initclass(void);
/* the message box */
void jmessage_initclass(void);
void jinlet_initclass(void);
void joutlet_initclass(void);
/* editing: the controller with its undo stacks, the bpatcher box */
void jpatchercontroller_initclass(void);
void jbpatcher_initclass(void);
/* the web view box, the documentation window and their database */
void jweb_initclass(void);
void docwindow_initclass(void);
void searchentry_initclass(void);
void ezquery_initclass(void);
}

namespace {

enum { QUERY_TEXT = 1024, NAME_TEXT = 256 };

/* The help file's name: the help-name table, else the loaded box class
   of that name, else the name itself. */
void helpname(const char *classname, char *out, size_t size) {
  snprintf(out, size, "%s", classname);
  char table[NAME_TEXT] = {0};
  t_symbol *name = gensym(classname);
  if (nametab_helpname(table, name) && table[0]) snprintf(out, size, "%s", table);
  else if (t_class *c = class_findbyname(gensym("box"), name)) snprintf(out, size, "%s", class_nameget(c)->s_name);
}

void jpatcher_registerfileformats() {
  t_object *zek = gensym("zek")->s_thing;
  if (!zek) return;
  t_atom av[2];
  atom_setsym(av, gensym(".json"));
  atom_setsym(av + 1, gensym("JSON"));
  object_method_typed(zek, gensym("fileformat"), 2, av, nullptr);
}

}  // namespace

extern "C" void classname_openhelp(const char *classname) {
  if (!classname) return;
  char name[NAME_TEXT];
  helpname(classname, name, sizeof name);
}

extern "C" void classname_openrefpage(const char *classname) {
  if (!classname) return;
  object_refpage_objname2objname(gensym(classname));
}

/* The query text stands as one atom whatever the name holds: it is never
   parsed back into words, so a quote in a name cannot add arguments. */
extern "C" void classname_openquery(const char *classname) {
  if (!classname) return;
  char query[QUERY_TEXT];
  snprintf(query, sizeof query, "ezquery text contains %s", classname);
  t_object *zek = gensym("zek")->s_thing;
  if (!zek) return;
  t_atom av[2];
  atom_setsym(av, gensym("@default_query"));
  atom_setsym(av + 1, gensym(query));
  object_method_typed(zek, gensym("newfilebrowser"), 2, av, nullptr);
}

extern "C" void object_openhelp(t_object *) {}
extern "C" void object_openrefpage(t_object *) {}
extern "C" void object_openquery(t_object *) {}
extern "C" void openhelp(const char *) {}
extern "C" void openrefpage(const char *) {}
extern "C" t_zek_err object_gethelpfilename(t_object *, char *) { return 0; }
extern "C" t_zek_err object_getrefpagefilename(t_object *, char *) { return 0; }

extern "C" long jclipboard_datatypes(void) {
  t_symbol *nobox = gensym("nobox"), *clipboard = gensym("clipboard");
  if (!class_findbyname(nobox, clipboard)) return 0;
  t_object *clip = (t_object *)object_new_typed(nobox, clipboard, 0, nullptr);
  if (!clip) return 0;
  long types = 0;
  for (long type : {2L, 4L, 16L, 8L, 1L})
    if (object_method(clip, gensym("hasdatatype"), (void *)type)) types |= type;
  object_free(clip);
  return types;
}

/* Classes found only by their names (boxes a document names, the query
   and database classes, the drawing class) are built when one is first
   looked up (or the classes are listed); they keep their places in the
   order.  Each one's set-up may make several classes. */
static void later(void (*setup)(void), std::initializer_list<std::pair<const char *, const char *>> classes) {
  for (const auto &[ns, name] : classes) zek::class_pending_add(gensym(ns), gensym(name), setup);
}

extern "C" void jpatcher_api_init(void) {
  static bool done = false;
  if (done) return;
  done = true;
  jpatcher_syms_init();
  jpatcher_initclass();
  jpatchline_initclass();
  boxlayer_initclass();
  jpatchercontroller_initclass();
  jsonreader_initclass();
  jsonwriter_initclass();
  jnewobj_initclass();
  later(jmessage_initclass, {{"box", "message"}});
  later(jinlet_initclass, {{"box", "inlet"}});
  later(joutlet_initclass, {{"box", "outlet"}});
  later(jbpatcher_initclass, {{"box", "bpatcher"}});
  later(jbogus_initclass, {{"box", "jbogus"}, {"box", "juibogus"}});
  later(jgraphics_tester_initclass, {{"box", "jgraphics_tester"}});
  qd_initclass();
  later(mgraphics_initclass, {{"nobox", "mgraphics"}});
  indexmap_initclass();
  jdataview_initclass();
  objectlist_initclass();
  zek::patcher_up::run(zek::g_patcher_upcalls.setup_consolewindow);
  /* the tool windows: the clue window and the text editor */
  jclue_initclass();
  jed_initclass();
  wiretap_initclass();
  later(jdatatest_initclass, {{"box", "jdatatest"}, {"box", "fcb"}});
  objectpalette_definepreferences();
  zek::patcher_up::run(zek::g_patcher_upcalls.setup_paramwindow);
  later(ezquery_initclass, {{"nobox", "sqlresult"}, {"nobox", "sqlite"}, {"nobox", "ezqueryrow"},
                            {"nobox", "ezqueryresult"}, {"box", "ezquery"}});
  later(jweb_initclass, {{"box", "jweb"}, {"nobox", "jweb_history"}});
  later(searchentry_initclass, {{"box", "searchentry"}});
  docwindow_initclass();
  /* the preset box */
  zek::patcher_up::run(zek::g_patcher_upcalls.setup_preset);
  /* the inspector: its box, rows, window and single inspectors */
  /* its controller follows the active window only once it has one */
  later(jinspector_initclass, {{"box", "inspector"}, {"nobox", "attreditor"}, {"nobox", "inspectorcontroller"},
                               {"nobox", "singleinspector"}});
  zek::patcher_up::run(zek::g_patcher_upcalls.setup_localisation);
  jpatcher_registerfileformats();
}
