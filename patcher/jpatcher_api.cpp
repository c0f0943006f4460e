/* The patcher library's start-up, the class-name openers and the
   clipboard data-type query.  Start-up runs the library's class set-ups
   in their fixed order, as far as their modules exist; main thread. */
#include <cstdio>
#include <cstring>

#include "patcher/jgraphics_tester.h"
#include "kernel/objects/class_pending.h"
#include "patcher/jpatcher_syms.h"
#include "patcher/patcher_upcalls.h"
#include "zek/zek.h"
#include "zek/zek_boxlayer.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jdialog.h"
#include "zek/zek_qd.h"
#include "zek/zek_refpage.h"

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
  zek::patcher_up::open_refpage(gensym(classname));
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
  /* classes found only by their names (boxes a document names, the
     drawing class) are built when one is first looked up, or the classes
     are listed; they keep their places in the order */
  zek::class_pending_add(jmessage_initclass, {{"box", "message"}});
  zek::class_pending_add(jinlet_initclass, {{"box", "inlet"}});
  zek::class_pending_add(joutlet_initclass, {{"box", "outlet"}});
  zek::class_pending_add(jbpatcher_initclass, {{"box", "bpatcher"}});
  zek::class_pending_add(jbogus_initclass, {{"box", "jbogus"}, {"box", "juibogus"}});
  zek::class_pending_add(jgraphics_tester_initclass, {{"box", "jgraphics_tester"}});
  qd_initclass();
  zek::class_pending_add(mgraphics_initclass, {{"nobox", "mgraphics"}});
  /* the layers above set up their classes at their places in the order,
     each from its own table entry */
  const zek::PatcherUpcalls &up = zek::g_patcher_upcalls;
  zek::patcher_up::run(up.setup_datatables);
  zek::patcher_up::run(up.setup_consolewindow);
  zek::patcher_up::run(up.setup_clue_editor);
  zek::patcher_up::run(up.setup_watchpoints);
  zek::patcher_up::run(up.setup_palette_preferences);
  zek::patcher_up::run(up.setup_paramwindow);
  zek::patcher_up::run(up.setup_documentation);
  zek::patcher_up::run(up.setup_preset);
  zek::patcher_up::run(up.setup_inspector);
  zek::patcher_up::run(up.setup_localisation);
  jpatcher_registerfileformats();
}
