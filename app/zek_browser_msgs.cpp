/* The zek object's browser, jargon, remote-server and stub messages.  The
   browser and reference handlers only queue their work for the main
   thread, so any thread may send them; the jargon and server handlers run
   on the caller's thread (the main one).  The word "clear" is never
   defined: it always empties the clue window. */
#include <cstdio>
#include <string>

#include "app/zek_handlers.h"
#include "platform/url_open.h"
#include "zek/zek.h"
#include "zek/zek_atomformat.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_ezquery.h"
#include "zek/zek_path.h"
#include "zek/zek_qelem.h"
#include "zek/zek_remote.h"
#include "zek/zek_through.h"
#include "zek/zek_dialogs.h"

/* modules linked when they are built */

/* null when there is none; made by the first definition */
t_dictionary *g_jargon_dictionary;

namespace {

t_symbol *S(const char *s) { return gensym(s); }

/* the server module keeps the one instance (null once it is freed) */
t_object *server_instance() { return object_valid(s_zekserver_instance) ? s_zekserver_instance : nullptr; }

void launch_failed(int err) { post("Zek could not launch URL. err = %d", err); }

void launch_url(t_zek *, t_symbol *, short ac, t_atom *av) {
  if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL) return;
  if (int err = zek_url_open(atom_getsym(av)->s_name)) launch_failed(err);
}

void open_reference(t_zek *, t_symbol *, short ac, t_atom *av) {
  if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL) return;
  const char *word = atom_getsym(av)->s_name;
  char name[ZEK_PATH_CHARS];
  snprintf(name, sizeof name, "%s.html", word);
  short path = 0;
  t_fourcc type = 0;
  char legacy[ZEK_PATH_CHARS], full[ZEK_PATH_CHARS];
  /* the opener takes a system path: slashes from the boot volume */
  if (locatefile_extended(name, &path, &type, nullptr, 0) != 0 || path_topathname(path, name, legacy) != 0 ||
      path_nameconform(legacy, full, 3, 3) != 0) {
    post("Zek could not locate %s.html", word);
    post("Please make sure that the html object ");
    post("reference is in the Zek search path.");
    return;
  }
  if (int err = zek_url_open(full)) launch_failed(err);
}

}  // namespace

/* ---- the user's browser -------------------------------------------------------- */

extern "C" void zek_msg_launchbrowser(t_zek *x, t_symbol *s, long ac, t_atom *av) {
  defer_medium(x, (method)launch_url, s, (short)(ac > 0 ? 1 : 0), av);
}

extern "C" void zek_msg_htmlref(t_zek *x, t_symbol *s, long ac, t_atom *av) {
  defer_medium(x, (method)open_reference, s, (short)(ac > 0 ? 1 : 0), av);
}

/* ---- jargon ------------------------------------------------------------------ */

extern "C" void zek_msg_definejargon(t_zek *, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || !av || atom_gettype(av) != ATOM_SYMBOL || atom_getsym(av) == S("clear")) return;
  long size = 0;
  char *text = nullptr;
  if (atom_gettext(ac - 1, av + 1, &size, &text, ATOM_GETTEXT_NOQUOTE) != 0 || !text) return;
  if (!*text) {
    sysmem_freeptr(text);
    return;
  }
  if (!g_jargon_dictionary) g_jargon_dictionary = dictionary_new();
  if (!g_jargon_dictionary) {
    error("could not initialize jargon dictionary");
    sysmem_freeptr(text);
    return;
  }
  dictionary_appendstring(g_jargon_dictionary, atom_getsym(av), text);
  sysmem_freeptr(text);
}

extern "C" void zek_msg_jargon(t_zek *, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !av) return;
  if (atom_gettype(av) != ATOM_SYMBOL || atom_getsym(av) == S("clear")) {
    jclue_writetext(-1, "", "");
    return;
  }
  const char *text = nullptr;
  t_symbol *word = atom_getsym(av);
  if (!g_jargon_dictionary || dictionary_getstring(g_jargon_dictionary, word, &text) != 0 || !text) return;
  jclue_writetext(-1, word->s_name, text);
}

extern "C" void zek_msg_killjargon(t_zek *) {
  if (!g_jargon_dictionary) return;
  object_free(g_jargon_dictionary);
  g_jargon_dictionary = nullptr;
}

/* ---- the remote-control server ------------------------------------------------ */

extern "C" void zek_msg_startzekserver(t_zek *, t_symbol *s, long ac, t_atom *av) {
  if (server_instance() || ac < 1 || !av) return;
  if (t_object *server = zekserver_new()) zekserver_start(server, s, 1, av);
}

extern "C" void zek_msg_stopzekserver(t_zek *) {
  t_object *server = server_instance();
  if (!server) return;
  object_free(server);
  s_zekserver_instance = nullptr;
}

extern "C" void zek_msg_handleremotesend(t_zek *, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || !av || atom_gettype(av) != ATOM_SYMBOL || atom_gettype(av + 1) != ATOM_SYMBOL) return;
  t_object *hub = atom_getsym(av)->s_thing;
  /* only a named hub: a name may hold any object, or a plain address */
  if (!hub || !object_valid(hub) || !through_is(hub)) return;
  through_scheduler_sendit((t_through *)hub, nullptr, nullptr, 0, atom_getsym(av + 1), ac - 2, av + 2);
}

extern "C" const char *zek_msg_getpattr_separator(t_zek *) { return "::"; }

/* ---- the path cache and the stubs ---------------------------------------------- */

extern "C" void zek_msg_db_updatemetadata(t_zek *, long) {
  pathcache_update_metadata_summary();
}

extern "C" void zek_msg_db_filter(t_zek *, t_symbol *, long, t_atom *) {}
extern "C" void zek_msg_db_flushorphans(t_zek *) {}
extern "C" void zek_msg_db_reset(t_zek *) {}
extern "C" void zek_msg_db_object_addinternal(t_zek *, t_symbol *, long, t_atom *) {}
extern "C" void zek_msg_db_addvirtual(t_zek *, t_symbol *, long, t_atom *) {}
extern "C" void zek_msg_db_object_typed(t_zek *, t_symbol *) {}
extern "C" void zek_msg_db_addobjectmetadata(t_zek *, t_symbol *, long, t_atom *) {}
extern "C" void zek_msg_db_addmetadata(t_zek *, t_symbol *, long, t_atom *) {}
extern "C" void zek_msg_db_exportmetadata(t_zek *, t_symbol *, long, t_atom *) {}
extern "C" void zek_msg_db_importmetadata(t_zek *, t_symbol *, long, t_atom *) {}
extern "C" void zek_msg_db_disable(t_zek *, long) {}
extern "C" void zek_msg_db_log(t_zek *, t_symbol *, long, t_atom *) {}
extern "C" void zek_msg_db_dump(t_zek *, t_symbol *, long, t_atom *) {}
extern "C" double zek_msg_db_getprogress(t_zek *) { return 0; }
extern "C" void zek_msg_refgen(t_zek *, t_symbol *, long, t_atom *) {}
extern "C" void zek_msg_newfilebrowser(t_zek *, t_symbol *, long, t_atom *) {}
extern "C" void zek_msg_showdebugger(t_zek *, t_symbol *, long, t_atom *) {}
extern "C" void zek_msg_showwiretaps(t_zek *, t_symbol *, long, t_atom *) {}
extern "C" void zek_msg_showmatrixprobe(t_zek *, t_symbol *, long, t_atom *) {}
extern "C" void zek_msg_removeallwiretaps(t_zek *, t_symbol *, long, t_atom *) {}
extern "C" void zek_msg_listskinfiles(t_zek *) {}
